#pragma once

#include "platform/x11/box/box_request.h"

namespace tobrin::x11 {

// Shows a modal dialog with the caption as its title, the text, the icon and one OK button, on a
// connection of its own to the display, and returns when OK was pressed (see RunBoxEvents) or the
// box's connection was closed: null then. Every size follows the font, which follows Xft.dpi.
// When it cannot be shown, returns why, for the line that stands in for it.
const char* RunMessageBox(const char* displayName, const MessageBoxRequest& request);

}  // namespace tobrin::x11
