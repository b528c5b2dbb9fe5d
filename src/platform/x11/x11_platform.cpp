#include "platform/x11/x11_platform.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "icons/icons_argb.h"
#include "platform/ascii_case.h"
#include "platform/profile/profile_reader.h"
#include "platform/string_table.h"
#include "platform/x11/box_library.h"
#include "platform/x11/command_start.h"
#include "platform/x11/profile_file.h"
#include "platform/x11/text_encoding.h"
#include "platform/x11/wait_readable.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/wm_hints.h"
#include "platform/x11/x_reply_items.h"
#include "platform/x11/xcb_owned.h"
#include "resource.h"

namespace tobrin {

namespace {

using x11::FirstItem32;
using x11::Items32;
using x11::TakeReply;

using x11::kIconicState;
using x11::kNormalState;
using x11::WmHints;

// ICCCM's WM_NORMAL_HINTS: its flags, and its length in 32-bit items.
constexpr std::uint32_t kUSPosition = 1u << 0;
constexpr std::uint32_t kUSSize = 1u << 1;
constexpr int kSizeHintsItems = 18;

// An icon of the program: its images as _NET_WM_ICON data.
struct IconImages {
  const std::uint32_t* data;
  std::uint32_t count;
};
const IconImages kIcon101 = {kFreeBonusArgb, static_cast<std::uint32_t>(std::size(kFreeBonusArgb))};
const IconImages kIcon103 = {kFreeBonusAltArgb,
                             static_cast<std::uint32_t>(std::size(kFreeBonusAltArgb))};

xcb_window_t AsWindow(HWND hWnd) {
  return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWnd));
}
HWND AsHandle(xcb_window_t window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string file(path, static_cast<std::size_t>(n));
  return file.substr(0, file.find_last_of('/'));
}

void ReplaceProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                     xcb_atom_t type, std::uint8_t format, std::uint32_t count, const void* data,
                     xcb_prop_mode_t mode = XCB_PROP_MODE_REPLACE) {
  xcb_change_property(connection, mode, window, property, type, format, count, data);
}

void ReplaceText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t type, std::string_view text) {
  ReplaceProperty(connection, window, property, type, 8, static_cast<std::uint32_t>(text.size()),
                  text.data());
}

// The source of an EWMH request: a pager, that is a user's request, not focus stealing.
constexpr std::uint32_t kFromPager = 2;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// The first item of a CARDINAL property, if it has one.
std::optional<std::uint32_t> FirstCardinal(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie) {
  const auto reply = TakeReply(connection, cookie, xcb_get_property_reply);
  if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL) return std::nullopt;
  return FirstItem32(reply.get());
}

// A format-32 ClientMessage as Win32 messages travel here: l[0] wParam, l[1] lParam.
const char* MakeClientMessage(xcb_client_message_event_t& event, xcb_window_t window,
                              xcb_atom_t type, std::uint32_t l0, std::uint32_t l1) {
  event = xcb_client_message_event_t{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = l0;
  event.data.data32[1] = l1;
  return reinterpret_cast<const char*>(&event);
}

}  // namespace

X11Platform::X11Platform() = default;

X11Platform::~X11Platform() { Close(); }

bool X11Platform::Open() {
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(m_connection) != 0) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return false;
  }
  // The screen's size comes with the connection: no need to ask.
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  for (int i = 0; i < screenNumber && screen.rem > 1; ++i) xcb_screen_next(&screen);
  m_root = screen.data->root;
  m_screenWidth = screen.data->width_in_pixels;
  m_screenHeight = screen.data->height_in_pixels;
  m_whitePixel = screen.data->white_pixel;
  m_programFolder = ProgramFolder();
  return true;
}

bool X11Platform::Reopen() {
  DropStartRecords();
  xcb_connection_t* const closed = m_connection;
  m_connection = nullptr;
  // The atoms are the server's, the same on any connection.
  if (!Open()) {
    // Kept: every request on it fails quietly, where none at all would crash.
    m_connection = closed;
    return false;
  }
  xcb_disconnect(closed);
  return true;
}

void X11Platform::DropStartRecords() {
  if (m_startRecordsAsked) xcb_discard_reply(m_connection, m_startRecordsCookie.sequence);
  m_startRecordsAsked = false;
}

void X11Platform::KeepDisplay() {
  if (m_displayLost ||
      TakeReply(m_connection, xcb_get_input_focus(m_connection), xcb_get_input_focus_reply)) {
    return;
  }
  if (!Reopen()) SayDisplayLost("the run did not finish");
}

void X11Platform::SayDisplayLost(const char* what) {
  if (!m_displayLost) {
    std::fprintf(stderr, "tobrin: the connection to the X display was closed: %s\n", what);
  }
  m_displayLost = true;
}

void X11Platform::Close() {
  if (m_connection == nullptr) return;
  // One round trip: the server has read everything sent before the connection goes, the
  // notice among it. Without it the server may drop what it had not read yet.
  DropStartRecords();
  if (xcb_connection_has_error(m_connection) == 0) {
    TakeReply(m_connection, xcb_get_input_focus(m_connection), xcb_get_input_focus_reply);
  }
  xcb_disconnect(m_connection);
  m_connection = nullptr;
}

const x11::Atoms& X11Platform::GetAtoms() {
  if (!m_atoms) {
    m_atoms = x11::InternAtoms(m_connection);
    AskForStartRecords();
  }
  return *m_atoms;
}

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
                 MakeClientMessage(event, window, request, l0, l1));
}

void X11Platform::Raise(xcb_window_t window) {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

UINT X11Platform::SetErrorMode(UINT uMode) {
  // Nothing on Linux shows a system box for a missing disc: the mode is only kept.
  const UINT uPrevious = m_uErrorMode;
  m_uErrorMode = uMode;
  return uPrevious;
}

void X11Platform::AskForStartRecords() {
  // Asked with the atoms, read when a command is started: the answer comes with the flights of
  // the look-up for a running copy, at no round trip of its own.
  m_startRecordsCookie = xcb_get_property(m_connection, 0, m_root, m_atoms->TOBRIN_STARTS,
                                          XCB_ATOM_CARDINAL, 0, kMostStartRecordCards);
  m_startRecordsAsked = true;
}

std::optional<std::vector<std::uint32_t>> X11Platform::TakeStartRecords() {
  GetAtoms();
  if (!m_startRecordsAsked) return std::nullopt;
  m_startRecordsAsked = false;
  const auto reply = TakeReply(m_connection, m_startRecordsCookie, xcb_get_property_reply);
  if (reply == nullptr) return std::nullopt;
  if (reply->type == XCB_ATOM_NONE) return std::vector<std::uint32_t>();
  // Another program's value under the name: replaced by a record of ours.
  if (reply->type != XCB_ATOM_CARDINAL || reply->format != 32) return std::nullopt;
  return Items32(reply.get());
}

UINT X11Platform::WinExec(LPCSTR lpCmdLine, UINT) {
  // The display's record of the programs tobrin started stops a chain that a wrapper clearing
  // the environment would hide.
  const std::optional<std::vector<std::uint32_t>> read = TakeStartRecords();
  std::vector<std::uint32_t> records = read.value_or(std::vector<std::uint32_t>());
  const std::uint32_t host = x11::HostNumber();
  const std::optional<x11::ChainLink> fromDisplay =
      x11::FindLink(records, host, x11::OwnLineage(), x11::NowMs());
  // Each start is recorded twice, each record sent at once: under this process's own id before
  // the program starts (its programs find it among their ancestors while this one runs), and
  // under the program's id after (for when this one has ended). However the two processes are
  // scheduled, a tobrin the program starts finds one of them.
  bool pruned = false;
  const auto record = [&](pid_t pid, const x11::ChainLink& link) {
    if (!m_atoms) return;
    const std::vector<std::uint32_t> one = x11::RecordOf(host, pid, link);
    if (pruned || (read && records.size() + 2 * one.size() <= kMostStartRecordCards / 2)) {
      ReplaceProperty(m_connection, m_root, m_atoms->TOBRIN_STARTS, XCB_ATOM_CARDINAL, 32,
                      static_cast<std::uint32_t>(one.size()), one.data(), XCB_PROP_MODE_APPEND);
    } else {
      // Grown long (or not ours, or not read): only the records young enough to matter are
      // kept. A start another tobrin records in the meantime may be lost; its chain then ends
      // a link later.
      records = x11::YoungRecords(records, link.startedMs);
      records.insert(records.end(), one.begin(), one.end());
      ReplaceProperty(m_connection, m_root, m_atoms->TOBRIN_STARTS, XCB_ATOM_CARDINAL, 32,
                      static_cast<std::uint32_t>(records.size()), records.data());
      pruned = true;
    }
    xcb_flush(m_connection);
  };
  x11::ChainStart started;
  const UINT result = x11::StartCommandLine(
      lpCmdLine != nullptr ? lpCmdLine : "", m_programFolder, fromDisplay, &started,
      [&](const x11::ChainLink& link) { record(::getpid(), link); });
  if (result > 31) record(started.pid, started.link);
  return result;
}

int X11Platform::LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (hInstance != kModule) {
    if (lpBuffer != nullptr && cchBufferMax > 0) lpBuffer[0] = '\0';
    return 0;
  }
  return CopyStringTableRow(uID, lpBuffer, cchBufferMax);
}

HICON X11Platform::LoadIconA(HINSTANCE hInstance, UINT iconId) {
  if (hInstance != kModule) return nullptr;
  if (iconId == IDI_FREE_BONUS) return reinterpret_cast<HICON>(const_cast<IconImages*>(&kIcon101));
  if (iconId == IDI_FREE_BONUS_ALT) {
    return reinterpret_cast<HICON>(const_cast<IconImages*>(&kIcon103));
  }
  return nullptr;
}

DWORD X11Platform::GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                            LPSTR lpReturnedString, DWORD nSize,
                                            LPCSTR lpFileName) {
  // The file name is written the Windows way: '\' separates folders.
  std::string path = lpFileName != nullptr ? lpFileName : "";
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  // A configuration file is small; what lies beyond 16 MiB is not read. The file is read a
  // buffer at a time, never held whole.
  ProfileLookup lookup(lpAppName != nullptr ? lpAppName : "",
                       lpKeyName != nullptr ? lpKeyName : "");
  std::optional<std::string_view> value;
  int error = 0;
  if (x11::ReadProfileFile(path, 16u << 20, lookup, &error) && lookup.Value()) {
    value = *lookup.Value();
  }
  // A file that is there but cannot be read reads as empty, as on Windows; the user is told why.
  if (error != 0)
    std::fprintf(stderr, "tobrin: cannot read %s: %s\n", path.c_str(), std::strerror(error));
  return CopyProfileString(value ? *value : std::string_view(lpDefault != nullptr ? lpDefault : ""),
                           lpReturnedString, nSize);
}

BOOL X11Platform::GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass) {
  const auto found = m_classes.find(ToUpperAscii(lpClassName));
  if (found == m_classes.end() || found->second.wndClass.hInstance != hInstance) return FALSE;
  if (lpWndClass != nullptr) {
    *lpWndClass = found->second.wndClass;
    lpWndClass->lpszClassName = lpClassName;
  }
  return TRUE;
}

ATOM X11Platform::RegisterClassA(const WNDCLASSA* lpWndClass) {
  static ATOM s_nNextAtom = 0xC000;
  const std::string key = ToUpperAscii(lpWndClass->lpszClassName);
  if (m_classes.count(key) != 0) return 0;
  m_classes[key] = {*lpWndClass, lpWndClass->lpszClassName};
  m_classes[key].wndClass.lpszClassName = nullptr;
  return s_nNextAtom++;
}

BOOL X11Platform::UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
  return m_classes.erase(ToUpperAscii(lpClassName)) == 1;
}

HWND X11Platform::CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU,
                                  HINSTANCE, void*) {
  if (lpClassName == nullptr) return nullptr;
  const auto found = m_classes.find(ToUpperAscii(lpClassName));
  if (found == m_classes.end()) return nullptr;
  const x11::Atoms& atoms = GetAtoms();

  const xcb_window_t window = xcb_generate_id(m_connection);
  if (window == static_cast<xcb_window_t>(-1)) return nullptr;  // no ids left
  const xcb_window_t parent = hWndParent != nullptr ? AsWindow(hWndParent) : m_root;
  const std::uint32_t background = m_whitePixel;
  const xcb_void_cookie_t created = xcb_create_window_checked(
      m_connection, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(x),
      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(nWidth > 0 ? nWidth : 1),
      static_cast<std::uint16_t>(nHeight > 0 ? nHeight : 1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);

  const char* title = lpWindowName != nullptr ? lpWindowName : "";
  ReplaceText(m_connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
  ReplaceText(m_connection, window, atoms.NET_WM_NAME, atoms.UTF8_STRING, x11::Latin1ToUtf8(title));
  // WM_CLASS: the instance and the class, each ending in a NUL.
  const std::string wmClass = std::string("tobrin") + '\0' + found->second.name + '\0';
  ReplaceText(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);

  WmHints hints;
  hints.flags() = WmHints::kInputHint;
  hints.input() = 1;  // takes input
  hints.SetInitialState((dwStyle & WS_MINIMIZE) != 0 ? kIconicState : kNormalState);
  ReplaceProperty(m_connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, WmHints::kItems,
                  hints.items.data());
  std::uint32_t size[kSizeHintsItems] = {};
  size[0] = kUSPosition | kUSSize;
  ReplaceProperty(m_connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                  kSizeHintsItems, size);
  if (const auto* icon = reinterpret_cast<const IconImages*>(found->second.wndClass.hIcon)) {
    ReplaceProperty(m_connection, window, atoms.NET_WM_ICON, XCB_ATOM_CARDINAL, 32, icon->count,
                    icon->data);
  }
  if ((dwStyle & WS_VISIBLE) != 0) xcb_map_window(m_connection, window);
  // The one wait of window creation: the caller must know whether the window exists.
  if (!x11::Succeeded(m_connection, created)) return nullptr;
  m_ownWindows.insert(window);
  return AsHandle(window);
}

BOOL X11Platform::DestroyWindow(HWND hWnd) {
  const xcb_window_t window = AsWindow(hWnd);
  // As on Win32, a program destroys only its own windows.
  if (m_ownWindows.erase(window) == 0) return FALSE;
  // Nobody else can destroy it; the request goes out with the next flight or at Close.
  xcb_destroy_window(m_connection, window);
  return xcb_connection_has_error(m_connection) == 0;
}

HWND X11Platform::FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  const std::string title = x11::Latin1ToUtf8(lpWindowName);
  unsigned details = x11::kNoDetail;
  if (lpWindowName != nullptr) details |= x11::kTitle;
  if (lpClassName != nullptr) details |= x11::kClass;
  // A title that goes on beyond one byte more than the wanted one cannot be equal to it: no
  // more of it is read, however long it is. (A Latin-1 title is never longer in UTF-8.)
  const auto titleBytes = static_cast<std::uint32_t>(title.size() + 1);
  std::vector<xcb_window_t> matches;
  for (const x11::ClientWindow& client :
       x11::ScanTopLevelClients(m_connection, m_root, GetAtoms(), details, titleBytes)) {
    if (lpClassName != nullptr && !EqualIgnoringAsciiCase(client.wmClass, lpClassName)) continue;
    if (lpWindowName != nullptr &&
        (client.titleCut || !EqualIgnoringAsciiCase(client.title, title))) {
      continue;
    }
    matches.push_back(client.window);
  }
  if (matches.size() <= 1) return matches.empty() ? nullptr : AsHandle(matches.front());
  // Several match (a copy's hidden window and the box it shows, say): a shown one comes first,
  // as it stands in front. Only these few are asked whether they are shown.
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (const xcb_window_t match : matches) {
    cookies.push_back(xcb_get_window_attributes(m_connection, match));
  }
  xcb_window_t shown = 0;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const auto attributes = TakeReply(m_connection, cookies[i], xcb_get_window_attributes_reply);
    if (shown == 0 && attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
      shown = matches[i];
    }
  }
  return AsHandle(shown != 0 ? shown : matches.front());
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

HWND X11Platform::GetDesktopWindow() { return AsHandle(m_root); }

BOOL X11Platform::GetWindowRect(HWND hWnd, RECT* lpRect) {
  const xcb_window_t window = AsWindow(hWnd);
  if (window == m_root) {
    *lpRect = {0, 0, m_screenWidth, m_screenHeight};
    return TRUE;
  }
  const auto geometryCookie = xcb_get_geometry(m_connection, window);
  const auto placeCookie = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
  const auto geometry = TakeReply(m_connection, geometryCookie, xcb_get_geometry_reply);
  const auto place = TakeReply(m_connection, placeCookie, xcb_translate_coordinates_reply);
  if (geometry == nullptr || place == nullptr) return FALSE;
  *lpRect = {place->dst_x, place->dst_y, place->dst_x + geometry->width,
             place->dst_y + geometry->height};
  return TRUE;
}

int X11Platform::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // The box is made on a connection of its own; its owner must be on the server by then.
  xcb_flush(m_connection);
  x11::MessageBoxRequest request;
  request.owner = AsWindow(hWnd);
  request.text = x11::Latin1ToUtf8(lpText);
  request.caption = x11::Latin1ToUtf8(lpCaption != nullptr ? lpCaption : "Error");
  request.windowIcon = kIcon101.data;
  request.windowIconItems = kIcon101.count;
  request.icon = (uType & MB_ICONERROR) != 0         ? x11::MessageBoxIcon::kError
                 : (uType & MB_ICONINFORMATION) != 0 ? x11::MessageBoxIcon::kInformation
                                                     : x11::MessageBoxIcon::kNone;
  const int answer = x11::ShowMessageBox(m_programFolder, request) ? IDOK : 0;
  // A box ended by its connection closing (xkill on it) leaves tobrin's own as it was; one
  // ended by the server going away does not.
  KeepDisplay();
  return answer;
}

UINT X11Platform::RegisterWindowMessageA(LPCSTR lpString) {
  // As on Win32: no empty names, none of 256 characters or more, and letter case does not
  // matter, so the atom is interned under the name in capitals.
  if (lpString == nullptr || *lpString == '\0' || std::strlen(lpString) >= 256) return 0;
  const std::string name = ToUpperAscii(lpString);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (!m_atoms) {
    // The first name goes out with the program's own atoms: one round trip for all.
    m_atoms = x11::InternAtoms(m_connection, name.c_str(), &atom);
    AskForStartRecords();
  } else if (const auto reply =
                 TakeReply(m_connection,
                           xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()),
                                           name.c_str()),
                           xcb_intern_atom_reply)) {
    atom = reply->atom;
  }
  return static_cast<UINT>(atom);
}

BOOL X11Platform::PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto lParamBits = static_cast<std::uint32_t>(lParam);
  xcb_client_message_event_t event;
  // No event mask: the event goes to the client that made the window.
  if (hWnd != HWND_BROADCAST) {
    const xcb_window_t target = AsWindow(hWnd);
    return x11::Succeeded(
               m_connection,
               xcb_send_event_checked(m_connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                                      MakeClientMessage(event, target, Msg, wParam, lParamBits)))
               ? TRUE
               : FALSE;
  }
  // Scanned now, afresh: a window made, shown or framed while a box was open gets the notice
  // too. A window that vanishes on the way does not fail a broadcast; its error is never read.
  // A connection the server closed meanwhile (xkill on the hidden window) is opened again once:
  // the notice is the caller's sign to go on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const x11::ClientWindow& client :
         x11::ScanTopLevelClients(m_connection, m_root, GetAtoms(), x11::kNoDetail)) {
      xcb_send_event(m_connection, 0, client.window, XCB_EVENT_MASK_NO_EVENT,
                     MakeClientMessage(event, client.window, Msg, wParam, lParamBits));
    }
    if (xcb_flush(m_connection) > 0 && xcb_connection_has_error(m_connection) == 0) break;
    if (attempt > 0 || m_displayLost || !Reopen()) {
      SayDisplayLost("the notice could not be sent");
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace tobrin
