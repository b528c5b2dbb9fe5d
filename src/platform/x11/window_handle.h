#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/platform.h"

namespace tobrin::x11 {

// A window handle as the core holds it: the X window's id.
inline xcb_window_t AsWindow(HWND hWnd) {
  return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWnd));
}
inline HWND AsHandle(xcb_window_t window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

}  // namespace tobrin::x11
