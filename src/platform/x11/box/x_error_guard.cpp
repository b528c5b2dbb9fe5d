#include "platform/x11/box/x_error_guard.h"

#include <cstdio>
#include <cstdlib>

namespace tobrin::x11 {

namespace {

// The guard that stands, if any. Xlib calls the handler on the thread that reads the reply, which
// is the guarding thread for the guarded display.
Display* g_display = nullptr;
XErrorHandler g_previous = nullptr;
bool g_failed = false;

int RecordError(Display* display, XErrorEvent* event) {
  if (display != g_display) return g_previous != nullptr ? g_previous(display, event) : 0;
  g_failed = true;
  return 0;
}

}  // namespace

XErrorGuard::XErrorGuard(Display* display) {
  if (g_display != nullptr) {
    std::fputs("tobrin: X error guards must not nest\n", stderr);
    std::abort();
  }
  g_display = display;
  g_failed = false;
  g_previous = XSetErrorHandler(RecordError);
}

XErrorGuard::~XErrorGuard() {
  XSync(g_display, False);
  XSetErrorHandler(g_previous);
  g_display = nullptr;
  g_previous = nullptr;
}

bool XErrorGuard::Failed() {
  XSync(g_display, False);
  return g_failed;
}

}  // namespace tobrin::x11
