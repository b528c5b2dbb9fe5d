#include "platform/x11/box_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <new>

namespace tobrin::x11 {

namespace {

// The entry of the box library, loaded once; null with the reason in why when it cannot be.
BoxEntry Load(const std::string& programFolder, std::string& why) {
  for (const std::string& folder :
       {programFolder, programFolder + "/../" + TOBRIN_BOX_INSTALL_DIR}) {
    const std::string path = folder + "/" + kBoxLibraryName;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      if (why.empty() && error != nullptr) why = error;
      continue;
    }
    if (auto entry = reinterpret_cast<BoxEntry>(::dlsym(library, kBoxEntryName))) return entry;
    why = path + " has no " + kBoxEntryName;
    ::dlclose(library);
  }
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

void SayNoBoxWasShown(const MessageBoxRequest& request, const char* why) {
  // Where a terminal or a session log may show it, and why nothing was shown.
  std::fprintf(stderr, "tobrin: no box could be shown (%s): %s: %s\n", why, request.caption.c_str(),
               request.text.c_str());
}

}  // namespace tobrin::x11
