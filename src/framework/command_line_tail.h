#pragma once

#include "platform/platform.h"

namespace tobrin {

// Tells whether a byte opens a double-byte character in the system's code page.
using LeadByteTest = bool (*)(BYTE ch);

// Returns the part of a process's command line behind the program's name and the blanks and
// control characters after it. A quoted name runs to the next quote, where the second byte of a
// double-byte character never counts as one; an unquoted name ends at the first blank or control
// character. The rest is returned unchanged, quotes included.
LPCSTR AfxCommandLineTail(LPCSTR lpszCommandLine, LeadByteTest isLeadByte);

}  // namespace tobrin
