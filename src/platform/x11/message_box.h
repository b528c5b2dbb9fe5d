#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tobrin::x11 {

enum class MessageBoxIcon { kNone, kInformation, kError };

struct MessageBoxRequest {
  Window owner = 0;     // the window it belongs to, or 0
  std::string caption;  // UTF-8
  std::string text;     // UTF-8; '\n' breaks lines
  MessageBoxIcon icon = MessageBoxIcon::kNone;
};

// Shows a modal dialog with the caption as its title, the text, the icon and one OK button, on a
// connection of its own to the display, and returns when OK was pressed: by Return, Space,
// Escape, a click on OK, or the window manager's close. False when it could not be shown.
bool RunMessageBox(const char* displayName, const MessageBoxRequest& request);

}  // namespace tobrin::x11
