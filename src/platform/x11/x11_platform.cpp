#include "platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>

#include "icons/icons_argb.h"
#include "platform/ascii_case.h"
#include "platform/profile/profile_reader.h"
#include "platform/string_table.h"
#include "platform/x11/command_start.h"
#include "platform/x11/message_box.h"
#include "platform/x11/profile_file.h"
#include "platform/x11/text_encoding.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/x_atoms.h"
#include "platform/x11/x_error_guard.h"
#include "resource.h"

namespace tobrin {

namespace {

using x11::XErrorGuard;

// An icon of the program: its images as _NET_WM_ICON data.
struct IconImages {
  const unsigned long* data;
  int count;
};
const IconImages kIcon101 = {kFreeBonusArgb, static_cast<int>(std::size(kFreeBonusArgb))};
const IconImages kIcon103 = {kFreeBonusAltArgb, static_cast<int>(std::size(kFreeBonusAltArgb))};

Window AsWindow(HWND hWnd) { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(hWnd)); }
HWND AsHandle(Window window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string file(path, static_cast<std::size_t>(n));
  return file.substr(0, file.find_last_of('/'));
}

x11::Atoms& AtomsOf(Display* display) {
  static x11::Atoms atoms = x11::Atoms::Intern(display);
  return atoms;
}

}  // namespace

X11Platform::X11Platform() = default;

X11Platform::~X11Platform() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

bool X11Platform::Open() {
  // The message box runs its own connection, possibly beside this one.
  XInitThreads();
  m_display = XOpenDisplay(nullptr);
  if (m_display == nullptr) return false;
  m_root = DefaultRootWindow(m_display);
  AtomsOf(m_display);
  m_programFolder = ProgramFolder();
  return true;
}

bool X11Platform::WindowManagerSupports(Atom hint) {
  const x11::Atoms& atoms = AtomsOf(m_display);
  XErrorGuard guard(m_display);
  const std::vector<unsigned long> check =
      x11::LongProperty(m_display, m_root, atoms.NET_SUPPORTING_WM_CHECK, XA_WINDOW);
  if (check.empty()) return false;
  // A stale check window from a window manager that has gone does not count.
  const std::vector<unsigned long> self =
      x11::LongProperty(m_display, check[0], atoms.NET_SUPPORTING_WM_CHECK, XA_WINDOW);
  if (self.empty() || self[0] != check[0]) return false;
  for (const unsigned long supported :
       x11::LongProperty(m_display, m_root, atoms.NET_SUPPORTED, XA_ATOM)) {
    if (supported == hint) return true;
  }
  return false;
}

bool X11Platform::WindowExists(Window window) {
  if (window == 0) return false;
  XErrorGuard guard(m_display);
  XWindowAttributes attributes;
  return XGetWindowAttributes(m_display, window, &attributes) != 0 && !guard.Failed();
}

UINT X11Platform::SetErrorMode(UINT uMode) {
  // Nothing on Linux shows a system box for a missing disc: the mode is only kept.
  const UINT uPrevious = m_uErrorMode;
  m_uErrorMode = uMode;
  return uPrevious;
}

UINT X11Platform::WinExec(LPCSTR lpCmdLine, UINT) {
  return x11::StartCommandLine(lpCmdLine != nullptr ? lpCmdLine : "", m_programFolder);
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
  // A configuration file is small; what lies beyond 16 MiB is not read.
  const std::optional<std::string> text = x11::ReadProfileFile(path, 16u << 20);
  std::optional<std::string_view> value;
  if (text) value = FindProfileValue(*text, lpAppName, lpKeyName);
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
  const x11::Atoms& atoms = AtomsOf(m_display);

  XErrorGuard guard(m_display);
  const Window parent = hWndParent != nullptr ? AsWindow(hWndParent) : m_root;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(m_display, DefaultScreen(m_display));
  const Window window =
      XCreateWindow(m_display, parent, x, y, static_cast<unsigned>(nWidth > 0 ? nWidth : 1),
                    static_cast<unsigned>(nHeight > 0 ? nHeight : 1), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel, &attributes);

  const std::string title = x11::Latin1ToUtf8(lpWindowName);
  XStoreName(m_display, window, lpWindowName != nullptr ? lpWindowName : "");
  XChangeProperty(m_display, window, atoms.NET_WM_NAME, atoms.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  std::string resName = "tobrin";
  std::string resClass = found->second.name;
  XClassHint classHint{resName.data(), resClass.data()};
  XSetClassHint(m_display, window, &classHint);

  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = (dwStyle & WS_MINIMIZE) != 0 ? IconicState : NormalState;
  XSetWMHints(m_display, window, &hints);
  XSizeHints size{};
  size.flags = USPosition | USSize;
  XSetWMNormalHints(m_display, window, &size);

  if (const auto* icon = reinterpret_cast<const IconImages*>(found->second.wndClass.hIcon)) {
    XChangeProperty(m_display, window, atoms.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon->data), icon->count);
  }
  if ((dwStyle & WS_VISIBLE) != 0) XMapWindow(m_display, window);
  if (guard.Failed()) return nullptr;
  m_ownWindows.insert(window);
  return AsHandle(window);
}

BOOL X11Platform::DestroyWindow(HWND hWnd) {
  const Window window = AsWindow(hWnd);
  // As on Win32, a program destroys only its own windows.
  if (m_ownWindows.erase(window) == 0) return FALSE;
  XErrorGuard guard(m_display);
  XDestroyWindow(m_display, window);
  return !guard.Failed();
}

HWND X11Platform::FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  const x11::Atoms& atoms = AtomsOf(m_display);
  const std::string title = x11::Latin1ToUtf8(lpWindowName);
  XErrorGuard guard(m_display);
  for (const Window client : x11::TopLevelClients(m_display, m_root, atoms)) {
    if (lpClassName != nullptr &&
        !EqualIgnoringAsciiCase(x11::WindowClass(m_display, client), lpClassName)) {
      continue;
    }
    if (lpWindowName != nullptr &&
        !EqualIgnoringAsciiCase(x11::WindowTitle(m_display, client, atoms), title)) {
      continue;
    }
    return AsHandle(client);
  }
  return nullptr;
}

HWND X11Platform::GetLastActivePopup(HWND hWnd) {
  const Window owner = AsWindow(hWnd);
  if (!WindowExists(owner)) return nullptr;
  const x11::Atoms& atoms = AtomsOf(m_display);
  XErrorGuard guard(m_display);
  const std::vector<unsigned long> active =
      x11::LongProperty(m_display, m_root, atoms.NET_ACTIVE_WINDOW, XA_WINDOW);
  Window topmostMapped = 0;
  for (const Window client : x11::TopLevelClients(m_display, m_root, atoms)) {
    Window transientFor = 0;
    if (XGetTransientForHint(m_display, client, &transientFor) == 0 || transientFor != owner) {
      continue;
    }
    if (!active.empty() && active[0] == client) return AsHandle(client);
    XWindowAttributes attributes;
    if (topmostMapped == 0 && XGetWindowAttributes(m_display, client, &attributes) != 0 &&
        attributes.map_state != IsUnmapped) {
      topmostMapped = client;
    }
  }
  return AsHandle(topmostMapped != 0 ? topmostMapped : owner);
}

BOOL X11Platform::IsIconic(HWND hWnd) {
  const Window window = AsWindow(hWnd);
  const x11::Atoms& atoms = AtomsOf(m_display);
  const bool hiddenIsKnown = WindowManagerSupports(atoms.NET_WM_STATE_HIDDEN);
  XErrorGuard guard(m_display);
  if (hiddenIsKnown) {
    for (const unsigned long state :
         x11::LongProperty(m_display, window, atoms.NET_WM_STATE, XA_ATOM)) {
      if (state == atoms.NET_WM_STATE_HIDDEN) return TRUE;
    }
  }
  const std::vector<unsigned long> wmState =
      x11::LongProperty(m_display, window, atoms.WM_STATE, atoms.WM_STATE);
  if (!wmState.empty()) return wmState[0] == IconicState;
  // Not managed (yet): minimized when it asks to start so and is not shown.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(m_display, window, &attributes) == 0 ||
      attributes.map_state != IsUnmapped) {
    return FALSE;
  }
  XWMHints* hints = XGetWMHints(m_display, window);
  const bool iconic =
      hints != nullptr && (hints->flags & StateHint) != 0 && hints->initial_state == IconicState;
  if (hints != nullptr) XFree(hints);
  return iconic && !guard.Failed();
}

BOOL X11Platform::ShowWindow(HWND hWnd, int) {
  // The program only ever shows a window normally, whatever the command.
  const Window window = AsWindow(hWnd);
  bool wasVisible = false;
  {
    XErrorGuard guard(m_display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0) return FALSE;
    wasVisible = attributes.map_state != IsUnmapped;
    if (XWMHints* hints = XGetWMHints(m_display, window)) {
      hints->flags |= StateHint;
      hints->initial_state = NormalState;
      XSetWMHints(m_display, window, hints);
      XFree(hints);
    }
    // Mapping an iconified window asks its window manager to restore it.
    XMapRaised(m_display, window);
    if (guard.Failed()) return FALSE;
  }
  // A window manager maps it in its own time; wait a little so that what follows sees it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    XErrorGuard guard(m_display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0 || guard.Failed()) break;
    if (attributes.map_state == IsViewable && !IsIconic(hWnd)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL X11Platform::SetForegroundWindow(HWND hWnd) {
  const Window window = AsWindow(hWnd);
  if (!WindowExists(window)) return FALSE;
  const x11::Atoms& atoms = AtomsOf(m_display);
  const bool askWindowManager = WindowManagerSupports(atoms.NET_ACTIVE_WINDOW);
  XErrorGuard guard(m_display);
  if (askWindowManager) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.NET_ACTIVE_WINDOW;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: a user's request, not focus stealing
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  } else {
    XRaiseWindow(m_display, window);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    }
  }
  return !guard.Failed();
}

BOOL X11Platform::BringWindowToTop(HWND hWnd) {
  Window window = AsWindow(hWnd);
  XErrorGuard guard(m_display);
  // Inside a window manager's frame, the frame is what stacks among the top-level windows.
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0) return FALSE;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    window = parent;
  }
  XRaiseWindow(m_display, window);
  return !guard.Failed();
}

HWND X11Platform::GetDesktopWindow() { return AsHandle(m_root); }

BOOL X11Platform::GetWindowRect(HWND hWnd, RECT* lpRect) {
  const Window window = AsWindow(hWnd);
  XErrorGuard guard(m_display);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(m_display, window, &attributes) == 0) return FALSE;
  int x = 0, y = 0;
  Window child = 0;
  if (window != m_root) XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
  if (guard.Failed()) return FALSE;
  *lpRect = {x, y, x + attributes.width, y + attributes.height};
  return TRUE;
}

int X11Platform::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  x11::MessageBoxRequest request;
  request.owner = AsWindow(hWnd);
  request.text = x11::Latin1ToUtf8(lpText);
  request.caption = x11::Latin1ToUtf8(lpCaption != nullptr ? lpCaption : "Error");
  request.icon = (uType & MB_ICONERROR) != 0         ? x11::MessageBoxIcon::kError
                 : (uType & MB_ICONINFORMATION) != 0 ? x11::MessageBoxIcon::kInformation
                                                     : x11::MessageBoxIcon::kNone;
  return x11::RunMessageBox(DisplayString(m_display), request) ? IDOK : 0;
}

UINT X11Platform::RegisterWindowMessageA(LPCSTR lpString) {
  // As on Win32: no empty names, none of 256 characters or more, and letter case does not
  // matter, so the atom is interned under the name in capitals.
  if (lpString == nullptr || *lpString == '\0' || std::string(lpString).size() >= 256) return 0;
  return static_cast<UINT>(XInternAtom(m_display, ToUpperAscii(lpString).c_str(), False));
}

BOOL X11Platform::PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const x11::Atoms& atoms = AtomsOf(m_display);
  XErrorGuard guard(m_display);
  std::vector<Window> targets;
  if (hWnd == HWND_BROADCAST) {
    targets = x11::TopLevelClients(m_display, m_root, atoms);
  } else {
    targets.push_back(AsWindow(hWnd));
  }
  for (const Window target : targets) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = Msg;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wParam);
    event.xclient.data.l[1] = static_cast<long>(lParam);
    // No event mask: the event goes to the client that made the window.
    XSendEvent(m_display, target, False, NoEventMask, &event);
  }
  // A window that vanished on the way does not fail a broadcast.
  const bool failed = guard.Failed();
  return hWnd == HWND_BROADCAST || !failed;
}

}  // namespace tobrin
