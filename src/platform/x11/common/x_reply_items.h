#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobrin::x11 {

// How many items an X reply really carries. A reply's count fields can wrap or lie: QueryTree's
// children count has 16 bits, so with more than 65,535 top-level windows it wraps although the
// reply holds every id. The reply's length, which XCB read in full, can do neither.

// The children of a QueryTree reply: each takes one 4-byte unit after the fixed part.
inline std::uint32_t ChildrenIn(const xcb_query_tree_reply_t& reply) { return reply.length; }

// The items of a GetProperty reply, never more than its bytes hold.
inline std::uint32_t ItemsIn(const xcb_get_property_reply_t& reply) {
  const std::uint32_t itemSize = reply.format / 8u;
  if (itemSize == 0) return 0;
  return std::min<std::uint32_t>(reply.value_len, reply.length * 4u / itemSize);
}

// The 32-bit items of a GetProperty reply (atoms, windows, cardinals, hints); empty without a
// reply or for one of another format.
inline std::vector<std::uint32_t> Items32(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 32) return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  return std::vector<std::uint32_t>(items, items + ItemsIn(*reply));
}

// The first of them (a property that holds one window or one cardinal), if there is one.
inline std::optional<std::uint32_t> FirstItem32(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 32 || ItemsIn(*reply) == 0) return std::nullopt;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
}

// The bytes of a GetProperty reply's items as they are (text is 8-bit items).
inline std::string PropertyBytes(const xcb_get_property_reply_t& reply) {
  return std::string(static_cast<const char*>(xcb_get_property_value(&reply)),
                     static_cast<std::size_t>(ItemsIn(reply)) * (reply.format / 8u));
}

}  // namespace tobrin::x11
