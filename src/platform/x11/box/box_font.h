#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "platform/x11/box/box_colours.h"
#include "platform/x11/box/box_layout.h"
#include "platform/x11/box/xft_library.h"

namespace tobrin::x11 {

// The box's font: the desktop's, drawn by Xft where Xft can be loaded and has a font, else the
// server's core font, which every server has. Freed with the object.
class BoxFont : public TextMeasure {
 public:
  BoxFont(Display* display, int screen) : m_display(display), m_screen(screen) {}
  ~BoxFont();
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  // Opens the font at the desktop's resolution, or at a smaller one where a box in it would not
  // fit (fits says); false when the server has no font at all.
  bool Open(const std::function<bool(const BoxFont&)>& fits);
  // Makes the font ready to draw on the window with gc; false when it cannot be.
  bool AttachTo(Window window, GC gc);

  int Ascent() const override;
  int Descent() const override;
  int TextWidth(const std::string& utf8) const override;
  // Draws a line of text at its baseline; the core font draws with gc in textPixel.
  void DrawText(Window window, GC gc, unsigned long textPixel, int x, int baseline,
                const std::string& utf8);

 private:
  double DesktopDpi() const;
  bool OpenXftFont(double dpi);
  void OpenXftFontThatFits(const std::function<bool(const BoxFont&)>& fits);

  Display* m_display;
  int m_screen;
  const XftLibrary* m_xft = nullptr;
  XftFont* m_font = nullptr;
  XftDraw* m_draw = nullptr;
  XftColor m_textColor{};
  bool m_textColorAllocated = false;
  XFontStruct* m_coreFont = nullptr;
};

}  // namespace tobrin::x11
