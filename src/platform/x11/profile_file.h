#pragma once

#include <optional>
#include <string>

namespace tobrin::x11 {

// Reads a profile file whole, or gives nothing when there is no regular file to read: a
// missing file, a folder, a pipe or a device (a pipe with no writer would block forever), or
// one that cannot be read. Reads at most maxBytes.
std::optional<std::string> ReadProfileFile(const std::string& path, std::size_t maxBytes);

}  // namespace tobrin::x11
