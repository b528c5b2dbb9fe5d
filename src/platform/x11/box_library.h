#pragma once

#include <string>

#include "platform/x11/message_box.h"

namespace tobrin::x11 {

// The message box lives in a library of its own, tobrin-box.so, with Xlib and what it brings:
// the program loads it only when it shows a box, so that its every run does not pay for them.
inline constexpr char kBoxLibraryName[] = "tobrin-box.so";
// What the library exports: RunMessageBox on the default display; 1 when the box was shown and
// answered, 0 when it could not be shown, -1 when memory ran out.
inline constexpr char kBoxEntryName[] = "tobrin_run_message_box";
using BoxEntry = int (*)(const MessageBoxRequest* request);

// Loads the box library from the folder it is installed in (from the build tree's when the
// program runs there), after checking that nobody else could have put it there and that it is
// whole, and shows the box; where the library cannot be loaded, says so on standard error with
// the box's caption and text. Throws std::bad_alloc when
// memory ran out in the box.
bool ShowMessageBox(const std::string& programFolder, const MessageBoxRequest& request);

// The line that stands in for a box that could not be shown, and why.
void SayNoBoxWasShown(const MessageBoxRequest& request, const char* why);

}  // namespace tobrin::x11
