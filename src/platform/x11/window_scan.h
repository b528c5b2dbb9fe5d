#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/x11/x_atoms.h"

namespace tobrin::x11 {

// What a scan reads of each client besides its place in the tree.
enum ScanDetail : unsigned {
  kNoDetail = 0,
  kTitle = 1u << 0,         // _NET_WM_NAME, else WM_NAME
  kClass = 1u << 1,         // the class half of WM_CLASS
  kTransientFor = 1u << 2,  // WM_TRANSIENT_FOR
  kViewable = 1u << 3,      // whether it is shown; with it, shown windows come first
};

struct ClientWindow {
  xcb_window_t window = 0;
  bool viewable = false;  // mapped, and every ancestor too (asked with kViewable)
  bool managed = false;   // has WM_STATE: a window manager looks after it
  std::string title;      // UTF-8
  std::string wmClass;
  xcb_window_t transientFor = 0;
};

// What a scan learnt of one window. known says which questions were answered (the bits of
// ScanDetail and those of the tree, in window_scan.cpp). A window that vanished does not exist.
struct WindowFacts {
  unsigned known = 0;
  bool exists = false;
  bool managed = false;
  bool viewable = false;
  xcb_window_t parent = 0;
  std::vector<xcb_window_t> children;  // bottom to top
  std::string title;
  std::string wmClass;
  xcb_window_t transientFor = 0;
};
// The facts of earlier scans, by window.
using TreeMemory = std::unordered_map<xcb_window_t, WindowFacts>;

// The top-level client windows, hidden ones included: the children of the root, or, below a
// window manager's frame, the client window inside it; topmost first. With kViewable, shown
// windows come first, then the hidden ones.
//
// The server is asked in flights, one for each level of the tree, so that the round trips do
// not grow with the number of windows. Where a window manager lists its clients
// (_NET_CLIENT_LIST), the frames that hold listed clients are not searched, and the details are
// asked only of the clients once they are known; every other shown root child without WM_STATE
// is searched up to three levels down, as without a window manager. A window that vanishes
// during the scan answers with an error, and is left out.
//
// With a memory, the scan keeps what it learnt there; a scan without details then asks only
// about windows that are not in it yet, and about listed clients that were not managed when seen
// (a window manager may have framed one since): the windows seen before keep their place and
// kind, as the frames of window managers are new windows.
std::vector<ClientWindow> ScanTopLevelClients(xcb_connection_t* connection, xcb_window_t root,
                                              const Atoms& atoms, unsigned details,
                                              TreeMemory* memory = nullptr);

// What a scan would learn of a window just made by this program as an unmapped child of the
// root: it exists, is not managed, not shown, and has no children.
WindowFacts FactsOfNewHiddenWindow(xcb_window_t root);

// A window's title: _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1, made UTF-8).
std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms);

// The 32-bit items of a property (atoms, windows, cardinals); empty when it has none.
std::vector<std::uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

}  // namespace tobrin::x11
