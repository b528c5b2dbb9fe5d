// The limit for the X11 program: the same job, with what it needs of the X server and no more,
// each step in one flight. Reads the command from ./tobrin.ini ([Bonus] Command); connects;
// interns the atoms and the message name; looks for a top-level client titled "Free Bonus"
// (_NET_WM_NAME or WM_NAME, letter case ignored) among the root's children and the window
// manager's listed clients (each in its parent, or one level further out), and inside every
// other root child without WM_STATE up to three levels down (a client is a window with
// WM_STATE; a window manager lists a new one some milliseconds after it frames it); makes the
// hidden window (its creation not checked); starts the command; scans again and posts the
// ClientMessage to every top-level client; one last round trip so that the server has it all;
// disconnects. It shows no box.
//
//   bench_x_minimal MESSAGE_NAME NUMBER [PROGRAM]   (PROGRAM: only when there is no tobrin.ini)
#include <spawn.h>
#include <strings.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {

template <class T>
struct Owned {
  T* p;
  ~Owned() { std::free(p); }
};

enum Atom { kWmState, kClientList, kNetWmName, kUtf8String, kMessage, kAtomCount };

// The command of [Bonus] in ./tobrin.ini, split at blanks; empty without one.
std::vector<std::string> ConfiguredCommand() {
  std::ifstream ini("tobrin.ini");
  bool inBonus = false;
  for (std::string line; std::getline(ini, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inBonus = strncasecmp(line.c_str(), "[Bonus]", 7) == 0;
    } else if (inBonus && strncasecmp(line.c_str(), "Command=", 8) == 0) {
      std::istringstream words(line.substr(8));
      std::vector<std::string> command;
      for (std::string word; words >> word;) command.push_back(word);
      return command;
    }
  }
  return {};
}

struct Window {
  bool managed = false;
  bool titled = false;  // titled "Free Bonus"
  std::vector<xcb_window_t> children;
  xcb_window_t parent = 0;
};

class Scanner {
 public:
  Scanner(xcb_connection_t* c, xcb_window_t root, const xcb_atom_t* atoms, bool titles)
      : m_c(c), m_root(root), m_atoms(atoms), m_titles(titles) {}

  // The top-level clients, and whether one of them is titled "Free Bonus".
  std::vector<xcb_window_t> Clients(bool& found) {
    const auto treeCookie = xcb_query_tree(m_c, m_root);
    const auto listCookie =
        xcb_get_property(m_c, 0, m_root, m_atoms[kClientList], XCB_ATOM_WINDOW, 0, 1u << 16);
    Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_c, treeCookie, nullptr)};
    Owned<xcb_get_property_reply_t> list{xcb_get_property_reply(m_c, listCookie, nullptr)};
    if (tree.p == nullptr) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    const std::vector<xcb_window_t> roots(children, children + tree.p->length);
    const bool haveList = list.p != nullptr && list.p->type == XCB_ATOM_WINDOW;
    std::vector<xcb_window_t> listed;
    if (haveList) {
      const auto* items = static_cast<const xcb_window_t*>(xcb_get_property_value(list.p));
      listed.assign(items, items + xcb_get_property_value_length(list.p) / 4);
    }
    Ask(roots, true);
    Ask(listed, true);

    // A listed client stands in its parent, or in the root child above that; without a list,
    // the client in a root child is found up to three levels down.
    std::unordered_map<xcb_window_t, xcb_window_t> inside;  // root child -> its client
    const std::unordered_set<xcb_window_t> isRoot(roots.begin(), roots.end());
    std::vector<xcb_window_t> deeper;  // clients whose parent is not a root child
    std::vector<xcb_window_t> parents;
    for (const xcb_window_t client : listed) {
      const xcb_window_t parent = m_windows[client].parent;
      if (isRoot.count(parent) != 0) {
        inside[parent] = client;
      } else if (parent != 0 && parent != m_root) {
        deeper.push_back(client);
        parents.push_back(parent);
      }
    }
    Ask(parents, true);
    for (const xcb_window_t client : deeper) {
      const xcb_window_t frame = m_windows[m_windows[client].parent].parent;
      if (isRoot.count(frame) != 0) inside[frame] = client;
    }
    // Every other root child without WM_STATE may frame a client: one the window manager has
    // not listed yet, or any where no list is kept. It is searched up to three levels down.
    {
      const std::unordered_set<xcb_window_t> isListed(listed.begin(), listed.end());
      std::vector<std::pair<xcb_window_t, xcb_window_t>> level;  // window, root child
      for (const xcb_window_t root : roots) {
        if (m_windows[root].managed || isListed.count(root) != 0 || inside.count(root) != 0) {
          continue;
        }
        for (const xcb_window_t child : m_windows[root].children) level.emplace_back(child, root);
      }
      for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> windows;
        for (const auto& step : level) windows.push_back(step.first);
        Ask(windows, true);
        std::vector<std::pair<xcb_window_t, xcb_window_t>> deeper;
        for (const auto& [window, root] : level) {
          if (inside.count(root) != 0) continue;
          if (m_windows[window].managed) {
            inside[root] = window;
          } else {
            for (const xcb_window_t child : m_windows[window].children) {
              deeper.emplace_back(child, root);
            }
          }
        }
        level.swap(deeper);
      }
    }
    std::vector<xcb_window_t> clients;
    found = false;
    for (const xcb_window_t root : roots) {
      const auto client = inside.find(root);
      const xcb_window_t window = client != inside.end() ? client->second : root;
      clients.push_back(window);
      found |= m_windows[window].titled;
    }
    return clients;
  }

 private:
  // One flight: WM_STATE, the titles and, with tree, parent and children, of every window.
  void Ask(const std::vector<xcb_window_t>& windows, bool tree) {
    if (windows.empty()) return;
    struct Cookies {
      xcb_get_property_cookie_t state, netName, name;
      xcb_query_tree_cookie_t tree;
    };
    std::vector<Cookies> cookies;
    for (const xcb_window_t window : windows) {
      Cookies c{};
      c.state = xcb_get_property(m_c, 0, window, m_atoms[kWmState], XCB_ATOM_ANY, 0, 0);
      if (tree) c.tree = xcb_query_tree(m_c, window);
      if (m_titles) {
        c.netName =
            xcb_get_property(m_c, 0, window, m_atoms[kNetWmName], m_atoms[kUtf8String], 0, 3);
        c.name = xcb_get_property(m_c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 3);
      }
      cookies.push_back(c);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
      Window& window = m_windows[windows[i]];
      Owned<xcb_get_property_reply_t> state{xcb_get_property_reply(m_c, cookies[i].state, nullptr)};
      window.managed = state.p != nullptr && state.p->type != XCB_ATOM_NONE;
      if (tree) {
        Owned<xcb_query_tree_reply_t> reply{xcb_query_tree_reply(m_c, cookies[i].tree, nullptr)};
        if (reply.p != nullptr) {
          window.parent = reply.p->parent;
          const xcb_window_t* children = xcb_query_tree_children(reply.p);
          window.children.assign(children, children + reply.p->length);
        }
      }
      if (!m_titles) continue;
      for (const auto cookie : {cookies[i].netName, cookies[i].name}) {
        Owned<xcb_get_property_reply_t> title{xcb_get_property_reply(m_c, cookie, nullptr)};
        window.titled |= title.p != nullptr && title.p->bytes_after == 0 &&
                         xcb_get_property_value_length(title.p) == 10 &&
                         strncasecmp(static_cast<const char*>(xcb_get_property_value(title.p)),
                                     "Free Bonus", 10) == 0;
      }
    }
  }

  xcb_connection_t* m_c;
  xcb_window_t m_root;
  const xcb_atom_t* m_atoms;
  bool m_titles;
  std::unordered_map<xcb_window_t, Window> m_windows;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::vector<std::string> command = ConfiguredCommand();
  if (command.empty() && argc > 3) command.assign(argv + 3, argv + argc);
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  const char* names[kAtomCount] = {"WM_STATE", "_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING",
                                   argv[1]};
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i) {
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  xcb_atom_t atoms[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i) {
    Owned<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(c, cookies[i], nullptr)};
    atoms[i] = reply.p != nullptr ? reply.p->atom : XCB_ATOM_NONE;
  }

  bool found = false;
  Scanner(c, screen->root, atoms, true).Clients(found);

  const xcb_window_t hidden = xcb_generate_id(c);
  if (!found) {
    xcb_create_window(c, XCB_COPY_FROM_PARENT, hidden, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, hidden, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 10,
                        "Free Bonus");
    if (!command.empty()) {
      std::vector<char*> arguments;
      for (std::string& word : command) arguments.push_back(word.data());
      arguments.push_back(nullptr);
      pid_t pid = 0;
      posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    }
  }

  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.type = atoms[kMessage];
  event.data.data32[1] = static_cast<std::uint32_t>(std::atol(argv[2]));
  bool unused = false;
  for (const xcb_window_t window : Scanner(c, screen->root, atoms, false).Clients(unused)) {
    event.window = window;
    xcb_send_event(c, 0, window, 0, reinterpret_cast<const char*>(&event));
  }
  if (!found) xcb_destroy_window(c, hidden);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return 0;
}
