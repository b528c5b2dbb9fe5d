/*
 * Looks at X11 windows from outside through one Xlib display and its XCB connection, which Probe
 * opens on construction and closes in its destructor. Message boxes are found by class among the
 * top-level clients, then read from their properties and from a square of their pixels, and
 * pressed with synthetic key or close events or with XTest input. PumpUntil is the one event loop:
 * it drains the queue, records ClientMessages of the name given to Listen, and polls a condition,
 * so Listen must come first for Notices to fill. Process spawns a program with a filtered
 * environment and reaps it with waitpid, and WaitForExit keeps the probe's events flowing
 * meanwhile.
 */
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "e2e_common.h"
#include "platform/shared/ascii_case.h"
#include "platform/x11/box/x_error_guard.h"
#include "platform/x11/common/x_properties.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/window_scan.h"

extern char** environ;

namespace tobrin::xprobe {

namespace {

// Asks for up to 4096 32-bit units of any type. A missing property, a failed reply and data that
// is not 8-bit all give an empty string, the same as an empty value.
std::string StringProperty(xcb_connection_t* connection, Window window, xcb_atom_t property) {
  const auto reply =
      x11::TakeReply(connection,
                     xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), property,
                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                     xcb_get_property_reply);
  if (reply == nullptr || reply->format != 8) return std::string();
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

// Aborts without a display, since every query needs one. The atoms are interned once here and
// reused by every later query.
Probe::Probe() {
  m_display = XOpenDisplay(nullptr);
  if (m_display == nullptr) std::abort();
  m_connection = XGetXCBConnection(m_display);
  m_atoms = x11::InternAtoms(m_connection);
  m_gtkThemeVariant = XInternAtom(m_display, "_GTK_THEME_VARIANT", False);
}

// By X's default close-down mode, the windows this connection created, from MakeWindow and Listen,
// go away with it.
Probe::~Probe() { XCloseDisplay(m_display); }

std::vector<Window> Probe::Boxes() {
  std::vector<Window> boxes;
  for (const x11::ClientWindow& client : x11::ScanTopLevelClients(
           m_connection, DefaultRootWindow(m_display), m_atoms, x11::kClass | x11::kViewable)) {
    // The class must match exactly and the window must be viewable, so a box that exists but is
    // not yet mapped is left for a later look.
    if (client.wmClass == "TobrinMessageBox" && client.viewable) boxes.push_back(client.window);
  }
  return boxes;
}

BoxReport Probe::ReadBox(Window box) {
  // A box is found once mapped, and paints itself when the server exposes it: its icon is read
  // from its pixels once they show one, however long a busy machine takes.
  BoxReport report;
  // Re-reads the box every 10 ms. On timeout the last reading is returned, whose iconOnScreen may
  // still be "none".
  PumpUntil(
      [&] {
        report = ReadBoxNow(box);
        return report.iconOnScreen != "none" || !IsMapped(box);  // a closed box shows nothing
      },
      e2e::kTimeoutMs);
  return report;
}

BoxReport Probe::ReadBoxNow(Window box) {
  // As in PressOk, the box may close while it is read; the guard spans every Xlib call below.
  x11::XErrorGuard guard(m_display);
  BoxReport report;
  report.box = box;
  report.caption = x11::WindowTitle(m_connection, box, m_atoms);
  report.text = StringProperty(m_connection, box, m_atoms.TOBRIN_MESSAGE_TEXT);
  report.iconProperty = StringProperty(m_connection, box, m_atoms.TOBRIN_MESSAGE_ICON);
  // GTK marks each of its windows with the theme variant it asks for (empty: the default).
  const auto variant =
      x11::TakeReply(m_connection,
                     xcb_get_property(m_connection, 0, static_cast<xcb_window_t>(box),
                                      m_gtkThemeVariant, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                     xcb_get_property_reply);
  // A zero-length read returns only the property's type. Any type but None means the property
  // exists, even when it is empty, and marks GTK's dialog.
  report.maker = variant != nullptr && variant->type != XCB_ATOM_NONE ? "toolkit" : "tobrin";
  const std::vector<std::uint32_t> owner =
      x11::CardinalProperty(m_connection, box, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
  // Only the first window of WM_TRANSIENT_FOR is kept; owner stays 0 without one.
  if (!owner.empty()) report.owner = owner[0];
  const std::vector<std::uint32_t> button =
      x11::CardinalProperty(m_connection, box, m_atoms.TOBRIN_MESSAGE_BUTTON, XCB_ATOM_CARDINAL);
  // Taken only as exactly four cardinals: x, y, width and height inside the box. Otherwise all
  // four stay 0, and a Click then lands on the box's point (0,0).
  if (button.size() == 4) {
    report.buttonX = static_cast<int>(button[0]);
    report.buttonY = static_cast<int>(button[1]);
    report.buttonWidth = static_cast<int>(button[2]);
    report.buttonHeight = static_cast<int>(button[3]);
  }
  // The icon stands in the box's top left corner, as large as the font makes it; tell error
  // from information by its colours.
  report.iconOnScreen = "none";
  // Zero-initialised, so a failed query leaves width 0, side 0 and no image read.
  XWindowAttributes attributes{};
  XGetWindowAttributes(m_display, box, &attributes);
  // A square from the top left: a 300x120 box gives side 120, an 800x600 box gives 512.
  const int side = std::min({attributes.width, attributes.height, 512});
  XImage* image = side > 0 ? XGetImage(m_display, box, 0, 0, static_cast<unsigned>(side),
                                       static_cast<unsigned>(side), AllPlanes, ZPixmap)
                           : nullptr;
  if (image != nullptr) {
    // Red: the error disc of both boxes. Blue: the drawn box's information disc; pale yellow:
    // the glass of the desktop theme's (Adwaita's) information lightbulb.
    int red = 0, blue = 0, paleYellow = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // Reads the pixel as 0xRRGGBB, 8 bits per channel. For example, 0xD03020 gives r 208, g
        // 48, b 32 and counts as red only. No pixel can pass more than one of the three tests.
        const unsigned long pixel = XGetPixel(image, x, y);
        const int r = static_cast<int>((pixel >> 16) & 0xFF),
                  g = static_cast<int>((pixel >> 8) & 0xFF), b = static_cast<int>(pixel & 0xFF);
        if (r > 150 && g < 110 && b < 110) ++red;
        if (b > 130 && r < 120 && b > g) ++blue;
        if (r > 170 && g > 170 && r - b > 8 && g - b > 8) ++paleYellow;
      }
    }
    XDestroyImage(image);
    // The information test runs second and wins when both pass. For example, red 60, blue 10 and
    // paleYellow 80 first give "error", then "information".
    if (red > 50 && red > blue) report.iconOnScreen = "error";
    if ((blue > 50 || paleYellow > 30) && std::max(blue, paleYellow) > red) {
      report.iconOnScreen = "information";
    }
  }
  return report;
}

void Probe::PressOk(const BoxReport& box, Press how) {
  // The box may have closed since it was found.
  x11::XErrorGuard guard(m_display);
  XEvent event{};
  // With an empty event mask, XSendEvent delivers to the client that created the box, which is the
  // one that handles WM_DELETE_WINDOW.
  if (how == Press::Close) {
    event.xclient.type = ClientMessage;
    event.xclient.window = box.box;
    event.xclient.message_type = m_atoms.WM_PROTOCOLS;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(m_atoms.WM_DELETE_WINDOW);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, box.box, False, NoEventMask, &event);
  } else if (how == Press::Click) {
    // A real click, through the server's input: the pointer moved onto the button first, as a
    // mouse's would. GTK's button takes a click only from a pointer it has seen come in.
    int x = 0, y = 0;
    Window child = 0;
    // The button's centre in the box, for example (240,165) for a button at (200,150) of 80x30,
    // turned into root coordinates, which XTest motion takes.
    XTranslateCoordinates(m_display, box.box, DefaultRootWindow(m_display),
                          box.buttonX + box.buttonWidth / 2, box.buttonY + box.buttonHeight / 2, &x,
                          &y, &child);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
  } else {
    // Only Return, Space and Escape reach this branch, so anything that is neither Return nor
    // Space is Escape.
    const KeySym key = how == Press::Return  ? XK_Return
                       : how == Press::Space ? XK_space
                                             : XK_Escape;
    // Pressed and let go, as a keyboard does: the box answers the release.
    SendKey(box.box, key, KeyPress);
    SendKey(box.box, key, KeyRelease);
  }
  // Sends the queued requests before returning, so that the press is on its way when the caller
  // next looks.
  XFlush(m_display);
}

// XSendEvent marks the event as sent, and delivers it only to clients that selected the matching
// key mask on the window. XKeysymToKeycode gives 0 for a keysym with no key.
void Probe::SendKey(Window window, KeySym key, int type) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(m_display);
  event.xkey.keycode = XKeysymToKeycode(m_display, key);
  event.xkey.same_screen = True;
  XSendEvent(m_display, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  XFlush(m_display);
}

Window Probe::FocusedWindow() {
  x11::XErrorGuard guard(m_display);
  Window focus = 0;
  int revert = 0;
  // The focus may be None (0) or PointerRoot (1); the loop skips both and returns them as they
  // are.
  XGetInputFocus(m_display, &focus, &revert);
  // The client that holds the focus: GTK gives it to a small child of its window, which takes
  // the keys for it. Up from the focus to the first window with a class.
  for (Window window = focus; window > PointerRoot;) {
    if (!StringProperty(m_connection, window, XCB_ATOM_WM_CLASS).empty()) return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    // At a top level without a class, the walk stops and the focus itself is returned, not that
    // top level.
    if (parent == root) break;
    window = parent;
  }
  return focus;
}

std::vector<Window> Probe::WindowsTitled(const std::string& title) {
  std::vector<Window> found;
  std::vector<x11::ClientWindow> clients = x11::ScanTopLevelClients(
      m_connection, DefaultRootWindow(m_display), m_atoms, x11::kTitle | x11::kViewable);
  // Shown windows first: where an unmapped window stands among the frames means nothing.
  std::stable_partition(clients.begin(), clients.end(),
                        [](const x11::ClientWindow& client) { return client.viewable; });
  for (const x11::ClientWindow& client : clients) {
    if (client.title == title) found.push_back(client.window);
  }
  return found;
}

bool Probe::IsMapped(Window window) {
  const auto attributes = x11::TakeReply(
      m_connection, xcb_get_window_attributes(m_connection, static_cast<xcb_window_t>(window)),
      xcb_get_window_attributes_reply);
  // Viewable needs the window and all its ancestors mapped. A failed reply, as for a destroyed
  // window, also gives false, which ReadBox takes as a closed box.
  return attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<std::uint32_t> Probe::Icon(Window window) {
  // Empty when the window has no _NET_WM_ICON.
  return x11::CardinalProperty(m_connection, window, m_atoms.NET_WM_ICON, XCB_ATOM_CARDINAL);
}

int Probe::ScreenWidth() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int Probe::ScreenHeight() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

// X lets only one client at a time select SubstructureRedirectMask on a window, and
// all_event_masks is the union of every client's masks.
bool Probe::WindowManagerRunning() {
  // Whoever redirects the root's children is the window manager, with or without EWMH.
  XWindowAttributes root{};
  return XGetWindowAttributes(m_display, DefaultRootWindow(m_display), &root) != 0 &&
         (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool Probe::ListsClients() {
  const auto reply =
      x11::TakeReply(m_connection,
                     xcb_get_property(m_connection, 0, DefaultRootWindow(m_display),
                                      m_atoms.NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, 0),
                     xcb_get_property_reply);
  // A zero-length read asking for WINDOW reports the property's actual type: None when it is
  // absent, another type when it is stored differently. So only a WINDOW-typed list counts.
  return reply != nullptr && reply->type == XCB_ATOM_WINDOW;
}

long Probe::WmState(Window window) {
  const std::vector<std::uint32_t> state =
      x11::CardinalProperty(m_connection, window, m_atoms.WM_STATE, m_atoms.WM_STATE);
  // The first item is the state, for example 3 (IconicState) or 1 (NormalState).
  return state.empty() ? -1 : static_cast<long>(state[0]);
}

namespace {
// Returns -1 when the property is missing or holds no items.
long FirstCardinal(xcb_connection_t* connection, Window window, xcb_atom_t property) {
  const std::vector<std::uint32_t> items = x11::CardinalProperty(
      connection, static_cast<xcb_window_t>(window), property, XCB_ATOM_CARDINAL);
  return items.empty() ? -1 : static_cast<long>(items[0]);
}
}  // namespace

long Probe::DesktopCount() {
  const long count = FirstCardinal(m_connection, DefaultRootWindow(m_display),
                                   XInternAtom(m_display, "_NET_NUMBER_OF_DESKTOPS", False));
  // Turns "no property" (-1) into 0 desktops.
  return count < 0 ? 0 : count;
}

long Probe::CurrentDesktop() {
  return FirstCardinal(m_connection, DefaultRootWindow(m_display), m_atoms.NET_CURRENT_DESKTOP);
}

long Probe::DesktopOf(Window window) {
  return FirstCardinal(m_connection, window, m_atoms.NET_WM_DESKTOP);
}

// The event names the target window but goes to the root with both substructure masks, the route
// by which EWMH requests reach a window manager.
void Probe::SendToWindowManager(Window window, Atom type, long l0, long l1) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  XSendEvent(m_display, DefaultRootWindow(m_display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(m_display);
}

void Probe::MoveToDesktop(Window window, long desktop) {
  SendToWindowManager(window, m_atoms.NET_WM_DESKTOP, desktop, 2);  // 2: a pager
}

void Probe::Activate(Window window) {
  // Without _NET_SUPPORTING_WM_CHECK no EWMH manager answers, so the focus is set directly. XSync
  // makes it take effect before returning.
  if (x11::CardinalProperty(m_connection, DefaultRootWindow(m_display),
                            m_atoms.NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW)
          .empty()) {
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    return;
  }
  SendToWindowManager(window, m_atoms.NET_ACTIVE_WINDOW, 2, CurrentTime);  // 2: a pager
}

// 300x200 at (100,100), with a white background and no border.
Window Probe::MakeWindow(const std::string& title, bool minimized) {
  const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 100, 100, 300,
                                            200, 0, 0, WhitePixel(m_display, 0));
  XStoreName(m_display, window, title.c_str());
  XWMHints hints{};
  hints.flags = StateHint;
  hints.initial_state = minimized ? IconicState : NormalState;
  XSetWMHints(m_display, window, &hints);
  // Without a window manager nobody would iconify it, so a minimized one stays unmapped.
  if (!minimized || WindowManagerRunning()) XMapWindow(m_display, window);
  XSync(m_display, False);
  // Waits until the window manager reports IconicState in WM_STATE; on timeout the window is
  // returned anyway.
  if (minimized && WindowManagerRunning()) {
    PumpUntil([&] { return WmState(window) == IconicState; }, e2e::kTimeoutMs);
  }
  return window;
}

void Probe::Listen(const std::string& messageName, Window parent) {
  // tobrin registers names in capitals, as Win32 ignores their case.
  m_notice = XInternAtom(m_display, ToUpperAscii(messageName).c_str(), False);
  // A 10x10 window at the parent's origin, never mapped here; it only serves as the address that
  // notices are sent to.
  m_listener = XCreateSimpleWindow(m_display, parent != 0 ? parent : DefaultRootWindow(m_display),
                                   0, 0, 10, 10, 0, 0, 0);
  XSync(m_display, False);
}

const std::vector<Probe::Notice>& Probe::Notices() {
  // A null condition and a zero timeout: drains the pending events once and returns.
  PumpUntil(nullptr, 0);
  return m_notices;
}

bool Probe::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // XSync first, so that events caused by requests already sent are queued before XPending
    // counts them.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      // Before Listen, m_notice is 0 and nothing is recorded. Every other event is read and
      // dropped.
      if (event.type == ClientMessage && event.xclient.window == m_listener &&
          event.xclient.message_type == m_notice && m_notice != 0) {
        // lParam is narrowed to int.
        m_notices.push_back({event.xclient.data.l[0], static_cast<int>(event.xclient.data.l[1])});
      }
    }
    // Checked after draining, so the condition sees the events just handled; it runs at least once
    // even with a zero timeout.
    if (done && done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Process::Process(const std::vector<std::string>& argv, const std::string& folder,
                 const std::vector<std::string>& unsetVariables) {
  std::vector<std::string> environment;
  // Drops a variable only on an exact name match: "PATH" removes "PATH=..." but not "PATHX=...".
  for (char** variable = environ; *variable != nullptr; ++variable) {
    bool keep = true;
    for (const std::string& name : unsetVariables) {
      if (std::strncmp(*variable, (name + "=").c_str(), name.size() + 1) == 0) keep = false;
    }
    if (keep) environment.push_back(*variable);
  }
  std::vector<char*> envp;
  // envp and arguments point into the local strings, which outlive posix_spawn.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // Copied because posix_spawn takes non-const char pointers.
  std::vector<std::string> args = argv;
  std::vector<char*> arguments;
  for (std::string& argument : args) arguments.push_back(argument.data());
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes into folder before exec. posix_spawn takes arguments[0] as a path and does
  // not search PATH.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // On failure m_pid is -1, so Started is false and the destructor does nothing.
  if (posix_spawn(&m_pid, arguments[0], &actions, nullptr, arguments.data(), envp.data()) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
  // Kills and reaps only a child that has not been reaped yet.
  if (Running()) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

bool Process::Running() {
  // m_status >= 0 means the child was already reaped, so waitpid is not called again.
  if (m_pid <= 0 || m_status >= 0) return false;
  int status = 0;
  // Any waitpid result other than m_pid, including 0 for "still running", counts as running.
  if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
  // For example, a child killed by SIGKILL (9) gives 137.
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

bool Process::WaitForExit(Probe& probe, int timeoutMs) {
  // The probe's queue keeps draining while waiting, so notices sent before the exit are recorded.
  return probe.PumpUntil([this] { return !Running(); }, timeoutMs);
}

}  // namespace tobrin::xprobe
