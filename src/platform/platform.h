#pragma once

#include <cstdint>

// The one interface between the program and what it runs on: every operation it asks of the
// window system, the profile reader, process start and its own resources. Each method is named
// after the Win32 operation it stands for and takes the same values, so the Win32 binding is a
// thin pass-through and the other bindings reproduce its behaviour.
namespace tobrin {

using BOOL = int;
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

using BYTE = std::uint8_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;
// The program is a 32-bit one: its message arguments are 32 bits wide on every binding.
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LPCSTR = const char*;
using LPSTR = char*;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// The attributes of a window class that the program chooses. Every class it registers uses the
// system's default window procedure, so there is no procedure to pass.
struct WNDCLASSA {
  UINT style;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszClassName;
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

constexpr int SW_SHOWNORMAL = 1;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_VISIBLE = 0x10000000;
// Made minimized. The program never asks for it; the bindings honour it because the contract
// suite makes minimized windows through them.
constexpr DWORD WS_MINIMIZE = 0x20000000;

// WinExec results below 32 are failures; these are the ones the program tells apart.
constexpr UINT ERROR_FILE_NOT_FOUND = 2;
constexpr UINT ERROR_PATH_NOT_FOUND = 3;
constexpr UINT ERROR_BAD_FORMAT = 11;

class Platform {
 public:
  virtual ~Platform() = default;

  // section: process
  virtual UINT SetErrorMode(UINT uMode) = 0;
  virtual UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) = 0;

  // section: the program's own resources
  virtual int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) = 0;
  virtual HICON LoadIconA(HINSTANCE hInstance, UINT iconId) = 0;

  // section: profile files
  virtual DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                         LPSTR lpReturnedString, DWORD nSize,
                                         LPCSTR lpFileName) = 0;

  // section: window classes
  virtual BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASSA* lpWndClass) = 0;
  virtual ATOM RegisterClassA(const WNDCLASSA* lpWndClass) = 0;
  virtual BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) = 0;

  // section: windows
  virtual HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                               DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                               HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                               void* lpParam) = 0;
  virtual BOOL DestroyWindow(HWND hWnd) = 0;
  virtual HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) = 0;
  virtual HWND GetLastActivePopup(HWND hWnd) = 0;
  virtual BOOL IsIconic(HWND hWnd) = 0;
  virtual BOOL ShowWindow(HWND hWnd, int nCmdShow) = 0;
  virtual BOOL SetForegroundWindow(HWND hWnd) = 0;
  virtual BOOL BringWindowToTop(HWND hWnd) = 0;
  virtual HWND GetDesktopWindow() = 0;
  virtual BOOL GetWindowRect(HWND hWnd, RECT* lpRect) = 0;
  virtual int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) = 0;

  // section: messages
  virtual UINT RegisterWindowMessageA(LPCSTR lpString) = 0;
  virtual BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The platform the program runs on. The binding's entry sets it before anything else runs;
// tests set theirs.
Platform& GetPlatform();
void SetPlatform(Platform* platform);

}  // namespace tobrin
