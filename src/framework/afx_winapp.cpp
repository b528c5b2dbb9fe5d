#include "framework/afx_winapp.h"

#include "framework/afx_exceptions.h"
#include "framework/afx_wnd.h"
#include "framework/afx_wndclass.h"

namespace tobrin {

namespace {
CWinApp* g_pCurrentApp = nullptr;
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;
}  // namespace

CWinApp::CWinApp() { g_pCurrentApp = this; }

CWinApp::~CWinApp() {
  if (g_pCurrentApp == this) g_pCurrentApp = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
  m_clrDialogBk = clrCtlBk;
  m_clrDialogText = clrCtlText;
}

CWinApp* AfxGetApp() { return g_pCurrentApp; }
HINSTANCE AfxGetInstanceHandle() { return g_hInstance; }
HINSTANCE AfxGetResourceHandle() { return g_hResource; }

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPCSTR lpCmdLine, int nCmdShow) {
  // A missing disc or file must come back as an error result, not as a system box.
  Platform& platform = GetPlatform();
  platform.SetErrorMode(platform.SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  g_hInstance = hInstance;
  g_hResource = hInstance;
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr) {
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
  }
  return TRUE;
}

void AfxWinTerm() { AfxUnregisterWndClasses(); }

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  int nReturnCode = -1;
  if (pApp != nullptr && AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) &&
      pApp->InitApplication()) {
    bool bBrokeOff = false;
    try {
      // This framework has no message loop: start-up is the whole run, whatever it returns.
      pApp->InitInstance();
    } catch (const CException&) {
      // Memory or a window resource ran out during start-up. End as usual, but let the caller
      // see that the run did not finish.
      bBrokeOff = true;
    }
    if (pApp->m_pMainWnd != nullptr) pApp->m_pMainWnd->DestroyWindow();
    nReturnCode = pApp->ExitInstance();
    if (bBrokeOff) nReturnCode = 1;
  }
  AfxWinTerm();
  return nReturnCode;
}

}  // namespace tobrin
