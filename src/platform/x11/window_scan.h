#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/common/x_atoms.h"
#include "platform/x11/window_title.h"

namespace tobrin::x11 {

// What a scan reads of each client besides its place in the tree.
enum ScanDetail : unsigned {
  kNoDetail = 0,
  kTitle = 1u << 0,         // _NET_WM_NAME, else WM_NAME
  kClass = 1u << 1,         // the class half of WM_CLASS
  kTransientFor = 1u << 2,  // WM_TRANSIENT_FOR
  kViewable = 1u << 3,      // whether it is shown
};

struct ClientWindow {
  xcb_window_t window = 0;
  bool viewable = false;  // mapped, and every ancestor too (asked with kViewable)
  bool managed = false;   // has WM_STATE: a window manager looks after it
  std::string title;      // UTF-8, from at most the scan's titleBytes of the property
  bool titleCut = false;  // the title goes on beyond what was read
  std::string wmClass;
  xcb_window_t transientFor = 0;
};

// The top-level client windows, hidden ones included: the children of the root, or, below a
// window manager's frame, the client window inside it; topmost first.
//
// The server is asked in flights, so that the round trips do not grow with the number of
// windows: the root's children with the window manager's list of clients (_NET_CLIENT_LIST),
// then all that is needed of each root child and each listed client, in one flight. A listed
// client's frame is its parent or the root child above (one flight a level where it stands
// deeper still). Every other root child without WM_STATE is searched up to three levels down,
// one flight a level: a frame whose client the window manager has not listed yet (it lists a new
// client some milliseconds after it frames it), or any frame where no list is kept. A window
// that vanishes during the scan answers with an error, and is left out; a window named twice is
// asked once.
//
// Every scan asks afresh: a window seen earlier may have been framed, or its id handed to a new
// client, since. Memory stays small as the desktop grows: at most a few thousand windows' replies
// wait in the connection at once, and titles are read no further than titleBytes (a caller
// comparing titles needs only a byte more than the title it looks for).
std::vector<ClientWindow> ScanTopLevelClients(xcb_connection_t* connection, xcb_window_t root,
                                              const Atoms& atoms, unsigned details,
                                              std::uint32_t titleBytes = kLongTitleBytes);

}  // namespace tobrin::x11
