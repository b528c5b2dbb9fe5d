#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

// What the end-to-end tests and the example's probe see of other programs' windows, through
// Win32 itself: boxes and their contents, windows by title, registered notices, child processes.
namespace tobrin::probe {

enum class BoxIcon { None, Information, Error, Other };
const char* IconName(BoxIcon icon);

struct BoxReport {
  HWND box = nullptr;
  std::string caption;
  std::string text;
  BoxIcon icon = BoxIcon::None;
  HWND owner = nullptr;
};

struct WindowReport {
  std::string title;
  bool visible = false;
  bool iconic = false;
  RECT rect{};
  LONG style = 0;
};

// A visible message box of the given process, or null.
HWND FindBoxOfProcess(DWORD processId);
BoxReport ReadBox(HWND box);
void PressOk(HWND box);
WindowReport ReadWindow(HWND window);
RECT ScreenRect();
// The top-level windows, hidden ones too, whose title is exactly this text.
std::vector<HWND> TopLevelWindowsTitled(const std::string& title);

// A window of this program's own, visible, minimized or not.
HWND MakeWindow(const std::string& title, bool minimized);

// Receives a registered message on a hidden top-level window of this thread.
class NoticeListener {
 public:
  explicit NoticeListener(const std::string& messageName);
  ~NoticeListener();
  NoticeListener(const NoticeListener&) = delete;
  NoticeListener& operator=(const NoticeListener&) = delete;

  UINT Message() const { return m_message; }
  struct Notice {
    WPARAM wParam;
    LPARAM lParam;
  };
  // The notices received so far, oldest first.
  const std::vector<Notice>& Notices() const { return m_notices; }

 private:
  friend void Pump();
  UINT m_message = 0;
  HWND m_window = nullptr;
  std::vector<Notice> m_notices;
};

// Handles this thread's messages, noting notices for the listeners, for up to timeoutMs or until
// done() says so. Returns whether done() did.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void Pump();

// A program started by the test, ended when the object goes.
class Process {
 public:
  Process(const std::string& commandLine, const std::string& folder);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return m_info.hProcess != nullptr; }
  DWORD StartError() const { return m_startError; }
  DWORD Id() const { return m_info.dwProcessId; }
  bool Running() const;
  // Waits, handling this thread's messages meanwhile; false when it still runs after timeoutMs.
  bool WaitForExit(DWORD timeoutMs);
  DWORD ExitCode() const;

 private:
  PROCESS_INFORMATION m_info{};
  DWORD m_startError = 0;
};

}  // namespace tobrin::probe
