#include "platform/x11/box/box_events.h"

#include <X11/keysym.h>

#include <chrono>

#include "platform/x11/common/wait_readable.h"

namespace tobrin::x11 {

void RunBoxEvents(Display* display, BoxWindow& window, const BoxLayout& layout, const Atoms& atoms,
                  const bool& gone, const std::function<void(bool)>& draw) {
  auto mapAgain = std::chrono::steady_clock::now() + kMapAgain;
  bool shown = false;         // mapped at least once
  bool pressed = false;       // OK is down
  KeySym keyDown = NoSymbol;  // the key that pressed OK, closing it when let go
  while (!gone) {
    // Events are read only once they are there: on a connection closed under the box Xlib
    // reports the error (gone) instead of handing out an event.
    if (XPending(display) == 0) {
      if (gone) return;
      if (!shown) window.MapAgainAfter(mapAgain);
      WaitReadable(ConnectionNumber(display),
                   shown ? std::chrono::steady_clock::now() + std::chrono::hours(1) : mapAgain);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (window.IsDestroyedBy(event)) return;
    switch (event.type) {
      case MapNotify:
        // The focus, the first time it is shown (not when the user shows it again).
        if (!shown) {
          shown = true;
          window.TakeFocus();
        }
        break;
      case Expose:
        if (event.xexpose.count == 0) draw(pressed);
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape) {
          keyDown = key;
          pressed = true;
          draw(pressed);
        }
        break;
      }
      case KeyRelease:
        // Only the release of a key pressed in the box: one pressed elsewhere before the box
        // took the focus does not answer it.
        if (keyDown != NoSymbol && XLookupKeysym(&event.xkey, 0) == keyDown) return;
        break;
      case ButtonPress:
        if (event.xbutton.button == Button1 && layout.OnButton(event.xbutton.x, event.xbutton.y)) {
          pressed = true;
          draw(pressed);
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && pressed) {
          if (layout.OnButton(event.xbutton.x, event.xbutton.y)) return;
          pressed = false;
          draw(pressed);
        }
        break;
      case ClientMessage:
        if (event.xclient.message_type == atoms.WM_PROTOCOLS &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms.WM_DELETE_WINDOW) {
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace tobrin::x11
