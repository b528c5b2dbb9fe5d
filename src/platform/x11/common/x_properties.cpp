/*
 * Reads the 32-bit items of window properties through the reply-item helpers, which trust the
 * reply's length over its count fields. A missing reply, or one of an unexpected type, yields no
 * value.
 */
#include "platform/x11/common/x_properties.h"

#include "platform/x11/common/x_reply_items.h"
#include "platform/x11/common/xcb_owned.h"

namespace tobrin::x11 {

std::optional<std::uint32_t> FirstCardinal(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie) {
  const auto reply = TakeReply(connection, cookie, xcb_get_property_reply);
  if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL) return std::nullopt;
  return FirstItem32(reply.get());
}

std::vector<std::uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
  const auto reply =
      TakeReply(connection, xcb_get_property(connection, 0, window, property, type, 0, kLongList),
                xcb_get_property_reply);
  // A property that is absent (type None) or of another type gives an empty list, not items read
  // in the wrong sense.
  if (reply == nullptr || reply->type != type) return {};
  return Items32(reply.get());
}

}  // namespace tobrin::x11
