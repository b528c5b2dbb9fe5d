#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace tobrin::x11 {

// Fills event as a format-32 ClientMessage, the way Win32 messages and EWMH requests travel
// here: l[0] and l[1] (wParam and lParam), and returns it as xcb_send_event takes it.
inline const char* MakeClientMessage(xcb_client_message_event_t& event, xcb_window_t window,
                                     xcb_atom_t type, std::uint32_t l0, std::uint32_t l1) {
  event = xcb_client_message_event_t{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = l0;
  event.data.data32[1] = l1;
  return reinterpret_cast<const char*>(&event);
}

}  // namespace tobrin::x11
