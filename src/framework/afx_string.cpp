/*
 * Implements the growable string: Empty frees the buffer, and appending a character doubles the
 * buffer whenever that character and its terminator would not fit.
 */
#include "framework/afx_string.h"

#include <cstring>
#include <limits>
#include <new>

#include "framework/afx_exceptions.h"

namespace tobrin {

CString::~CString() { delete[] m_pchData; }

void CString::Empty() {
  delete[] m_pchData;
  m_pchData = nullptr;
  m_nDataLength = 0;
  m_nAllocLength = 0;
}

CString& CString::operator+=(char ch) {
  // From empty, the first append allocates 16; at length 15 of 16, the next append grows to 32 and
  // keeps room for the NUL.
  if (m_nDataLength + 1 >= m_nAllocLength) {
    if (m_nAllocLength > std::numeric_limits<int>::max() / 2) AfxThrowMemoryException();
    const int nNewAlloc = m_nAllocLength == 0 ? 16 : m_nAllocLength * 2;
    char* pchNew = new (std::nothrow) char[static_cast<std::size_t>(nNewAlloc)];
    if (pchNew == nullptr) AfxThrowMemoryException();
    if (m_pchData != nullptr)
      std::memcpy(pchNew, m_pchData, static_cast<std::size_t>(m_nDataLength));
    delete[] m_pchData;
    m_pchData = pchNew;
    m_nAllocLength = nNewAlloc;
  }
  m_pchData[m_nDataLength++] = ch;
  m_pchData[m_nDataLength] = '\0';
  return *this;
}

}  // namespace tobrin
