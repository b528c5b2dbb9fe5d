#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/x11/x_atoms.h"

namespace tobrin::x11 {

// The top-level client windows, hidden ones included: the children of the root, or, below a
// window manager's frame, the client window inside it. Shown windows come first, topmost first,
// then the hidden ones. Run under an XErrorGuard.
std::vector<Window> TopLevelClients(Display* display, Window root, const Atoms& atoms);

// A window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string WindowTitle(Display* display, Window window, const Atoms& atoms);

// The class half of WM_CLASS.
std::string WindowClass(Display* display, Window window);

// The 32-bit items of a property (atoms, windows, cardinals).
std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type);

}  // namespace tobrin::x11
