#pragma once

#include <X11/Xlib.h>

namespace tobrin::x11 {

// The atoms the binding uses, interned in one round trip.
struct Atoms {
  Atom WM_STATE;
  Atom WM_PROTOCOLS;
  Atom WM_DELETE_WINDOW;
  Atom UTF8_STRING;
  Atom NET_WM_NAME;
  Atom NET_WM_ICON;
  Atom NET_SUPPORTED;
  Atom NET_SUPPORTING_WM_CHECK;
  Atom NET_ACTIVE_WINDOW;
  Atom NET_WM_STATE;
  Atom NET_WM_STATE_HIDDEN;
  Atom NET_WM_STATE_MODAL;
  Atom NET_WM_WINDOW_TYPE;
  Atom NET_WM_WINDOW_TYPE_DIALOG;
  Atom TOBRIN_MESSAGE_TEXT;
  Atom TOBRIN_MESSAGE_ICON;
  Atom TOBRIN_MESSAGE_BUTTON;

  static Atoms Intern(Display* display);
};

}  // namespace tobrin::x11
