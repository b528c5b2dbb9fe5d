#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "platform/x11/common/x_atoms.h"

namespace tobrin::x11 {

// Titles are read up to this many bytes unless a caller asks for fewer.
constexpr std::uint32_t kLongTitleBytes = 4096;

// The two properties a title is read from, asked for together.
struct TitleCookies {
  xcb_get_property_cookie_t netName;  // _NET_WM_NAME, UTF-8
  xcb_get_property_cookie_t name;     // WM_NAME, Latin-1 (or UTF-8 from some programs)
};
TitleCookies AskTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms,
                      std::uint32_t units);

struct WindowTitleText {
  std::string text;  // UTF-8
  bool cut = false;  // the title goes on beyond what was read
};
// The title from the answers to _NET_WM_NAME and WM_NAME: the first, else the second made UTF-8.
WindowTitleText TitleFrom(const xcb_get_property_reply_t* netName,
                          const xcb_get_property_reply_t* name, const Atoms& atoms);

// A window's title, up to kLongTitleBytes of it. A test hook: the end-to-end probe reads box
// captions with it.
std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms);

}  // namespace tobrin::x11
