#include "platform/x11/box/box_colours.h"

namespace tobrin::x11 {

BoxColours::BoxColours(Display* display, int screen) : m_display(display), m_screen(screen) {
  for (int colour = 0; colour < kColourCount; ++colour) {
    const Rgb rgb = kRgb[colour];
    XColor color{};
    color.red = static_cast<unsigned short>(rgb.r * 257);
    color.green = static_cast<unsigned short>(rgb.g * 257);
    color.blue = static_cast<unsigned short>(rgb.b * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(m_display, DefaultColormap(m_display, m_screen), &color) != 0) {
      m_pixels[colour] = color.pixel;
      m_allocated.push_back(color.pixel);
      continue;
    }
    // The colormap is full (an 8-bit screen): the nearer of the two pixels every screen has, so
    // that the light face stays light and the dark text stays readable on it.
    const long luminance = 299L * rgb.r + 587L * rgb.g + 114L * rgb.b;  // 0 to 255,000
    m_pixels[colour] =
        luminance >= 127500 ? WhitePixel(m_display, m_screen) : BlackPixel(m_display, m_screen);
  }
}

BoxColours::~BoxColours() {
  if (m_allocated.empty()) return;
  XFreeColors(m_display, DefaultColormap(m_display, m_screen), m_allocated.data(),
              static_cast<int>(m_allocated.size()), 0);
}

}  // namespace tobrin::x11
