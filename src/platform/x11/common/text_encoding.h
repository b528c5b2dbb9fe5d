#pragma once

#include <string>

namespace tobrin::x11 {

// The program's texts are 8-bit text in the system's code page, taken here as Latin-1; X11
// titles and Xft take UTF-8.
std::string Latin1ToUtf8(const char* text);

// The way back, for the server's core fonts: characters above 0xFF, and bytes that are no UTF-8,
// become '?'.
std::string Utf8ToLatin1(const std::string& utf8);

}  // namespace tobrin::x11
