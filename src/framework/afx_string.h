#pragma once

#include "platform/platform.h"

namespace tobrin {

// A growable 8-bit string, as small as the program needs it: emptied, grown one character at a
// time, read as a NUL-terminated text.
class CString {
 public:
  CString() = default;
  ~CString();
  CString(const CString&) = delete;
  CString& operator=(const CString&) = delete;

  void Empty();
  // Appends one character; throws CMemoryException when the string cannot grow.
  CString& operator+=(char ch);

  int GetLength() const { return m_nDataLength; }
  bool IsEmpty() const { return m_nDataLength == 0; }
  operator LPCSTR() const { return m_pchData != nullptr ? m_pchData : ""; }

 private:
  char* m_pchData = nullptr;
  int m_nDataLength = 0;
  int m_nAllocLength = 0;
};

}  // namespace tobrin
