// The command-line tail over arbitrary process command lines, in a double-byte code page.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/command_line_tail.h"

namespace {
bool IsShiftJisLeadByte(tobrin::BYTE ch) {
  return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  const std::size_t length = std::strlen(line.data());
  for (tobrin::LeadByteTest test :
       {IsShiftJisLeadByte, static_cast<tobrin::LeadByteTest>(nullptr)}) {
    const char* tail = tobrin::AfxCommandLineTail(line.data(), test);
    if (tail < line.data() || tail > line.data() + length) std::abort();
    // The tail never starts with a blank or a control character.
    const unsigned char first = static_cast<unsigned char>(*tail);
    if (first != 0 && first <= ' ') std::abort();
    // An unquoted name ends at the first blank or control character.
    if (line[0] != '"' && tail != line.data() + length) {
      bool sawSeparator = false;
      for (const char* p = line.data(); p < tail; ++p) {
        if (static_cast<unsigned char>(*p) <= ' ') sawSeparator = true;
      }
      if (!sawSeparator) std::abort();
    }
  }
  return 0;
}
