#pragma once

#include "platform/platform.h"

namespace tobrin {

// The completion notice asked for on the command line: the registered message number (/M) and
// its argument (/D). 0 in either means that no notice is posted.
extern UINT g_nNoticeMessage;
extern LONG g_lNoticeData;

// Posts the completion notice to all top-level windows when both values are set.
void PostCompletionNotice();

}  // namespace tobrin
