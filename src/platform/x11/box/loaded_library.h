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

// Loads a library by its file name and fills table with its functions (resolve(library, table)
// looks each up with ResolveSymbol and says whether all were there). The table when they were;
// null when the library cannot be loaded or lacks one, and the library is let go. A library
// loaded so stays for the life of the process: what it made (font caches) is in use until the end.
template <class Table, class Resolve>
const Table* LoadLibraryTable(const char* fileName, Table& table, Resolve resolve) {
  void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  if (resolve(library, table)) return &table;
  ::dlclose(library);
  return nullptr;
}

}  // namespace tobrin::x11
