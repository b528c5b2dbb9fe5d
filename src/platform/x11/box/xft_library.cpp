/*
 * Fills the table of Xft functions the box draws with from libXft.so.2 on the first request, and
 * hands the same table, or null, to every later caller.
 */
#include "platform/x11/box/xft_library.h"

#include "platform/x11/box/loaded_library.h"

namespace tobrin::x11 {

namespace {

// The && chain stops at the first name not found and returns false, so the remaining fields stay
// unresolved.
bool ResolveXft(void* library, XftLibrary& xft) {
  return ResolveSymbol(library, "XftFontOpenName", xft.FontOpenName) &&
         ResolveSymbol(library, "XftFontClose", xft.FontClose) &&
         ResolveSymbol(library, "XftColorAllocValue", xft.ColorAllocValue) &&
         ResolveSymbol(library, "XftColorFree", xft.ColorFree) &&
         ResolveSymbol(library, "XftDrawCreate", xft.DrawCreate) &&
         ResolveSymbol(library, "XftDrawDestroy", xft.DrawDestroy) &&
         ResolveSymbol(library, "XftDrawStringUtf8", xft.DrawStringUtf8) &&
         ResolveSymbol(library, "XftTextExtentsUtf8", xft.TextExtentsUtf8);
}

}  // namespace

const XftLibrary* XftLibrary::Get() {
  static XftLibrary xft{};
  // A function-local static is set once, so loading is tried only on the first call; later calls
  // return that same result, null included.
  static const XftLibrary* const library = LoadLibraryTable("libXft.so.2", xft, ResolveXft);
  return library;
}

}  // namespace tobrin::x11
