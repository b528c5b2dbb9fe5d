#include "app/free_bonus_app.h"
#include "notice/completion_notice.h"

namespace tobrin {

BOOL CFreeBonusApp::InitInstance() {
  if (ReadCommandLineOptions()) {
    const HWND hWndRunning = GetPlatform().FindWindowA(nullptr, kFreeBonusTitle);
    if (hWndRunning != nullptr) {
      ActivateRunningCopy(hWndRunning);
    } else {
      CreateHiddenMainWindow();
      InstallBonus();
    }
  }
  PostCompletionNotice();
  // No message loop: the framework ends the run now.
  return FALSE;
}

}  // namespace tobrin
