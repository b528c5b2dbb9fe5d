#include "platform/x11/x11_platform.h"

#include <string>
#include <vector>

#include "platform/shared/ascii_case.h"
#include "platform/x11/common/text_encoding.h"
#include "platform/x11/common/x_properties.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/program_icons.h"
#include "platform/x11/window_handle.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/wm_hints.h"

namespace tobrin {

namespace {
using x11::AsHandle;
using x11::AsWindow;
using x11::kIconicState;
using x11::kNormalState;
using x11::ReplaceProperty;
using x11::ReplaceText;
using x11::TakeReply;
using x11::WmHints;

// ICCCM's WM_NORMAL_HINTS: its flags, and its length in 32-bit items.
constexpr std::uint32_t kUSPosition = 1u << 0;
constexpr std::uint32_t kUSSize = 1u << 1;
constexpr int kSizeHintsItems = 18;
}  // namespace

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
  // WS_MINIMIZE is a test hook: only the tests make a window that starts minimized.
  hints.SetInitialState((dwStyle & WS_MINIMIZE) != 0 ? kIconicState : kNormalState);
  ReplaceProperty(m_connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, WmHints::kItems,
                  hints.items.data());
  std::uint32_t size[kSizeHintsItems] = {};
  size[0] = kUSPosition | kUSSize;
  ReplaceProperty(m_connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                  kSizeHintsItems, size);
  if (const auto* icon = reinterpret_cast<const x11::IconImages*>(found->second.wndClass.hIcon)) {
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

}  // namespace tobrin
