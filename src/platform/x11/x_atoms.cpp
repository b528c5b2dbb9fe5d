#include "platform/x11/x_atoms.h"

namespace tobrin::x11 {

Atoms Atoms::Intern(Display* display) {
  // The order of the names is the order of the members.
  const char* names[] = {
      "WM_STATE",
      "WM_PROTOCOLS",
      "WM_DELETE_WINDOW",
      "UTF8_STRING",
      "_NET_WM_NAME",
      "_NET_WM_ICON",
      "_NET_SUPPORTED",
      "_NET_SUPPORTING_WM_CHECK",
      "_NET_ACTIVE_WINDOW",
      "_NET_WM_STATE",
      "_NET_WM_STATE_HIDDEN",
      "_NET_WM_STATE_MODAL",
      "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_DIALOG",
      // What a box shows, for programs that look at it from outside (tests, accessibility).
      "_TOBRIN_MESSAGE_TEXT",
      "_TOBRIN_MESSAGE_ICON",
      "_TOBRIN_MESSAGE_BUTTON",
  };
  constexpr int kCount = sizeof names / sizeof names[0];
  static_assert(sizeof(Atoms) == kCount * sizeof(Atom), "one name for each member");
  Atoms atoms{};
  XInternAtoms(display, const_cast<char**>(names), kCount, False, &atoms.WM_STATE);
  return atoms;
}

}  // namespace tobrin::x11
