#include "platform/x11/x11_platform.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/x11/common/client_message.h"
#include "platform/x11/common/wait_readable.h"
#include "platform/x11/common/x_properties.h"
#include "platform/x11/common/x_reply_items.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/window_handle.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/wm_hints.h"

namespace tobrin {

namespace {
using x11::AsHandle;
using x11::AsWindow;
using x11::FirstCardinal;
using x11::FirstItem32;
using x11::Items32;
using x11::kIconicState;
using x11::kNormalState;
using x11::ReplaceProperty;
using x11::TakeReply;
using x11::WmHints;

// The source of an EWMH request: a pager, that is a user's request, not focus stealing.
constexpr std::uint32_t kFromPager = 2;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
}  // namespace

bool X11Platform::WindowManagerSupports(xcb_atom_t hint) {
  if (!m_windowManagerHints) m_windowManagerHints = AskWindowManagerHints();
  return std::find(m_windowManagerHints->begin(), m_windowManagerHints->end(), hint) !=
         m_windowManagerHints->end();
}

std::vector<xcb_atom_t> X11Platform::AskWindowManagerHints() {
  const x11::Atoms& atoms = GetAtoms();
  const auto checkCookie = xcb_get_property(m_connection, 0, m_root, atoms.NET_SUPPORTING_WM_CHECK,
                                            XCB_ATOM_WINDOW, 0, 1);
  const auto supportedCookie =
      xcb_get_property(m_connection, 0, m_root, atoms.NET_SUPPORTED, XCB_ATOM_ATOM, 0, 1u << 16);
  const auto check = TakeReply(m_connection, checkCookie, xcb_get_property_reply);
  const auto supported = TakeReply(m_connection, supportedCookie, xcb_get_property_reply);
  const std::optional<xcb_window_t> checkWindow = FirstItem32(check.get());
  if (!checkWindow) return {};
  // A stale check window from a window manager that has gone does not count.
  const std::vector<std::uint32_t> self = x11::CardinalProperty(
      m_connection, *checkWindow, atoms.NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW);
  if (self.empty() || self[0] != *checkWindow) return {};
  return Items32(supported.get());
}

void X11Platform::AskWindowManager(xcb_window_t window, xcb_atom_t request, std::uint32_t l0,
                                   std::uint32_t l1) {
  xcb_client_message_event_t event;
  xcb_send_event(m_connection, 0, m_root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 x11::MakeClientMessage(event, window, request, l0, l1));
}

void X11Platform::Raise(xcb_window_t window) {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

HWND X11Platform::GetLastActivePopup(HWND hWnd) {
  const xcb_window_t owner = AsWindow(hWnd);
  if (owner == 0) return nullptr;
  const x11::Atoms& atoms = GetAtoms();
  const auto ownerCookie = xcb_get_window_attributes(m_connection, owner);
  const auto activeCookie =
      xcb_get_property(m_connection, 0, m_root, atoms.NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 1);
  const auto ownerExists =
      TakeReply(m_connection, ownerCookie, xcb_get_window_attributes_reply) != nullptr;
  const auto activeReply = TakeReply(m_connection, activeCookie, xcb_get_property_reply);
  if (!ownerExists) return nullptr;
  const xcb_window_t active = FirstItem32(activeReply.get()).value_or(0);
  // The active pop-up; else the topmost shown one; else one the window manager keeps hidden
  // (minimized, or on another desktop), which activating brings back.
  xcb_window_t topmostShown = 0;
  xcb_window_t topmostManaged = 0;
  for (const x11::ClientWindow& client :
       x11::ScanTopLevelClients(m_connection, m_root, atoms, x11::kTransientFor | x11::kViewable)) {
    if (client.transientFor != owner || client.window == owner) continue;
    if (client.window == active) return AsHandle(client.window);
    if (topmostShown == 0 && client.viewable) topmostShown = client.window;
    if (topmostManaged == 0 && !client.viewable && client.managed) {
      topmostManaged = client.window;
    }
  }
  if (topmostShown != 0) return AsHandle(topmostShown);
  return AsHandle(topmostManaged != 0 ? topmostManaged : owner);
}

BOOL X11Platform::IsIconic(HWND hWnd) {
  const xcb_window_t window = AsWindow(hWnd);
  const x11::Atoms& atoms = GetAtoms();
  const auto netStateCookie =
      xcb_get_property(m_connection, 0, window, atoms.NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
  const auto wmStateCookie =
      xcb_get_property(m_connection, 0, window, atoms.WM_STATE, atoms.WM_STATE, 0, 2);
  const auto attributesCookie = xcb_get_window_attributes(m_connection, window);
  const auto hintsCookie = xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_HINTS,
                                            XCB_ATOM_WM_HINTS, 0, WmHints::kItems);
  // Its answers arrive while the window manager is asked about.
  const bool hiddenIsKnown = WindowManagerSupports(atoms.NET_WM_STATE_HIDDEN);
  const auto netState = TakeReply(m_connection, netStateCookie, xcb_get_property_reply);
  const auto wmState = TakeReply(m_connection, wmStateCookie, xcb_get_property_reply);
  const auto attributes =
      TakeReply(m_connection, attributesCookie, xcb_get_window_attributes_reply);
  const auto hints = TakeReply(m_connection, hintsCookie, xcb_get_property_reply);

  const std::vector<std::uint32_t> states = Items32(netState.get());
  if (hiddenIsKnown &&
      std::find(states.begin(), states.end(), atoms.NET_WM_STATE_HIDDEN) != states.end()) {
    return TRUE;
  }
  if (const std::optional<std::uint32_t> state = FirstItem32(wmState.get())) {
    return *state == kIconicState;
  }
  // Not managed (yet): minimized when it asks to start so and is not shown.
  if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_UNMAPPED) return FALSE;
  return WmHints::FromItems(Items32(hints.get())).StartsIn(kIconicState);
}

BOOL X11Platform::ShowWindow(HWND hWnd, int) {
  // The program only ever shows a window normally, whatever the command.
  const xcb_window_t window = AsWindow(hWnd);
  const auto attributesCookie = xcb_get_window_attributes(m_connection, window);
  const auto hintsCookie = xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_HINTS,
                                            XCB_ATOM_WM_HINTS, 0, WmHints::kItems);
  const auto attributes =
      TakeReply(m_connection, attributesCookie, xcb_get_window_attributes_reply);
  const auto hintsReply = TakeReply(m_connection, hintsCookie, xcb_get_property_reply);
  if (attributes == nullptr) return FALSE;
  const bool wasVisible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  const std::vector<std::uint32_t> items = Items32(hintsReply.get());
  if (!items.empty()) {
    WmHints hints = WmHints::FromItems(items);
    hints.SetInitialState(kNormalState);
    ReplaceProperty(m_connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, WmHints::kItems,
                    hints.items.data());
  }
  Raise(window);
  Restore(window);
  return wasVisible ? TRUE : FALSE;
}

bool X11Platform::Restore(xcb_window_t window) {
  // Told when it is mapped or its state changes: the wait ends on the event, not on a timer.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
  // Mapping an iconified window asks its window manager to restore it (ICCCM). A window
  // manager that keeps minimized windows mapped (mutter) restores one when asked to activate it.
  xcb_map_window(m_connection, window);
  if (WindowManagerSupports(GetAtoms().NET_ACTIVE_WINDOW)) {
    AskWindowManager(window, GetAtoms().NET_ACTIVE_WINDOW, kFromPager, XCB_CURRENT_TIME);
  }
  xcb_flush(m_connection);
  // A window manager shows it in its own time; wait a little so that what follows sees it.
  bool gone = false;
  const bool done = WaitUntil([&] {
    const auto now = TakeReply(m_connection, xcb_get_window_attributes(m_connection, window),
                               xcb_get_window_attributes_reply);
    gone = now == nullptr;
    return gone || (now->map_state == XCB_MAP_STATE_VIEWABLE && !IsIconic(AsHandle(window)));
  });
  return done && !gone;
}

template <class Done>
bool X11Platform::WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!done()) {
    if (!WaitForEvent(deadline)) return false;
  }
  return true;
}

bool X11Platform::WaitForEvent(std::chrono::steady_clock::time_point deadline) {
  bool arrived = false;
  while (x11::XcbOwned<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
    arrived = true;
  }
  if (arrived) return true;
  return x11::WaitReadable(xcb_get_file_descriptor(m_connection), deadline) &&
         xcb_connection_has_error(m_connection) == 0;
}

BOOL X11Platform::SetForegroundWindow(HWND hWnd) {
  const xcb_window_t window = AsWindow(hWnd);
  if (window == 0) return FALSE;
  const x11::Atoms& atoms = GetAtoms();
  const auto attributesCookie = xcb_get_window_attributes(m_connection, window);
  const auto desktopCookie =
      xcb_get_property(m_connection, 0, window, atoms.NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
  const auto currentCookie =
      xcb_get_property(m_connection, 0, m_root, atoms.NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
  const bool askWindowManager = WindowManagerSupports(atoms.NET_ACTIVE_WINDOW);
  const auto attributes =
      TakeReply(m_connection, attributesCookie, xcb_get_window_attributes_reply);
  const std::optional<std::uint32_t> desktop = FirstCardinal(m_connection, desktopCookie);
  const std::optional<std::uint32_t> current = FirstCardinal(m_connection, currentCookie);
  if (attributes == nullptr) return FALSE;
  if (askWindowManager) {
    if (desktop && current && *desktop != *current && *desktop != kAllDesktops &&
        WindowManagerSupports(atoms.NET_WM_DESKTOP)) {
      // A window on another desktop comes to the user's, rather than the user to it: the user
      // is at the product that started this program. Many window managers would otherwise
      // only flag it as wanting attention. Activation is asked once the window manager has
      // moved it (or a second has passed): asked at once, a busy icewm took the user to the
      // window's desktop instead.
      const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
      AskWindowManager(window, atoms.NET_WM_DESKTOP, *current, kFromPager);
      xcb_flush(m_connection);
      WaitUntil([&] {
        return x11::CardinalProperty(m_connection, window, atoms.NET_WM_DESKTOP,
                                     XCB_ATOM_CARDINAL) == std::vector<std::uint32_t>{*current};
      });
    }
    // It also brings back a window that is minimized.
    AskWindowManager(window, atoms.NET_ACTIVE_WINDOW, kFromPager, XCB_CURRENT_TIME);
  } else {
    Raise(window);
    // Without EWMH there is no activation to ask for; an iconified window is brought back as
    // the ICCCM has it, by mapping it, and then given the focus.
    bool shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (!shown && IsIconic(hWnd)) shown = Restore(window);
    if (shown) {
      xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
  }
  xcb_flush(m_connection);
  return xcb_connection_has_error(m_connection) == 0;
}

BOOL X11Platform::BringWindowToTop(HWND hWnd) {
  xcb_window_t window = AsWindow(hWnd);
  // Inside a window manager's frame, the frame is what stacks among the top-level windows.
  for (;;) {
    const auto tree =
        TakeReply(m_connection, xcb_query_tree(m_connection, window), xcb_query_tree_reply);
    if (tree == nullptr) return FALSE;
    if (tree->parent == tree->root || tree->parent == 0) break;
    window = tree->parent;
  }
  Raise(window);
  xcb_flush(m_connection);
  return xcb_connection_has_error(m_connection) == 0;
}

}  // namespace tobrin
