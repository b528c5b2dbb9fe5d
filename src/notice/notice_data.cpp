/*
 * Reads the /D text as a signed 32-bit number by hand, so that any digit string gives a defined
 * result.
 */
#include "notice/notice_data.h"

namespace tobrin {

namespace {
bool IsLeadingSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
}  // namespace

LONG ParseNoticeData(LPCSTR lpszValue) {
  LPCSTR p = lpszValue;
  while (IsLeadingSpace(*p)) ++p;
  bool bNegative = false;
  if (*p == '+' || *p == '-') bNegative = *p++ == '-';
  std::uint32_t nValue = 0;
  for (; *p >= '0' && *p <= '9'; ++p) nValue = nValue * 10u + static_cast<std::uint32_t>(*p - '0');
  // Negation wraps too: "-5" gives 2^32-5, which the cast reads as -5.
  if (bNegative) nValue = 0u - nValue;
  return static_cast<LONG>(nValue);
}

}  // namespace tobrin
