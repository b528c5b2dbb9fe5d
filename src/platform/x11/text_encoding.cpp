/*
 * Turns each byte into the Unicode code point of the same value; a null pointer gives an empty
 * string.
 */
#include "platform/x11/text_encoding.h"

namespace tobrin::x11 {

std::string Latin1ToUtf8(const char* text) {
  std::string utf8;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    if (ch < 0x80) {
      utf8 += static_cast<char>(ch);
    } else {
      // Bytes from 0x80 up take two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
      utf8 += static_cast<char>(0xC0 | (ch >> 6));
      utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return utf8;
}

}  // namespace tobrin::x11
