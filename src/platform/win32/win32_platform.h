/*
 * Declares the Win32 binding of Platform, which the binding's entry hands to SetPlatform so that
 * GetPlatform reaches Windows through it. Each method converts the project's handle types to
 * Win32's and calls the function of its name, with a few changes: RegisterClassA adds
 * DefWindowProcA as the procedure, GetClassInfoA copies back only the fields WNDCLASSA holds, and
 * ShowWindow and BringWindowToTop use asynchronous forms for windows of another thread.
 */
#pragma once

#include "platform/platform.h"

namespace tobrin {

// The binding to the real Win32 API: every method forwards to the call it is named after.
class Win32Platform : public Platform {
 public:
  UINT SetErrorMode(UINT uMode) override;
  UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) override;
  int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) override;
  HICON LoadIconA(HINSTANCE hInstance, UINT iconId) override;
  DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) override;
  BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass) override;
  ATOM RegisterClassA(const WNDCLASSA* lpWndClass) override;
  BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) override;
  HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                       int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                       HINSTANCE hInstance, void* lpParam) override;
  BOOL DestroyWindow(HWND hWnd) override;
  HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) override;
  HWND GetLastActivePopup(HWND hWnd) override;
  BOOL IsIconic(HWND hWnd) override;
  BOOL ShowWindow(HWND hWnd, int nCmdShow) override;
  BOOL SetForegroundWindow(HWND hWnd) override;
  BOOL BringWindowToTop(HWND hWnd) override;
  HWND GetDesktopWindow() override;
  // Leaves *lpRect untouched when the call fails.
  BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override;
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override;
  UINT RegisterWindowMessageA(LPCSTR lpString) override;
  // lParam goes out with its 32 bits sign-extended where Win32's LPARAM is wider.
  BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace tobrin
