#include <gtest/gtest.h>

#include <string>

#include "allocation_control.h"
#include "framework/afx_exceptions.h"
#include "framework/afx_string.h"
#include "framework/afx_winapp.h"
#include "recording_platform.h"

namespace tobrin::test {
namespace {

TEST(CStringTest, GrowsOneCharacterAtATimeAndEmpties) {
  CString str;
  EXPECT_STREQ(str, "");
  const std::string text(1000, 'x');
  for (char ch : text) str += ch;
  str += 'y';
  EXPECT_EQ(std::string(str), text + "y");
  EXPECT_EQ(str.GetLength(), 1001);

  str.Empty();
  EXPECT_TRUE(str.IsEmpty());
  EXPECT_STREQ(str, "");
  str += 'z';
  EXPECT_STREQ(str, "z");
}

TEST(CStringTest, FailedGrowthThrowsAndKeepsTheText) {
  CString str;
  for (int i = 0; i < 15; ++i) str += 'a';  // fills the first block
  {
    FailingAllocations failing;
    EXPECT_THROW(str += 'b', CMemoryException);
  }
  EXPECT_EQ(std::string(str), std::string(15, 'a'));
}

// Memory or a window resource that runs out during start-up ends the run as usual, cleaned up,
// with status 1 so that the caller sees it did not finish: whichever framework exception it was.
class ThrowingApp : public CWinApp {
 public:
  explicit ThrowingApp(void (*thrower)()) : m_thrower(thrower) {}
  BOOL InitInstance() override {
    m_thrower();
    return TRUE;
  }
  int ExitInstance() override {
    m_bExited = true;
    return CWinApp::ExitInstance();
  }
  bool m_bExited = false;

 private:
  void (*m_thrower)();
};

TEST(AfxWinMainTest, AStartUpThatThrowsEndsCleanlyWithStatusOne) {
  for (void (*thrower)() :
       {AfxThrowMemoryException, AfxThrowResourceException, AfxThrowUserException}) {
    RecordingPlatform platform;
    SetPlatform(&platform);
    {
      ThrowingApp app(thrower);
      EXPECT_EQ(AfxWinMain(RecordingPlatform::kModule, nullptr, "", SW_SHOWNORMAL), 1);
      EXPECT_TRUE(app.m_bExited);
    }
    SetPlatform(nullptr);
  }
}

}  // namespace
}  // namespace tobrin::test
