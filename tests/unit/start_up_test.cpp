/*
 * Drives a whole run through AfxWinMain against a recording platform and compares the exact list
 * of platform calls with expected logs built from shared pieces. With both /M=NAME and /D=NUMBER
 * the named message is registered and, after the launch and any error box, broadcast with the
 * number as its last argument; with either option alone or none nothing is posted. A window
 * already titled "Free Bonus" is brought forward instead of a second one being made. Other cases
 * cover /D=0, a window or class that cannot be made, and a failed allocation.
 */
#include "allocation_control.h"
#include "app_fixture.h"
#include "case_name.h"

namespace tobrin::test {
namespace {

// Relative to the working directory; a file added at this path supplies the Bonus command.
constexpr char kIni[] = ".\\tobrin.ini";
// Already quoted, because it is spliced as written into the class calls of MakeWindow and Exit.
constexpr char kClass[] = R"("Afx:400000:0:0:0:1065")";

// The whole run through the framework's entry, as the binding's entry starts it.
class StartUpTest : public AppTest {
 protected:
  // Passes no previous instance and SW_SHOWNORMAL, as a program's entry would receive them.
  int Run(LPCSTR lpszCommandLine) {
    return AfxWinMain(RecordingPlatform::kModule, nullptr, lpszCommandLine, SW_SHOWNORMAL);
  }

  // The handle the recording platform gives the first window it makes in a test.
  static std::string FirstWindow() { return "0x20010"; }

  void ConfigureBonus() {
    platform.AddFile(kIni, "[Bonus]\nCommand=setup.exe\n");
    platform.AddProgram("setup.exe");
  }

  // Setting 0 first returns the mode in force; the second call then sets 0x8001.
  static Log Entry() { return {"SetErrorMode(0x0) -> 0x0", "SetErrorMode(0x8001) -> 0x0"}; }
  // found is the running window's handle, or "null" when no window has the title.
  static Log Lookup(const std::string& found) {
    return {R"(FindWindowA(null, "Free Bonus") -> )" + found};
  }
  // The window takes the desktop's full 1024 by 768 rectangle, and the class is registered only
  // after GetClassInfoA reports it unknown with 0.
  static Log MakeWindow() {
    return {
        "GetDesktopWindow() -> 0x10010",
        "GetWindowRect(0x10010) -> 1 {0, 0, 1024, 768}",
        "LoadIconA(0x400000, 101) -> 0x1065",
        std::string("GetClassInfoA(0x400000, ") + kClass + ") -> 0",
        std::string("RegisterClassA(style 0x0, instance 0x400000, icon 0x1065, cursor null, "
                    "background null, ") +
            kClass + ") -> 0xc100",
        std::string("CreateWindowExA(0x0, ") + kClass +
            R"(, "Free Bonus", 0xcf0000, 0, 0, 1024, 768, null, null, 0x400000, null) -> )" +
            FirstWindow(),
    };
  }
  // The prelude gets the command's length and quoted text, for example 9 "setup.exe"; 33 is above
  // 31, so WinExec reports success and no box follows.
  static Log Launch(const std::string& command) {
    return Concat({LaunchPrelude(std::to_string(command.size()) + " " + Quote(command.c_str())),
                   MissingBoxTexts(),
                   {"WinExec(" + Quote(command.c_str()) + ", 1) -> 33"}});
  }
  // DestroyWindow appears only when a window was made, while the class is unregistered either way.
  static Log Exit(bool bWindow) {
    Log exit;
    if (bWindow) exit.push_back("DestroyWindow(" + FirstWindow() + ") -> 1");
    exit.push_back(std::string("UnregisterClassA(") + kClass + ", 0x400000) -> 1");
    return exit;
  }
};

// With no options the message is neither registered nor posted, yet the window is made, the bonus
// launched and everything torn down, leaving no main window.
TEST_F(StartUpTest, WithoutOptionsMakesTheWindowLaunchesAndPostsNothing) {
  ConfigureBonus();

  EXPECT_EQ(Run(""), 0);

  EXPECT_LOG_EQ(platform.TakeLog(),
                Concat({Entry(), Lookup("null"), MakeWindow(), Launch("setup.exe"), Exit(true)}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(platform.WindowCount(), 0u);
  EXPECT_EQ(platform.ErrorMode(), 0x8001u);
}

// The mode found is kept: 0x0004 combined with 0x8001 gives 0x8005.
TEST_F(StartUpTest, KeepsTheErrorModeItFinds) {
  platform.SetErrorMode(0x0004);
  // Clears the setup call from the log before the run.
  platform.TakeLog();

  Run("/M=X /D=0");

  EXPECT_EQ(platform.ErrorMode(), 0x8005u);
}

// The notice follows the launch whatever the launch did.
struct LaunchOutcome {
  const char* name;
  const char* iniText;  // null: no configuration file
  UINT uStartResult;    // what WinExec returns, if it is called
  const char* box;      // the box's text, caption and style, null for none
};

// Lets gtest name a case in failure messages.
void PrintTo(const LaunchOutcome& c, std::ostream* os) { *os << c.name; }

class NoticeAfterLaunchTest : public StartUpTest,
                              public ::testing::WithParamInterface<LaunchOutcome> {};

TEST_P(NoticeAfterLaunchTest, PostsTheNoticeAfterTheLaunchHasReturned) {
  if (GetParam().iniText != nullptr) platform.AddFile(kIni, GetParam().iniText);
  platform.QueueWinExecResult(GetParam().uStartResult);

  EXPECT_EQ(Run("/M=TOBRIN_DONE /D=7"), 0);

  // Without a configuration file the prelude sees an empty command of length 0 and WinExec is not
  // called, so the queued result goes unused.
  Log launch =
      GetParam().iniText != nullptr
          ? Concat({LaunchPrelude(R"(9 "setup.exe")"),
                    MissingBoxTexts(),
                    {R"(WinExec("setup.exe", 1) -> )" + std::to_string(GetParam().uStartResult)}})
          : Concat({LaunchPrelude(R"(0 "")"), MissingBoxTexts()});
  // The box is owned by the first window, which was made before the launch.
  if (GetParam().box != nullptr) {
    launch.push_back("MessageBoxA(" + FirstWindow() + ", " + GetParam().box + ") -> 1");
  }
  // The notice goes to 0xffff, the broadcast handle, carrying the registered message 0xc000 and
  // the /D value 7, only after the launch and any box.
  EXPECT_LOG_EQ(platform.TakeLog(), Concat({Entry(),
                                            {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"},
                                            Lookup("null"),
                                            MakeWindow(),
                                            launch,
                                            {"PostMessageA(0xffff, 0xc000, 0, 7) -> 1"},
                                            Exit(true)}));
}

// WinExec values above 31 mean success, while 2 and 11 are its file-not-found and bad-format
// errors; a missing command gets an information box (0x40) and each error a stop box (0x10).
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NoticeAfterLaunchTest,
    ::testing::Values(
        LaunchOutcome{"Started", "[Bonus]\nCommand=setup.exe\n", 33, nullptr},
        LaunchOutcome{
            "Missing", nullptr, 33,
            R"("Your Free Bonus could not be installed!", "Unable to Install Free Bonus", 0x40)"},
        LaunchOutcome{
            "NotFound", "[Bonus]\nCommand=setup.exe\n", 2,
            R"("Unable to locate Free Bonus installation program.\nAssure that the proper disc in in the drive and try again.", "Free Bonus", 0x10)"},
        LaunchOutcome{
            "BadFormat", "[Bonus]\nCommand=setup.exe\n", 11,
            R"("Error loading file.\nRestart Windows and try again.", "Free Bonus", 0x10)"}),
    CaseName());

TEST_F(StartUpTest, RunningCopyIsActivatedAndNothingIsLaunched) {
  // A window titled in lower case is still found by the lookup for "Free Bonus".
  const HWND hWndRunning = platform.AddWindow("free bonus");
  const std::string running = Handle(hWndRunning);

  EXPECT_EQ(Run("/M=TOBRIN_DONE /D=3"), 0);

  // The running window is brought forward, with no restore call since IsIconic returned 0, and the
  // notice is posted with 3; no class, window, launch or teardown appears.
  EXPECT_LOG_EQ(platform.TakeLog(), Concat({Entry(),
                                            {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"},
                                            Lookup(running),
                                            {
                                                "GetLastActivePopup(" + running + ") -> " + running,
                                                "IsIconic(" + running + ") -> 0",
                                                "SetForegroundWindow(" + running + ") -> 1",
                                                "BringWindowToTop(" + running + ") -> 1",
                                                "PostMessageA(0xffff, 0xc000, 0, 3) -> 1",
                                            }}));
  EXPECT_EQ(platform.WindowCount(), 1u);
  // The white dialog background is set even on this short path.
  EXPECT_EQ(app.GetDialogBkColor(), RGB(255, 255, 255));
}

// /D=0 ends the run just after the message is registered, with no lookup, window or launch, and
// the exit code is still 0.
TEST_F(StartUpTest, RejectedOptionsEndTheRunWithoutAWordOrAWindow) {
  ConfigureBonus();
  platform.AddWindow("Free Bonus");

  EXPECT_EQ(Run("/M=TOBRIN_DONE /D=0"), 0);

  EXPECT_LOG_EQ(platform.TakeLog(),
                Concat({Entry(), {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"}}));
}

// A command line with only one of the two options; bRegisters says whether /M is among them.
struct HalfNotice {
  const char* cmdLine;
  bool bRegisters;
};

void PrintTo(const HalfNotice& c, std::ostream* os) { *os << c.cmdLine; }

class HalfNoticeTest : public StartUpTest, public ::testing::WithParamInterface<HalfNotice> {};

TEST_P(HalfNoticeTest, RunsInFullAndPostsNothing) {
  ConfigureBonus();

  EXPECT_EQ(Run(GetParam().cmdLine), 0);

  Log registration;
  // /M alone still registers its message, though nothing is posted.
  if (GetParam().bRegisters) {
    registration.push_back(R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)");
  }
  EXPECT_LOG_EQ(platform.TakeLog(), Concat({Entry(), registration, Lookup("null"), MakeWindow(),
                                            Launch("setup.exe"), Exit(true)}));
}

INSTANTIATE_TEST_SUITE_P(Options, HalfNoticeTest,
                         ::testing::Values(HalfNotice{"/M=TOBRIN_DONE", true},
                                           HalfNotice{"/D=7", false}));

TEST_F(StartUpTest, WindowThatCannotBeMadeLeavesBoxesWithoutOwnerAndNothingToDestroy) {
  // No configuration file is added here, so the launch also finds no command.
  platform.FailCreateWindow();

  EXPECT_EQ(Run("/M=TOBRIN_DONE /D=1"), 0);

  Log window = MakeWindow();
  // CreateWindowExA now returns null in place of the first window's handle.
  window.back().replace(window.back().rfind(FirstWindow()), std::string::npos, "null");
  // The box has no owner, the notice is still posted, and Exit(false) leaves out DestroyWindow.
  EXPECT_LOG_EQ(
      platform.TakeLog(),
      Concat({Entry(),
              {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"},
              Lookup("null"),
              window,
              LaunchPrelude(R"(0 "")"),
              MissingBoxTexts(),
              {std::string(R"(MessageBoxA(null, "Your Free Bonus could not be installed!", )") +
                   R"("Unable to Install Free Bonus", 0x40) -> 1)",
               "PostMessageA(0xffff, 0xc000, 0, 1) -> 1"},
              Exit(false)}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(StartUpTest, OutOfMemoryForTheWindowEndsTheRunWithoutLaunchOrNotice) {
  ConfigureBonus();
  int nExitCode = 0;
  {
    FailingAllocations failing(/*nSucceeding=*/2);  // the two option values; then the frame
    nExitCode = Run("/M=TOBRIN_DONE /D=1");
  }
  // The frame cannot be allocated, so the run exits with 1 right after reading the desktop
  // rectangle: no icon, class, launch or notice.
  EXPECT_EQ(nExitCode, 1);
  EXPECT_LOG_EQ(
      platform.TakeLog(),
      Concat({Entry(),
              {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"},
              Lookup("null"),
              {"GetDesktopWindow() -> 0x10010", "GetWindowRect(0x10010) -> 1 {0, 0, 1024, 768}"}}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(StartUpTest, RefusedWindowClassEndsTheRunWithoutLaunchOrNoticeAndFreesTheFrame) {
  ConfigureBonus();
  platform.FailRegisterClass();

  // RegisterClassA returning 0 ends the run with 1 before any window, launch or notice, and no
  // class is unregistered.
  EXPECT_EQ(Run("/M=TOBRIN_DONE /D=1"), 1);

  Log window = MakeWindow();
  window.pop_back();  // no window is made
  // The registration now returns 0x0 in place of 0xc100.
  window.back().replace(window.back().rfind("0xc100"), std::string::npos, "0x0");
  EXPECT_LOG_EQ(platform.TakeLog(), Concat({Entry(),
                                            {R"(RegisterWindowMessageA("TOBRIN_DONE") -> 0xc000)"},
                                            Lookup("null"),
                                            window}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(StartUpTest, FillsTheApplicationMembersBeforeStartUp) {
  const char cmdLine[] = "/D=7";
  Run(cmdLine);

  EXPECT_EQ(app.m_hInstance, RecordingPlatform::kModule);
  // Compares pointers: the application keeps the caller's command-line buffer itself.
  EXPECT_EQ(app.m_lpCmdLine, cmdLine);
  EXPECT_EQ(app.m_nCmdShow, SW_SHOWNORMAL);
}

}  // namespace
}  // namespace tobrin::test
