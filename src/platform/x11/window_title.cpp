/*
 * Reads a window's title from its X properties. AskTitle sends both property requests before any
 * reply is awaited, TitleFrom picks one answer and makes it UTF-8, and WindowTitle joins the two
 * with one wait for replies.
 */
#include "platform/x11/window_title.h"

#include "platform/x11/common/text_encoding.h"
#include "platform/x11/common/x_reply_items.h"
#include "platform/x11/common/xcb_owned.h"

namespace tobrin::x11 {

TitleCookies AskTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms,
                      std::uint32_t units) {
  // units is a length in 32-bit items, as xcb_get_property counts it.
  return {xcb_get_property(connection, 0, window, atoms.NET_WM_NAME, atoms.UTF8_STRING, 0, units),
          xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                           units)};
}

WindowTitleText TitleFrom(const xcb_get_property_reply_t* netName,
                          const xcb_get_property_reply_t* name, const Atoms& atoms) {
  WindowTitleText title;
  const xcb_get_property_reply_t* used = nullptr;
  // _NET_WM_NAME wins only as 8-bit UTF8_STRING; otherwise WM_NAME is taken as STRING (Latin-1,
  // converted) or UTF8_STRING (kept).
  if (netName != nullptr && netName->type == atoms.UTF8_STRING && netName->format == 8) {
    used = netName;
    title.text = PropertyBytes(*netName);
  } else if (name != nullptr && name->format == 8 && name->type == XCB_ATOM_STRING) {
    used = name;
    title.text = Latin1ToUtf8(PropertyBytes(*name).c_str());
  } else if (name != nullptr && name->format == 8 && name->type == atoms.UTF8_STRING) {
    used = name;
    title.text = PropertyBytes(*name);
  }
  // A nonzero bytes_after means the property holds more than was asked for.
  title.cut = used != nullptr && used->bytes_after != 0;
  return title;
}

std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms) {
  // 4096 bytes / 4 = 1024 items.
  const TitleCookies cookies = AskTitle(connection, window, atoms, kLongTitleBytes / 4);
  const auto netName = TakeReply(connection, cookies.netName, xcb_get_property_reply);
  const auto name = TakeReply(connection, cookies.name, xcb_get_property_reply);
  return TitleFrom(netName.get(), name.get(), atoms).text;
}

}  // namespace tobrin::x11
