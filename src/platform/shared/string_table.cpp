/*
 * Keeps the program's strings in a constant table built from the TOBRIN_STRING_TABLE list and
 * answers lookups by linear search, where the first row of an id wins.
 */
#include "platform/shared/string_table.h"

#include <cstring>

#include "string_rows.h"

namespace tobrin {

namespace {

struct StringRow {
  UINT uID;
  LPCSTR lpszText;
};

#define TOBRIN_STRING_ROW(id, text) {id, text},
constexpr StringRow kRows[] = {TOBRIN_STRING_TABLE(TOBRIN_STRING_ROW)};
#undef TOBRIN_STRING_ROW

}  // namespace

LPCSTR FindStringTableRow(UINT uID) {
  for (const StringRow& row : kRows) {
    if (row.uID == uID) return row.lpszText;
  }
  return nullptr;
}

int CopyStringTableRow(UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) return 0;
  LPCSTR lpszText = FindStringTableRow(uID);
  if (lpszText == nullptr) {
    // A missing row still leaves an empty string in the buffer.
    lpBuffer[0] = '\0';
    return 0;
  }
  std::size_t nLength = std::strlen(lpszText);
  // Example: a 10-character row into cchBufferMax 4 copies 3 characters and returns 3.
  if (nLength > static_cast<std::size_t>(cchBufferMax - 1)) nLength = cchBufferMax - 1;
  std::memcpy(lpBuffer, lpszText, nLength);
  lpBuffer[nLength] = '\0';
  return static_cast<int>(nLength);
}

}  // namespace tobrin
