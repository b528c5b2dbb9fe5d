/*
 * Loads libXft at run time and resolves the eight Xft functions into one table. Get loads it once
 * a process and hands out that same table, or null when the library or any of the functions cannot
 * be found.
 */
#include "platform/x11/xft_library.h"

#include <dlfcn.h>

#include "platform/x11/library_symbol.h"

namespace tobrin::x11 {

namespace {

const XftLibrary* Load() {
  void* library = ::dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  // Static, so the pointer returned outlives Load. The && chain stops at the first lookup that
  // reports failure.
  static XftLibrary xft{};
  const bool complete = ResolveSymbol(library, "XftFontOpenName", xft.FontOpenName) &&
                        ResolveSymbol(library, "XftFontClose", xft.FontClose) &&
                        ResolveSymbol(library, "XftColorAllocValue", xft.ColorAllocValue) &&
                        ResolveSymbol(library, "XftColorFree", xft.ColorFree) &&
                        ResolveSymbol(library, "XftDrawCreate", xft.DrawCreate) &&
                        ResolveSymbol(library, "XftDrawDestroy", xft.DrawDestroy) &&
                        ResolveSymbol(library, "XftDrawStringUtf8", xft.DrawStringUtf8) &&
                        ResolveSymbol(library, "XftTextExtentsUtf8", xft.TextExtentsUtf8);
  // Kept loaded for the life of the process: its font caches are in use until the end.
  return complete ? &xft : nullptr;
}

}  // namespace

const XftLibrary* XftLibrary::Get() {
  // A function-local static: Load runs once, even when it gave null, and later calls return that
  // same result.
  static const XftLibrary* const library = Load();
  return library;
}

}  // namespace tobrin::x11
