#pragma once

#include <dlfcn.h>

namespace tobrin::x11 {

// Looks a symbol up in a library loaded with dlopen, typed as the caller holds it; false when the
// library lacks it.
template <class Symbol>
bool ResolveSymbol(void* library, const char* name, Symbol& symbol) {
  symbol = reinterpret_cast<Symbol>(::dlsym(library, name));
  return symbol != nullptr;
}

}  // namespace tobrin::x11
