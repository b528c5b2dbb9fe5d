// Scenarios of tobrin.exe that only Win32 has; the shared ones are in common/e2e_scenarios.cpp.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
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
  ASSERT_TRUE(tobrin->WaitForExit(kTimeoutMs)) << "tobrin waited for the hung window";
  EXPECT_EQ(tobrin->ExitCode(), 0);
  EXPECT_TRUE(StandInLines().empty());
}

INSTANTIATE_TEST_SUITE_P(States, HungStrangerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Minimized" : "Normal");
                         });

// The manifest as Windows' loader reads it from tobrin.exe: the settings it declares and the
// assemblies it binds (tobrin itself and Common Controls 6, for themed boxes).
TEST(ManifestTest, LoaderReadsTobrinExesManifest) {
  char exe[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe, n);
  path = path.substr(0, path.find_last_of("\\/")) + "\\tobrin.exe";
  const std::wstring widePath(path.begin(), path.end());

  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = widePath.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = ::CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no manifest in " << path << ": " << ::GetLastError();

  const auto setting = [context](const wchar_t* ns, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T size = 0;
    if (!::QueryActCtxSettingsW(0, context, ns, name, value, 128, &size)) return std::string("-");
    return std::string(value, value + wcslen(value));
  };
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            "true/pm");
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            "PerMonitorV2, PerMonitor");

  // The answers carry their strings after the structure: room for both.
  std::vector<char> buffer(4096);
  ASSERT_TRUE(::QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation,
                             buffer.data(), buffer.size(), nullptr))
      << ::GetLastError();
  const DWORD assemblyCount =
      reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(buffer.data())
          ->ulAssemblyCount;
  std::vector<std::string> assemblies;
  for (DWORD index = 1; index <= assemblyCount; ++index) {
    if (!::QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext,
                        buffer.data(), buffer.size(), nullptr)) {
      continue;
    }
    const auto* assembly =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    const std::wstring identity(assembly->lpAssemblyEncodedAssemblyIdentity,
                                assembly->ulEncodedAssemblyIdentityLength / sizeof(wchar_t));
    assemblies.emplace_back(identity.begin(), identity.end());
  }
  ::ReleaseActCtx(context);
  ASSERT_EQ(assemblies.size(), 2u);
  EXPECT_EQ(assemblies[0].rfind("tobrin,", 0), 0u) << assemblies[0];
  EXPECT_EQ(assemblies[1].rfind("Microsoft.Windows.Common-Controls,", 0), 0u) << assemblies[1];
}

// A command line near the longest that CreateProcess takes (32,767 characters).
INSTANTIATE_TEST_SUITE_P(Win32Inputs, HostileTest,
                         ::testing::Values(HostileCase{
                             "CommandLineOf30000",
                             IniOf("[Bonus]\nCommand={standin}\n"),
                             {std::string("/M=") + kNoticeName, "/D=6", std::string(30000, 'j')},
                             HostileCase::Started,
                             StandInWith("", {}),
                             6}),
                         test::CaseName());

}  // namespace
}  // namespace tobrin::e2e
