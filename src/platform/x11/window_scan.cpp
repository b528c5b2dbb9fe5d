#include "platform/x11/window_scan.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/x11/text_encoding.h"
#include "platform/x11/x_reply_items.h"
#include "platform/x11/xcb_owned.h"

namespace tobrin::x11 {

namespace {

// How far below a root child a client is looked for: a frame, a frame's inner window, and the
// client itself in the deepest window managers.
constexpr int kSearchDepth = 3;
// Property reads ask for at most this many 32-bit units; lists and classes are far shorter.
constexpr std::uint32_t kLongList = 1u << 16;
constexpr std::uint32_t kLongClass = kLongTitleBytes / 4;
// At most this many windows' questions wait for their answers at once, so that the replies XCB
// holds stay few however many windows there are; flights up to this size go out whole.
constexpr std::size_t kWindowsInFlight = 4096;

// Questions about a window's place in the tree, beside the details of ScanDetail.
constexpr unsigned kState = 1u << 8;  // WM_STATE, which also tells whether it still exists
constexpr unsigned kTree = 1u << 9;   // its parent and children

// The requests sent about one window, answered all together later.
struct Question {
  xcb_window_t window;
  unsigned ask;
  xcb_get_property_cookie_t wmState;
  xcb_get_window_attributes_cookie_t attributes;
  xcb_query_tree_cookie_t tree;
  xcb_get_property_cookie_t netName;
  xcb_get_property_cookie_t name;
  xcb_get_property_cookie_t wmClass;
  xcb_get_property_cookie_t transientFor;
};

// What a scan learnt of one window. known says which questions were answered (the bits of
// ScanDetail, kState and kTree). A window that vanished does not exist.
struct Facts {
  unsigned known = 0;
  bool exists = false;
  bool managed = false;
  bool viewable = false;
  xcb_window_t parent = 0;
  std::vector<xcb_window_t> children;  // bottom to top
  std::string title;
  bool titleCut = false;
  std::string wmClass;
  xcb_window_t transientFor = 0;
};
using FactsByWindow = std::unordered_map<xcb_window_t, Facts>;

// What every question of one scan needs.
struct Asking {
  xcb_connection_t* connection;
  const Atoms& atoms;
  std::uint32_t titleUnits;  // 32-bit units of a title to read
};

XcbOwned<xcb_get_property_reply_t> TakeProperty(xcb_connection_t* connection,
                                                xcb_get_property_cookie_t cookie) {
  return TakeReply(connection, cookie, xcb_get_property_reply);
}

std::string Bytes(const xcb_get_property_reply_t& reply) {
  return std::string(static_cast<const char*>(xcb_get_property_value(&reply)),
                     static_cast<std::size_t>(ItemsIn(reply)) * (reply.format / 8u));
}

std::vector<std::uint32_t> Items32(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 32) return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  return std::vector<std::uint32_t>(items, items + ItemsIn(*reply));
}

// The title from the answers to _NET_WM_NAME and WM_NAME, and whether it goes on beyond them.
void Title(const xcb_get_property_reply_t* netName, const xcb_get_property_reply_t* name,
           const Atoms& atoms, Facts& facts) {
  const xcb_get_property_reply_t* used = nullptr;
  if (netName != nullptr && netName->type == atoms.UTF8_STRING && netName->format == 8) {
    used = netName;
    facts.title = Bytes(*netName);
  } else if (name != nullptr && name->format == 8 && name->type == XCB_ATOM_STRING) {
    used = name;
    facts.title = Latin1ToUtf8(Bytes(*name).c_str());
  } else if (name != nullptr && name->format == 8 && name->type == atoms.UTF8_STRING) {
    used = name;
    facts.title = Bytes(*name);
  }
  facts.titleCut = used != nullptr && used->bytes_after != 0;
}

Question Ask(const Asking& asking, xcb_window_t window, unsigned ask) {
  xcb_connection_t* const connection = asking.connection;
  const Atoms& atoms = asking.atoms;
  Question question{};
  question.window = window;
  question.ask = ask;
  if ((ask & kState) != 0) {
    // Length 0: only whether the property is there.
    question.wmState =
        xcb_get_property(connection, 0, window, atoms.WM_STATE, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
  }
  if ((ask & kViewable) != 0) question.attributes = xcb_get_window_attributes(connection, window);
  if ((ask & kTree) != 0) question.tree = xcb_query_tree(connection, window);
  if ((ask & kTitle) != 0) {
    question.netName = xcb_get_property(connection, 0, window, atoms.NET_WM_NAME, atoms.UTF8_STRING,
                                        0, asking.titleUnits);
    question.name = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME,
                                     XCB_GET_PROPERTY_TYPE_ANY, 0, asking.titleUnits);
  }
  if ((ask & kClass) != 0) {
    question.wmClass =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kLongClass);
  }
  if ((ask & kTransientFor) != 0) {
    question.transientFor =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
  }
  return question;
}

// Reads every answer to a question, also after an error, so that none is left waiting in the
// connection. Any error means the window has gone: each of these requests fails only so.
void Read(const Asking& asking, const Question& question, Facts& facts) {
  xcb_connection_t* const connection = asking.connection;
  bool gone = false;
  if ((question.ask & kState) != 0) {
    const auto wmState = TakeProperty(connection, question.wmState);
    gone |= wmState == nullptr;
    facts.managed = wmState != nullptr && wmState->type != XCB_ATOM_NONE;
  }
  if ((question.ask & kViewable) != 0) {
    const auto attributes =
        TakeReply(connection, question.attributes, xcb_get_window_attributes_reply);
    gone |= attributes == nullptr;
    facts.viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  if ((question.ask & kTree) != 0) {
    const auto tree = TakeReply(connection, question.tree, xcb_query_tree_reply);
    gone |= tree == nullptr;
    if (tree != nullptr) {
      facts.parent = tree->parent;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      facts.children.assign(children, children + ChildrenIn(*tree));
    }
  }
  if ((question.ask & kTitle) != 0) {
    const auto netName = TakeProperty(connection, question.netName);
    const auto name = TakeProperty(connection, question.name);
    gone |= name == nullptr;
    Title(netName.get(), name.get(), asking.atoms, facts);
  }
  if ((question.ask & kClass) != 0) {
    const auto wmClass = TakeProperty(connection, question.wmClass);
    gone |= wmClass == nullptr;
    if (wmClass != nullptr) {
      // "instance\0class\0"
      const std::string both = Bytes(*wmClass);
      const std::string::size_type end = both.find('\0');
      if (end != std::string::npos) facts.wmClass = both.c_str() + end + 1;
    }
  }
  if ((question.ask & kTransientFor) != 0) {
    const auto transientFor = TakeProperty(connection, question.transientFor);
    gone |= transientFor == nullptr;
    const std::vector<std::uint32_t> owner = Items32(transientFor.get());
    if (!owner.empty()) facts.transientFor = owner[0];
  }
  facts.exists = !gone && (facts.known == 0 || facts.exists);
  facts.known |= question.ask;
}

// One flight: for each window, the questions not answered yet, sent ahead of the answers read.
// A window already known to have gone is not asked again.
void AskAll(const Asking& asking, const std::vector<std::pair<xcb_window_t, unsigned>>& wanted,
            FactsByWindow& facts) {
  std::vector<std::pair<xcb_window_t, unsigned>> missing;
  missing.reserve(wanted.size());
  for (const auto& [window, ask] : wanted) {
    const Facts& known = facts[window];
    if (known.known != 0 && !known.exists) continue;
    if (const unsigned unanswered = ask & ~known.known) missing.emplace_back(window, unanswered);
  }
  std::deque<Question> waiting;
  auto next = missing.begin();
  while (next != missing.end() || !waiting.empty()) {
    for (; next != missing.end() && waiting.size() < kWindowsInFlight; ++next) {
      waiting.push_back(Ask(asking, next->first, next->second));
    }
    Read(asking, waiting.front(), facts[waiting.front().window]);
    waiting.pop_front();
  }
}

// The first window with WM_STATE below a window, depth first, at most depth levels down.
xcb_window_t ClientBelow(const FactsByWindow& facts, xcb_window_t window, int depth) {
  const auto found = facts.find(window);
  if (depth == 0 || found == facts.end()) return 0;
  for (const xcb_window_t child : found->second.children) {
    const auto childFacts = facts.find(child);
    if (childFacts == facts.end() || !childFacts->second.exists) continue;
    if (childFacts->second.managed) return child;
    if (const xcb_window_t client = ClientBelow(facts, child, depth - 1)) return client;
  }
  return 0;
}

// For each listed client, the root child it stands in: its parent, or an ancestor at most
// kSearchDepth levels up (one flight a level). A client not found there is not counted.
std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> FramesOfListedClients(
    xcb_connection_t* connection, xcb_window_t root, const std::vector<xcb_window_t>& listed,
    const std::unordered_set<xcb_window_t>& rootChildren, const FactsByWindow& facts) {
  std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> clientsOfFrame;
  std::vector<std::pair<xcb_window_t, xcb_window_t>> climbing;  // client, ancestor
  for (const xcb_window_t client : listed) {
    const auto found = facts.find(client);
    if (found == facts.end() || !found->second.exists || !found->second.managed) continue;
    if (found->second.parent != root) climbing.emplace_back(client, found->second.parent);
  }
  for (int level = 1; !climbing.empty(); ++level) {
    std::vector<std::pair<xcb_window_t, xcb_window_t>> higher;
    for (const auto& [client, ancestor] : climbing) {
      if (rootChildren.count(ancestor) != 0) {
        clientsOfFrame[ancestor].push_back(client);
      } else if (ancestor != root && ancestor != 0 && level < kSearchDepth) {
        higher.emplace_back(client, ancestor);
      }
    }
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(higher.size());
    for (const auto& step : higher) cookies.push_back(xcb_query_tree(connection, step.second));
    climbing.clear();
    for (std::size_t i = 0; i < higher.size(); ++i) {
      if (const auto tree = TakeReply(connection, cookies[i], xcb_query_tree_reply)) {
        climbing.emplace_back(higher[i].first, tree->parent);
      }
    }
  }
  return clientsOfFrame;
}

}  // namespace

std::vector<ClientWindow> ScanTopLevelClients(xcb_connection_t* connection, xcb_window_t root,
                                              const Atoms& atoms, unsigned details,
                                              std::uint32_t titleBytes) {
  const Asking asking{connection, atoms, (titleBytes + 3) / 4};
  // Flight 1: the root's children, and the window manager's list of its clients.
  const auto rootTreeCookie = xcb_query_tree(connection, root);
  const auto listCookie =
      xcb_get_property(connection, 0, root, atoms.NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, kLongList);
  const auto rootTree = TakeReply(connection, rootTreeCookie, xcb_query_tree_reply);
  const auto list = TakeProperty(connection, listCookie);
  if (rootTree == nullptr) return {};
  const xcb_window_t* first = xcb_query_tree_children(rootTree.get());
  const std::vector<xcb_window_t> rootChildren(first, first + ChildrenIn(*rootTree));
  const bool haveClientList = list != nullptr && list->type == XCB_ATOM_WINDOW;
  const std::vector<xcb_window_t> listed =
      haveClientList ? Items32(list.get()) : std::vector<xcb_window_t>();

  FactsByWindow facts;

  // Flight 2: every root child and every listed client. With a list, only whether a root child
  // is shown (the managed ones are listed, and asked as clients); the details wait until the
  // clients are known. Without one, every root child may be a client or hold one.
  const unsigned rootAsk = haveClientList ? kViewable : kState | kTree | details;
  std::vector<std::pair<xcb_window_t, unsigned>> wanted;
  wanted.reserve(rootChildren.size() + listed.size());
  for (const xcb_window_t child : rootChildren) wanted.emplace_back(child, rootAsk);
  for (const xcb_window_t client : listed) wanted.emplace_back(client, kState | kTree);
  AskAll(asking, wanted, facts);

  const std::unordered_set<xcb_window_t> isRootChild(rootChildren.begin(), rootChildren.end());
  const auto clientsOfFrame = FramesOfListedClients(connection, root, listed, isRootChild, facts);

  // The root children to search below: those without WM_STATE that hold no listed client. A
  // window manager lists every client it manages, minimized ones included, so its unmapped
  // windows outside the list (its own pop-ups) hold none.
  std::vector<xcb_window_t> searched;
  for (const xcb_window_t child : rootChildren) {
    const Facts& childFacts = facts[child];
    if (childFacts.exists && !childFacts.managed && clientsOfFrame.count(child) == 0 &&
        (!haveClientList || childFacts.viewable)) {
      searched.push_back(child);
    }
  }

  // Next flight: the details of the clients known so far, and the children of the windows to
  // search below. Nothing goes out where flight 2 asked it all already.
  wanted.clear();
  for (const xcb_window_t child : rootChildren) {
    if (clientsOfFrame.count(child) == 0) wanted.emplace_back(child, details);
  }
  for (const auto& frame : clientsOfFrame) {
    for (const xcb_window_t client : frame.second) wanted.emplace_back(client, details);
  }
  for (const xcb_window_t child : searched) wanted.emplace_back(child, kTree);
  AskAll(asking, wanted, facts);

  // One flight a level below them: without a window manager's list, or where it leaves a shown
  // client out (while it is still framing new windows, say), this is how the client in a frame
  // is found. A frame holds one client: below a root child where one was found, the search
  // stops. The details are asked of the clients found, after the search.
  std::vector<std::pair<xcb_window_t, xcb_window_t>> level;  // window, the root child above
  for (const xcb_window_t child : searched) {
    for (const xcb_window_t window : facts[child].children) level.emplace_back(window, child);
  }
  std::unordered_set<xcb_window_t> clientFound;  // root children
  for (int depth = 1; depth <= kSearchDepth && !level.empty(); ++depth) {
    wanted.clear();
    for (const auto& step : level) wanted.emplace_back(step.first, kState | kTree);
    AskAll(asking, wanted, facts);
    for (const auto& [window, top] : level) {
      if (facts[window].exists && facts[window].managed) clientFound.insert(top);
    }
    std::vector<std::pair<xcb_window_t, xcb_window_t>> deeper;
    for (const auto& [window, top] : level) {
      const Facts& windowFacts = facts[window];
      if (depth < kSearchDepth && windowFacts.exists && !windowFacts.managed &&
          clientFound.count(top) == 0) {
        for (const xcb_window_t child : windowFacts.children) deeper.emplace_back(child, top);
      }
    }
    level.swap(deeper);
  }
  wanted.clear();
  for (const xcb_window_t child : searched) {
    if (const xcb_window_t client = ClientBelow(facts, child, kSearchDepth)) {
      wanted.emplace_back(client, details);
    }
  }
  AskAll(asking, wanted, facts);

  // The query lists bottom to top; Win32 enumerates from the top.
  std::vector<ClientWindow> clients;
  std::unordered_set<xcb_window_t> seen;
  const auto add = [&](xcb_window_t window) {
    Facts& windowFacts = facts[window];
    if (!windowFacts.exists || !seen.insert(window).second) return;
    ClientWindow client;
    client.window = window;
    client.viewable = windowFacts.viewable;
    client.managed = windowFacts.managed;
    client.title = windowFacts.title;
    client.titleCut = windowFacts.titleCut;
    client.wmClass = windowFacts.wmClass;
    client.transientFor = windowFacts.transientFor;
    clients.push_back(std::move(client));
  };
  for (auto child = rootChildren.rbegin(); child != rootChildren.rend(); ++child) {
    const Facts& childFacts = facts[*child];
    const auto frame = clientsOfFrame.find(*child);
    if (childFacts.managed) {
      add(*child);
    } else if (frame != clientsOfFrame.end()) {
      for (const xcb_window_t client : frame->second) add(client);
    } else if (const xcb_window_t client = ClientBelow(facts, *child, kSearchDepth)) {
      add(client);
    } else {
      add(*child);  // not managed: hidden, or there is no window manager
    }
  }
  if ((details & kViewable) != 0) {
    // Where an unmapped window stands among the frames of a window manager means nothing;
    // shown windows come first, as a shown box stands in front of the hidden window that owns it.
    std::stable_partition(clients.begin(), clients.end(),
                          [](const ClientWindow& client) { return client.viewable; });
  }
  return clients;
}

std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms) {
  const Asking asking{connection, atoms, kLongTitleBytes / 4};
  Facts facts;
  Read(asking, Ask(asking, window, kTitle), facts);
  return facts.title;
}

std::vector<std::uint32_t> CardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
  const auto reply = TakeProperty(
      connection, xcb_get_property(connection, 0, window, property, type, 0, kLongList));
  if (reply == nullptr || reply->type != type) return {};
  return Items32(reply.get());
}

}  // namespace tobrin::x11
