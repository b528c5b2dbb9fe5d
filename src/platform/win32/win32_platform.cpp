#include "platform/win32/win32_platform.h"

// After the project's headers: <windows.h> defines its constants as macros, which would rewrite
// the project's own names of the same values.
#include <windows.h>

namespace tobrin {

namespace {

// The project's handle types and Win32's are both opaque pointers to the same objects.
template <class To, class From>
To As(From handle) {
  return reinterpret_cast<To>(handle);
}

// ShowWindow and BringWindowToTop send messages to the window's thread and wait for it; a
// window of another program whose thread answers nothing (hung, or held by a debugger's box)
// would hold tobrin for ever. For such windows the asynchronous forms Windows provides do the
// same without waiting.
bool OfAnotherThread(::HWND hWnd) {
  return ::GetWindowThreadProcessId(hWnd, nullptr) != ::GetCurrentThreadId();
}
}  // namespace

UINT Win32Platform::SetErrorMode(UINT uMode) { return ::SetErrorMode(uMode); }

UINT Win32Platform::WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  return ::WinExec(lpCmdLine, uCmdShow);
}

int Win32Platform::LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  return ::LoadStringA(As<::HINSTANCE>(hInstance), uID, lpBuffer, cchBufferMax);
}

HICON Win32Platform::LoadIconA(HINSTANCE hInstance, UINT iconId) {
  return As<HICON>(::LoadIconA(As<::HINSTANCE>(hInstance), MAKEINTRESOURCEA(iconId)));
}

DWORD Win32Platform::GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                              LPSTR lpReturnedString, DWORD nSize,
                                              LPCSTR lpFileName) {
  return ::GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                    lpFileName);
}

BOOL Win32Platform::GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass) {
  ::WNDCLASSA wc{};
  const BOOL bResult = ::GetClassInfoA(As<::HINSTANCE>(hInstance), lpClassName, &wc);
  if (bResult && lpWndClass != nullptr) {
    lpWndClass->style = wc.style;
    lpWndClass->hInstance = As<HINSTANCE>(wc.hInstance);
    lpWndClass->hIcon = As<HICON>(wc.hIcon);
    lpWndClass->hCursor = As<HCURSOR>(wc.hCursor);
    lpWndClass->hbrBackground = As<HBRUSH>(wc.hbrBackground);
    lpWndClass->lpszClassName = lpClassName;
  }
  return bResult;
}

ATOM Win32Platform::RegisterClassA(const WNDCLASSA* lpWndClass) {
  ::WNDCLASSA wc{};
  wc.style = lpWndClass->style;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = As<::HINSTANCE>(lpWndClass->hInstance);
  wc.hIcon = As<::HICON>(lpWndClass->hIcon);
  wc.hCursor = As<::HCURSOR>(lpWndClass->hCursor);
  wc.hbrBackground = As<::HBRUSH>(lpWndClass->hbrBackground);
  wc.lpszClassName = lpWndClass->lpszClassName;
  return ::RegisterClassA(&wc);
}

BOOL Win32Platform::UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  return ::UnregisterClassA(lpClassName, As<::HINSTANCE>(hInstance));
}

HWND Win32Platform::CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                    DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                                    HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                    void* lpParam) {
  return As<HWND>(::CreateWindowExA(dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth,
                                    nHeight, As<::HWND>(hWndParent), As<::HMENU>(hMenu),
                                    As<::HINSTANCE>(hInstance), lpParam));
}

BOOL Win32Platform::DestroyWindow(HWND hWnd) { return ::DestroyWindow(As<::HWND>(hWnd)); }

HWND Win32Platform::FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return As<HWND>(::FindWindowA(lpClassName, lpWindowName));
}

HWND Win32Platform::GetLastActivePopup(HWND hWnd) {
  return As<HWND>(::GetLastActivePopup(As<::HWND>(hWnd)));
}

BOOL Win32Platform::IsIconic(HWND hWnd) { return ::IsIconic(As<::HWND>(hWnd)); }

BOOL Win32Platform::ShowWindow(HWND hWnd, int nCmdShow) {
  const ::HWND hWindow = As<::HWND>(hWnd);
  if (OfAnotherThread(hWindow)) return ::ShowWindowAsync(hWindow, nCmdShow);
  return ::ShowWindow(hWindow, nCmdShow);
}

BOOL Win32Platform::SetForegroundWindow(HWND hWnd) {
  return ::SetForegroundWindow(As<::HWND>(hWnd));
}

BOOL Win32Platform::BringWindowToTop(HWND hWnd) {
  const ::HWND hWindow = As<::HWND>(hWnd);
  if (OfAnotherThread(hWindow)) {
    // What BringWindowToTop does: to the top of the order, activated, not moved or sized.
    const ::HWND hWndTop = nullptr;  // HWND_TOP, spelt so inside this namespace
    return ::SetWindowPos(hWindow, hWndTop, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
  }
  return ::BringWindowToTop(hWindow);
}

HWND Win32Platform::GetDesktopWindow() { return As<HWND>(::GetDesktopWindow()); }

BOOL Win32Platform::GetWindowRect(HWND hWnd, RECT* lpRect) {
  ::RECT rc{};
  const BOOL bResult = ::GetWindowRect(As<::HWND>(hWnd), &rc);
  if (bResult) *lpRect = {rc.left, rc.top, rc.right, rc.bottom};
  return bResult;
}

int Win32Platform::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return ::MessageBoxA(As<::HWND>(hWnd), lpText, lpCaption, uType);
}

UINT Win32Platform::RegisterWindowMessageA(LPCSTR lpString) {
  return ::RegisterWindowMessageA(lpString);
}

BOOL Win32Platform::PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The 32 bits of lParam as they are: sign-extended where LPARAM is wider.
  return ::PostMessageA(As<::HWND>(hWnd), Msg, static_cast<::WPARAM>(wParam),
                        static_cast<::LPARAM>(lParam));
}

}  // namespace tobrin
