#pragma once

#include "platform/platform.h"

namespace tobrin {

// Returns the program's text for a string-table row, or null when there is no such row. For the
// bindings that have no resource section of their own.
LPCSTR FindStringTableRow(UINT uID);

// Copies a row into a buffer as LoadStringA does: cut to the capacity less one, always
// terminated when there is room for the terminator. Returns the number of characters copied.
int CopyStringTableRow(UINT uID, LPSTR lpBuffer, int cchBufferMax);

}  // namespace tobrin
