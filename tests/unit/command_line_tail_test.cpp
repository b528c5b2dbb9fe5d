#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/command_line_tail.h"
#include "recording_platform.h"

namespace tobrin::test {
namespace {

// Lead bytes as in the Japanese code page, so a quote can be the second byte of a character.
bool IsShiftJisLeadByte(BYTE ch) {
  return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
}
bool IsNeverLeadByte(BYTE) { return false; }

struct TailCase {
  const char* line;
  LeadByteTest isLeadByte;
  const char* tail;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << Quote(c.line); }

class CommandLineTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandLineTailTest, CutsTheProgramNameAndTheBlanksAfterIt) {
  const LPCSTR line = GetParam().line;
  const LPCSTR tail = AfxCommandLineTail(line, GetParam().isLeadByte);
  // The tail is the end of the line itself, not a copy.
  ASSERT_GE(tail, line);
  ASSERT_LE(tail, line + std::char_traits<char>::length(line));
  EXPECT_STREQ(tail, GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTailTest,
    ::testing::Values(TailCase{"tobrin.exe /M=X /D=5", IsNeverLeadByte, "/M=X /D=5"},
                      TailCase{"\"C:\\Program Files\\tobrin.exe\" /M=X", IsNeverLeadByte, "/M=X"},
                      TailCase{"\"C:\\a b\\tobrin.exe\"/M=X", IsNeverLeadByte, "/M=X"},
                      TailCase{"\"C:\\unclosed /M=X", IsNeverLeadByte, ""},
                      TailCase{"tobrin.exe", IsNeverLeadByte, ""},
                      TailCase{"tobrin.exe  \t\r\n /D=1 \"a b\" ", IsNeverLeadByte,
                               "/D=1 \"a b\" "},
                      TailCase{"tobrin.exe\t/M=X", IsNeverLeadByte, "/M=X"},
                      TailCase{"t\xe9st.exe /M=X", IsNeverLeadByte, "/M=X"},
                      TailCase{"  tobrin.exe /M", IsNeverLeadByte, "tobrin.exe /M"},
                      TailCase{"", IsNeverLeadByte, ""},
                      TailCase{"\"\" /M=X", IsNeverLeadByte, "/M=X"},
                      TailCase{"\"C:\\\x83\"x.exe\" /M=X", IsShiftJisLeadByte, "/M=X"},
                      TailCase{"\"C:\\\x83\"x.exe\" /M=X", IsNeverLeadByte, "x.exe\" /M=X"},
                      TailCase{"\"C:\\\x83", IsShiftJisLeadByte, ""},
                      TailCase{"\"C:\\\x83\" /M=X", nullptr, "/M=X"}));

}  // namespace
}  // namespace tobrin::test
