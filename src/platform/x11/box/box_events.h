#pragma once

#include <X11/Xlib.h>

#include <functional>

#include "platform/x11/box/box_layout.h"
#include "platform/x11/box/box_window.h"
#include "platform/x11/common/x_atoms.h"

namespace tobrin::x11 {

// Answers the box's events until OK is pressed: by Return, Space or Escape (once the key is let
// go, so that its release does not reach the next window), a click on OK, the window manager's
// close, or another client destroying the box; or until gone turns true (its connection was
// closed). draw(pressed) draws the whole box. Takes the focus the first time the box is shown,
// and asks again to show it until a window manager has taken it in.
void RunBoxEvents(Display* display, BoxWindow& window, const BoxLayout& layout, const Atoms& atoms,
                  const bool& gone, const std::function<void(bool)>& draw);

}  // namespace tobrin::x11
