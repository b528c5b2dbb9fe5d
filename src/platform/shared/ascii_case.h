#pragma once

#include <string>
#include <string_view>

namespace tobrin {

// Letter case as Win32 compares names of windows, classes, messages and profile entries here:
// only the letters a to z have another case; every other byte stays what it is.
inline char ToUpperAscii(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

inline std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = ToUpperAscii(ch);
  return upper;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace tobrin
