// The product's side of tobrin's completion notice, on Windows: start tobrin.exe with /M and /D,
// then wait in this program's message loop until tobrin posts the message, or give up after a
// while. Copy it and change the three constants.
//
//   notice_receiver.exe [path of tobrin.exe [number [file]]]
//     (defaults: tobrin.exe in the current folder, and kNoticeData below; with a file, what it
//     receives is appended there instead of written to standard output, for a program started
//     without a console, as by an installer)
//
// Build, 32-bit or 64-bit, with mingw-w64:
//   i686-w64-mingw32-g++ -std=c++17 -O2 -static notice_receiver_win32.cpp -o notice_receiver.exe
//   x86_64-w64-mingw32-g++ -std=c++17 -O2 -static notice_receiver_win32.cpp -o notice_receiver.exe
// or with Visual C++: cl /EHsc /O2 notice_receiver_win32.cpp user32.lib
//
// tobrin reads .\tobrin.ini of its current folder, which it inherits from this program: start
// it from the folder that holds tobrin.ini. The notice means that tobrin is done (it started the
// bonus program, or the user closed its box, or a copy already running was brought forward),
// not that the bonus is installed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Any name of your own; tobrin registers it with RegisterWindowMessage, as this program does.
const char kMessageName[] = "TOBRIN_EXAMPLE_DONE";
// Any number but 0 (0 asks for no notice at all), within plus or minus 2147483647. Other programs
// may start tobrin with the same name, so check the number too.
const LONG kNoticeData = 7;
// tobrin may wait for the user to close a box before it is done: allow for that.
const UINT kTimeoutMs = 60 * 1000;
// How long tobrin may take to end after its notice: moments, but a busy machine is slow.
const DWORD kEndTimeoutMs = 30 * 1000;

const UINT_PTR kTimeoutTimer = 1;
UINT g_noticeMessage = 0;
LONG g_expectedData = kNoticeData;
bool g_noticeReceived = false;
WPARAM g_noticeWParam = 0;
LONG g_noticeData = 0;

LRESULT CALLBACK ReceiverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // tobrin is a 32-bit program and sends a 32-bit number: a 64-bit program receives it
  // sign-extended (-1 as 0xFFFFFFFFFFFFFFFF), so compare its low 32 bits, as a LONG.
  if (message == g_noticeMessage && static_cast<LONG>(lParam) == g_expectedData) {
    g_noticeReceived = true;
    g_noticeWParam = wParam;
    g_noticeData = static_cast<LONG>(lParam);
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_TIMER && wParam == kTimeoutTimer) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A top-level window of this program. It may stay hidden, but it must not be a message-only
// window (parent HWND_MESSAGE): those never receive a broadcast.
HWND CreateReceiverWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ReceiverWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TobrinNoticeReceiver";
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  return CreateWindowExA(0, windowClass.lpszClassName, "Notice receiver", WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

// Starts tobrin in the current folder; returns its process handle, or null.
HANDLE StartTobrin(const char* tobrinPath) {
  char commandLine[MAX_PATH + 128];
  std::snprintf(commandLine, sizeof commandLine, "\"%s\" /M=%s /D=%ld", tobrinPath, kMessageName,
                static_cast<long>(g_expectedData));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tobrinPath = argc > 1 ? argv[1] : "tobrin.exe";
  // Read as tobrin reads /D: a decimal number, kept to its low 32 bits.
  if (argc > 2)
    g_expectedData = static_cast<LONG>(static_cast<DWORD>(std::strtoll(argv[2], nullptr, 10)));
  if (g_expectedData == 0) {
    std::fprintf(stderr, "the number must not be 0: 0 asks tobrin for no notice\n");
    return 2;
  }

  // Register the name and make the window before tobrin starts: its notice can come at once.
  g_noticeMessage = RegisterWindowMessageA(kMessageName);
  HWND window = CreateReceiverWindow();
  if (g_noticeMessage == 0 || window == nullptr) {
    std::fprintf(stderr, "cannot register %s or make a window: error %lu\n", kMessageName,
                 GetLastError());
    return 2;
  }
  HANDLE tobrin = StartTobrin(tobrinPath);
  if (tobrin == nullptr) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", tobrinPath, GetLastError());
    return 2;
  }

  SetTimer(window, kTimeoutTimer, kTimeoutMs, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  KillTimer(window, kTimeoutTimer);

  FILE* out = argc > 3 ? std::fopen(argv[3], "a") : stdout;
  if (out == nullptr) out = stdout;
  if (g_noticeReceived) {
    std::fprintf(out, "notice: %s, wParam %lu, lParam %ld\n", kMessageName,
                 static_cast<unsigned long>(g_noticeWParam), static_cast<long>(g_noticeData));
  } else {
    std::fprintf(out, "notice: none within %u s\n", kTimeoutMs / 1000);
  }
  // The notice is tobrin's last step, so it ends right after.
  DWORD exitCode = 0;
  if (WaitForSingleObject(tobrin, kEndTimeoutMs) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(tobrin, &exitCode)) {
    std::fprintf(out, "tobrin exit code: %lu\n", exitCode);
  } else {
    std::fprintf(out, "tobrin exit code: none, still running\n");
  }
  if (out != stdout) std::fclose(out);
  CloseHandle(tobrin);
  DestroyWindow(window);
  return g_noticeReceived ? 0 : 1;
}
