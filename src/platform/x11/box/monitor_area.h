#pragma once

#include <xcb/xcb.h>

namespace tobrin::x11 {

// A rectangle of the screen, in pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The monitor that holds the pointer, from RandR's list of monitors (libxcb-randr, loaded when
// first needed, so that the program's start does not pay for it); the whole screen where the
// library, the extension, or a monitor under the pointer is missing.
ScreenArea MonitorUnderPointer(xcb_connection_t* connection, xcb_window_t root,
                               const ScreenArea& screen);

// The part of the monitor that lies on the screen (a monitor may be declared larger than the
// screen, or beside it); the whole screen where none does.
ScreenArea OnScreen(const ScreenArea& monitor, const ScreenArea& screen);

// Where a box of this size goes: centred on the part of the monitor that lies on the screen,
// and never past the screen's edges. Only x and y of the result are set.
ScreenArea PlaceOnMonitor(const ScreenArea& monitor, const ScreenArea& screen, int width,
                          int height);

}  // namespace tobrin::x11
