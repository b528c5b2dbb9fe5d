#include "platform/x11/box_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "platform/x11/elf_image.h"
#include "platform/x11/trusted_file.h"

namespace tobrin::x11 {

namespace {

// The folder the box library is loaded from: the build tree's own when the program runs from it,
// else where it is installed, both fixed when the program was built. Never a folder found from
// where the program was copied to: a copy in a folder of a world-writable one (/tmp/game/tobrin)
// would otherwise run a library anyone can put in /tmp/lib.
std::string BoxLibraryFolder(const std::string& programFolder) {
  const std::string buildFolder = TOBRIN_BOX_BUILD_DIR;
  if (!buildFolder.empty() && !programFolder.empty()) {
    char* real = ::realpath(buildFolder.c_str(), nullptr);
    const bool fromBuildTree = real != nullptr && programFolder == real;
    std::free(real);
    if (fromBuildTree) return buildFolder;
  }
  return TOBRIN_BOX_INSTALLED_DIR;
}

// The entry of the box library, loaded once; null with the reason in why when it cannot be.
// The file is checked before the loader maps it (nobody else could have put it there, and it is
// whole) and loaded through the descriptor that was checked, so that it cannot be swapped after.
BoxEntry Load(const std::string& programFolder, std::string& why) {
  const std::string path = BoxLibraryFolder(programFolder) + "/" + kBoxLibraryName;
  const int fd = OpenTrustedFile(path, why);
  if (fd < 0) return nullptr;
  void* library = nullptr;
  if (IsWholeSharedObject(fd, path, why)) {
    library = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      why = path + ": " + (error != nullptr ? error : "cannot be loaded");
    }
  }
  ::close(fd);
  if (library == nullptr) return nullptr;
  if (auto entry = reinterpret_cast<BoxEntry>(::dlsym(library, kBoxEntryName))) return entry;
  why = path + " has no " + kBoxEntryName;
  ::dlclose(library);
  return nullptr;
}

}  // namespace

bool ShowMessageBox(const std::string& programFolder, const MessageBoxRequest& request) {
  static std::string why;
  static const BoxEntry entry = Load(programFolder, why);
  if (entry == nullptr) {
    SayNoBoxWasShown(request, ("its library cannot be loaded: " + why).c_str());
    return false;
  }
  const int shown = entry(&request);
  if (shown < 0) throw std::bad_alloc();
  return shown > 0;
}

}  // namespace tobrin::x11
