#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tobrin::x11 {

// Property reads of lists ask for at most this many 32-bit units; the lists read are far shorter.
constexpr std::uint32_t kLongList = 1u << 16;

// Sets a property of a window: count items of format bits each (8, 16 or 32).
inline void ReplaceProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                            xcb_atom_t type, std::uint8_t format, std::uint32_t count,
                            const void* data, xcb_prop_mode_t mode = XCB_PROP_MODE_REPLACE) {
  xcb_change_property(connection, mode, window, property, type, format, count, data);
}

// Sets a text property: 8-bit items, the text's bytes as they are.
inline void ReplaceText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type, std::string_view text) {
  ReplaceProperty(connection, window, property, type, 8, static_cast<std::uint32_t>(text.size()),
                  text.data());
}

// The first item of a CARDINAL property asked for with cookie, if it has one.
std::optional<std::uint32_t> FirstCardinal(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie);

// The 32-bit items of a property (atoms, windows, cardinals), asked for and waited on; empty
// when it has none or has another type.
std::vector<std::uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

}  // namespace tobrin::x11
