#pragma once

#include <cstdint>
#include <string>

namespace tobrin::x11 {

// What the program and its box library agree on: the request, the library's name and its entry.
// The box lives in a library of its own, tobrin-box.so, with Xlib and what it brings: the program
// loads it only when it shows a box, so that its every run does not pay for them.

enum class MessageBoxIcon { kNone, kInformation, kError };

struct MessageBoxRequest {
  std::uint32_t owner = 0;  // the X window it belongs to, or 0
  std::string caption;      // UTF-8
  std::string text;         // UTF-8; '\n' breaks lines
  MessageBoxIcon icon = MessageBoxIcon::kNone;
  // The program's icon for title bars and task bars, as _NET_WM_ICON data; none when empty.
  const std::uint32_t* windowIcon = nullptr;
  std::uint32_t windowIconItems = 0;
};

inline constexpr char kBoxLibraryName[] = "tobrin-box.so";
// What the library exports: the box on the default display; 1 when the box was shown and
// answered, 0 when it could not be shown (standard error said why), -1 when memory ran out.
inline constexpr char kBoxEntryName[] = "tobrin_run_message_box";
using BoxEntry = int (*)(const MessageBoxRequest* request);

// Writes the line that stands in for a box that could not be shown, and why, to standard error.
void SayNoBoxWasShown(const MessageBoxRequest& request, const char* why);

}  // namespace tobrin::x11
