#include "platform/x11/x_error_guard.h"

namespace tobrin::x11 {

namespace {

// One thread does X work at a time in this program; a counter is enough.
int g_nErrors = 0;

int CountError(Display*, XErrorEvent*) {
  ++g_nErrors;
  return 0;
}

}  // namespace

XErrorGuard::XErrorGuard(Display* display) : m_display(display) {
  XSync(m_display, False);
  g_nErrors = 0;
  m_previous = XSetErrorHandler(CountError);
}

XErrorGuard::~XErrorGuard() {
  XSync(m_display, False);
  XSetErrorHandler(m_previous);
}

bool XErrorGuard::Failed() {
  XSync(m_display, False);
  return g_nErrors != 0;
}

}  // namespace tobrin::x11
