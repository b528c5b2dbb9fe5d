#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tobrin::x11 {

// XCB hands replies and errors over as malloc'ed blocks; this owner frees them.
struct MallocFree {
  void operator()(void* block) const { std::free(block); }
};
template <class T>
using XcbOwned = std::unique_ptr<T, MallocFree>;

// The reply to one request, or none when the server answered with an error (a window that
// vanished, say) or the connection is gone. The error is dropped: the caller skips the window.
template <class Reply, class Cookie>
XcbOwned<Reply> TakeReply(xcb_connection_t* connection, Cookie cookie,
                          Reply* (*take)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
  xcb_generic_error_t* error = nullptr;
  XcbOwned<Reply> reply(take(connection, cookie, &error));
  XcbOwned<xcb_generic_error_t> dropped(error);
  return reply;
}

// Waits for a checked request; true when the server carried it out.
inline bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  XcbOwned<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
  return error == nullptr && xcb_connection_has_error(connection) == 0;
}

}  // namespace tobrin::x11
