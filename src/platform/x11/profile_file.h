#pragma once

#include <cstddef>
#include <string>

#include "platform/shared/profile_reader.h"

namespace tobrin::x11 {

// Reads a profile file a buffer at a time into a look-up, without holding the file, and stops
// once the look-up has its answer. False when there is no regular file to read: a missing file,
// a folder, a pipe or a device (a pipe with no writer would block forever), or one that cannot
// be read. Reads at most maxBytes. error, when given, receives the errno of an open or read that
// failed although the file may well be there (no descriptor left, no permission, an I/O error),
// and 0 otherwise: a missing file is no error.
bool ReadProfileFile(const std::string& path, std::size_t maxBytes, ProfileLookup& lookup,
                     int* error = nullptr);

}  // namespace tobrin::x11
