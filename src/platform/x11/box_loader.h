#pragma once

#include <string>

#include "platform/x11/box/box_request.h"

namespace tobrin::x11 {

// Loads the box library from the folder it is installed in (from the build tree's when the
// program runs there), after checking that nobody else could have put it there and that it is
// whole, and shows the box; where the library cannot be loaded, says so on standard error with
// the box's caption and text. Throws std::bad_alloc when memory ran out in the box.
bool ShowMessageBox(const std::string& programFolder, const MessageBoxRequest& request);

}  // namespace tobrin::x11
