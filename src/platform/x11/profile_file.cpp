/*
 * Opens the path without blocking, goes on only for a regular file, and feeds the look-up chunks
 * of at most 64 KiB until the file ends, maxBytes are taken or Feed returns false; Finish runs in
 * each of those cases, while a failed open, stat or read returns false without it.
 */
#include "platform/x11/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tobrin::x11 {

bool ReadProfileFile(const std::string& path, std::size_t maxBytes, ProfileLookup& lookup,
                     int* error) {
  if (error != nullptr) *error = 0;
  // Not blocking on open: a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOENT and ENOTDIR only mean there is no file, which is not reported as an error.
    if (error != nullptr && errno != ENOENT && errno != ENOTDIR) *error = errno;
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  char buffer[65536];
  std::size_t total = 0;
  bool read = true;
  while (total < maxBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read = n == 0;
      if (!read && error != nullptr) *error = errno;
      break;
    }
    // The last chunk is cut to the limit: with maxBytes 100000, Feed gets 65536 bytes, then 34464.
    const std::size_t taken = std::min(static_cast<std::size_t>(n), maxBytes - total);
    total += taken;
    if (!lookup.Feed(buffer, taken)) break;
  }
  ::close(fd);
  if (!read) return false;
  lookup.Finish();
  return true;
}

}  // namespace tobrin::x11
