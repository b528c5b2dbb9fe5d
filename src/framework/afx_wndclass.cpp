/*
 * Builds window class names from the instance, style, cursor, brush and icon handles, registering
 * each new combination once and reusing it when it already exists. The name sits in one shared
 * buffer that each call overwrites, and the names this code registers are recorded so
 * AfxUnregisterWndClasses can remove them at the end of the run.
 */
#include "framework/afx_wndclass.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/afx_exceptions.h"
#include "framework/afx_winapp.h"

namespace tobrin {

namespace {

constexpr int kClassNameSize = 64;
constexpr int kMaxRegisteredClasses = 8;

char g_szLastClassName[kClassNameSize];
char g_szRegistered[kMaxRegisteredClasses][kClassNameSize];
int g_nRegistered = 0;

unsigned long HandleBits(const void* handle) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  const HINSTANCE hInstance = AfxGetInstanceHandle();
  // The name spells out the attributes, so equal requests share one class.
  std::snprintf(g_szLastClassName, sizeof g_szLastClassName, "Afx:%lx:%x:%lx:%lx:%lx",
                HandleBits(hInstance), static_cast<unsigned>(nClassStyle), HandleBits(hCursor),
                HandleBits(hbrBackground), HandleBits(hIcon));

  Platform& platform = GetPlatform();
  WNDCLASSA wndcls{};
  // A class already registered by an earlier call with the same attributes is returned without
  // registering it again.
  if (platform.GetClassInfoA(hInstance, g_szLastClassName, &wndcls)) return g_szLastClassName;

  wndcls.style = nClassStyle;
  wndcls.hInstance = hInstance;
  wndcls.hIcon = hIcon;
  wndcls.hCursor = hCursor;
  wndcls.hbrBackground = hbrBackground;
  wndcls.lpszClassName = g_szLastClassName;
  if (platform.RegisterClassA(&wndcls) == 0) AfxThrowResourceException();

  if (g_nRegistered < kMaxRegisteredClasses) {
    std::memcpy(g_szRegistered[g_nRegistered++], g_szLastClassName, kClassNameSize);
  }
  return g_szLastClassName;
}

void AfxUnregisterWndClasses() {
  Platform& platform = GetPlatform();
  // Removes the recorded classes newest first, emptying the list.
  while (g_nRegistered > 0) {
    platform.UnregisterClassA(g_szRegistered[--g_nRegistered], AfxGetInstanceHandle());
  }
}

}  // namespace tobrin
