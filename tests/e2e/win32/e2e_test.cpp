// Scenarios of tobrin.exe that only Win32 has; the shared ones are in common/e2e_scenarios.cpp.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "e2e_fixture.h"
#include "probe.h"

namespace tobrin::e2e {
namespace {

// A stranger's window titled "Free Bonus" whose thread answers no messages: hung, or kept alive
// by a debugger's box after a crash. It stands on a thread of its own, which sleeps until the
// object goes.
class HungStranger {
 public:
  explicit HungStranger(bool minimized) {
    HANDLE made = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, minimized, made] {
      m_window = probe::MakeWindow("Free Bonus", minimized);
      ::SetEvent(made);
      ::WaitForSingleObject(m_release, INFINITE);  // answers nothing meanwhile
      ::DestroyWindow(m_window);
    });
    ::WaitForSingleObject(made, INFINITE);
    ::CloseHandle(made);
  }
  ~HungStranger() {
    ::SetEvent(m_release);
    m_thread.join();
    ::CloseHandle(m_release);
  }
  HungStranger(const HungStranger&) = delete;
  HungStranger& operator=(const HungStranger&) = delete;

 private:
  HANDLE m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND m_window = nullptr;
  std::thread m_thread;
};

class HungStrangerTest : public EndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HungStrangerTest, IsBroughtForwardWithoutWaitingForIt) {
  Configure(harness().StandIn());
  HungStranger stranger(/*minimized=*/GetParam());
  auto tobrin = StartTobrin();
  ASSERT_TRUE(tobrin->WaitForExit(10000)) << "tobrin waited for the hung window";
  EXPECT_EQ(tobrin->ExitCode(), 0);
  EXPECT_TRUE(StandInLines().empty());
}

INSTANTIATE_TEST_SUITE_P(States, HungStrangerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Minimized" : "Normal");
                         });

// A command line near the longest that CreateProcess takes (32,767 characters).
INSTANTIATE_TEST_SUITE_P(Win32Inputs, HostileTest,
                         ::testing::Values(HostileCase{
                             "CommandLineOf30000",
                             IniOf("[Bonus]\nCommand={standin}\n"),
                             {std::string("/M=") + kNoticeName, "/D=6", std::string(30000, 'j')},
                             HostileCase::Started,
                             StandInWith(""),
                             6}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tobrin::e2e
