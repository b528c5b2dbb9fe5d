#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace tobrin {

// A window object: it holds the handle of at most one window of the platform.
class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Window objects come from the heap; a failed allocation throws CMemoryException, and the
  // memory is released again when a constructor throws.
  static void* operator new(std::size_t nSize);
  static void operator delete(void* p) noexcept;

  HWND GetSafeHwnd() const { return m_hWnd; }

  // Destroys the window; the object then goes the way of a destroyed window (see OnNcDestroy),
  // as does an object that has no window. FALSE when there was no window to destroy.
  virtual BOOL DestroyWindow();

  HWND m_hWnd = nullptr;

 protected:
  // Runs when the object loses its window: it stops being the application's main window, and
  // PostNcDestroy may free it.
  void OnNcDestroy();
  virtual void PostNcDestroy() {}
};

// A frame window. Like every frame object it lives on the heap and frees itself when its
// window goes away, or when its window could not be made at all.
class CFrameWnd : public CWnd {
 public:
  // Makes the window. On failure the object is gone when this returns FALSE: the caller must not
  // touch it again, and a main-window pointer to it has been cleared.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd = nullptr, DWORD dwExStyle = 0);

 protected:
  void PostNcDestroy() override;
};

}  // namespace tobrin
