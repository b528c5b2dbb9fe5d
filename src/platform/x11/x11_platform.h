#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/common/x_atoms.h"

namespace tobrin {

// The binding to X11, over XCB. Each method does for X11 what its Win32 namesake does: windows
// are found by title among the top-level clients, hidden ones included; registered messages are
// atoms and the broadcast is a ClientMessage to every top-level client; the message box is a
// dialog of its own; window classes are kept in the process, as X11 has none.
//
// The server is asked in flights: every request of a step goes out before any reply is read, and
// a request's error comes back in its own reply, so no error handler is needed here.
//
// Its methods are defined by job, one file each: connection.cpp (the display, the atoms),
// resources.cpp (strings, icons, tobrin.ini), windows_and_classes.cpp (the Win32 window classes
// and windows, the look-up by title), activation.cpp (bringing a window forward, restoring it,
// desktops), win_exec.cpp (starting a command and the display's record of starts), notice.cpp
// (registered messages and their broadcast), message_box_call.cpp (the box, shown by its
// library).
class X11Platform : public Platform {
 public:
  // The module handle of the program: its resources are compiled in.
  static inline HINSTANCE const kModule =
      reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

  X11Platform();
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  // Connects to the display named by DISPLAY; false when there is none.
  bool Open();
  // Makes sure the server has everything sent so far, then disconnects.
  void Close();
  // Whether the display went away for good (standard error said so): the run did not finish.
  bool DisplayLost() const { return m_displayLost; }

  // Test hooks: the contract suite looks for the box on the binding's own connection.
  xcb_connection_t* Connection() const { return m_connection; }
  xcb_window_t Root() const { return m_root; }
  // The program's atoms, interned on first use (the binding's own, and the contract suite's).
  const x11::Atoms& GetAtoms();

  UINT SetErrorMode(UINT uMode) override;
  UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) override;
  int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) override;
  HICON LoadIconA(HINSTANCE hInstance, UINT iconId) override;
  DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) override;
  BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass) override;
  ATOM RegisterClassA(const WNDCLASSA* lpWndClass) override;
  BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) override;
  HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                       int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                       HINSTANCE hInstance, void* lpParam) override;
  BOOL DestroyWindow(HWND hWnd) override;
  HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) override;
  HWND GetLastActivePopup(HWND hWnd) override;
  BOOL IsIconic(HWND hWnd) override;
  BOOL ShowWindow(HWND hWnd, int nCmdShow) override;
  BOOL SetForegroundWindow(HWND hWnd) override;
  BOOL BringWindowToTop(HWND hWnd) override;
  HWND GetDesktopWindow() override;
  BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override;
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override;
  UINT RegisterWindowMessageA(LPCSTR lpString) override;
  BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct ClassEntry {
    WNDCLASSA wndClass;
    std::string name;
  };

  // The connection (connection.cpp).
  // A new connection in place of one the server closed; false when none can be opened.
  bool Reopen();
  // After a box: a connection the server closed meanwhile is opened again; where the display
  // has gone, standard error says so.
  void KeepDisplay();
  void SayDisplayLost(const char* what);

  // Activation (activation.cpp).
  // Whether a window manager that follows EWMH runs and supports the hint; asked once a run.
  bool WindowManagerSupports(xcb_atom_t hint);
  std::vector<xcb_atom_t> AskWindowManagerHints();
  // An EWMH request about a window: a ClientMessage to the root, data l[0] and l[1].
  void AskWindowManager(xcb_window_t window, xcb_atom_t request, std::uint32_t l0,
                        std::uint32_t l1);
  void Raise(xcb_window_t window);
  // Asks for an iconified window to be shown again, and waits a little until it is; true once
  // it is shown.
  bool Restore(xcb_window_t window);
  // Waits until an event arrives (and drops it) or the deadline passes; false at the deadline.
  bool WaitForEvent(std::chrono::steady_clock::time_point deadline);
  // Asks done() again at each event this client is sent, for a second at most; whether it came
  // true. What is waited for sends events here (the caller selects them).
  template <class Done>
  bool WaitUntil(Done done);

  // The record of starts (win_exec.cpp).
  // The root window's record of the programs tobrin started: asked once the atoms are known,
  // taken (empty when none; nothing when it could not be read or is not ours) when a command is
  // started.
  void AskForStartRecords();
  std::optional<std::vector<std::uint32_t>> TakeStartRecords();
  // Leaves a record asked for and not taken to the connection, which drops its answer.
  void DropStartRecords();

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  std::uint16_t m_screenWidth = 0;
  std::uint16_t m_screenHeight = 0;
  std::uint32_t m_whitePixel = 0;
  // Interned with the first registered message name, or when first needed.
  std::optional<x11::Atoms> m_atoms;
  // _NET_SUPPORTED of the running window manager (empty without one), once asked.
  std::optional<std::vector<xcb_atom_t>> m_windowManagerHints;
  std::map<std::string, ClassEntry> m_classes;  // by upper-case name: Win32 ignores case
  std::set<xcb_window_t> m_ownWindows;
  UINT m_uErrorMode = 0;
  std::string m_programFolder;
  // At most this many 32-bit values of the record are read; past half of it, it is pruned.
  static constexpr std::uint32_t kMostStartRecordCards = 1536;
  xcb_get_property_cookie_t m_startRecordsCookie{};
  bool m_startRecordsAsked = false;
  std::vector<pid_t> m_startLineage;  // this process's lineage when the records were asked
  bool m_displayLost = false;
};

}  // namespace tobrin
