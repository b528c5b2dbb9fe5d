#include <cstring>

#include "app/free_bonus_app.h"
#include "framework/afx_exceptions.h"
#include "platform/shared/ascii_case.h"

namespace tobrin {

namespace {

bool MatchesIgnoringCase(LPCSTR p, LPCSTR lpszOption, std::size_t nLength) {
  for (std::size_t i = 0; i < nLength; ++i) {
    if (ToUpperAscii(p[i]) != ToUpperAscii(lpszOption[i])) return false;
  }
  return true;
}

// Copies an option's value: it ends at a blank outside double quotes, and the quotes themselves
// are dropped wherever they stand.
void CopyOptionValue(LPCSTR p, CString& strValue) {
  bool bInQuotes = false;
  for (; *p != '\0' && (*p != ' ' || bInQuotes); ++p) {
    if (*p == '"') {
      bInQuotes = !bInQuotes;
    } else {
      strValue += *p;
    }
  }
}

}  // namespace

LPCSTR CFreeBonusApp::FindOption(LPCSTR lpszOption, CString* pstrValue) {
  try {
    if (pstrValue != nullptr) pstrValue->Empty();
    const std::size_t nOptionLength = std::strlen(lpszOption);
    LPCSTR p = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    std::size_t nRemaining = std::strlen(p);
    bool bWordStart = true;
    bool bInQuotes = false;
    while (nRemaining >= nOptionLength) {
      if (bWordStart) {
        if (MatchesIgnoringCase(p, lpszOption, nOptionLength)) {
          if (pstrValue != nullptr) {
            LPCSTR pValue = p + nOptionLength;
            if (*pValue == '=') ++pValue;
            CopyOptionValue(pValue, *pstrValue);
          }
          return p;
        }
        // Not here: examine this same character as an ordinary one.
        bWordStart = false;
        continue;
      }
      if (*p == ' ' && !bInQuotes) {
        bWordStart = true;
      } else if (*p == '"') {
        bInQuotes = !bInQuotes;
      }
      ++p;
      --nRemaining;
    }
    return nullptr;
  } catch (const CException&) {
    // A value that cannot be copied counts as an absent option.
    if (pstrValue != nullptr) pstrValue->Empty();
    return nullptr;
  }
}

}  // namespace tobrin
