#pragma once

#include <X11/Xlib.h>

namespace tobrin::x11 {

// Catches the X errors of an Xlib request sequence on one display instead of letting Xlib's
// default handler end the process: other clients' windows can vanish between any two requests.
// Records that an error came; errors of other displays go to the handler that was there before.
// Xlib's error handler belongs to the whole process, so one guard at a time: a second one while
// the first stands is a programming error and stops the program.
class XErrorGuard {
 public:
  explicit XErrorGuard(Display* display);
  // Syncs, so that every error of the sequence has arrived, and puts the old handler back.
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // Whether an error has arrived so far (it syncs to know).
  bool Failed();
};

}  // namespace tobrin::x11
