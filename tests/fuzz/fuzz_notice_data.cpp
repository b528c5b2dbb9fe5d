// The /D conversion against a plain reference model of its rules.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "notice/notice_data.h"

namespace {

// Skips blanks (space and \t through \r), takes one sign, then digits, wrapping at 2^32:
// "4294967297" gives 1.
std::int32_t Reference(const char* p) {
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  int sign = 1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  std::uint64_t value = 0;  // kept modulo 2^32 by hand
  for (; *p >= '0' && *p <= '9'; ++p)
    value = (value * 10 + static_cast<unsigned>(*p - '0')) % 4294967296ull;
  // Negation modulo 2^32: 5 becomes 4294967291, which reads as -5.
  if (sign < 0) value = (4294967296ull - value) % 4294967296ull;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  // Any difference from the reference on any input aborts.
  if (tobrin::ParseNoticeData(text.data()) != Reference(text.data())) std::abort();
  return 0;
}
