// How the Linux program splits a configured command into the program and its arguments: at
// blanks and tabs outside double quotes, as the Windows program's start does; quotes group and
// are dropped, a pair of them makes an empty word, backslashes are plain characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/command_start.h"

namespace tobrin::x11 {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(CommandSplitTest, SplitsAtBlanksAndTabsOutsideQuotes) {
  const SplitCase kCases[] = {
      {"", {}},
      {"   \t ", {}},
      {"setup", {"setup"}},
      {"  setup  --quiet  ", {"setup", "--quiet"}},
      {"setup\t-a\t\t-b", {"setup", "-a", "-b"}},
      {"\"my setup\" --quiet", {"my setup", "--quiet"}},
      {"setup \"a b\"c d", {"setup", "a bc", "d"}},
      {"pre\"mid dle\"post", {"premid dlepost"}},
      {"setup \"\" x", {"setup", "", "x"}},
      {"setup \"\"\"\" x", {"setup", "", "x"}},
      {"setup \"a\"\"b\"", {"setup", "ab"}},
      {"setup \"unclosed quote", {"setup", "unclosed quote"}},
      {"setup \"tab\tinside\"", {"setup", "tab\tinside"}},
      {"C:\\Bonus\\setup.exe \\\"x\\\"", {"C:\\Bonus\\setup.exe", "\\x\\"}},
      {"./dir\\ name/setup", {"./dir\\", "name/setup"}},
  };
  for (const SplitCase& c : kCases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << "line: " << c.line;
  }
}

}  // namespace
}  // namespace tobrin::x11
