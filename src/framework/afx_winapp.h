#pragma once

#include "platform/platform.h"

namespace tobrin {

class CWnd;

// The application object. Constructing it makes it the framework's current application; the
// framework's entry fills its members and runs its start-up operations.
class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  // Returns the exit code: the argument of the last message retrieved, and this framework never
  // retrieves one.
  virtual int ExitInstance();

  // Sets the colours of the framework's dialogs.
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0));
  COLORREF GetDialogBkColor() const { return m_clrDialogBk; }
  COLORREF GetDialogTextColor() const { return m_clrDialogText; }

  HINSTANCE m_hInstance = nullptr;
  LPCSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 0;
  // The main window object, or null; never an object whose window is gone.
  CWnd* m_pMainWnd = nullptr;

 private:
  COLORREF m_clrDialogBk = RGB(255, 255, 255);
  COLORREF m_clrDialogText = RGB(0, 0, 0);
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The framework's entry and exit, called by the binding's entry function.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow);
void AfxWinTerm();
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPCSTR lpCmdLine, int nCmdShow);

// Returns the name of a window class with these attributes and the default window procedure,
// registering it first if it is not registered yet. The name stays valid until the next call.
// Throws CResourceException when the class cannot be registered.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                           HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

}  // namespace tobrin
