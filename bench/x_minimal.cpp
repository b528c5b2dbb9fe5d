// The limit for the X11 program: what its job needs of the X server and no more, each step in one
// flight. Connects; interns the atoms and the message name; looks for a top-level client titled
// "Free Bonus" among the root's children and the window manager's clients; makes the hidden
// window; starts the command; scans again and posts the ClientMessage to every client; one last
// round trip so that the server has it all; disconnects. It does not look inside frames that the
// window manager does not list, and shows no box.
//
//   bench_x_minimal MESSAGE_NAME NUMBER PROGRAM [ARGUMENTS...]
#include <spawn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

template <class T>
struct Owned {
  T* p;
  ~Owned() { std::free(p); }
};

// Flight: the root's children and the window manager's list.
std::vector<xcb_window_t> TopLevel(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList) {
  const auto treeCookie = xcb_query_tree(c, root);
  const auto listCookie = xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 16);
  Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, treeCookie, nullptr)};
  Owned<xcb_get_property_reply_t> list{xcb_get_property_reply(c, listCookie, nullptr)};
  std::vector<xcb_window_t> windows;
  if (tree.p != nullptr) {
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    windows.assign(children, children + xcb_query_tree_children_length(tree.p));
  }
  if (list.p != nullptr && list.p->format == 32) {
    const auto* items = static_cast<const xcb_window_t*>(xcb_get_property_value(list.p));
    windows.insert(windows.end(), items, items + list.p->value_len);
  }
  return windows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", argv[1]};
  xcb_intern_atom_cookie_t cookies[4];
  for (int i = 0; i < 4; ++i) {
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  xcb_atom_t atoms[4];
  for (int i = 0; i < 4; ++i) {
    Owned<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(c, cookies[i], nullptr)};
    atoms[i] = reply.p != nullptr ? reply.p->atom : XCB_ATOM_NONE;
  }

  // The look-up: every title in one flight.
  const std::vector<xcb_window_t> windows = TopLevel(c, screen->root, atoms[0]);
  std::vector<xcb_get_property_cookie_t> titles;
  for (const xcb_window_t window : windows) {
    titles.push_back(xcb_get_property(c, 0, window, atoms[1], atoms[2], 0, 1024));
    titles.push_back(xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024));
  }
  bool found = false;
  for (const xcb_get_property_cookie_t cookie : titles) {
    Owned<xcb_get_property_reply_t> title{xcb_get_property_reply(c, cookie, nullptr)};
    if (title.p != nullptr && xcb_get_property_value_length(title.p) == 10 &&
        std::memcmp(xcb_get_property_value(title.p), "Free Bonus", 10) == 0) {
      found = true;
    }
  }

  const xcb_window_t hidden = xcb_generate_id(c);
  if (!found) {
    xcb_create_window(c, XCB_COPY_FROM_PARENT, hidden, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, hidden, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 10,
                        "Free Bonus");
    pid_t pid = 0;
    posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ);
  }

  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.type = atoms[3];
  event.data.data32[1] = static_cast<std::uint32_t>(std::atol(argv[2]));
  for (const xcb_window_t window : TopLevel(c, screen->root, atoms[0])) {
    event.window = window;
    xcb_send_event(c, 0, window, 0, reinterpret_cast<const char*>(&event));
  }
  if (!found) xcb_destroy_window(c, hidden);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return 0;
}
