/*
 * Checks how the app brings a running copy forward and how it makes, reuses and destroys its
 * hidden main frame. ActivateRunningCopy first asks for the copy's last active popup, then either
 * restores a minimized copy or brings the copy and a distinct popup to the front.
 * CreateHiddenMainWindow measures the desktop, loads the icon, registers a window class only when
 * GetClassInfoA finds none, and creates a hidden frame covering the screen. Each failure case
 * records whether m_pMainWnd is left null or an exception is thrown.
 */
#include "allocation_control.h"
#include "app_fixture.h"
#include "framework/afx_exceptions.h"
#include "framework/afx_wnd.h"

namespace tobrin::test {
namespace {

class ActivateTest : public AppTest {
 protected:
  ActivateTest() { EnterFramework(); }
};

TEST_F(ActivateTest, MinimizedCopyIsOnlyShownNormally) {
  const HWND hWndRunning = platform.AddWindow("Free Bonus", /*iconic=*/true);
  const HWND hWndBox = platform.AddWindow("Free Bonus box");
  platform.SetLastActivePopup(hWndRunning, hWndBox);
  const std::string running = Handle(hWndRunning);

  app.ActivateRunningCopy(hWndRunning);

  // A minimized copy gets only ShowWindow with 1, with no foreground or top calls even for its
  // popup, and the platform clears its iconic flag.
  EXPECT_LOG_EQ(platform.TakeLog(), (Log{
                                        "GetLastActivePopup(" + running + ") -> " + Handle(hWndBox),
                                        "IsIconic(" + running + ") -> 1",
                                        "ShowWindow(" + running + ", 1) -> 1",
                                    }));
  EXPECT_FALSE(platform.FindByHandle(hWndRunning)->iconic);
}

enum class Popup { None, Null, Distinct };

class ActivatePopupTest : public ActivateTest, public ::testing::WithParamInterface<Popup> {};

TEST_P(ActivatePopupTest, BringsTheCopyAndADistinctPopupToTheFront) {
  const HWND hWndRunning = platform.AddWindow("Free Bonus");
  const HWND hWndBox = platform.AddWindow("Free Bonus box");
  if (GetParam() == Popup::Null) platform.SetLastActivePopup(hWndRunning, nullptr);
  if (GetParam() == Popup::Distinct) platform.SetLastActivePopup(hWndRunning, hWndBox);
  // With no popup set, GetLastActivePopup returns the copy itself; set to null it returns null;
  // only a popup that is neither gets its own pair of calls.
  const HWND hWndPopup = GetParam() == Popup::None   ? hWndRunning
                         : GetParam() == Popup::Null ? nullptr
                                                     : hWndBox;
  const std::string running = Handle(hWndRunning);

  app.ActivateRunningCopy(hWndRunning);

  Log expected = {
      "GetLastActivePopup(" + running + ") -> " + Handle(hWndPopup),
      "IsIconic(" + running + ") -> 0",
      "SetForegroundWindow(" + running + ") -> 1",
      "BringWindowToTop(" + running + ") -> 1",
  };
  if (GetParam() == Popup::Distinct) {
    expected.push_back("SetForegroundWindow(" + Handle(hWndBox) + ") -> 1");
    expected.push_back("BringWindowToTop(" + Handle(hWndBox) + ") -> 1");
  }
  EXPECT_LOG_EQ(platform.TakeLog(), expected);
  // The last window brought forward ends up both foreground and top.
  const HWND hWndFront = GetParam() == Popup::Distinct ? hWndBox : hWndRunning;
  EXPECT_EQ(platform.ForegroundWindow(), hWndFront);
  EXPECT_EQ(platform.TopWindow(), hWndFront);
}

INSTANTIATE_TEST_SUITE_P(Popups, ActivatePopupTest,
                         ::testing::Values(Popup::None, Popup::Null, Popup::Distinct));

class HiddenWindowTest : public AppTest {
 protected:
  HiddenWindowTest() {
    EnterFramework();
    // Negative left and top keep position and size apart: width 1820 - (-100) = 1920, height 1030
    // - (-50) = 1080.
    platform.SetScreen({-100, -50, 1820, 1030});
  }
};

// The calls that make the frame on the test's screen, its window class registered anew.
Log MakeFrameCalls(const std::string& created) {
  // The class name ends in the loaded icon's handle, 1065 here; GetClassInfoA returning 0 means no
  // such class yet, so RegisterClassA comes before CreateWindowExA.
  return {
      "GetDesktopWindow() -> 0x10010",
      "GetWindowRect(0x10010) -> 1 {-100, -50, 1820, 1030}",
      "LoadIconA(0x400000, 101) -> 0x1065",
      R"(GetClassInfoA(0x400000, "Afx:400000:0:0:0:1065") -> 0)",
      R"(RegisterClassA(style 0x0, instance 0x400000, icon 0x1065, cursor null, background null, "Afx:400000:0:0:0:1065") -> 0xc100)",
      R"(CreateWindowExA(0x0, "Afx:400000:0:0:0:1065", "Free Bonus", 0xcf0000, -100, -50, 1920, 1080, null, null, 0x400000, null) -> )" +
          created,
  };
}

TEST_F(HiddenWindowTest, MakesAHiddenScreenSizedFrameTitledFreeBonus) {
  app.CreateHiddenMainWindow();

  ASSERT_NE(app.m_pMainWnd, nullptr);
  const HWND hWnd = app.m_pMainWnd->m_hWnd;
  EXPECT_LOG_EQ(platform.TakeLog(), MakeFrameCalls(Handle(hWnd)));
  const RecordingPlatform::Window* window = platform.FindByHandle(hWnd);
  ASSERT_NE(window, nullptr);
  // The frame is created without the visible style bit.
  EXPECT_EQ(window->style & WS_VISIBLE, 0u);
  EXPECT_EQ(app.GetDialogBkColor(), 0x00C0C0C0u);
  EXPECT_EQ(app.GetDialogTextColor(), 0x00000000u);
}

TEST_F(HiddenWindowTest, ReusesARegisteredClassAndDoesWithoutAMissingIcon) {
  // Without an icon LoadIconA returns null and the class name ends in 0; MakeMainWindow registers
  // that class, and TakeLog drops its calls so only the second creation is compared.
  platform.RemoveIcons();
  MakeMainWindow();
  app.m_pMainWnd->DestroyWindow();
  platform.TakeLog();

  // This time GetClassInfoA finds the class, so no RegisterClassA is logged.
  app.CreateHiddenMainWindow();

  ASSERT_NE(app.m_pMainWnd, nullptr);
  EXPECT_LOG_EQ(
      platform.TakeLog(),
      (Log{
          "GetDesktopWindow() -> 0x10010",
          "GetWindowRect(0x10010) -> 1 {-100, -50, 1820, 1030}",
          "LoadIconA(0x400000, 101) -> null",
          R"(GetClassInfoA(0x400000, "Afx:400000:0:0:0:0") -> 1)",
          R"(CreateWindowExA(0x0, "Afx:400000:0:0:0:0", "Free Bonus", 0xcf0000, -100, -50, 1920, 1080, null, null, 0x400000, null) -> )" +
              Handle(app.m_pMainWnd->m_hWnd),
      }));
}

TEST_F(HiddenWindowTest, FailedCreateLeavesNoMainWindow) {
  // Only CreateWindowExA fails: the calls before it match a successful run.
  platform.FailCreateWindow();

  app.CreateHiddenMainWindow();

  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_LOG_EQ(platform.TakeLog(), MakeFrameCalls("null"));
  EXPECT_EQ(platform.WindowCount(), 0u);
}

TEST_F(HiddenWindowTest, DestroyingTheWindowClearsTheMainWindowPointer) {
  const HWND hWnd = MakeMainWindow();

  // DestroyWindow removes the platform's window and also sets app.m_pMainWnd to null.
  EXPECT_TRUE(app.m_pMainWnd->DestroyWindow());

  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_LOG_EQ(platform.TakeLog(), (Log{"DestroyWindow(" + Handle(hWnd) + ") -> 1"}));
  EXPECT_EQ(platform.FindByHandle(hWnd), nullptr);
}

TEST_F(HiddenWindowTest, ClassThatCannotBeRegisteredThrowsAResourceException) {
  platform.FailRegisterClass();

  EXPECT_THROW(app.CreateHiddenMainWindow(), CResourceException);
  EXPECT_EQ(platform.WindowCount(), 0u);
  // The frame object without a window is still the main window; ending the run frees it.
  ASSERT_NE(app.m_pMainWnd, nullptr);
  // With no window to destroy DestroyWindow returns FALSE, yet the pointer is still cleared.
  EXPECT_FALSE(app.m_pMainWnd->DestroyWindow());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(HiddenWindowTest, FrameThatCannotBeAllocatedThrowsAMemoryException) {
  {
    FailingAllocations failing;
    // The frame is allocated after the desktop is measured and before the icon is loaded, so only
    // the two screen calls are logged.
    EXPECT_THROW(app.CreateHiddenMainWindow(), CMemoryException);
  }
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_LOG_EQ(platform.TakeLog(), (Log{"GetDesktopWindow() -> 0x10010",
                                         "GetWindowRect(0x10010) -> 1 {-100, -50, 1820, 1030}"}));
}

}  // namespace
}  // namespace tobrin::test
