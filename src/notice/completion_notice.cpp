#include "notice/completion_notice.h"

namespace tobrin {

UINT g_nNoticeMessage = 0;
LONG g_lNoticeData = 0;

void PostCompletionNotice() {
  if (g_nNoticeMessage == 0 || g_lNoticeData == 0) return;
  // Not waited for and not checked: the notice only marks that the work is over.
  GetPlatform().PostMessageA(HWND_BROADCAST, g_nNoticeMessage, 0, g_lNoticeData);
}

}  // namespace tobrin
