#pragma once

#include <string>

namespace tobrin::x11 {

// Opens a file whose contents the program is about to run (a library), read-only, only if no
// other user could have put it there or changed it: the file is regular, owned by root or by
// this user and writable by neither its group nor others, and so is every folder above it, but
// for folders with the sticky bit (/tmp), where nobody can replace what another user made.
// Symbolic links are followed first, and the folders of the real path are checked. Returns the
// descriptor, or -1 with the reason in why. A FIFO or a device is refused without being waited
// on.
int OpenTrustedFile(const std::string& path, std::string& why);

}  // namespace tobrin::x11
