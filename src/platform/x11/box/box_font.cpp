#include "platform/x11/box/box_font.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/x11/common/text_encoding.h"

namespace tobrin::x11 {

namespace {

// The resolution text is drawn at: the desktop's Xft.dpi within sane bounds, 96 without one. A
// resource of 60000 would ask for glyphs larger than the X server can draw.
constexpr double kDefaultDpi = 96;
constexpr double kMinDpi = 48;
constexpr double kMaxDpi = 384;
// A box too large for its monitor is drawn smaller, in steps of this much, down to kMinDpi.
constexpr double kShrinkStep = 0.8;
// The address space Xft, fontconfig and FreeType take to open a font (measured: 2.4 MB mapped,
// more while fontconfig parses its configuration), with room to spare. Under an address-space
// limit that leaves less, fontconfig ran out of memory (or crashed in FcFontMatch) and took the
// run and its notice with it: the box is then drawn with the core font.
constexpr unsigned long long kXftAddressSpace = 16ull << 20;

// The address space this process may still take, or ULLONG_MAX without a limit.
unsigned long long AddressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ULLONG_MAX;
  unsigned long long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const unsigned long long used = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

BoxFont::~BoxFont() {
  if (m_draw != nullptr) m_xft->DrawDestroy(m_draw);
  if (m_textColorAllocated) {
    m_xft->ColorFree(m_display, DefaultVisual(m_display, m_screen),
                     DefaultColormap(m_display, m_screen), &m_textColor);
  }
  if (m_font != nullptr) m_xft->FontClose(m_display, m_font);
  if (m_coreFont != nullptr) XFreeFont(m_display, m_coreFont);
}

bool BoxFont::Open(const std::function<bool(const BoxFont&)>& fits) {
  if (AddressSpaceLeft() >= kXftAddressSpace) m_xft = XftLibrary::Get();
  if (m_xft != nullptr) OpenXftFontThatFits(fits);
  if (m_font != nullptr) {
    XRenderColor text{static_cast<unsigned short>(kRgb[kText].r * 257),
                      static_cast<unsigned short>(kRgb[kText].g * 257),
                      static_cast<unsigned short>(kRgb[kText].b * 257), 0xFFFF};
    m_textColorAllocated =
        m_xft->ColorAllocValue(m_display, DefaultVisual(m_display, m_screen),
                               DefaultColormap(m_display, m_screen), &text, &m_textColor) != 0;
  }
  if (m_font == nullptr || !m_textColorAllocated) {
    if (m_font != nullptr) m_xft->FontClose(m_display, m_font);
    m_font = nullptr;
    m_xft = nullptr;
  }
  if (m_xft != nullptr) return true;
  m_coreFont = XLoadQueryFont(m_display, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
  if (m_coreFont == nullptr) m_coreFont = XLoadQueryFont(m_display, "fixed");
  return m_coreFont != nullptr;
}

bool BoxFont::AttachTo(Window window, GC gc) {
  if (m_xft == nullptr) {
    XSetFont(m_display, gc, m_coreFont->fid);
    return true;
  }
  m_draw = m_xft->DrawCreate(m_display, window, DefaultVisual(m_display, m_screen),
                             DefaultColormap(m_display, m_screen));
  return m_draw != nullptr;
}

// The resolution the desktop asks text to be drawn at: Xft.dpi times Xft.scale, within sane
// bounds. A scale of 1000 would make a box of 16820x35357 pixels, and 3000 took 15 s and 1.4 GB
// before one showed.
double BoxFont::DesktopDpi() const {
  double dpi = kDefaultDpi;
  if (const char* resource = XGetDefault(m_display, "Xft", "dpi")) {
    const double asked = std::strtod(resource, nullptr);
    if (asked > 0) dpi = std::clamp(asked, kMinDpi, kMaxDpi);
  }
  if (const char* resource = XGetDefault(m_display, "Xft", "scale")) {
    const double scale = std::strtod(resource, nullptr);
    if (scale > 0 && std::isfinite(scale)) dpi = std::clamp(dpi * scale, kMinDpi, kMaxDpi);
  }
  return dpi;
}

// The font at this resolution; the scale is given too, so that Xft does not apply the
// resource's unbounded one again.
bool BoxFont::OpenXftFont(double dpi) {
  const std::string at = ":dpi=" + std::to_string(static_cast<int>(dpi)) + ":scale=1";
  for (const char* name : {"DejaVu Sans:size=10", "sans-10"}) {
    m_font = m_xft->FontOpenName(m_display, m_screen, (name + at).c_str());
    if (m_font != nullptr) return true;
  }
  return false;
}

// The desktop's resolution, or a smaller one where the box would not fit its monitor. Without
// any font m_font stays null, and the core font is used.
void BoxFont::OpenXftFontThatFits(const std::function<bool(const BoxFont&)>& fits) {
  for (double dpi = DesktopDpi();; dpi = std::max(kMinDpi, dpi * kShrinkStep)) {
    if (!OpenXftFont(dpi)) return;
    if (fits(*this) || dpi <= kMinDpi) return;
    m_xft->FontClose(m_display, m_font);
    m_font = nullptr;
  }
}

int BoxFont::Ascent() const { return m_font != nullptr ? m_font->ascent : m_coreFont->ascent; }
int BoxFont::Descent() const { return m_font != nullptr ? m_font->descent : m_coreFont->descent; }

int BoxFont::TextWidth(const std::string& utf8) const {
  if (m_font != nullptr) {
    XGlyphInfo extents;
    m_xft->TextExtentsUtf8(m_display, m_font, reinterpret_cast<const FcChar8*>(utf8.data()),
                           static_cast<int>(utf8.size()), &extents);
    return extents.xOff;
  }
  const std::string latin1 = Utf8ToLatin1(utf8);
  return XTextWidth(m_coreFont, latin1.data(), static_cast<int>(latin1.size()));
}

void BoxFont::DrawText(Window window, GC gc, unsigned long textPixel, int x, int baseline,
                       const std::string& utf8) {
  if (m_font != nullptr) {
    m_xft->DrawStringUtf8(m_draw, &m_textColor, m_font, x, baseline,
                          reinterpret_cast<const FcChar8*>(utf8.data()),
                          static_cast<int>(utf8.size()));
    return;
  }
  const std::string latin1 = Utf8ToLatin1(utf8);
  XSetForeground(m_display, gc, textPixel);
  XDrawString(m_display, window, gc, x, baseline, latin1.data(), static_cast<int>(latin1.size()));
}

}  // namespace tobrin::x11
