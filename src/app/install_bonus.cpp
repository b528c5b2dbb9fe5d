#include "app/free_bonus_app.h"
#include "framework/afx_wnd.h"
#include "resource.h"

namespace tobrin {

namespace {

constexpr char kLowMemoryText[] = "System memory is low.\nRestart Windows and try again.";
constexpr char kNotFoundText[] =
    "Unable to locate Free Bonus installation program.\n"
    "Assure that the proper disc in in the drive and try again.";
constexpr char kBadFormatText[] = "Error loading file.\nRestart Windows and try again.";

// Returns the text of the box that reports a failed start, or null when the result needs none.
LPCSTR StartFailureText(UINT uResult) {
  switch (uResult) {
    case 0:
      return kLowMemoryText;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return kNotFoundText;
    case ERROR_BAD_FORMAT:
      return kBadFormatText;
    default:
      return nullptr;
  }
}

}  // namespace

void CFreeBonusApp::InstallBonus() {
  // Every text lives in a fixed buffer of this call. They start empty, so a row that could not be
  // loaded reads as an empty text rather than as whatever the stack held.
  char szFileName[260] = "";
  char szSection[128] = "";
  char szKey[128] = "";
  char szCommand[260] = "";
  char szMissingCaption[128] = "";
  char szMissingText[128] = "";

  Platform& platform = GetPlatform();
  platform.LoadStringA(m_hInstance, IDS_BONUS_FILE, szFileName, sizeof szFileName);
  platform.LoadStringA(m_hInstance, IDS_BONUS_SECTION, szSection, sizeof szSection);
  platform.LoadStringA(m_hInstance, IDS_BONUS_KEY, szKey, sizeof szKey);
  platform.GetPrivateProfileStringA(szSection, szKey, "", szCommand, sizeof szCommand, szFileName);
  platform.LoadStringA(m_hInstance, IDS_MISSING_CAPTION, szMissingCaption, sizeof szMissingCaption);
  platform.LoadStringA(m_hInstance, IDS_MISSING_TEXT, szMissingText, sizeof szMissingText);

  const HWND hWndOwner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (szCommand[0] == '\0') {
    platform.MessageBoxA(hWndOwner, szMissingText, szMissingCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }

  const LPCSTR lpszFailure = StartFailureText(platform.WinExec(szCommand, SW_SHOWNORMAL));
  if (lpszFailure != nullptr) {
    platform.MessageBoxA(hWndOwner, lpszFailure, kFreeBonusTitle, MB_OK | MB_ICONERROR);
  }
}

}  // namespace tobrin
