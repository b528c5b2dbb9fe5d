#pragma once

#include <string>

#include "platform/x11/box/box_request.h"

namespace tobrin::x11 {

enum class ToolkitBoxResult {
  kAnswered,     // shown, and ended: OK, Return, Space, Escape, the close button, or its end
  kUnavailable,  // not shown (why says why): the caller draws its own
};

// Shows the box as a GTK 3 dialog where GTK is installed: the desktop's theme, font and scale,
// and what screen readers read (a dialog named by the caption, the text, an OK button). It runs
// in a child process of its own, so that what GTK does to a process it cannot go on in (it ends
// it when its display connection is lost, aborts when memory runs out) never ends tobrin's run
// before its notice.
ToolkitBoxResult RunToolkitBox(const MessageBoxRequest& request, std::string& why);

}  // namespace tobrin::x11
