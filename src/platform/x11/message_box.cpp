#include "platform/x11/message_box.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/box_library.h"
#include "platform/x11/monitor_area.h"
#include "platform/x11/text_encoding.h"
#include "platform/x11/wait_readable.h"
#include "platform/x11/x_atoms.h"
#include "platform/x11/x_error_guard.h"
#include "platform/x11/xft_library.h"

namespace tobrin::x11 {

namespace {

// Sizes for a font whose lines are kBaseLineHeight pixels high (10 points at 96 dpi); the box
// scales them with its font, so that it keeps its proportions at any Xft.dpi.
constexpr int kBaseLineHeight = 16;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kGap = 14;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinWidth = 220;
// Until the box has been shown once, it asks again this often, unless a window manager has
// taken it in (WM_STATE): one that hung and was replaced lost the first request, and its
// successor only takes in windows already shown. One that has taken it in shows it in its own
// time, and is not asked twice.
constexpr int kMapAgainMs = 5000;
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

struct Rgb {
  unsigned short r, g, b;
};
// The box's colours, allocated once when it opens.
enum Colour {
  kFace,
  kText,
  kButtonFace,
  kButtonPressed,
  kButtonBorder,
  kInformation,
  kError,
  kWhite,
  kColourCount
};
constexpr Rgb kRgb[kColourCount] = {
    {0xF0, 0xF0, 0xF0}, {0x00, 0x00, 0x00}, {0xE1, 0xE1, 0xE1}, {0xCC, 0xE4, 0xF7},
    {0x40, 0x70, 0xB0}, {0x1E, 0x64, 0xC8}, {0xD4, 0x24, 0x24}, {0xFF, 0xFF, 0xFF},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Everything the box holds, freed in one place whatever step it got to.
class Box {
 public:
  explicit Box(const MessageBoxRequest& request) : m_request(request) {}
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  bool Open(const char* displayName);
  // Why Open failed, for the line that stands in for the box.
  const char* Failure() const { return m_failure; }
  void Run();

 private:
  void AllocateColours();
  unsigned long Pixel(Colour colour) const { return m_pixels[colour]; }
  int Scaled(int size) const { return static_cast<int>(std::lround(size * m_scale)); }
  void Layout();
  void SetProperties();
  void Map();
  bool Destroyed(const XEvent& event) const;
  void Draw();
  void DrawIcon(int x, int y);
  bool OnButton(int x, int y) const;
  double DesktopDpi() const;
  bool OpenXftFont(double dpi);
  void OpenXftFontThatFits(const ScreenArea& monitor);
  void MapAgainUntilShown(std::chrono::steady_clock::time_point& next);
  void TakeFocus();
  int Ascent() const;
  int Descent() const;
  int TextWidth(const std::string& utf8) const;
  void DrawText(int x, int baseline, const std::string& utf8);

  const MessageBoxRequest& m_request;
  const XftLibrary* m_xft = nullptr;
  Display* m_display = nullptr;
  int m_screen = 0;
  Window m_window = 0;
  GC m_gc = nullptr;
  // Errors of the box's own requests end nothing: they are caught for the box's whole life.
  std::optional<XErrorGuard> m_errors;
  XftFont* m_font = nullptr;
  XftDraw* m_draw = nullptr;
  // Where Xft or a font cannot be had: the server's core font, which every server has.
  XFontStruct* m_coreFont = nullptr;
  XftColor m_textColor{};
  bool m_textColorAllocated = false;
  Atoms m_atoms{};

  std::vector<std::string> m_lines;
  int m_width = 0;
  int m_height = 0;
  int m_lineHeight = 0;
  int m_textX = 0;
  int m_textY = 0;
  int m_buttonX = 0;
  int m_buttonY = 0;
  int m_margin = kMargin;
  int m_iconSize = kIconSize;
  int m_gap = kGap;
  int m_buttonWidth = kButtonWidth;
  int m_buttonHeight = kButtonHeight;
  double m_scale = 1;
  unsigned long m_pixels[kColourCount] = {};
  std::vector<unsigned long> m_allocatedPixels;
  bool m_pressed = false;
  KeySym m_keyDown = NoSymbol;  // the key that pressed OK, closing it when let go
  bool m_gone = false;          // destroyed by another client, or its connection closed
  bool m_shown = false;         // mapped at least once
  const char* m_failure = "";
};

Box::~Box() {
  if (m_draw != nullptr) m_xft->DrawDestroy(m_draw);
  if (m_textColorAllocated) {
    m_xft->ColorFree(m_display, DefaultVisual(m_display, m_screen),
                     DefaultColormap(m_display, m_screen), &m_textColor);
  }
  if (m_font != nullptr) m_xft->FontClose(m_display, m_font);
  if (!m_allocatedPixels.empty()) {
    XFreeColors(m_display, DefaultColormap(m_display, m_screen), m_allocatedPixels.data(),
                static_cast<int>(m_allocatedPixels.size()), 0);
  }
  if (m_coreFont != nullptr) XFreeFont(m_display, m_coreFont);
  if (m_gc != nullptr) XFreeGC(m_display, m_gc);
  if (m_window != 0) XDestroyWindow(m_display, m_window);
  m_errors.reset();
  if (m_display != nullptr) XCloseDisplay(m_display);
}

void Box::AllocateColours() {
  for (int colour = 0; colour < kColourCount; ++colour) {
    const Rgb rgb = kRgb[colour];
    XColor color{};
    color.red = static_cast<unsigned short>(rgb.r * 257);
    color.green = static_cast<unsigned short>(rgb.g * 257);
    color.blue = static_cast<unsigned short>(rgb.b * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(m_display, DefaultColormap(m_display, m_screen), &color) != 0) {
      m_pixels[colour] = color.pixel;
      m_allocatedPixels.push_back(color.pixel);
      continue;
    }
    // The colormap is full (an 8-bit screen): the nearer of the two pixels every screen has, so
    // that the light face stays light and the dark text stays readable on it.
    const long luminance = 299L * rgb.r + 587L * rgb.g + 114L * rgb.b;  // 0 to 255,000
    m_pixels[colour] =
        luminance >= 127500 ? WhitePixel(m_display, m_screen) : BlackPixel(m_display, m_screen);
  }
}

// The resolution the desktop asks text to be drawn at: Xft.dpi times Xft.scale, within sane
// bounds. A scale of 1000 would make a box of 16820x35357 pixels, and 3000 took 15 s and 1.4 GB
// before one showed.
double Box::DesktopDpi() const {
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
bool Box::OpenXftFont(double dpi) {
  const std::string at = ":dpi=" + std::to_string(static_cast<int>(dpi)) + ":scale=1";
  for (const char* name : {"DejaVu Sans:size=10", "sans-10"}) {
    m_font = m_xft->FontOpenName(m_display, m_screen, (name + at).c_str());
    if (m_font != nullptr) return true;
  }
  return false;
}

// The desktop's resolution, or a smaller one where the box would not fit its monitor. Without
// any font m_font stays null, and the core font is used.
void Box::OpenXftFontThatFits(const ScreenArea& monitor) {
  for (double dpi = DesktopDpi();; dpi = std::max(kMinDpi, dpi * kShrinkStep)) {
    if (!OpenXftFont(dpi)) return;
    Layout();
    if ((m_width <= monitor.width && m_height <= monitor.height) || dpi <= kMinDpi) return;
    m_xft->FontClose(m_display, m_font);
    m_font = nullptr;
  }
}

bool Box::Open(const char* displayName) {
  m_display = XOpenDisplay(displayName);
  if (m_display == nullptr) {
    // The server's client slots or the process's descriptors may be used up: the program's own
    // connection holds the last one.
    m_failure = "no second connection to the X display could be opened for it";
    return false;
  }
  // A connection closed under the box (xkill on it, say) ends the box as if it was closed,
  // instead of Xlib ending the whole program: tobrin's own connection may be alive, and its
  // notice is still to come.
  XSetIOErrorHandler([](Display*) { return 0; });
  XSetIOErrorExitHandler(
      m_display, [](Display*, void* box) { static_cast<Box*>(box)->m_gone = true; }, this);
  m_errors.emplace(m_display);
  m_screen = DefaultScreen(m_display);
  m_atoms = InternAtoms(XGetXCBConnection(m_display));
  // Centred on the monitor the user is at: where the pointer is.
  const ScreenArea screen{0, 0, DisplayWidth(m_display, m_screen),
                          DisplayHeight(m_display, m_screen)};
  const ScreenArea monitor = OnScreen(
      MonitorUnderPointer(XGetXCBConnection(m_display),
                          static_cast<xcb_window_t>(RootWindow(m_display, m_screen)), screen),
      screen);
  // Xft draws the text where it can be loaded and finds a font; otherwise the core font does,
  // so that the user is told all the same.
  if (AddressSpaceLeft() >= kXftAddressSpace) m_xft = XftLibrary::Get();
  if (m_xft != nullptr) OpenXftFontThatFits(monitor);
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
  if (m_xft == nullptr) {
    m_coreFont = XLoadQueryFont(m_display, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    if (m_coreFont == nullptr) m_coreFont = XLoadQueryFont(m_display, "fixed");
    if (m_coreFont == nullptr) {
      m_failure = "the X server has no font for it";
      return false;
    }
  }

  Layout();
  AllocateColours();
  // A key held down repeats as presses alone, not as release and press again: OK closes on the
  // release of the key that pressed it.
  XkbSetDetectableAutoRepeat(m_display, True, nullptr);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = Pixel(kFace);
  attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                          ButtonReleaseMask | StructureNotifyMask;
  const ScreenArea at = PlaceOnMonitor(monitor, screen, m_width, m_height);
  m_window = XCreateWindow(m_display, RootWindow(m_display, m_screen), at.x, at.y,
                           static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                           &attributes);
  m_failure = "its window could not be made";
  if (m_window == 0) return false;
  m_gc = XCreateGC(m_display, m_window, 0, nullptr);
  if (m_gc == nullptr) return false;
  if (m_xft != nullptr) {
    m_draw = m_xft->DrawCreate(m_display, m_window, DefaultVisual(m_display, m_screen),
                               DefaultColormap(m_display, m_screen));
    if (m_draw == nullptr) return false;
  } else {
    XSetFont(m_display, m_gc, m_coreFont->fid);
  }
  SetProperties();
  // The one wait before the box shows: whether the server made its window.
  if (m_errors->Failed()) {
    m_failure = "the X server refused its window";
    return false;
  }
  Map();
  return true;
}

void Box::Layout() {
  m_lines = Lines(m_request.text);
  m_lineHeight = Ascent() + Descent() + 2;
  // Every size follows the font, never below the sizes at 96 dpi.
  m_scale = std::max(1.0, static_cast<double>(Ascent() + Descent()) / kBaseLineHeight);
  m_margin = Scaled(kMargin);
  m_iconSize = Scaled(kIconSize);
  m_gap = Scaled(kGap);
  m_buttonWidth = std::max(Scaled(kButtonWidth), TextWidth("OK") + 2 * m_margin);
  m_buttonHeight = std::max(Scaled(kButtonHeight), m_lineHeight + m_gap / 2);
  int textWidth = 0;
  for (const std::string& line : m_lines) textWidth = std::max(textWidth, TextWidth(line));
  const int textHeight = m_lineHeight * static_cast<int>(m_lines.size());
  const bool hasIcon = m_request.icon != MessageBoxIcon::kNone;
  const int iconPart = hasIcon ? m_iconSize + m_gap : 0;
  m_width = std::max(Scaled(kMinWidth), m_margin + iconPart + textWidth + m_margin + Scaled(8));
  const int contentHeight = std::max(hasIcon ? m_iconSize : 0, textHeight);
  m_height = m_margin + contentHeight + m_gap + m_buttonHeight + m_margin;
  m_textX = m_margin + iconPart;
  m_textY = m_margin + std::max(0, (contentHeight - textHeight) / 2);
  m_buttonX = (m_width - m_buttonWidth) / 2;
  m_buttonY = m_height - m_margin - m_buttonHeight;
}

void Box::SetProperties() {
  // WM_NAME is Latin-1 text; _NET_WM_NAME carries the caption whole.
  const std::string latin1Caption = Utf8ToLatin1(m_request.caption);
  XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1Caption.data()),
                  static_cast<int>(latin1Caption.size()));
  XChangeProperty(m_display, m_window, m_atoms.NET_WM_NAME, m_atoms.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(m_request.caption.data()),
                  static_cast<int>(m_request.caption.size()));
  std::string resName = "tobrin";
  std::string resClass = "TobrinMessageBox";
  XClassHint classHint{resName.data(), resClass.data()};
  XSetClassHint(m_display, m_window, &classHint);
  if (m_request.owner != 0) XSetTransientForHint(m_display, m_window, m_request.owner);

  Atom dialog = m_atoms.NET_WM_WINDOW_TYPE_DIALOG;
  XChangeProperty(m_display, m_window, m_atoms.NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  Atom modal = m_atoms.NET_WM_STATE_MODAL;
  XChangeProperty(m_display, m_window, m_atoms.NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&modal), 1);
  Atom deleteWindow = m_atoms.WM_DELETE_WINDOW;
  XSetWMProtocols(m_display, m_window, &deleteWindow, 1);

  // Fixed size, centred where it was placed.
  XSizeHints size{};
  size.flags = PPosition | PMinSize | PMaxSize | PWinGravity;
  size.min_width = size.max_width = m_width;
  size.min_height = size.max_height = m_height;
  size.win_gravity = CenterGravity;
  XSetWMNormalHints(m_display, m_window, &size);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(m_display, m_window, &hints);

  // Test hooks: what the box says, for programs that look at it from outside.
  XChangeProperty(m_display, m_window, m_atoms.TOBRIN_MESSAGE_TEXT, m_atoms.UTF8_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(m_request.text.data()),
                  static_cast<int>(m_request.text.size()));
  const char* icon = m_request.icon == MessageBoxIcon::kError         ? "error"
                     : m_request.icon == MessageBoxIcon::kInformation ? "information"
                                                                      : "none";
  XChangeProperty(m_display, m_window, m_atoms.TOBRIN_MESSAGE_ICON, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon),
                  static_cast<int>(std::char_traits<char>::length(icon)));
  if (m_request.windowIconItems > 0) {
    // Xlib takes format-32 items as longs.
    const std::vector<long> icon(m_request.windowIcon,
                                 m_request.windowIcon + m_request.windowIconItems);
    XChangeProperty(m_display, m_window, m_atoms.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
  }
  long button[4] = {m_buttonX, m_buttonY, m_buttonWidth, m_buttonHeight};
  XChangeProperty(m_display, m_window, m_atoms.TOBRIN_MESSAGE_BUTTON, XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(button), 4);
}

bool Box::Destroyed(const XEvent& event) const {
  return event.type == DestroyNotify && event.xdestroywindow.window == m_window;
}

// Shown, and given the focus, once the server says so: Run takes the MapNotify.
void Box::Map() {
  XMapRaised(m_display, m_window);
  XFlush(m_display);
}

void Box::TakeFocus() {
  // With no window manager nobody else gives it; a window manager is asked.
  XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = m_window;
  activate.xclient.message_type = m_atoms.NET_ACTIVE_WINDOW;
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;  // from an application
  activate.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_display, RootWindow(m_display, m_screen), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &activate);
}

void Box::DrawIcon(int x, int y) {
  if (m_request.icon == MessageBoxIcon::kNone) return;
  const bool error = m_request.icon == MessageBoxIcon::kError;
  // Drawn on a 32-pixel grid, scaled.
  const auto at = [&](int offset) { return Scaled(offset); };
  const auto size = [&](int length) { return static_cast<unsigned>(Scaled(length)); };
  XSetForeground(m_display, m_gc, Pixel(error ? kError : kInformation));
  XFillArc(m_display, m_window, m_gc, x, y, size(kIconSize), size(kIconSize), 0, 360 * 64);
  XSetForeground(m_display, m_gc, Pixel(kWhite));
  if (error) {
    XSetLineAttributes(m_display, m_gc, size(4), LineSolid, CapRound, JoinRound);
    XDrawLine(m_display, m_window, m_gc, x + at(10), y + at(10), x + at(22), y + at(22));
    XDrawLine(m_display, m_window, m_gc, x + at(22), y + at(10), x + at(10), y + at(22));
  } else {
    XFillArc(m_display, m_window, m_gc, x + at(13), y + at(6), size(6), size(6), 0, 360 * 64);
    XFillRectangle(m_display, m_window, m_gc, x + at(13), y + at(14), size(6), size(12));
  }
}

void Box::Draw() {
  XSetForeground(m_display, m_gc, Pixel(kFace));
  XFillRectangle(m_display, m_window, m_gc, 0, 0, static_cast<unsigned>(m_width),
                 static_cast<unsigned>(m_height));
  DrawIcon(m_margin, m_margin);
  int baseline = m_textY + Ascent();
  for (const std::string& line : m_lines) {
    DrawText(m_textX, baseline, line);
    baseline += m_lineHeight;
  }
  XSetLineAttributes(m_display, m_gc, 1, LineSolid, CapButt, JoinMiter);
  XSetForeground(m_display, m_gc, Pixel(m_pressed ? kButtonPressed : kButtonFace));
  const auto width = static_cast<unsigned>(m_buttonWidth);
  const auto height = static_cast<unsigned>(m_buttonHeight);
  XFillRectangle(m_display, m_window, m_gc, m_buttonX, m_buttonY, width, height);
  XSetForeground(m_display, m_gc, Pixel(kButtonBorder));
  XDrawRectangle(m_display, m_window, m_gc, m_buttonX, m_buttonY, width - 1, height - 1);
  // OK has the keyboard's focus: a dotted frame inside it says so.
  const int inset = Scaled(3);
  static const char kDots[] = {1, 1};
  XSetLineAttributes(m_display, m_gc, 1, LineOnOffDash, CapButt, JoinMiter);
  XSetDashes(m_display, m_gc, 0, kDots, 2);
  XSetForeground(m_display, m_gc, Pixel(kText));
  XDrawRectangle(m_display, m_window, m_gc, m_buttonX + inset, m_buttonY + inset,
                 width - 1 - 2 * static_cast<unsigned>(inset),
                 height - 1 - 2 * static_cast<unsigned>(inset));
  XSetLineAttributes(m_display, m_gc, 1, LineSolid, CapButt, JoinMiter);
  static const std::string kOk = "OK";
  DrawText(m_buttonX + (m_buttonWidth - TextWidth(kOk)) / 2,
           m_buttonY + (m_buttonHeight + Ascent() - Descent()) / 2, kOk);
  XFlush(m_display);
}

int Box::Ascent() const { return m_font != nullptr ? m_font->ascent : m_coreFont->ascent; }
int Box::Descent() const { return m_font != nullptr ? m_font->descent : m_coreFont->descent; }

int Box::TextWidth(const std::string& utf8) const {
  if (m_font != nullptr) {
    XGlyphInfo extents;
    m_xft->TextExtentsUtf8(m_display, m_font, reinterpret_cast<const FcChar8*>(utf8.data()),
                           static_cast<int>(utf8.size()), &extents);
    return extents.xOff;
  }
  const std::string latin1 = Utf8ToLatin1(utf8);
  return XTextWidth(m_coreFont, latin1.data(), static_cast<int>(latin1.size()));
}

void Box::DrawText(int x, int baseline, const std::string& utf8) {
  if (m_font != nullptr) {
    m_xft->DrawStringUtf8(m_draw, &m_textColor, m_font, x, baseline,
                          reinterpret_cast<const FcChar8*>(utf8.data()),
                          static_cast<int>(utf8.size()));
    return;
  }
  const std::string latin1 = Utf8ToLatin1(utf8);
  XSetForeground(m_display, m_gc, Pixel(kText));
  XDrawString(m_display, m_window, m_gc, x, baseline, latin1.data(),
              static_cast<int>(latin1.size()));
}

bool Box::OnButton(int x, int y) const {
  return x >= m_buttonX && x < m_buttonX + m_buttonWidth && y >= m_buttonY &&
         y < m_buttonY + m_buttonHeight;
}

void Box::MapAgainUntilShown(std::chrono::steady_clock::time_point& next) {
  if (m_shown || std::chrono::steady_clock::now() < next) return;
  next = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapAgainMs);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* state = nullptr;
  XGetWindowProperty(m_display, m_window, m_atoms.WM_STATE, 0, 0, False, AnyPropertyType, &type,
                     &format, &items, &after, &state);
  if (state != nullptr) XFree(state);
  if (type != None) return;  // taken in: the window manager shows it in its own time
  XMapRaised(m_display, m_window);
  XFlush(m_display);
}

void Box::Run() {
  auto mapAgain = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapAgainMs);
  while (!m_gone) {
    // Events are read only once they are there: on a connection closed under the box Xlib
    // reports the error (m_gone) instead of handing out an event.
    if (XPending(m_display) == 0) {
      if (m_gone) return;
      MapAgainUntilShown(mapAgain);
      WaitReadable(ConnectionNumber(m_display),
                   m_shown ? std::chrono::steady_clock::now() + std::chrono::hours(1) : mapAgain);
      continue;
    }
    XEvent event;
    XNextEvent(m_display, &event);
    if (Destroyed(event)) return;
    switch (event.type) {
      case MapNotify:
        // The focus, the first time it is shown (not when the user shows it again).
        if (!m_shown) {
          m_shown = true;
          TakeFocus();
        }
        break;
      case Expose:
        if (event.xexpose.count == 0) Draw();
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape) {
          m_keyDown = key;
          m_pressed = true;
          Draw();
        }
        break;
      }
      case KeyRelease:
        // Only the release of a key pressed in the box: one pressed elsewhere before the box
        // took the focus does not answer it.
        if (m_keyDown != NoSymbol && XLookupKeysym(&event.xkey, 0) == m_keyDown) return;
        break;
      case ButtonPress:
        if (event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y)) {
          m_pressed = true;
          Draw();
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && m_pressed) {
          if (OnButton(event.xbutton.x, event.xbutton.y)) return;
          m_pressed = false;
          Draw();
        }
        break;
      case ClientMessage:
        if (event.xclient.message_type == m_atoms.WM_PROTOCOLS &&
            static_cast<Atom>(event.xclient.data.l[0]) == m_atoms.WM_DELETE_WINDOW) {
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool RunMessageBox(const char* displayName, const MessageBoxRequest& request) {
  Box box(request);
  if (!box.Open(displayName)) {
    SayNoBoxWasShown(request, box.Failure());
    return false;
  }
  box.Run();
  return true;
}

}  // namespace tobrin::x11
