/*
 * Resolves the path to its real form and checks every folder on it. It then opens the file without
 * blocking and checks the open descriptor itself, so the type, owner and mode tested belong to the
 * file that is returned. The caller owns that descriptor.
 */
#include "platform/x11/trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tobrin::x11 {

namespace {

bool OwnedByRootOrMe(const struct stat& status) {
  return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// Why nobody else may change what the folders of this real path hold, or empty.
std::string UntrustedFolder(const std::string& realPath) {
  // Visits "/" and then each prefix that ends before a slash: for /home/u/lib.so that is /, /home
  // and /home/u. The file itself is checked later, on its descriptor.
  for (std::string::size_type slash = 0; slash != std::string::npos;
       slash = realPath.find('/', slash + 1)) {
    const std::string folder = slash == 0 ? "/" : realPath.substr(0, slash);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return folder + ": " + std::strerror(errno);
    if (!OwnedByRootOrMe(status)) return "the folder " + folder + " belongs to another user";
    // A folder that its group or others can write to passes only with the sticky bit, as /tmp has.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
      return "others can write to the folder " + folder;
    }
  }
  return std::string();
}

}  // namespace

int OpenTrustedFile(const std::string& path, std::string& why) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) {
    why = path + ": " + std::strerror(errno);
    return -1;
  }
  const std::string realPath(real.get());
  why = UntrustedFolder(realPath);
  if (!why.empty()) return -1;
  // Not blocking: opening a FIFO would wait for a writer.
  const int fd = ::open(realPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = realPath + ": " + std::strerror(errno);
    return -1;
  }
  // fstat reads the file that was opened, not whatever the path names now.
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    why = realPath + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    why = realPath + " is not a regular file";
  } else if (!OwnedByRootOrMe(status)) {
    why = realPath + " belongs to another user";
  } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = "others can write to " + realPath;
  } else {
    return fd;
  }
  ::close(fd);
  // Every refusal after the open closes the descriptor before returning -1.
  return -1;
}

}  // namespace tobrin::x11
