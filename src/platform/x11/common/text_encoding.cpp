/*
 * Converts text between Latin-1 and UTF-8. Each Latin-1 byte is one code point, so a byte of 0x80
 * or more becomes two UTF-8 bytes. The way back, only the lead bytes 0xC2 and 0xC3 give a Latin-1
 * character.
 */
#include "platform/x11/common/text_encoding.h"

#include <algorithm>

namespace tobrin::x11 {

std::string Latin1ToUtf8(const char* text) {
  std::string utf8;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    if (ch < 0x80) {
      utf8 += static_cast<char>(ch);
    } else {
      // Example: 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (ch >> 6));
      utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return utf8;
}

std::string Utf8ToLatin1(const std::string& utf8) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x80) {
      latin1 += static_cast<char>(lead);
    } else if (length == 2 && lead >= 0xC2 && lead <= 0xC3 && i + 1 < utf8.size()) {
      latin1 += static_cast<char>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
    } else {
      latin1 += '?';
    }
    // The step is clipped to the bytes left, so a sequence cut off at the end stops the loop
    // instead of reading past the string.
    i += std::min(length, utf8.size() - i);
  }
  return latin1;
}

}  // namespace tobrin::x11
