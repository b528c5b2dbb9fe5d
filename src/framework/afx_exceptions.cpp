/*
 * Throws each framework exception by value, so callers catch it through CException.
 */
#include "framework/afx_exceptions.h"

namespace tobrin {

void AfxThrowUserException() { throw CUserException(); }
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowResourceException() { throw CResourceException(); }

}  // namespace tobrin
