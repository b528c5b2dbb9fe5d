// Every platform call of a run failing in turn, on every road through start-up: the run goes
// on as the steps say, nothing crashes, and the run ends with its window gone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/free_bonus_app.h"
#include "case_name.h"
#include "framework/afx_wnd.h"
#include "notice/completion_notice.h"
#include "recording_platform.h"

namespace tobrin::test {
namespace {

enum class Copy { None, Running, Minimized };

struct Road {
  const char* name;
  const char* cmdLine;
  bool bConfigured;
  Copy copy;
  bool bNotice;  // whether a notice is due when nothing fails
};

struct Outcome {
  int nExitCode;
  std::vector<std::string> log;
  std::string failed;  // the call that was made to fail, or ""
  bool bMainWindowLeft;
  bool bMainWindowLive;
  std::size_t nWindows;
  std::size_t nCalls;
};

Outcome RunWithFailingCall(const Road& road, std::size_t nFailingCall) {
  RecordingPlatform platform;
  SetPlatform(&platform);
  g_nNoticeMessage = 0;
  g_lNoticeData = 0;
  if (road.bConfigured) {
    platform.AddFile(".\\tobrin.ini", "[Bonus]\nCommand=setup.exe /q\n");
    platform.AddProgram("setup.exe");
  }
  if (road.copy != Copy::None) {
    const HWND running = platform.AddWindow("Free Bonus", road.copy == Copy::Minimized);
    platform.SetLastActivePopup(running, platform.AddWindow("Unable to Install Free Bonus"));
  }
  const std::size_t nStrangers = platform.WindowCount();
  platform.FailCall(nFailingCall);

  Outcome outcome{};
  {
    CFreeBonusApp app;
    outcome.nExitCode =
        AfxWinMain(RecordingPlatform::kModule, nullptr, road.cmdLine, SW_SHOWNORMAL);
    outcome.nCalls = platform.CallCount();
    outcome.bMainWindowLeft = app.m_pMainWnd != nullptr;
    outcome.bMainWindowLive =
        app.m_pMainWnd != nullptr && platform.FindByHandle(app.m_pMainWnd->m_hWnd) != nullptr;
    outcome.nWindows = platform.WindowCount() - nStrangers;
    // A window whose destruction failed is still there; take it down now.
    if (app.m_pMainWnd != nullptr) app.m_pMainWnd->DestroyWindow();
  }
  outcome.log = platform.TakeLog();
  for (const std::string& line : outcome.log) {
    const std::string::size_type marker = line.find("(...) -> failure injected");
    if (marker != std::string::npos) outcome.failed = line.substr(0, marker);
  }
  SetPlatform(nullptr);
  return outcome;
}

bool Posted(const std::vector<std::string>& log) {
  for (const std::string& line : log) {
    if (line.rfind("PostMessageA(0xffff", 0) == 0) return true;
  }
  return false;
}

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class FaultInjectionTest : public ::testing::TestWithParam<Road> {};

TEST_P(FaultInjectionTest, EachCallFailingInTurnLeavesTheRunSound) {
  const Road& road = GetParam();
  const Outcome clean = RunWithFailingCall(road, 0);
  ASSERT_EQ(clean.nExitCode, 0);
  ASSERT_EQ(Posted(clean.log), road.bNotice);
  ASSERT_GT(clean.nCalls, 0u);

  for (std::size_t nCall = 1; nCall <= clean.nCalls; ++nCall) {
    const Outcome outcome = RunWithFailingCall(road, nCall);
    SCOPED_TRACE("call " + std::to_string(nCall) + ", " + outcome.failed + " failing");
    ASSERT_FALSE(outcome.failed.empty());

    // Only a refused window class breaks start-up off, and that ends with code 1.
    EXPECT_EQ(outcome.nExitCode, outcome.failed == "RegisterClassA" ? 1 : 0);
    if (outcome.failed == "DestroyWindow") {
      // The window could not be destroyed: the pointer still holds it, alive.
      EXPECT_TRUE(outcome.bMainWindowLive);
    } else {
      EXPECT_FALSE(outcome.bMainWindowLeft);
      EXPECT_EQ(outcome.nWindows, 0u);
    }
    // The notice marks the end of the run whatever failed before it, unless what failed was the
    // registration, the post itself, or start-up broke off.
    const bool bNoticeLost = outcome.failed == "RegisterWindowMessageA" ||
                             outcome.failed == "PostMessageA" || outcome.failed == "RegisterClassA";
    EXPECT_EQ(Posted(outcome.log), road.bNotice && !bNoticeLost);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FaultInjectionTest,
    ::testing::Values(Road{"LaunchWithoutOptions", "", true, Copy::None, false},
                      Road{"LaunchWithNotice", "/M=FAULT /D=4", true, Copy::None, true},
                      Road{"MissingCommandWithNotice", "/M=FAULT /D=4", false, Copy::None, true},
                      Road{"RunningCopy", "/M=FAULT /D=4", true, Copy::Running, true},
                      Road{"MinimizedCopy", "/M=FAULT /D=4", true, Copy::Minimized, true},
                      Road{"RejectedOption", "/M=FAULT /D=0", true, Copy::None, false}),
    CaseName());

}  // namespace
}  // namespace tobrin::test
