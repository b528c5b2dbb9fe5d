#include "app/free_bonus_app.h"
#include "framework/afx_wnd.h"
#include "resource.h"

namespace tobrin {

void CFreeBonusApp::CreateHiddenMainWindow() {
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));

  Platform& platform = GetPlatform();
  RECT rcDesktop{};
  platform.GetWindowRect(platform.GetDesktopWindow(), &rcDesktop);

  CFrameWnd* pFrame = new CFrameWnd;
  m_pMainWnd = pFrame;

  const HICON hIcon = platform.LoadIconA(AfxGetResourceHandle(), IDI_FREE_BONUS);
  const LPCSTR lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, hIcon);
  // Never shown: the style lacks WS_VISIBLE and nothing calls ShowWindow on it. If it cannot be
  // made, the frame object frees itself and m_pMainWnd is null again.
  pFrame->Create(lpszClass, kFreeBonusTitle, WS_OVERLAPPEDWINDOW, rcDesktop);
}

}  // namespace tobrin
