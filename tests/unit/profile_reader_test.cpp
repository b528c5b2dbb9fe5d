/*
 * Checks that CopyProfileString copies at most one less than the capacity, ends the buffer with a
 * terminator and returns the count copied.
 */
#include <gtest/gtest.h>

#include "platform/shared/profile_reader.h"

namespace tobrin::test {
namespace {

TEST(CopyProfileStringTest, CutsToTheCapacityLessOne) {
  char buffer[4] = "zzz";
  EXPECT_EQ(CopyProfileString("abcdef", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(CopyProfileString("abcdef", buffer, 1), 0u);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace tobrin::test
