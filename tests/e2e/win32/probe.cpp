/*
 * Implements the Win32 probe: it finds a process's message box among the top-level windows by the
 * dialog class "#32770", reads its caption, text and icon (the icon judged from the colours of its
 * pixels on screen), answers it with OK, makes plain windows, collects notices of registered
 * messages, and starts and watches processes. Pump is where every message of the thread is taken
 * off the queue, so notices reach a NoticeListener only while some caller pumps. A listener is in
 * g_listeners from its constructor to its destructor. A Process retries its start up to five
 * times.
 */
#include "probe.h"

#include <algorithm>

#include "e2e_common.h"

namespace tobrin::probe {

namespace {

// The ids of the text and icon controls in a standard message box.
constexpr int kBoxTextId = 0xFFFF;
// Used with GetDlgItem on a box to find the control whose pixels IconOnScreen reads.
constexpr int kBoxIconId = 1088;
// The one class behind the windows of MakeWindow and of each NoticeListener; its procedure is
// DefWindowProcA, so these windows answer messages in the default way.
constexpr char kWindowClass[] = "TobrinProbeWindow";

// Pump matches each message it removes against every listener here, so two listeners of the same
// message name each keep their own copy.
std::vector<NoticeListener*> g_listeners;

std::string TextOf(HWND window) {
  // Starts empty, so a window without a title, or a failed read, gives ""; titles longer than 1023
  // characters are cut.
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

void RegisterWindowClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  ::RegisterClassA(&wc);  // fails harmlessly when it is registered already
}

// Tells the two standard icons apart by their colours on screen: the error icon is red, the
// information icon blue.
BoxIcon IconOnScreen(HWND iconControl) {
  // A missing or hidden control counts as no icon, which ReadBox keeps polling past.
  if (iconControl == nullptr || !::IsWindowVisible(iconControl)) return BoxIcon::None;
  RECT rc;
  ::GetWindowRect(iconControl, &rc);
  const HDC screen = ::GetDC(nullptr);
  int red = 0;
  int blue = 0;
  // Counts every pixel of the control's screen rectangle as strongly red, strongly blue or
  // neither; a pixel can count as neither but never as both.
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = ::GetPixel(screen, x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (r > 150 && g < 110 && b < 110) ++red;
      if (b > 130 && r < 120 && b > g) ++blue;
    }
  }
  ::ReleaseDC(nullptr, screen);
  // At least 21 pixels of one colour and more than of the other: 300 red and 5 blue give Error,
  // while 15 red and 0 blue give Other.
  if (red > 20 && red > blue) return BoxIcon::Error;
  if (blue > 20 && blue > red) return BoxIcon::Information;
  return BoxIcon::Other;
}

struct BoxSearch {
  DWORD processId;
  HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<BoxSearch*>(lParam);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  // The first visible dialog-class window of the process stops the enumeration; if none is
  // visible, box stays null.
  if (processId == search->processId && ClassOf(window) == "#32770" && ::IsWindowVisible(window)) {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

struct TitleSearch {
  const std::string* title;
  std::vector<HWND>* found;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<TitleSearch*>(lParam);
  if (TextOf(window) == *search->title) search->found->push_back(window);
  return TRUE;
}

}  // namespace

const char* IconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None:
      return "none";
    case BoxIcon::Information:
      return "information";
    case BoxIcon::Error:
      return "error";
    case BoxIcon::Other:
      break;
  }
  return "other";
}

HWND FindBoxOfProcess(DWORD processId) {
  BoxSearch search{processId, nullptr};
  ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  return search.box;
}

// A box is found once shown, and paints itself after that: its icon is read from its pixels once
// they show one, however long a busy machine takes.
BoxReport ReadBox(HWND box) {
  BoxReport report;
  report.box = box;
  report.caption = TextOf(box);
  report.text = TextOf(::GetDlgItem(box, kBoxTextId));
  // The icon is read again after each pump until it shows a known colour or the box has gone;
  // after the time-out it keeps whatever was read last.
  PumpUntil(
      [&] {
        report.icon = IconOnScreen(::GetDlgItem(box, kBoxIconId));
        return report.icon == BoxIcon::Error || report.icon == BoxIcon::Information ||
               !::IsWindow(box);  // a closed box shows nothing
      },
      e2e::kTimeoutMs);
  // Null when the box has no owner; the scenarios compare this against tobrin's hidden main
  // window.
  report.owner = ::GetWindow(box, GW_OWNER);
  return report;
}

// WM_CLOSE would end the box with IDCANCEL; a box with one button is answered with IDOK.
void PressOk(HWND box) { ::PostMessageA(box, WM_COMMAND, IDOK, 0); }

WindowReport ReadWindow(HWND window) {
  WindowReport report;
  report.title = TextOf(window);
  report.visible = ::IsWindowVisible(window) != FALSE;
  report.iconic = ::IsIconic(window) != FALSE;
  ::GetWindowRect(window, &report.rect);
  report.style = ::GetWindowLongA(window, GWL_STYLE);
  return report;
}

RECT ScreenRect() {
  RECT rc{};
  ::GetWindowRect(::GetDesktopWindow(), &rc);
  return rc;
}

std::vector<HWND> TopLevelWindowsTitled(const std::string& title) {
  std::vector<HWND> found;
  TitleSearch search{&title, &found};
  ::EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
  return found;
}

HWND MakeWindow(const std::string& title, bool minimized) {
  RegisterWindowClass();
  // A size and place are always given; WS_MINIMIZE shows the window minimized from the start.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | (minimized ? WS_MINIMIZE : 0);
  return ::CreateWindowExA(0, kWindowClass, title.c_str(), style, 100, 100, 300, 200, nullptr,
                           nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

NoticeListener::NoticeListener(const std::string& messageName) {
  RegisterWindowClass();
  m_message = ::RegisterWindowMessageA(messageName.c_str());
  m_window = ::CreateWindowExA(0, kWindowClass, "tobrin notice listener", WS_OVERLAPPEDWINDOW, 0, 0,
                               10, 10, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  // The window is not visible, so only posted messages reach it, and Pump records the ones
  // carrying m_message.
  g_listeners.push_back(this);
}

NoticeListener::~NoticeListener() {
  g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), this), g_listeners.end());
  ::DestroyWindow(m_window);
}

void Pump() {
  MSG msg;
  // A notice is recorded before the message is dispatched; the default procedure does nothing
  // further with it.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    for (NoticeListener* listener : g_listeners) {
      if (msg.hwnd == listener->m_window && msg.message == listener->m_message) {
        listener->m_notices.push_back({msg.wParam, msg.lParam});
      }
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// With a null done, the loop runs until the time-out, which makes this a plain wait that still
// handles events; a timeoutMs of 0 returns after one pump.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    Pump();
    if (done && done()) return true;
    // Unsigned subtraction gives the right elapsed time even when the tick count wraps between
    // start and now.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(20, timeoutMs - elapsed),
                                QS_ALLINPUT);
  }
}

Process::Process(const std::string& commandLine, const std::string& folder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Under load (twenty starts at once) Wine now and then refuses a start outright; the start of
  // the program is not what the tests are about, so it is tried again after a pause.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A fresh copy on each attempt, since CreateProcessA may write into the command line it is
    // given.
    std::string line = commandLine;
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &m_info)) {
      return;
    }
    // Only the last failure is kept; m_info is reset, so a process that never started reads as not
    // running.
    m_startError = ::GetLastError();
    m_info = PROCESS_INFORMATION{};
    ::Sleep(100);
  }
}

Process::~Process() {
  if (m_info.hProcess == nullptr) return;
  // A copy still running when its test ends is ended with code 99, which ExpectExitsWithZero would
  // not accept.
  if (Running()) ::TerminateProcess(m_info.hProcess, 99);
  ::CloseHandle(m_info.hThread);
  ::CloseHandle(m_info.hProcess);
}

bool Process::Running() const {
  return m_info.hProcess != nullptr && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::WaitForExit(DWORD timeoutMs) {
  return PumpUntil([this] { return !Running(); }, timeoutMs);
}

DWORD Process::ExitCode() const {
  // With no process, the answer is STILL_ACTIVE.
  DWORD code = STILL_ACTIVE;
  if (m_info.hProcess != nullptr) ::GetExitCodeProcess(m_info.hProcess, &code);
  return code;
}

}  // namespace tobrin::probe
