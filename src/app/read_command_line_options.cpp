#include "app/free_bonus_app.h"
#include "framework/afx_exceptions.h"
#include "notice/completion_notice.h"
#include "notice/notice_data.h"

namespace tobrin {

BOOL CFreeBonusApp::ReadCommandLineOptions() {
  CString strValue;
  try {
    if (FindOption("/M", &strValue) != nullptr) {
      // Each value is stored before it is tested, so a rejected one leaves its global at 0.
      g_nNoticeMessage = GetPlatform().RegisterWindowMessageA(strValue);
      if (g_nNoticeMessage == 0) AfxThrowUserException();
      if (FindOption("/D", &strValue) != nullptr) {
        g_lNoticeData = ParseNoticeData(strValue);
        if (g_lNoticeData == 0) AfxThrowUserException();
      }
    }
    return TRUE;
  } catch (const CException&) {
    return FALSE;
  }
}

}  // namespace tobrin
