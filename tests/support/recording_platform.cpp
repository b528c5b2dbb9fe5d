/*
 * Implements RecordingPlatform, an in-memory platform. Windows live in m_windows, front first,
 * which is also the order FindWindowA searches and the order BringWindowToTop changes. Classes,
 * files and message names are kept under upper-case keys, so lookups ignore case. Every platform
 * call goes through Call, which can inject a failure, works out the answer and logs it as one
 * line. Test-side methods such as AddWindow, AddFile, TakePosted and TakeLog run under
 * TestMachineryAllocations, so the code under test's allocation counts and failures leave them
 * out.
 */
#include "recording_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "allocation_control.h"
#include "platform/shared/ascii_case.h"
#include "platform/shared/profile_reader.h"
#include "platform/shared/string_table.h"

namespace tobrin::test {

// Quote shows a string for the log between double quotes, with escapes. For example, a"b plus a
// newline becomes "a\"b\n", and byte 0xE9 becomes \xe9. A null pointer is shown as null, with no
// quotes.
std::string Quote(LPCSTR text) {
  if (text == nullptr) return "null";
  std::string quoted = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    switch (ch) {
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      default:
        if (ch < 0x20 || ch >= 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", ch);
          quoted += escaped;
        } else {
          quoted += static_cast<char>(ch);
        }
    }
  }
  return quoted + "\"";
}

std::string Handle(const void* handle) {
  if (handle == nullptr) return "null";
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle)));
  return text;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

namespace {
// Num shows an integer in decimal. It is used for counts, lengths and BOOL results.
std::string Num(long long value) { return std::to_string(value); }

// A call's result and how its log line shows the call: "Name(arguments) -> shown".
template <typename Result>
struct Answer {
  Result value;
  std::string arguments;
  std::string shown;
};
// The deduction guide lets each lambda write Answer{...} and get Result from the first argument;
// for example, a UINT first argument gives Answer<UINT>.
template <typename Result>
Answer(Result, std::string, std::string) -> Answer<Result>;
}  // namespace

// Files are named as in the current folder: without ".\\", and in any case.
std::string RecordingPlatform::FileKey(std::string name) {
  while (name.rfind(".\\", 0) == 0 || name.rfind("./", 0) == 0) name.erase(0, 2);
  // Prefixes are stripped repeatedly and then the name is upper-cased. For example,
  // ".\\./tobrin.ini" becomes "TOBRIN.INI".
  return ToUpperAscii(name);
}

HWND RecordingPlatform::NewHandle() {
  // Handles step by 0x10 from the previous one, so each new window or box gets a handle not yet
  // given.
  m_nNextHandle += 0x10;
  return reinterpret_cast<HWND>(m_nNextHandle);
}

void RecordingPlatform::Record(std::string line) { m_log.push_back(std::move(line)); }

bool RecordingPlatform::NextCallFails(const char* name) {
  // m_nCalls counts every call through Call, starting at 1. Only the call whose number equals
  // m_nFailingCall fails, and it is still logged.
  if (++m_nCalls != m_nFailingCall) return false;
  Record(std::string(name) + "(...) -> failure injected");
  return true;
}

std::vector<std::string> RecordingPlatform::TakeLog() {
  TestMachineryAllocations machinery;
  std::vector<std::string> log;
  log.swap(m_log);
  return log;
}

RecordingPlatform::Window* RecordingPlatform::Find(HWND hWnd) {
  for (Window& window : m_windows) {
    if (window.hWnd == hWnd) return &window;
  }
  return nullptr;
}

const RecordingPlatform::Window* RecordingPlatform::FindByHandle(HWND hWnd) const {
  // Find does not modify anything, so the const overload reuses it.
  return const_cast<RecordingPlatform*>(this)->Find(hWnd);
}

HWND RecordingPlatform::AddWindow(const std::string& title, bool iconic,
                                  const std::string& className) {
  TestMachineryAllocations machinery;
  Window window;
  window.hWnd = NewHandle();
  window.className = className;
  window.title = title;
  // Windows added by a test are visible and 400 by 300 at (10, 10).
  window.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  window.rect = {10, 10, 410, 310};
  window.iconic = iconic;
  // The newest window goes in front, so FindWindowA finds it before an older window with the same
  // title.
  m_windows.push_front(window);
  return window.hWnd;
}

void RecordingPlatform::SetLastActivePopup(HWND hWnd, HWND hWndPopup) {
  if (Window* window = Find(hWnd)) window->lastActivePopup = hWndPopup;
}

void RecordingPlatform::AddFile(const std::string& name, const std::string& text) {
  TestMachineryAllocations machinery;
  m_files[FileKey(name)] = text;
}

// Every call of the program goes through here: the test's own allocations are not counted, an
// injected failure answers with the call's failure value (zero, FALSE or null for each of them),
// and any other call is worked out and logged as "Name(arguments) -> answer".
template <typename Work>
auto RecordingPlatform::Call(const char* name, Work work) {
  TestMachineryAllocations machinery;
  using Result = decltype(work().value);
  // An injected failure skips work entirely, so no state changes. It returns the value-initialised
  // Result: 0, FALSE or null.
  if (NextCallFails(name)) return Result{};
  auto answer = work();
  Record(std::string(name) + "(" + answer.arguments + ") -> " + answer.shown);
  return answer.value;
}

UINT RecordingPlatform::SetErrorMode(UINT uMode) {
  return Call("SetErrorMode", [&] {
    const UINT uPrevious = m_uErrorMode;
    m_uErrorMode = uMode;
    return Answer{uPrevious, Hex(uMode), Hex(uPrevious)};
  });
}

// Answers as Win32 does for the program a command line names: 2 when there is no such file (Wine
// says 2 for a missing folder too), 11 when the file is no program, a handle above 31 otherwise.
UINT RecordingPlatform::StartResult(LPCSTR lpCmdLine) const {
  std::string program = lpCmdLine;
  if (!program.empty() && program.front() == '"') {
    // A quoted command runs up to the closing quote; without a closing quote, find gives npos and
    // the rest of the line is taken. An unquoted command runs up to the first blank, so
    // "no-such-program.exe with arguments" gives "no-such-program.exe".
    program = program.substr(1, program.find('"', 1) - 1);
  } else {
    program = program.substr(0, program.find(' '));
  }
  auto file = m_files.find(FileKey(program));
  // A name without an extension is tried again with ".exe" appended.
  if (file == m_files.end()) file = m_files.find(FileKey(program + ".exe"));
  if (file == m_files.end()) return ERROR_FILE_NOT_FOUND;
  // Only a file starting with "MZ" counts as a program.
  return file->second.rfind("MZ", 0) == 0 ? kStartedProgram : ERROR_BAD_FORMAT;
}

UINT RecordingPlatform::WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  return Call("WinExec", [&] {
    UINT uResult = StartResult(lpCmdLine);
    // Results queued by a test override the computed answer, one per call and in queue order.
    if (!m_winExecResults.empty()) {
      uResult = m_winExecResults.front();
      m_winExecResults.pop_front();
    }
    return Answer{uResult, Quote(lpCmdLine) + ", " + Num(uCmdShow), Num(uResult)};
  });
}

int RecordingPlatform::LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer,
                                   int cchBufferMax) {
  // Empty unless a row is copied, a failed call included.
  if (lpBuffer != nullptr && cchBufferMax > 0) lpBuffer[0] = '\0';
  return Call("LoadStringA", [&] {
    // Only the recording module has string rows; any other instance gives 0.
    const int nResult = hInstance == kModule ? CopyStringTableRow(uID, lpBuffer, cchBufferMax) : 0;
    return Answer{nResult, Handle(hInstance) + ", " + Num(uID) + ", " + Num(cchBufferMax),
                  Num(nResult) + " " + Quote(lpBuffer)};
  });
}

HICON RecordingPlatform::LoadIconA(HINSTANCE hInstance, UINT iconId) {
  return Call("LoadIconA", [&] {
    HICON hIcon = nullptr;
    // Only ids 101 and 103 have icons, and only while m_bIconsPresent is set.
    if (hInstance == kModule && m_bIconsPresent && (iconId == 101 || iconId == 103)) {
      hIcon = iconId == 101 ? kIcon101 : kIcon103;
    }
    return Answer{hIcon, Handle(hInstance) + ", " + Num(iconId), Handle(hIcon)};
  });
}

DWORD RecordingPlatform::GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                  LPCSTR lpDefault, LPSTR lpReturnedString,
                                                  DWORD nSize, LPCSTR lpFileName) {
  // Empty when the call fails, as Win32 leaves it.
  if (lpReturnedString != nullptr && nSize > 0) lpReturnedString[0] = '\0';
  return Call("GetPrivateProfileStringA", [&] {
    // The binding's own reader, fed the whole file at once.
    ProfileLookup lookup(lpAppName, lpKeyName);
    // A missing file feeds the reader nothing. The contract suite expects the default in that
    // case.
    const auto file = m_files.find(FileKey(lpFileName));
    if (file != m_files.end()) {
      lookup.Feed(file->second.data(), file->second.size());
      lookup.Finish();
    }
    const std::optional<std::string>& value = lookup.Value();
    // The chosen text is cut to the buffer, as the missing-file contract test traces: "abcdef"
    // into 4 chars gives 3.
    const DWORD nResult = CopyProfileString(
        value ? std::string_view(*value) : std::string_view(lpDefault), lpReturnedString, nSize);
    return Answer{nResult,
                  Quote(lpAppName) + ", " + Quote(lpKeyName) + ", " + Quote(lpDefault) + ", " +
                      Num(nSize) + ", " + Quote(lpFileName),
                  Num(nResult) + " " + Quote(lpReturnedString)};
  });
}

BOOL RecordingPlatform::GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName,
                                      WNDCLASSA* lpWndClass) {
  return Call("GetClassInfoA", [&] {
    const auto found = m_classes.find(ToUpperAscii(lpClassName));
    // The class must be registered with the very instance asked about.
    const BOOL bResult = found != m_classes.end() && found->second.hInstance == hInstance;
    if (bResult && lpWndClass != nullptr) {
      *lpWndClass = found->second;
      // The stored copy has a null name, so the caller's pointer is put back.
      lpWndClass->lpszClassName = lpClassName;
    }
    return Answer{bResult, Handle(hInstance) + ", " + Quote(lpClassName), Num(bResult)};
  });
}

ATOM RecordingPlatform::RegisterClassA(const WNDCLASSA* lpWndClass) {
  return Call("RegisterClassA", [&] {
    const std::string key = ToUpperAscii(lpWndClass->lpszClassName);
    ATOM nAtom = 0;
    // A second registration under any case of the same name gives atom 0, as does an injected
    // refusal.
    if (!m_bFailRegisterClass && m_classes.count(key) == 0) {
      m_classes[key] = *lpWndClass;
      // The stored name pointer is cleared, since it points into the caller's memory.
      m_classes[key].lpszClassName = nullptr;
      nAtom = m_nNextAtom++;
    }
    return Answer{nAtom,
                  "style " + Hex(lpWndClass->style) + ", instance " +
                      Handle(lpWndClass->hInstance) + ", icon " + Handle(lpWndClass->hIcon) +
                      ", cursor " + Handle(lpWndClass->hCursor) + ", background " +
                      Handle(lpWndClass->hbrBackground) + ", " + Quote(lpWndClass->lpszClassName),
                  Hex(nAtom)};
  });
}

BOOL RecordingPlatform::UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  return Call("UnregisterClassA", [&] {
    // The class is removed whatever hInstance is passed. It succeeds only once.
    const BOOL bResult = m_classes.erase(ToUpperAscii(lpClassName)) == 1;
    return Answer{bResult, Quote(lpClassName) + ", " + Handle(hInstance), Num(bResult)};
  });
}

HWND RecordingPlatform::CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                        DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                                        HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                        void* lpParam) {
  return Call("CreateWindowExA", [&] {
    HWND hWnd = nullptr;
    // Win32 refuses a class that is not registered.
    if (!m_bFailCreateWindow && lpClassName != nullptr &&
        m_classes.count(ToUpperAscii(lpClassName)) == 1) {
      Window window;
      window.hWnd = hWnd = NewHandle();
      window.className = lpClassName;
      window.title = lpWindowName != nullptr ? lpWindowName : "";
      window.style = dwStyle;
      window.exStyle = dwExStyle;
      window.rect = {x, y, x + nWidth, y + nHeight};
      window.parent = hWndParent;
      // WS_MINIMIZE makes the window iconic. Without WS_VISIBLE in dwStyle the window counts as
      // hidden, which is what ShowWindow later reports.
      window.iconic = (dwStyle & WS_MINIMIZE) != 0;
      m_windows.push_front(window);
    }
    return Answer{hWnd,
                  Hex(dwExStyle) + ", " + Quote(lpClassName) + ", " + Quote(lpWindowName) + ", " +
                      Hex(dwStyle) + ", " + Num(x) + ", " + Num(y) + ", " + Num(nWidth) + ", " +
                      Num(nHeight) + ", " + Handle(hWndParent) + ", " + Handle(hMenu) + ", " +
                      Handle(hInstance) + ", " + Handle(lpParam),
                  Handle(hWnd)};
  });
}

BOOL RecordingPlatform::DestroyWindow(HWND hWnd) {
  return Call("DestroyWindow", [&] {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [hWnd](const Window& window) { return window.hWnd == hWnd; });
    const BOOL bResult = found != m_windows.end();
    if (bResult) m_windows.erase(found);
    // The foreground is cleared even when no such window was found.
    if (m_hForeground == hWnd) m_hForeground = nullptr;
    return Answer{bResult, Handle(hWnd), Num(bResult)};
  });
}

HWND RecordingPlatform::FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return Call("FindWindowA", [&] {
    HWND hWnd = nullptr;
    for (const Window& window : m_windows) {
      // Win32 compares both names without regard to letter case, and sees hidden windows.
      if (window.parent != nullptr) continue;
      if (lpClassName != nullptr && ToUpperAscii(window.className) != ToUpperAscii(lpClassName))
        continue;
      if (lpWindowName != nullptr && ToUpperAscii(window.title) != ToUpperAscii(lpWindowName))
        continue;
      hWnd = window.hWnd;
      break;
    }
    return Answer{hWnd, Quote(lpClassName) + ", " + Quote(lpWindowName), Handle(hWnd)};
  });
}

HWND RecordingPlatform::GetLastActivePopup(HWND hWnd) {
  return Call("GetLastActivePopup", [&] {
    HWND hWndPopup = nullptr;
    // If no popup is recorded, the window is its own last active popup. An unknown window gives
    // null.
    if (const Window* window = Find(hWnd)) hWndPopup = window->lastActivePopup.value_or(hWnd);
    return Answer{hWndPopup, Handle(hWnd), Handle(hWndPopup)};
  });
}

BOOL RecordingPlatform::IsIconic(HWND hWnd) {
  return Call("IsIconic", [&] {
    const Window* window = Find(hWnd);
    const BOOL bResult = window != nullptr && window->iconic;
    return Answer{bResult, Handle(hWnd), Num(bResult)};
  });
}

BOOL RecordingPlatform::ShowWindow(HWND hWnd, int nCmdShow) {
  return Call("ShowWindow", [&] {
    BOOL bWasVisible = FALSE;
    if (Window* window = Find(hWnd)) {
      // The answer is the visibility before the call. Only SW_SHOWNORMAL changes state: it shows,
      // restores and brings the window to the foreground.
      bWasVisible = (window->style & WS_VISIBLE) != 0;
      if (nCmdShow == SW_SHOWNORMAL) {
        window->style |= WS_VISIBLE;
        window->iconic = false;
        m_hForeground = hWnd;
      }
    }
    return Answer{bWasVisible, Handle(hWnd) + ", " + Num(nCmdShow), Num(bWasVisible)};
  });
}

BOOL RecordingPlatform::SetForegroundWindow(HWND hWnd) {
  return Call("SetForegroundWindow", [&] {
    const BOOL bResult = Find(hWnd) != nullptr;
    if (bResult) m_hForeground = hWnd;
    return Answer{bResult, Handle(hWnd), Num(bResult)};
  });
}

BOOL RecordingPlatform::BringWindowToTop(HWND hWnd) {
  return Call("BringWindowToTop", [&] {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [hWnd](const Window& window) { return window.hWnd == hWnd; });
    const BOOL bResult = found != m_windows.end();
    // The found window moves to the front and the others keep their order; for example, bringing C
    // to the top of [A, B, C] gives [C, A, B].
    if (bResult) std::rotate(m_windows.begin(), found, found + 1);
    return Answer{bResult, Handle(hWnd), Num(bResult)};
  });
}

HWND RecordingPlatform::GetDesktopWindow() {
  return Call("GetDesktopWindow", [&] { return Answer{kDesktop, "", Handle(kDesktop)}; });
}

BOOL RecordingPlatform::GetWindowRect(HWND hWnd, RECT* lpRect) {
  return Call("GetWindowRect", [&] {
    BOOL bResult = FALSE;
    // The desktop has no entry in m_windows; its rect is m_screen.
    if (hWnd == kDesktop) {
      *lpRect = m_screen;
      bResult = TRUE;
    } else if (const Window* window = Find(hWnd)) {
      *lpRect = window->rect;
      bResult = TRUE;
    }
    std::string shown = Num(bResult);
    if (bResult) {
      shown += " {" + Num(lpRect->left) + ", " + Num(lpRect->top) + ", " + Num(lpRect->right) +
               ", " + Num(lpRect->bottom) + "}";
    }
    return Answer{bResult, Handle(hWnd), shown};
  });
}

int RecordingPlatform::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return Call("MessageBoxA", [&] {
    // Without a handler, the box is only logged and answers IDOK; no window appears.
    if (m_boxHandler) {
      // While it is open, the box is a top-level window in front, owned and last active.
      Window box;
      box.hWnd = NewHandle();
      box.className = "#32770";
      box.title = lpCaption != nullptr ? lpCaption : "Error";
      box.style = WS_VISIBLE;
      box.owner = hWnd;
      m_windows.push_front(box);
      Window* owner = Find(hWnd);
      // The owner's previous popup, or none, is kept so that it can be restored when the box
      // closes.
      std::optional<HWND> ownerPopup;
      if (owner != nullptr) {
        ownerPopup = owner->lastActivePopup;
        owner->lastActivePopup = box.hWnd;
      }
      m_boxHandler(box.hWnd);
      // The owner is looked up again, because the handler may have destroyed it.
      if (Window* ownerAfter = Find(hWnd)) ownerAfter->lastActivePopup = ownerPopup;
      // The box leaves the list afterwards, so FindWindowA finds the owner by that title again.
      DestroyBox(box.hWnd);
    }
    return Answer{IDOK,
                  Handle(hWnd) + ", " + Quote(lpText) + ", " + Quote(lpCaption) + ", " + Hex(uType),
                  Num(IDOK)};
  });
}

UINT RecordingPlatform::RegisterWindowMessageA(LPCSTR lpString) {
  return Call("RegisterWindowMessageA", [&] {
    UINT uMessage = 0;
    // Win32 gives 0 for the empty name and for names of 256 characters or more.
    if (lpString != nullptr && *lpString != '\0' && std::strlen(lpString) < 256 &&
        m_refusedNames.count(ToUpperAscii(lpString)) == 0) {
      // An existing name keeps its number. Only a new name takes m_nNextMessage and advances it.
      const auto inserted = m_messages.emplace(ToUpperAscii(lpString), m_nNextMessage);
      if (inserted.second) ++m_nNextMessage;
      uMessage = inserted.first->second;
    }
    return Answer{uMessage, Quote(lpString), Hex(uMessage)};
  });
}

BOOL RecordingPlatform::PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Call("PostMessageA", [&] {
    BOOL bResult = FALSE;
    for (Window& window : m_windows) {
      // A broadcast reaches every top-level window, hidden ones included.
      if (window.hWnd == hWnd || (hWnd == HWND_BROADCAST && window.parent == nullptr)) {
        window.posted.push_back({Msg, wParam, lParam});
        bResult = TRUE;
      }
    }
    // A broadcast reports TRUE even when no window received it.
    if (hWnd == HWND_BROADCAST) bResult = TRUE;
    return Answer{bResult, Handle(hWnd) + ", " + Hex(Msg) + ", " + Num(wParam) + ", " + Num(lParam),
                  Num(bResult)};
  });
}

}  // namespace tobrin::test

namespace tobrin::test {

std::vector<PostedMessage> RecordingPlatform::TakePosted(HWND hWnd) {
  TestMachineryAllocations machinery;
  std::vector<PostedMessage> posted;
  // An unknown window gives an empty list.
  if (Window* window = Find(hWnd)) posted.swap(window->posted);
  return posted;
}

void RecordingPlatform::DestroyBox(HWND hWndBox) {
  // Every entry with the box's handle is removed, using erase-remove.
  m_windows.erase(
      std::remove_if(m_windows.begin(), m_windows.end(),
                     [hWndBox](const Window& window) { return window.hWnd == hWndBox; }),
      m_windows.end());
}

}  // namespace tobrin::test
