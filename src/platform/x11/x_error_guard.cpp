#include "platform/x11/x_error_guard.h"

#include <cstdio>
#include <cstdlib>

namespace tobrin::x11 {

namespace {

// The guard that stands, if any. Xlib calls the handler on the thread that reads the reply, which
// is the guarding thread for the guarded display.
Display* g_display = nullptr;
XErrorHandler g_previous = nullptr;
int g_errorCode = 0;
int g_requestCode = 0;

int RecordError(Display* display, XErrorEvent* event) {
  if (display != g_display) return g_previous != nullptr ? g_previous(display, event) : 0;
  if (g_errorCode == 0) {
    g_errorCode = event->error_code;
    g_requestCode = event->request_code;
  }
  return 0;
}

}  // namespace

XErrorGuard::XErrorGuard(Display* display) {
  if (g_display != nullptr) {
    std::fputs("tobrin: X error guards must not nest\n", stderr);
    std::abort();
  }
  g_display = display;
  g_errorCode = 0;
  g_requestCode = 0;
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
  return g_errorCode != 0;
}

int XErrorGuard::ErrorCode() const { return g_errorCode; }
int XErrorGuard::RequestCode() const { return g_requestCode; }

}  // namespace tobrin::x11
