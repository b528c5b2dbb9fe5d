#pragma once

#include <X11/Xlib.h>

#include <chrono>

#include "platform/x11/box/box_layout.h"
#include "platform/x11/box/box_request.h"
#include "platform/x11/box/monitor_area.h"
#include "platform/x11/common/x_atoms.h"

namespace tobrin::x11 {

// The box's window and its graphics context, destroyed with the object.
class BoxWindow {
 public:
  BoxWindow(Display* display, int screen, const Atoms& atoms)
      : m_display(display), m_screen(screen), m_atoms(atoms) {}
  ~BoxWindow();
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  // Makes the window at that place, in the layout's size, with the face colour behind it and the
  // events the box answers selected; false when it cannot be made.
  bool Create(const ScreenArea& at, const BoxLayout& layout, unsigned long background);
  // What window managers read: the caption, the class, the owner, a modal dialog of fixed size,
  // the close protocol, the program's icon.
  void SetWindowManagerHints(const MessageBoxRequest& request, const BoxLayout& layout);
  // Test hooks: what the box says and where its button is, for programs that look at it from
  // outside (_TOBRIN_MESSAGE_TEXT, _TOBRIN_MESSAGE_ICON, _TOBRIN_MESSAGE_BUTTON).
  void SetProbeProperties(const MessageBoxRequest& request, const BoxLayout& layout);
  // Asks for it to be shown; the event loop takes the MapNotify.
  void Map();
  // Asks again once next has passed, unless a window manager has taken it in (WM_STATE).
  void MapAgainAfter(std::chrono::steady_clock::time_point& next);
  // Takes the keyboard's focus, and asks the window manager to activate it.
  void TakeFocus();
  bool IsDestroyedBy(const XEvent& event) const;

  Window Id() const { return m_window; }
  GC Gc() const { return m_gc; }

 private:
  Display* m_display;
  int m_screen;
  const Atoms& m_atoms;
  Window m_window = 0;
  GC m_gc = nullptr;
};

// Until the box has been shown once, it asks again this often, unless a window manager has
// taken it in (WM_STATE): one that hung and was replaced lost the first request, and its
// successor only takes in windows already shown. One that has taken it in shows it in its own
// time, and is not asked twice.
inline constexpr std::chrono::milliseconds kMapAgain{5000};

}  // namespace tobrin::x11
