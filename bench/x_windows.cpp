// Fills a display with top-level windows for the benchmark: N windows, every other one mapped,
// each with a title and a class, as a busy desktop has. Under a window manager it waits until
// the mapped ones are managed. Prints "ready" and keeps them until its standard input closes.
// With TITLE_BYTES, every title is padded to that length (a desktop of long titles).
//
//   bench_x_windows N [TITLE_BYTES]
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// How many of these windows the window manager lists as its clients; -1 without a window
// manager.
long Managed(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList,
             const std::unordered_set<xcb_window_t>& windows) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 20),
      nullptr);
  long count = -1;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW) {
    const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    count = 0;
    for (std::uint32_t i = 0; i < reply->value_len; ++i) count += windows.count(listed[i]);
  }
  std::free(reply);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::size_t titleBytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t clientList = Intern(connection, "_NET_CLIENT_LIST");
  std::unordered_set<xcb_window_t> mapped;
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(10 + i % 400),
                      static_cast<std::int16_t>(10 + i % 300), 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::string title = "Busy desktop window " + std::to_string(i);
    if (title.size() < titleBytes) title.resize(titleBytes, '.');
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    static const char kClass[] = "bench\0BenchWindow";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    if (i % 2 == 0) {
      xcb_map_window(connection, window);
      mapped.insert(window);
    }
  }
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  // A window manager takes a while to frame thousands of windows: wait until it lists them all.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1200);
  for (;;) {
    const long managed = Managed(connection, screen->root, clientList, mapped);
    if (managed < 0 || managed == static_cast<long>(mapped.size())) break;
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "bench_x_windows: only %ld of %zu windows managed\n", managed,
                   mapped.size());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::puts("ready");
  std::fflush(stdout);
  char byte;
  while (::read(0, &byte, 1) > 0) {
  }
  xcb_disconnect(connection);
  return 0;
}
