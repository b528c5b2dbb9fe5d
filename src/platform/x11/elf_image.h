#pragma once

#include <string>

namespace tobrin::x11 {

// Whether the open file is a whole shared object of this program's kind: an ELF header of this
// machine and class, and every part the headers name within the file. The loader maps a library
// without reading it through, so one cut short kills the program with SIGBUS when a missing page
// is first touched; this check reads only the headers. On false, why says what is wrong.
bool IsWholeSharedObject(int fd, const std::string& path, std::string& why);

}  // namespace tobrin::x11
