#include "platform/x11/window_scan.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/x11/common/x_properties.h"
#include "platform/x11/common/x_reply_items.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/window_title.h"

namespace tobrin::x11 {

namespace {

// How far below a root child a client is looked for: a frame, a frame's inner window, and the
// client itself in the deepest window managers.
constexpr int kSearchDepth = 3;
// A class is read up to this many 32-bit units.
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
  TitleCookies title;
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
    question.title = AskTitle(connection, window, atoms, asking.titleUnits);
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
    const auto netName = TakeProperty(connection, question.title.netName);
    const auto name = TakeProperty(connection, question.title.name);
    gone |= name == nullptr;
    const WindowTitleText title = TitleFrom(netName.get(), name.get(), asking.atoms);
    facts.title = title.text;
    facts.titleCut = title.cut;
  }
  if ((question.ask & kClass) != 0) {
    const auto wmClass = TakeProperty(connection, question.wmClass);
    gone |= wmClass == nullptr;
    if (wmClass != nullptr) {
      // "instance\0class\0"
      const std::string both = PropertyBytes(*wmClass);
      const std::string::size_type end = both.find('\0');
      if (end != std::string::npos) facts.wmClass = both.c_str() + end + 1;
    }
  }
  if ((question.ask & kTransientFor) != 0) {
    const auto transientFor = TakeProperty(connection, question.transientFor);
    gone |= transientFor == nullptr;
    facts.transientFor = FirstItem32(transientFor.get()).value_or(0);
  }
  facts.exists = !gone && (facts.known == 0 || facts.exists);
  facts.known |= question.ask;
}

// One flight: for each window, the questions not answered yet, sent ahead of the answers read.
// A window already known to have gone is not asked again.
void AskAll(const Asking& asking, const std::vector<std::pair<xcb_window_t, unsigned>>& wanted,
            FactsByWindow& facts) {
  // A window named twice (a root child that is also listed, or a lying list of clients) is
  // asked once, for all that either asks.
  std::vector<std::pair<xcb_window_t, unsigned>> missing;
  std::unordered_map<xcb_window_t, std::size_t> slot;
  missing.reserve(wanted.size());
  for (const auto& [window, ask] : wanted) {
    const Facts& known = facts[window];
    if (known.known != 0 && !known.exists) continue;
    const unsigned unanswered = ask & ~known.known;
    if (unanswered == 0) continue;
    const auto [at, added] = slot.emplace(window, missing.size());
    if (added) {
      missing.emplace_back(window, unanswered);
    } else {
      missing[at->second].second |= unanswered;
    }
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

// One step of a walk over the tree: a window, and the window the walk is about (the root child
// below which it searches, or the client whose frame it climbs to).
struct Step {
  xcb_window_t window;
  xcb_window_t about;
};

// One scan: what it asks, what it learnt, and which clients each root child holds.
class Scan {
 public:
  Scan(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms, unsigned details,
       std::uint32_t titleBytes)
      : m_asking{connection, atoms, (titleBytes + 3) / 4}, m_root(root), m_details(details) {}

  std::vector<ClientWindow> Run();

 private:
  bool ReadRoot();
  void FindFramesOfListedClients();
  std::vector<xcb_window_t> RootsToSearch();
  void SearchBelow(const std::vector<xcb_window_t>& searched);
  std::vector<ClientWindow> TopmostFirst();
  // Walks the tree a level a flight, at most levels deep: asks `ask` of every window of a
  // level, then next(level, depth) gives the steps of the next one.
  template <class Next>
  void WalkLevels(std::vector<Step> level, unsigned ask, int levels, Next next);
  void AskAll(const std::vector<std::pair<xcb_window_t, unsigned>>& wanted) {
    x11::AskAll(m_asking, wanted, m_facts);
  }
  bool IsRootChild(xcb_window_t window) const { return m_isRootChild.count(window) != 0; }

  const Asking m_asking;
  const xcb_window_t m_root;
  const unsigned m_details;
  FactsByWindow m_facts;
  std::vector<xcb_window_t> m_rootChildren;  // bottom to top
  std::unordered_set<xcb_window_t> m_isRootChild;
  bool m_haveClientList = false;
  std::vector<xcb_window_t> m_listed;
  // The clients inside a root child that is not a client itself: a frame's, a container's.
  std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> m_clientsOf;
};

template <class Next>
void Scan::WalkLevels(std::vector<Step> level, unsigned ask, int levels, Next next) {
  for (int depth = 1; depth <= levels && !level.empty(); ++depth) {
    std::vector<std::pair<xcb_window_t, unsigned>> wanted;
    wanted.reserve(level.size());
    for (const Step& step : level) wanted.emplace_back(step.window, ask);
    AskAll(wanted);
    level = next(level, depth);
  }
}

// Flight 1: the root's children, and the window manager's list of its clients.
bool Scan::ReadRoot() {
  xcb_connection_t* const connection = m_asking.connection;
  const auto treeCookie = xcb_query_tree(connection, m_root);
  const auto listCookie = xcb_get_property(connection, 0, m_root, m_asking.atoms.NET_CLIENT_LIST,
                                           XCB_ATOM_WINDOW, 0, kLongList);
  const auto tree = TakeReply(connection, treeCookie, xcb_query_tree_reply);
  const auto list = TakeProperty(connection, listCookie);
  if (tree == nullptr) return false;
  const xcb_window_t* first = xcb_query_tree_children(tree.get());
  m_rootChildren.assign(first, first + ChildrenIn(*tree));
  m_isRootChild.insert(m_rootChildren.begin(), m_rootChildren.end());
  m_haveClientList = list != nullptr && list->type == XCB_ATOM_WINDOW;
  if (m_haveClientList) m_listed = Items32(list.get());
  return true;
}

// For each listed client, the root child it stands in: its parent, or an ancestor up to
// kSearchDepth levels above it, one flight a level. A client not found so is not counted.
void Scan::FindFramesOfListedClients() {
  std::vector<Step> climbing;  // an ancestor below the root child, and the client
  for (const xcb_window_t client : m_listed) {
    const Facts& facts = m_facts[client];
    if (!facts.exists || !facts.managed || facts.parent == m_root) continue;
    if (IsRootChild(facts.parent)) {
      m_clientsOf[facts.parent].push_back(client);
    } else if (facts.parent != 0) {
      climbing.push_back({facts.parent, client});
    }
  }
  WalkLevels(climbing, kTree, kSearchDepth - 1, [&](const std::vector<Step>& level, int) {
    std::vector<Step> higher;
    for (const Step& step : level) {
      const xcb_window_t parent = m_facts[step.window].parent;
      if (IsRootChild(parent)) {
        m_clientsOf[parent].push_back(step.about);
      } else if (parent != m_root && parent != 0) {
        higher.push_back({parent, step.about});
      }
    }
    return higher;
  });
}

// The root children to search below: those without WM_STATE (frames, or plain windows where no
// window manager runs) that hold no client the window manager lists. A window manager sets
// WM_STATE on a new client and frames it some milliseconds before it lists it (fluxbox up to
// 35 ms, kwin 9): a client shown before tobrin started may not be listed yet, and is found in
// its frame as without a list. A window manager that died leaves its clients to the root, where
// they are found as they are. Flight 2 asked these windows for their children already.
std::vector<xcb_window_t> Scan::RootsToSearch() {
  std::vector<xcb_window_t> searched;
  const std::unordered_set<xcb_window_t> listed(m_listed.begin(), m_listed.end());
  for (const xcb_window_t child : m_rootChildren) {
    const Facts& facts = m_facts[child];
    if (facts.exists && !facts.managed && listed.count(child) == 0 &&
        m_clientsOf.count(child) == 0) {
      searched.push_back(child);
    }
  }
  return searched;
}

// Below the searched root children, one flight a level: without a window manager's list, this
// is how the client in a frame is found. A frame holds one client: below a root child whose client
// was found, the search stops. Each level is asked for the details too, so that a client found
// needs no flight of its own.
void Scan::SearchBelow(const std::vector<xcb_window_t>& searched) {
  std::vector<Step> level;
  for (const xcb_window_t child : searched) {
    for (const xcb_window_t window : m_facts[child].children) level.push_back({window, child});
  }
  WalkLevels(level, kState | kTree | m_details, kSearchDepth,
             [&](const std::vector<Step>& steps, int depth) {
               for (const Step& step : steps) {
                 const Facts& facts = m_facts[step.window];
                 if (facts.exists && facts.managed && m_clientsOf.count(step.about) == 0) {
                   m_clientsOf[step.about] = {step.window};
                 }
               }
               std::vector<Step> deeper;
               for (const Step& step : steps) {
                 const Facts& facts = m_facts[step.window];
                 if (depth < kSearchDepth && facts.exists && !facts.managed &&
                     m_clientsOf.count(step.about) == 0) {
                   for (const xcb_window_t child : facts.children)
                     deeper.push_back({child, step.about});
                 }
               }
               return deeper;
             });
}

// The query lists bottom to top; Win32 enumerates from the top. A root child stands for itself
// when it is a client, or when it holds none (a hidden window, or no window manager runs).
std::vector<ClientWindow> Scan::TopmostFirst() {
  std::vector<ClientWindow> clients;
  std::unordered_set<xcb_window_t> seen;
  const auto add = [&](xcb_window_t window) {
    const Facts& facts = m_facts[window];
    if (!facts.exists || !seen.insert(window).second) return;
    ClientWindow client;
    client.window = window;
    client.viewable = facts.viewable;
    client.managed = facts.managed;
    client.title = facts.title;
    client.titleCut = facts.titleCut;
    client.wmClass = facts.wmClass;
    client.transientFor = facts.transientFor;
    clients.push_back(std::move(client));
  };
  for (auto child = m_rootChildren.rbegin(); child != m_rootChildren.rend(); ++child) {
    const auto inside = m_clientsOf.find(*child);
    if (m_facts[*child].managed || inside == m_clientsOf.end()) {
      add(*child);
    } else {
      for (const xcb_window_t client : inside->second) add(client);
    }
  }
  return clients;
}

std::vector<ClientWindow> Scan::Run() {
  if (!ReadRoot()) return {};
  // Flight 2: every root child and every listed client, with all a scan may need of them, so
  // that most scans need no flight after it: a root child's details serve where it turns out
  // not to be a frame (a hidden window), its children where it frames a client not listed yet.
  const unsigned rootAsk = kState | kTree | m_details | (m_haveClientList ? kViewable : kNoDetail);
  std::vector<std::pair<xcb_window_t, unsigned>> wanted;
  wanted.reserve(m_rootChildren.size() + m_listed.size());
  for (const xcb_window_t child : m_rootChildren) wanted.emplace_back(child, rootAsk);
  for (const xcb_window_t client : m_listed) {
    wanted.emplace_back(client, kState | kTree | m_details);
  }
  AskAll(wanted);

  FindFramesOfListedClients();
  SearchBelow(RootsToSearch());
  return TopmostFirst();
}

}  // namespace

std::vector<ClientWindow> ScanTopLevelClients(xcb_connection_t* connection, xcb_window_t root,
                                              const Atoms& atoms, unsigned details,
                                              std::uint32_t titleBytes) {
  return Scan(connection, root, atoms, details, titleBytes).Run();
}

}  // namespace tobrin::x11
