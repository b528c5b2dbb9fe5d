#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/ascii_case.h"
#include "posted_message.h"

namespace tobrin::test {

// A stand-in for the platform: it logs every call as one readable line with its arguments and
// result, and answers from a script that each test writes. Its answers follow what Win32 does
// (the contract suite holds both to the same expectations).
class RecordingPlatform : public Platform {
 public:
  struct Window {
    HWND hWnd = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool iconic = false;
    // Unset: the window is its own last active pop-up, as Win32 answers for a window without one.
    std::optional<HWND> lastActivePopup;
    std::vector<PostedMessage> posted;
  };

  // Runs while a message box is open, with the box's handle; the box is a window meanwhile.
  using BoxHandler = std::function<void(HWND hWndBox)>;

  static inline HINSTANCE const kModule =
      reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
  static inline HWND const kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));
  static inline HICON const kIcon101 = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1065));
  static inline HICON const kIcon103 = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1067));
  static constexpr UINT kStartedProgram = 33;

  // The script.
  HWND AddWindow(const std::string& title, bool iconic = false,
                 const std::string& className = "Stranger");
  void SetLastActivePopup(HWND hWnd, HWND hWndPopup);
  // Files of the current folder: profile files, and programs that WinExec can start (a program
  // file starts when it begins with "MZ"; another file is no program).
  void AddFile(const std::string& name, const std::string& text);
  void AddProgram(const std::string& name) { AddFile(name, "MZ"); }
  void SetBoxHandler(BoxHandler handler) { m_boxHandler = std::move(handler); }
  // Makes the nth platform call from now on (counting from 1) fail with its error value.
  void FailCall(std::size_t nCall) {
    m_nCalls = 0;
    m_nFailingCall = nCall;
  }
  std::size_t CallCount() const { return m_nCalls; }
  // A queued result answers the next WinExec instead of the files.
  void QueueWinExecResult(UINT uResult) { m_winExecResults.push_back(uResult); }
  void FailCreateWindow() { m_bFailCreateWindow = true; }
  void FailRegisterClass() { m_bFailRegisterClass = true; }
  void RemoveIcons() { m_bIconsPresent = false; }
  void RefuseMessageName(const std::string& name) { m_refusedNames.insert(ToUpperAscii(name)); }
  void SetScreen(const RECT& rect) { m_screen = rect; }

  // What happened.
  const std::vector<std::string>& Log() const { return m_log; }
  std::vector<std::string> TakeLog();
  const Window* FindByHandle(HWND hWnd) const;
  std::size_t WindowCount() const { return m_windows.size(); }
  HWND ForegroundWindow() const { return m_hForeground; }
  HWND TopWindow() const { return m_windows.empty() ? nullptr : m_windows.front().hWnd; }
  UINT ErrorMode() const { return m_uErrorMode; }
  // The posted messages that reached a window, oldest first; they are taken out.
  std::vector<PostedMessage> TakePosted(HWND hWnd);

  // The platform.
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
  static std::string FileKey(std::string name);
  Window* Find(HWND hWnd);
  HWND NewHandle();
  UINT StartResult(LPCSTR lpCmdLine) const;
  void DestroyBox(HWND hWndBox);
  void Record(std::string line);
  bool NextCallFails(const char* name);
  template <typename Work>
  auto Call(const char* name, Work work);

  std::vector<std::string> m_log;
  // Top-level windows, topmost first.
  std::deque<Window> m_windows;
  std::map<std::string, std::string> m_files;  // by FileKey
  std::map<std::string, WNDCLASSA> m_classes;  // by upper-case name; the name itself not kept
  std::map<std::string, UINT> m_messages;      // by upper-case name
  std::set<std::string> m_refusedNames;
  std::deque<UINT> m_winExecResults;
  RECT m_screen{0, 0, 1024, 768};
  HWND m_hForeground = nullptr;
  UINT m_uErrorMode = 0;
  std::uintptr_t m_nNextHandle = 0x20000;
  UINT m_nNextMessage = 0xC000;
  ATOM m_nNextAtom = 0xC100;
  bool m_bFailCreateWindow = false;
  bool m_bFailRegisterClass = false;
  bool m_bIconsPresent = true;
  BoxHandler m_boxHandler;
  std::size_t m_nCalls = 0;
  std::size_t m_nFailingCall = 0;  // 0: none
};

// The text of a call's argument in a log line.
std::string Quote(LPCSTR text);
std::string Handle(const void* handle);
std::string Hex(std::uint32_t value);

}  // namespace tobrin::test
