/*
 * Binds the contract suite to the real Win32 platform. Each harness makes a temp folder named
 * after the process id and a counter, makes it current, and on destruction restores the previous
 * folder and deletes the files it wrote. Messages posted to test windows are drained from this
 * thread's queue by Pump into m_posted, then handed out per window by TakePosted. WithOpenBox runs
 * MessageBoxA on a second thread and finds the box among top-level windows by its thread and
 * dialog class.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "contract_harness.h"
#include "platform/win32/win32_platform.h"

#include <windows.h>

namespace tobrin::test {

namespace {

std::string ExeFolder() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  // The folder is everything before the last separator; for example, "C:\\t\\bin\\tests.exe" gives
  // "C:\\t\\bin".
  return folder.substr(0, folder.find_last_of("\\/"));
}

struct FoundBox {
  ::DWORD threadId;
  ::HWND hWnd;
};

::BOOL CALLBACK FindBoxOfThread(::HWND hWnd, ::LPARAM lParam) {
  // lParam carries the FoundBox that WithOpenBox passes in. Returning FALSE stops EnumWindows at
  // the first match.
  auto* found = reinterpret_cast<FoundBox*>(lParam);
  char className[16] = "";
  ::GetClassNameA(hWnd, className, sizeof className);
  // It matches a visible window of the dialog class "#32770" that belongs to the box's thread.
  if (::GetWindowThreadProcessId(hWnd, nullptr) == found->threadId &&
      std::string(className) == "#32770" && ::IsWindowVisible(hWnd)) {
    found->hWnd = hWnd;
    return FALSE;
  }
  return TRUE;
}

// The real Win32 binding, in a folder of its own for the life of one test.
class Win32Harness : public ContractHarness {
 public:
  Win32Harness() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The counter gives each harness in one process its own folder, since every test makes a new
    // harness.
    static int s_nFolder = 0;
    m_folder = std::string(temp) + "tobrin-contract-" + std::to_string(::GetCurrentProcessId()) +
               "-" + std::to_string(++s_nFolder);
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    char current[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, current);
    m_previousFolder = current;
    ::SetCurrentDirectoryA(m_folder.c_str());
  }

  ~Win32Harness() override {
    ::SetCurrentDirectoryA(m_previousFolder.c_str());
    // Only files written through WriteFile are deleted. RemoveDirectoryA removes only an empty
    // folder.
    for (const std::string& name : m_files) ::DeleteFileA((m_folder + "\\" + name).c_str());
    ::RemoveDirectoryA(m_folder.c_str());
  }

  Platform& GetPlatform() override { return m_platform; }

  HINSTANCE Module() override { return reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr)); }

  void WriteFile(const std::string& name, const std::string& bytes) override {
    // The relative name resolves inside the harness's folder, because that folder is current.
    const ::HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ::DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    m_files.push_back(name);
  }

  std::string StartableCommand() override {
    return "\"" + ExeFolder() + "\\tobrin_bonus_standin.exe\" --contract";
  }

  int WithOpenBox(HWND hWndOwner, LPCSTR lpText, LPCSTR lpCaption,
                  const std::function<void(HWND)>& whileOpen) override {
    // The box thread publishes its id here; it stays 0 until that thread has started.
    std::atomic<::DWORD> threadId{0};
    std::atomic<bool> done{false};
    int nResult = 0;
    // The box runs on a thread of its own; this thread keeps answering the messages that the
    // box sends to its owner.
    std::thread boxThread([&] {
      threadId = ::GetCurrentThreadId();
      nResult = m_platform.MessageBoxA(hWndOwner, lpText, lpCaption, MB_OK);
      done = true;
    });
    FoundBox found{0, nullptr};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The search is bounded by one 60-second deadline, shared with the wait for the box to end.
    // Pumping on each pass answers what the box sends its owner meanwhile.
    while (found.hWnd == nullptr && std::chrono::steady_clock::now() < deadline) {
      Pump();
      found.threadId = threadId;
      if (found.threadId != 0) ::EnumWindows(FindBoxOfThread, reinterpret_cast<::LPARAM>(&found));
      if (found.hWnd == nullptr) ::Sleep(10);
    }
    if (found.hWnd != nullptr) {
      whileOpen(reinterpret_cast<HWND>(found.hWnd));
      ::PostMessageA(found.hWnd, WM_COMMAND, IDOK, 0);
    }
    while (!done && std::chrono::steady_clock::now() < deadline) {
      Pump();
      ::Sleep(10);
    }
    // If the box has not ended by the deadline, WM_QUIT asks that thread's loop to stop, so that
    // join can return.
    if (!done) ::PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    boxThread.join();
    return nResult;
  }

  std::vector<PostedMessage> TakePosted(HWND hWnd) override {
    // Pumping first moves every message posted so far into m_posted.
    Pump();
    std::vector<PostedMessage> taken;
    std::vector<std::pair<::HWND, PostedMessage>> kept;
    for (const auto& entry : m_posted) {
      if (entry.first == reinterpret_cast<::HWND>(hWnd)) {
        taken.push_back(entry.second);
      } else {
        kept.push_back(entry);
      }
    }
    // Messages for other windows stay for later calls.
    m_posted.swap(kept);
    return taken;
  }

 private:
  // Takes this thread's posted messages into m_posted; sent ones are answered on the way.
  void Pump() {
    ::MSG msg;
    // Every posted message for any window of this thread is stored and never dispatched, so none
    // of them reach a window procedure.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      m_posted.push_back(
          {msg.hwnd,
           {msg.message, static_cast<WPARAM>(msg.wParam), static_cast<LPARAM>(msg.lParam)}});
    }
  }

  Win32Platform m_platform;
  std::string m_folder;
  std::string m_previousFolder;
  std::vector<std::string> m_files;
  std::vector<std::pair<::HWND, PostedMessage>> m_posted;
};

}  // namespace

std::unique_ptr<ContractHarness> MakeContractHarness() { return std::make_unique<Win32Harness>(); }

}  // namespace tobrin::test
