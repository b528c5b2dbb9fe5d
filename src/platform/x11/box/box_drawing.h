#pragma once

#include <X11/Xlib.h>

#include "platform/x11/box/box_colours.h"
#include "platform/x11/box/box_font.h"
#include "platform/x11/box/box_layout.h"
#include "platform/x11/box/box_request.h"

namespace tobrin::x11 {

// What the box is drawn on and with.
struct BoxCanvas {
  Display* display;
  Window window;
  GC gc;
  const BoxColours& colours;
  BoxFont& font;
};

// Draws the whole box: its face, the icon, the text and OK, pressed or not, with the dotted frame
// that says OK has the keyboard's focus.
void DrawBox(const BoxCanvas& canvas, const BoxLayout& layout, MessageBoxIcon icon, bool pressed);

}  // namespace tobrin::x11
