/*
 * Paints the message box onto its window through one shared GC. DrawBox fills the face, then draws
 * the icon at the top-left margin, the text lines at their baselines and the OK button last. Every
 * position and size comes from the BoxLayout, and the icon's strokes are placed on a 32-pixel grid
 * and scaled through layout.Scaled. The GC's foreground, line width and dash style change as it
 * goes, so each step sets what it needs before drawing. XFlush at the end sends the requests to
 * the server.
 */
#include "platform/x11/box/box_drawing.h"

#include <string>

namespace tobrin::x11 {

namespace {

// The icon, drawn on a 32-pixel grid, scaled.
void DrawIcon(const BoxCanvas& canvas, const BoxLayout& layout, MessageBoxIcon icon, int x, int y) {
  if (icon == MessageBoxIcon::kNone) return;
  Display* const display = canvas.display;
  const Window window = canvas.window;
  const GC gc = canvas.gc;
  const bool error = icon == MessageBoxIcon::kError;
  const auto at = [&](int offset) { return layout.Scaled(offset); };
  const auto size = [&](int length) { return static_cast<unsigned>(layout.Scaled(length)); };
  XSetForeground(display, gc, canvas.colours.Pixel(error ? kError : kInformation));
  // Arc angles are in 64ths of a degree, so 360 * 64 fills a whole disc.
  XFillArc(display, window, gc, x, y, size(kIconSize), size(kIconSize), 0, 360 * 64);
  XSetForeground(display, gc, canvas.colours.Pixel(kWhite));
  if (error) {
    // The cross's stroke widens with the scale; round caps and joins soften its ends.
    XSetLineAttributes(display, gc, size(4), LineSolid, CapRound, JoinRound);
    XDrawLine(display, window, gc, x + at(10), y + at(10), x + at(22), y + at(22));
    XDrawLine(display, window, gc, x + at(22), y + at(10), x + at(10), y + at(22));
  } else {
    // A dot of 6 at (13, 6) and a bar 6 wide from y 14 to 26, both on the 32-pixel grid.
    XFillArc(display, window, gc, x + at(13), y + at(6), size(6), size(6), 0, 360 * 64);
    XFillRectangle(display, window, gc, x + at(13), y + at(14), size(6), size(12));
  }
}

void DrawButton(const BoxCanvas& canvas, const BoxLayout& layout, bool pressed) {
  Display* const display = canvas.display;
  const Window window = canvas.window;
  const GC gc = canvas.gc;
  XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  XSetForeground(display, gc, canvas.colours.Pixel(pressed ? kButtonPressed : kButtonFace));
  const auto width = static_cast<unsigned>(layout.buttonWidth);
  const auto height = static_cast<unsigned>(layout.buttonHeight);
  XFillRectangle(display, window, gc, layout.buttonX, layout.buttonY, width, height);
  XSetForeground(display, gc, canvas.colours.Pixel(kButtonBorder));
  // An outline of width - 1 covers width pixels, so the border stays on the filled area.
  XDrawRectangle(display, window, gc, layout.buttonX, layout.buttonY, width - 1, height - 1);
  // OK has the keyboard's focus: a dotted frame inside it says so.
  const int inset = layout.Scaled(3);
  static const char kDots[] = {1, 1};
  XSetLineAttributes(display, gc, 1, LineOnOffDash, CapButt, JoinMiter);
  XSetDashes(display, gc, 0, kDots, 2);
  XSetForeground(display, gc, canvas.colours.Pixel(kText));
  // With inset 3 on an 80x26 button, the frame is 73x19, starting 3 pixels in.
  XDrawRectangle(display, window, gc, layout.buttonX + inset, layout.buttonY + inset,
                 width - 1 - 2 * static_cast<unsigned>(inset),
                 height - 1 - 2 * static_cast<unsigned>(inset));
  // Solid lines again, so the dashes do not carry over to later drawing with this gc.
  XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  static const std::string kOk = "OK";
  BoxFont& font = canvas.font;
  font.DrawText(window, gc, canvas.colours.Pixel(kText),
                layout.buttonX + (layout.buttonWidth - font.TextWidth(kOk)) / 2,
                layout.buttonY + (layout.buttonHeight + font.Ascent() - font.Descent()) / 2, kOk);
}

}  // namespace

void DrawBox(const BoxCanvas& canvas, const BoxLayout& layout, MessageBoxIcon icon, bool pressed) {
  XSetForeground(canvas.display, canvas.gc, canvas.colours.Pixel(kFace));
  XFillRectangle(canvas.display, canvas.window, canvas.gc, 0, 0,
                 static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height));
  DrawIcon(canvas, layout, icon, layout.margin, layout.margin);
  // textY is the top of the first line; each later baseline is lineHeight lower.
  int baseline = layout.textY + canvas.font.Ascent();
  for (const std::string& line : layout.lines) {
    canvas.font.DrawText(canvas.window, canvas.gc, canvas.colours.Pixel(kText), layout.textX,
                         baseline, line);
    baseline += layout.lineHeight;
  }
  DrawButton(canvas, layout, pressed);
  XFlush(canvas.display);
}

}  // namespace tobrin::x11
