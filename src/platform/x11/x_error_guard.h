#pragma once

#include <X11/Xlib.h>

namespace tobrin::x11 {

// Catches the X errors of a request sequence instead of letting Xlib's default handler end the
// process: other clients' windows can vanish between any two requests. Syncs on entry, so that
// earlier errors are not counted, and on exit, so that every error of the sequence has arrived.
class XErrorGuard {
 public:
  explicit XErrorGuard(Display* display);
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // Whether an error has arrived so far (it syncs to know).
  bool Failed();

 private:
  Display* m_display;
  int (*m_previous)(Display*, XErrorEvent*);
};

}  // namespace tobrin::x11
