#include "app_fixture.h"

#include "framework/afx_wnd.h"
#include "notice/completion_notice.h"

namespace tobrin::test {

AppTest::AppTest() {
  SetPlatform(&platform);
  g_nNoticeMessage = 0;
  g_lNoticeData = 0;
}

AppTest::~AppTest() {
  // End as the framework ends a run: the main window goes, and so do the window classes, so
  // that the next test starts with none.
  if (app.m_pMainWnd != nullptr) app.m_pMainWnd->DestroyWindow();
  AfxWinTerm();
  SetPlatform(nullptr);
}

void AppTest::EnterFramework(LPCSTR lpszCommandLine) {
  AfxWinInit(RecordingPlatform::kModule, nullptr, lpszCommandLine, SW_SHOWNORMAL);
  platform.TakeLog();
}

HWND AppTest::MakeMainWindow() {
  app.CreateHiddenMainWindow();
  platform.TakeLog();
  return app.m_pMainWnd != nullptr ? app.m_pMainWnd->m_hWnd : nullptr;
}

Log LaunchPrelude(const std::string& commandRead) {
  return {
      R"(LoadStringA(0x400000, 202, 260) -> 12 ".\\tobrin.ini")",
      R"(LoadStringA(0x400000, 200, 128) -> 5 "Bonus")",
      R"(LoadStringA(0x400000, 201, 128) -> 7 "Command")",
      R"(GetPrivateProfileStringA("Bonus", "Command", "", 260, ".\\tobrin.ini") -> )" + commandRead,
  };
}

Log MissingBoxTexts() {
  return {
      R"(LoadStringA(0x400000, 300, 128) -> 28 "Unable to Install Free Bonus")",
      R"(LoadStringA(0x400000, 301, 128) -> 39 "Your Free Bonus could not be installed!")",
  };
}

std::string LogText(const Log& log) {
  std::string text;
  for (const std::string& line : log) text += line + "\n";
  return text;
}

Log Concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace tobrin::test
