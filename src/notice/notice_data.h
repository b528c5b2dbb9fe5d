#pragma once

#include "platform/platform.h"

namespace tobrin {

// Reads the /D value as a number: leading white space, one optional sign, then decimal digits up
// to the first other character. The digits wrap modulo 2^32 instead of overflowing, and the 32
// bits are read as a signed number. No digits give 0.
LONG ParseNoticeData(LPCSTR lpszValue);

}  // namespace tobrin
