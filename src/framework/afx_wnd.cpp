#include "framework/afx_wnd.h"

#include <new>

#include "framework/afx_exceptions.h"
#include "framework/afx_winapp.h"

namespace tobrin {

void* CWnd::operator new(std::size_t nSize) {
  void* p = ::operator new(nSize, std::nothrow);
  if (p == nullptr) AfxThrowMemoryException();
  return p;
}

void CWnd::operator delete(void* p) noexcept { ::operator delete(p); }

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) {
    // An object whose window was never made (start-up broke off before Create) goes too.
    OnNcDestroy();
    return FALSE;
  }
  const BOOL bResult = GetPlatform().DestroyWindow(m_hWnd);
  if (bResult) {
    m_hWnd = nullptr;
    OnNcDestroy();
  }
  return bResult;
}

void CWnd::OnNcDestroy() {
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this) pApp->m_pMainWnd = nullptr;
  PostNcDestroy();
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, DWORD dwExStyle) {
  const HWND hWnd =
      GetPlatform().CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left,
                                    rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nullptr,
                                    AfxGetInstanceHandle(), nullptr);
  if (hWnd == nullptr) {
    // Treated as a window that died at once, so that no pointer to the freed object remains.
    OnNcDestroy();
    return FALSE;
  }
  m_hWnd = hWnd;
  return TRUE;
}

void CFrameWnd::PostNcDestroy() { delete this; }

}  // namespace tobrin
