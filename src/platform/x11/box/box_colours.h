#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace tobrin::x11 {

struct Rgb {
  unsigned short r, g, b;  // 0 to 255
};

// The box's colours.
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
inline constexpr Rgb kRgb[kColourCount] = {
    {0xF0, 0xF0, 0xF0}, {0x00, 0x00, 0x00}, {0xE1, 0xE1, 0xE1}, {0xCC, 0xE4, 0xF7},
    {0x40, 0x70, 0xB0}, {0x1E, 0x64, 0xC8}, {0xD4, 0x24, 0x24}, {0xFF, 0xFF, 0xFF},
};

// The pixels of the box's colours on one screen, allocated once and freed with it.
class BoxColours {
 public:
  BoxColours(Display* display, int screen);
  ~BoxColours();
  BoxColours(const BoxColours&) = delete;
  BoxColours& operator=(const BoxColours&) = delete;

  unsigned long Pixel(Colour colour) const { return m_pixels[colour]; }

 private:
  Display* m_display;
  int m_screen;
  unsigned long m_pixels[kColourCount] = {};
  std::vector<unsigned long> m_allocated;
};

}  // namespace tobrin::x11
