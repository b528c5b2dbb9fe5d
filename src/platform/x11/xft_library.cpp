#include "platform/x11/xft_library.h"

#include <dlfcn.h>

namespace tobrin::x11 {

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

const XftLibrary* Load() {
  void* library = ::dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static XftLibrary xft{};
  const bool complete = Resolve(library, "XftFontOpenName", xft.FontOpenName) &&
                        Resolve(library, "XftFontClose", xft.FontClose) &&
                        Resolve(library, "XftColorAllocValue", xft.ColorAllocValue) &&
                        Resolve(library, "XftColorFree", xft.ColorFree) &&
                        Resolve(library, "XftDrawCreate", xft.DrawCreate) &&
                        Resolve(library, "XftDrawDestroy", xft.DrawDestroy) &&
                        Resolve(library, "XftDrawStringUtf8", xft.DrawStringUtf8) &&
                        Resolve(library, "XftTextExtentsUtf8", xft.TextExtentsUtf8);
  // Kept loaded for the life of the process: its font caches are in use until the end.
  return complete ? &xft : nullptr;
}

}  // namespace

const XftLibrary* XftLibrary::Get() {
  static const XftLibrary* const library = Load();
  return library;
}

}  // namespace tobrin::x11
