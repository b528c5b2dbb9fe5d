#include "platform/x11/box/message_box.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/x11/box/box_colours.h"
#include "platform/x11/box/box_drawing.h"
#include "platform/x11/box/box_events.h"
#include "platform/x11/box/box_font.h"
#include "platform/x11/box/box_layout.h"
#include "platform/x11/box/box_window.h"
#include "platform/x11/box/monitor_area.h"
#include "platform/x11/box/toolkit_box.h"
#include "platform/x11/box/x_error_guard.h"
#include "platform/x11/common/x_atoms.h"

namespace tobrin::x11 {

namespace {

// The box's parts, made one step after the other; whatever step it got to, the destructor frees
// what exists, the display's connection last.
class Box {
 public:
  explicit Box(const MessageBoxRequest& request) : m_request(request) {}
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // Null when the box is on its way to the screen, else why it cannot be shown.
  const char* Open(const char* displayName);
  void Run();

 private:
  bool HasIcon() const { return m_request.icon != MessageBoxIcon::kNone; }

  const MessageBoxRequest& m_request;
  Display* m_display = nullptr;
  int m_screen = 0;
  // Errors of the box's own requests end nothing: they are caught for the box's whole life.
  std::optional<XErrorGuard> m_errors;
  Atoms m_atoms{};
  std::optional<BoxFont> m_font;
  std::optional<BoxColours> m_colours;
  std::optional<BoxWindow> m_window;
  BoxLayout m_layout;
  bool m_gone = false;  // its connection was closed
};

Box::~Box() {
  m_font.reset();
  m_colours.reset();
  m_window.reset();
  m_errors.reset();
  if (m_display != nullptr) XCloseDisplay(m_display);
}

const char* Box::Open(const char* displayName) {
  m_display = XOpenDisplay(displayName);
  if (m_display == nullptr) {
    // The server's client slots or the process's descriptors may be used up: the program's own
    // connection holds the last one.
    return "no second connection to the X display could be opened for it";
  }
  // A connection closed under the box (xkill on it, say) ends the box as if it was closed,
  // instead of Xlib ending the whole program: tobrin's own connection may be alive, and its
  // notice is still to come.
  XSetIOErrorHandler([](Display*) { return 0; });
  XSetIOErrorExitHandler(
      m_display, [](Display*, void* box) { static_cast<Box*>(box)->m_gone = true; }, this);
  m_errors.emplace(m_display);
  m_screen = DefaultScreen(m_display);
  m_atoms = InternAtoms(XGetXCBConnection(m_display));
  // Centred on the monitor the user is at: where the pointer is.
  const ScreenArea screen{0, 0, DisplayWidth(m_display, m_screen),
                          DisplayHeight(m_display, m_screen)};
  const ScreenArea monitor = OnScreen(
      MonitorUnderPointer(XGetXCBConnection(m_display),
                          static_cast<xcb_window_t>(RootWindow(m_display, m_screen)), screen),
      screen);
  // The text in the desktop's font where it fits the monitor; otherwise in a smaller one, or in
  // the core font, so that the user is told all the same.
  m_font.emplace(m_display, m_screen);
  const bool fontOpened = m_font->Open([&](const BoxFont& font) {
    const BoxLayout layout = LayOutBox(m_request.text, HasIcon(), font);
    return layout.width <= monitor.width && layout.height <= monitor.height;
  });
  if (!fontOpened) return "the X server has no font for it";
  m_layout = LayOutBox(m_request.text, HasIcon(), *m_font);
  m_colours.emplace(m_display, m_screen);
  // A key held down repeats as presses alone, not as release and press again: OK closes on the
  // release of the key that pressed it.
  XkbSetDetectableAutoRepeat(m_display, True, nullptr);
  m_window.emplace(m_display, m_screen, m_atoms);
  const ScreenArea at = PlaceOnMonitor(monitor, screen, m_layout.width, m_layout.height);
  if (!m_window->Create(at, m_layout, m_colours->Pixel(kFace)) ||
      !m_font->AttachTo(m_window->Id(), m_window->Gc())) {
    return "its window could not be made";
  }
  m_window->SetWindowManagerHints(m_request, m_layout);
  m_window->SetProbeProperties(m_request, m_layout);
  // The one wait before the box shows: whether the server made its window.
  if (m_errors->Failed()) return "the X server refused its window";
  m_window->Map();
  return nullptr;
}

void Box::Run() {
  const BoxCanvas canvas{m_display, m_window->Id(), m_window->Gc(), *m_colours, *m_font};
  RunBoxEvents(m_display, *m_window, m_layout, m_atoms, m_gone,
               [&](bool pressed) { DrawBox(canvas, m_layout, m_request.icon, pressed); });
}

}  // namespace

const char* RunMessageBox(const char* displayName, const MessageBoxRequest& request) {
  std::string why;
  if (RunToolkitBox(request, why) == ToolkitBoxResult::kAnswered) return nullptr;
  Box box(request);
  if (const char* failure = box.Open(displayName)) return failure;
  // Said only once the drawn box stands: where neither could be shown, the caller says so.
  std::fprintf(stderr, "tobrin: %s: the box is drawn by tobrin itself\n", why.c_str());
  box.Run();
  return nullptr;
}

}  // namespace tobrin::x11
