#include "app/free_bonus_app.h"

namespace tobrin {

void CFreeBonusApp::ActivateRunningCopy(HWND hWndRunning) {
  Platform& platform = GetPlatform();
  const HWND hWndPopup = platform.GetLastActivePopup(hWndRunning);
  if (platform.IsIconic(hWndRunning)) {
    platform.ShowWindow(hWndRunning, SW_SHOWNORMAL);
    return;
  }
  platform.SetForegroundWindow(hWndRunning);
  platform.BringWindowToTop(hWndRunning);
  // The box a running copy shows must end in front of its owner.
  if (hWndPopup != nullptr && hWndPopup != hWndRunning) {
    platform.SetForegroundWindow(hWndPopup);
    platform.BringWindowToTop(hWndPopup);
  }
}

}  // namespace tobrin
