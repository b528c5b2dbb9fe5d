#include "platform/x11/common/x_atoms.h"

#include <cstring>
#include <iterator>

#include "platform/x11/common/xcb_owned.h"

namespace tobrin::x11 {

Atoms InternAtoms(xcb_connection_t* connection, const char* extraName, xcb_atom_t* extra) {
  // The order of the names is the order of the members.
  static const char* const kNames[] = {
      "WM_STATE",
      "WM_PROTOCOLS",
      "WM_DELETE_WINDOW",
      "UTF8_STRING",
      "_NET_WM_NAME",
      "_NET_WM_ICON",
      "_NET_SUPPORTED",
      "_NET_SUPPORTING_WM_CHECK",
      "_NET_CLIENT_LIST",
      "_NET_ACTIVE_WINDOW",
      "_NET_WM_DESKTOP",
      "_NET_CURRENT_DESKTOP",
      "_NET_WM_STATE",
      "_NET_WM_STATE_HIDDEN",
      "_NET_WM_STATE_MODAL",
      "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_DIALOG",
      // On the root window: the record of the programs tobrin started (start_chain.h).
      "_TOBRIN_STARTS",
      // Test hooks: what a box shows, for programs that look at it from outside (the end-to-end
      // tests read the text, the icon and where OK is from them).
      "_TOBRIN_MESSAGE_TEXT",
      "_TOBRIN_MESSAGE_ICON",
      "_TOBRIN_MESSAGE_BUTTON",
  };
  constexpr std::size_t kCount = std::size(kNames);
  static_assert(sizeof(Atoms) == kCount * sizeof(xcb_atom_t), "one name for each member");

  xcb_intern_atom_cookie_t cookies[kCount + 1];
  for (std::size_t i = 0; i < kCount; ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kNames[i])),
                                 kNames[i]);
  }
  if (extraName != nullptr) {
    cookies[kCount] = xcb_intern_atom(
        connection, 0, static_cast<std::uint16_t>(std::strlen(extraName)), extraName);
  }
  xcb_atom_t values[kCount + 1] = {};
  const std::size_t count = extraName != nullptr ? kCount + 1 : kCount;
  for (std::size_t i = 0; i < count; ++i) {
    if (auto reply = TakeReply(connection, cookies[i], xcb_intern_atom_reply)) {
      values[i] = reply->atom;
    }
  }
  Atoms atoms{};
  std::memcpy(&atoms, values, sizeof atoms);
  if (extra != nullptr) *extra = values[kCount];
  return atoms;
}

}  // namespace tobrin::x11
