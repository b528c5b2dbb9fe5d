#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/profile/profile_reader.h"

namespace tobrin::test {
namespace {

struct ProfileCase {
  const char* name;
  std::string text;
  std::optional<std::string> value;  // the value read for [Bonus] Command; nullopt: none
};

class ProfileReaderTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileReaderTest, ReadsTheValueAsTheWindowsReaderDoes) {
  char buffer[260];
  const auto value = FindProfileValue(GetParam().text, "Bonus", "Command");
  if (!GetParam().value) {
    EXPECT_FALSE(value.has_value());
    return;
  }
  ASSERT_TRUE(value.has_value());
  const DWORD nLength = CopyProfileString(*value, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), *GetParam().value);
  EXPECT_EQ(nLength, GetParam().value->size());
}

const std::string kLong(300, 'L');

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileReaderTest,
    ::testing::Values(
        ProfileCase{"Plain", "[Bonus]\nCommand=setup.exe /q\n", "setup.exe /q"},
        ProfileCase{"NamesIgnoreCase", "[bOnUs]\ncommand=x\n", "x"},
        ProfileCase{"BlanksAroundNamesAndValues", "  [Bonus]  \n \t Command \t=\t  a b  \t\n",
                    "a b"},
        ProfileCase{"DoubleQuotesStripped", "[Bonus]\nCommand=\"a b\"\n", "a b"},
        ProfileCase{"SingleQuotesStripped", "[Bonus]\nCommand='a b'\n", "a b"},
        ProfileCase{"OnePairOnly", "[Bonus]\nCommand=\"\"a\"\"\n", "\"a\""},
        ProfileCase{"UnmatchedQuotesKept", "[Bonus]\nCommand=\"a b'\n", "\"a b'"},
        ProfileCase{"LoneQuoteKept", "[Bonus]\nCommand=\"\n", "\""},
        ProfileCase{"CommentAfterValueStays", "[Bonus]\nCommand=x ; note\n", "x ; note"},
        ProfileCase{"CommentLines", "[Bonus]\n;Command=a\n#Command=b\nCommand=c\n", "c"},
        ProfileCase{"FirstKeyWins", "[Bonus]\nCommand=a\nCommand=b\n", "a"},
        ProfileCase{"FirstKeyWinsEvenWithoutValue", "[Bonus]\nCommand\nCommand=b\n", std::nullopt},
        ProfileCase{"OnlyFirstSectionSearched", "[Bonus]\nOther=1\n[Bonus]\nCommand=b\n",
                    std::nullopt},
        ProfileCase{"LaterSectionAfterOther", "[Other]\nCommand=a\n[Bonus]\nCommand=b\n", "b"},
        ProfileCase{"KeyBeforeAnySection", "Command=a\n[Bonus]\n", std::nullopt},
        ProfileCase{"LineWithoutEquals", "[Bonus]\nCommand setup.exe\n", std::nullopt},
        ProfileCase{"Utf8Bom", "\xEF\xBB\xBF[Bonus]\nCommand=x\n", "x"},
        ProfileCase{"CrLf", "[Bonus]\r\nCommand=x\r\nNext=y\r\n", "x"},
        ProfileCase{"CrOnly", "[Bonus]\rCommand=x\rNext=y\r", "x"},
        ProfileCase{"NoFinalLineEnd", "[Bonus]\nCommand=x", "x"},
        ProfileCase{"EqualsInValue", "[Bonus]\nCommand=a=b\n", "a=b"},
        ProfileCase{"EmptyValue", "[Bonus]\nCommand=\n", ""},
        ProfileCase{"TextAfterSectionHeader", "[Bonus] ; here\nCommand=x\n", "x"},
        ProfileCase{"BlanksInsideBrackets", "[ Bonus ]\nCommand=x\n", std::nullopt},
        ProfileCase{"UnclosedHeaderIsNoSection", "[Other]\n[Bonus\nCommand=x\n", std::nullopt},
        ProfileCase{"NulEndsValue", std::string("[Bonus]\nCommand=ab\0cd\n", 22), "ab"},
        ProfileCase{"CutTo259", "[Bonus]\nCommand=" + kLong + "\n", kLong.substr(0, 259)},
        ProfileCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST(CopyProfileStringTest, CutsToTheCapacityLessOne) {
  char buffer[4] = "zzz";
  EXPECT_EQ(CopyProfileString("abcdef", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(CopyProfileString("abcdef", buffer, 1), 0u);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace tobrin::test
