#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace tobrin::x11 {

enum class MessageBoxIcon { kNone, kInformation, kError };

struct MessageBoxRequest {
  Window owner = 0;     // the window it belongs to, or 0
  std::string caption;  // UTF-8
  std::string text;     // UTF-8; '\n' breaks lines
  MessageBoxIcon icon = MessageBoxIcon::kNone;
  // The program's icon for title bars and task bars, as _NET_WM_ICON data; none when empty.
  const std::uint32_t* windowIcon = nullptr;
  std::uint32_t windowIconItems = 0;
};

// Shows a modal dialog with the caption as its title, the text, the icon and one OK button, on a
// connection of its own to the display, and returns when OK was pressed: by Return, Space or
// Escape (once the key is let go, so that its release does not reach the next window), a click
// on OK, the window manager's close, or another client destroying the box. Every size follows
// the font, which follows Xft.dpi. False when it could not be shown.
bool RunMessageBox(const char* displayName, const MessageBoxRequest& request);

}  // namespace tobrin::x11
