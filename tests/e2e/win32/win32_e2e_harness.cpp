// The end-to-end harness on Win32: tobrin.exe started as a separate process, watched through
// Win32 itself (under Wine in the test run).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "probe.h"

namespace tobrin::e2e {
namespace {

constexpr char kStandIn[] = "tobrin_bonus_standin.exe";

// Gets the folder of the running test program. A null module asks GetModuleFileNameA for this
// executable's own path, and n counts the characters written. The path is cut at its last slash or
// backslash, so "C:\t\e2e.exe" gives "C:\t"; with no separator the whole path stays.
std::string ExeFolder() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path, n);
  return file.substr(0, file.find_last_of("\\/"));
}

// A WindowId holds an HWND's bits, so the platform-neutral fixture can carry handles; these two
// casts are each other's inverse.
HWND AsWindow(WindowId window) { return reinterpret_cast<HWND>(window); }
WindowId AsId(HWND window) { return reinterpret_cast<WindowId>(window); }

// Adapts probe::Process to RunningTobrin. Id is not part of that interface, so BoxesOf downcasts
// to reach it: every copy handed to BoxesOf must come from this harness's Start.
class Win32Tobrin : public RunningTobrin {
 public:
  Win32Tobrin(const std::string& commandLine, const std::string& folder)
      : m_process(commandLine, folder) {}
  bool Started() const override { return m_process.Started(); }
  bool Running() override { return m_process.Running(); }
  bool WaitForExit(int timeoutMs) override {
    return m_process.WaitForExit(static_cast<DWORD>(timeoutMs));
  }
  long ExitCode() override { return static_cast<long>(m_process.ExitCode()); }
  DWORD Id() const { return m_process.Id(); }

 private:
  probe::Process m_process;
};

class Win32Harness : public Harness {
 public:
  // Destroys the windows MakeWindow made that are still listed. DestroyWindow takes a window off
  // the list, so no handle is destroyed twice.
  ~Win32Harness() override {
    for (const HWND window : m_windows) ::DestroyWindow(window);
  }

  std::string StandIn() const override { return kStandIn; }
  std::string InCurrentFolder(const std::string& relative) const override {
    // Turns a relative path into a current-folder command with backslashes, so "bin/tool.exe"
    // becomes ".\bin\tool.exe".
    std::string command = ".\\" + relative;
    for (char& ch : command) ch = ch == '/' ? '\\' : ch;
    return command;
  }
  std::string LineEnd() const override { return "\r\n"; }
  // The stand-in notes its command line as it got it.
  std::string StartedLine(const Launch& launch) const override {
    return "started " + launch.commandLine;
  }
  std::vector<std::string> StartFacts() const override { return {}; }
  void SetEnvironment(const std::string& name, const char* value) override {
    ::SetEnvironmentVariableA(name.c_str(), value);
  }

  // A bare command name is looked for in tobrin.exe's own folder first: both go into the folder.
  void Prepare(Folder& folder) override {
    // Copies each file over any existing copy (FALSE lets it overwrite). Expect records the name
    // so the folder's final file check counts it as known.
    for (const std::string name : {"tobrin.exe", kStandIn}) {
      ::CopyFileA((ExeFolder() + "\\" + name).c_str(), folder.PathOf(name).c_str(), FALSE);
      folder.Expect(name);
    }
  }
  std::unique_ptr<RunningTobrin> Start(const std::vector<std::string>& arguments,
                                       const Folder& folder) override {
    // The tobrin.exe path is quoted because the folder path may contain spaces. The arguments are
    // appended as given, and the process starts in the scenario folder.
    std::string commandLine = "\"" + folder.PathOf("tobrin.exe") + "\"";
    for (const std::string& argument : arguments) commandLine += " " + argument;
    return std::make_unique<Win32Tobrin>(commandLine, folder.Path());
  }

  std::vector<WindowId> BoxesOf(const std::vector<RunningTobrin*>& copies) override {
    std::vector<WindowId> boxes;
    for (RunningTobrin* copy : copies) {
      // Looks for at most one box per copy and skips copies that show none, so the result follows
      // the order of copies.
      const HWND box = probe::FindBoxOfProcess(static_cast<Win32Tobrin*>(copy)->Id());
      if (box != nullptr) boxes.push_back(AsId(box));
    }
    return boxes;
  }
  BoxSeen ReadBox(WindowId box) override {
    const probe::BoxReport report = probe::ReadBox(AsWindow(box));
    return {box, report.caption, report.text, probe::IconName(report.icon), AsId(report.owner)};
  }
  // Its owner is the hidden main window: titled "Free Bonus", never shown, screen-sized.
  void ExpectShownAsTobrinShowsIt(const BoxSeen& box) override {
    // A zero owner means the box has no owner. ASSERT ends the check before an owner is read.
    ASSERT_NE(box.owner, 0u);
    const probe::WindowReport owner = probe::ReadWindow(AsWindow(box.owner));
    EXPECT_EQ(owner.title, "Free Bonus");
    EXPECT_FALSE(owner.visible);
    EXPECT_EQ(owner.style & WS_VISIBLE, 0);
    EXPECT_EQ(owner.style & 0x00CF0000, 0x00CF0000);
    // The hidden owner must cover the whole screen, compared edge by edge.
    const RECT screen = probe::ScreenRect();
    EXPECT_EQ(owner.rect.left, screen.left);
    EXPECT_EQ(owner.rect.top, screen.top);
    EXPECT_EQ(owner.rect.right, screen.right);
    EXPECT_EQ(owner.rect.bottom, screen.bottom);
  }
  // Every kind of press is handled the same way here: OK is pressed on the box.
  void Close(WindowId box, Press) override { probe::PressOk(AsWindow(box)); }

  bool IsInFront(WindowId window) override { return ::GetForegroundWindow() == AsWindow(window); }
  std::vector<WindowId> WindowsTitled(const std::string& title) override {
    std::vector<WindowId> windows;
    for (const HWND window : probe::TopLevelWindowsTitled(title)) windows.push_back(AsId(window));
    return windows;
  }
  WindowId MakeWindow(const std::string& title, bool minimized) override {
    // Keeps the handle so that the destructor can destroy the window if the test does not.
    m_windows.push_back(probe::MakeWindow(title, minimized));
    return AsId(m_windows.back());
  }
  void PutInFront(WindowId window) override { ::SetForegroundWindow(AsWindow(window)); }
  bool IsMinimized(WindowId window) override { return probe::ReadWindow(AsWindow(window)).iconic; }
  bool IsShownNormally(WindowId window) override {
    const probe::WindowReport report = probe::ReadWindow(AsWindow(window));
    return report.visible && !report.iconic;
  }
  void DestroyWindow(WindowId window) override {
    ::DestroyWindow(AsWindow(window));
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), AsWindow(window)),
                    m_windows.end());
  }

  void Listen(const std::string& messageName) override {
    // Replaces any earlier listener, and the notices it had gathered go with it.
    m_listener = std::make_unique<probe::NoticeListener>(messageName);
  }
  std::vector<Notice> Notices() override {
    std::vector<Notice> notices;
    // Before Listen there is nothing to read, so the list is empty.
    if (m_listener == nullptr) return notices;
    for (const auto& notice : m_listener->Notices()) {
      notices.push_back({static_cast<long>(notice.wParam), static_cast<LONG>(notice.lParam)});
    }
    return notices;
  }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    // Notices reach the listener only while this thread's messages are handled, so tests wait for
    // notices through this call.
    return probe::PumpUntil(done, static_cast<DWORD>(timeoutMs));
  }

 private:
  std::unique_ptr<probe::NoticeListener> m_listener;
  std::vector<HWND> m_windows;
};

}  // namespace

// The fixture's factory: this definition makes the shared scenarios run against Win32.
std::unique_ptr<Harness> MakeHarness() { return std::make_unique<Win32Harness>(); }

}  // namespace tobrin::e2e
