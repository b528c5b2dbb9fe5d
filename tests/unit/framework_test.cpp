#include <gtest/gtest.h>

#include <string>

#include "allocation_control.h"
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_string.h"

namespace tobrin::test {
namespace {

TEST(CStringTest, GrowsOneCharacterAtATimeAndEmpties) {
  CString str;
  EXPECT_STREQ(str, "");
  const std::string text(1000, 'x');
  for (char ch : text) str += ch;
  str += 'y';
  EXPECT_EQ(std::string(str), text + "y");
  EXPECT_EQ(str.GetLength(), 1001);

  str.Empty();
  EXPECT_TRUE(str.IsEmpty());
  EXPECT_STREQ(str, "");
  str += 'z';
  EXPECT_STREQ(str, "z");
}

TEST(CStringTest, FailedGrowthThrowsAndKeepsTheText) {
  CString str;
  for (int i = 0; i < 15; ++i) str += 'a';  // fills the first block
  {
    FailingAllocations failing;
    EXPECT_THROW(str += 'b', CMemoryException);
  }
  EXPECT_EQ(std::string(str), std::string(15, 'a'));
}

TEST(CExceptionTest, EveryFrameworkExceptionIsACException) {
  const auto caught = [](void (*thrower)()) {
    try {
      thrower();
    } catch (const CException&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(caught(AfxThrowUserException));
  EXPECT_TRUE(caught(AfxThrowMemoryException));
  EXPECT_TRUE(caught(AfxThrowResourceException));
  EXPECT_THROW(AfxThrowUserException(), CUserException);
  EXPECT_THROW(AfxThrowMemoryException(), CMemoryException);
  EXPECT_THROW(AfxThrowResourceException(), CResourceException);
}

}  // namespace
}  // namespace tobrin::test
