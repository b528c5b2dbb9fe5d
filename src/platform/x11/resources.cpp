#include "platform/x11/x11_platform.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared/profile_reader.h"
#include "platform/shared/string_table.h"
#include "platform/x11/profile_file.h"
#include "platform/x11/program_icons.h"

namespace tobrin {

int X11Platform::LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (hInstance != kModule) {
    if (lpBuffer != nullptr && cchBufferMax > 0) lpBuffer[0] = '\0';
    return 0;
  }
  return CopyStringTableRow(uID, lpBuffer, cchBufferMax);
}

HICON X11Platform::LoadIconA(HINSTANCE hInstance, UINT iconId) {
  if (hInstance != kModule) return nullptr;
  return reinterpret_cast<HICON>(const_cast<x11::IconImages*>(x11::ProgramIcon(iconId)));
}

DWORD X11Platform::GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                            LPSTR lpReturnedString, DWORD nSize,
                                            LPCSTR lpFileName) {
  // The file name is written the Windows way: '\' separates folders.
  std::string path = lpFileName != nullptr ? lpFileName : "";
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  // A configuration file is small; what lies beyond 16 MiB is not read. The file is read a
  // buffer at a time, never held whole.
  ProfileLookup lookup(lpAppName != nullptr ? lpAppName : "",
                       lpKeyName != nullptr ? lpKeyName : "");
  std::optional<std::string_view> value;
  int error = 0;
  if (x11::ReadProfileFile(path, 16u << 20, lookup, &error) && lookup.Value()) {
    value = *lookup.Value();
  }
  // A file that is there but cannot be read reads as empty, as on Windows; the user is told why.
  if (error != 0)
    std::fprintf(stderr, "tobrin: cannot read %s: %s\n", path.c_str(), std::strerror(error));
  return CopyProfileString(value ? *value : std::string_view(lpDefault != nullptr ? lpDefault : ""),
                           lpReturnedString, nSize);
}

}  // namespace tobrin
