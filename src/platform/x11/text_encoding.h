#pragma once

#include <string>

namespace tobrin::x11 {

// The program's texts are 8-bit text in the system's code page, taken here as Latin-1; X11
// titles and Xft take UTF-8.
std::string Latin1ToUtf8(const char* text);

}  // namespace tobrin::x11
