/*
 * Checks the command-line options. FindOption locates an option in app.m_lpCmdLine and copies its
 * value. ReadCommandLineOptions registers the /M value as a window message and reads /D through
 * ParseNoticeData into g_nNoticeMessage and g_lNoticeData. PostCompletionNotice broadcasts the
 * notice only when both are nonzero. Each test enters the framework with its own command line, so
 * every pointer returned points into that text.
 */
#include <optional>
#include <ostream>
#include <string>

#include "allocation_control.h"
#include "app_fixture.h"
#include "notice/completion_notice.h"
#include "notice/notice_data.h"

namespace tobrin::test {
namespace {

// What the scanner finds on a command line: each option's value (nullopt: absent) and where.
struct ScanCase {
  const char* cmdLine;
  const char* option;
  std::optional<std::string> value;
  int offset;  // of the option's first character; ignored when absent
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << Quote(c.cmdLine) << " " << c.option; }

class FindOptionTest : public AppTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(FindOptionTest, FindsTheOptionAtAWordStartAndCopiesItsValue) {
  EnterFramework(GetParam().cmdLine);
  CString strValue;
  strValue += '?';  // a stale value must be emptied by the call

  // Matching ignores case and needs the option at the line's start or after a blank; a tab is not
  // a blank. The value starts right after the option, one '=' skipped, and runs to the next blank
  // outside quotes, which group and are dropped: "/m \"MY MSG\"" gives /M an empty value.
  const LPCSTR p = app.FindOption(GetParam().option, &strValue);

  if (GetParam().value) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p - app.m_lpCmdLine, GetParam().offset);
    EXPECT_EQ(std::string(strValue), *GetParam().value);
    // A null value pointer gives the same result without copying anything.
    EXPECT_EQ(app.FindOption(GetParam().option, nullptr), p);
  } else {
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(std::string(strValue), "");
    EXPECT_EQ(app.FindOption(GetParam().option, nullptr), nullptr);
  }
  // Scanning makes no platform call.
  EXPECT_TRUE(platform.Log().empty());
}

// The first match wins, and options match as prefixes: "/MESSAGE=X" gives /M the value "ESSAGE=X".
// An unclosed quote runs to the end and hides later options. In the last row the first /M follows
// a byte that is not a blank, so the match is at offset 12.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, FindOptionTest,
    ::testing::Values(
        ScanCase{"/M=DONE /D=5", "/D", "5", 8}, ScanCase{"/d=5 /m=DONE", "/M", "DONE", 5},
        ScanCase{"/MDONE /D5", "/M", "DONE", 0}, ScanCase{"/M=\"MY MSG\" /D=7", "/M", "MY MSG", 0},
        ScanCase{"/M=A\"B C\"D /D=+7", "/M", "AB CD", 0},
        ScanCase{"/M=A\"B C\"D /D=+7", "/D", "+7", 11}, ScanCase{"/m \"MY MSG\" /d5", "/M", "", 0},
        ScanCase{"/m \"MY MSG\" /d5", "/D", "5", 12}, ScanCase{"/D=5 /M", "/M", "", 5},
        ScanCase{"x/M=A /D=1", "/M", std::nullopt, 0},
        ScanCase{"\"/M=A B\" /D=7", "/M", std::nullopt, 0},
        ScanCase{"/M=A \"B /D=7\"", "/D", std::nullopt, 0},
        ScanCase{"/M=\"open /D=5", "/M", "open /D=5", 0},
        ScanCase{"/M=\"open /D=5", "/D", std::nullopt, 0},
        ScanCase{"/MESSAGE=X /D=1", "/M", "ESSAGE=X", 0}, ScanCase{"/M==X /D=1", "/M", "=X", 0},
        ScanCase{"/M=A /M=B /D=3", "/M", "A", 0}, ScanCase{"/M=X\t/D=5", "/M", "X\t/D=5", 0},
        ScanCase{"/M=X\t/D=5", "/D", std::nullopt, 0}, ScanCase{"/M=X /Delay=5", "/D", "elay=5", 5},
        ScanCase{"/M=X /D= 12", "/D", "", 5}, ScanCase{"/M=X /D=\" 12\"", "/D", " 12", 5},
        ScanCase{"a  /M=X", "/M", "X", 3}, ScanCase{"/", "/M", std::nullopt, 0},
        ScanCase{"", "/M", std::nullopt, 0}, ScanCase{"/M", "/M", "", 0},
        ScanCase{"\xe9/M=X /\xedM=Y /M=\xe9", "/M", "\xe9", 12}));

TEST_F(AppTest, ValueThatCannotBeCopiedCountsAsAbsent) {
  EnterFramework("/M=DONE /D=5");
  CString strValue;
  LPCSTR p = nullptr;
  {
    FailingAllocations failing;
    p = app.FindOption("/M", &strValue);
  }
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(std::string(strValue), "");
}

// One row of the option table: what is registered and posted, and the reader's result.
struct ReadCase {
  const char* cmdLine;
  std::optional<std::string> registered;  // the name given to RegisterWindowMessageA
  BOOL bResult;
  std::optional<LPARAM> notice;  // the lParam of the notice posted, if any
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << Quote(c.cmdLine); }

class ReadOptionsTest : public AppTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadOptionsTest, RegistersTheNameAndPostsTheNoticeAsTheTableSays) {
  EnterFramework(GetParam().cmdLine);

  EXPECT_EQ(app.ReadCommandLineOptions(), GetParam().bResult);
  PostCompletionNotice();

  Log expected;
  if (GetParam().registered) {
    // The recording platform answers an empty name with 0 and any other with 0xc000, the message
    // every notice here is posted with.
    const std::string number = GetParam().registered->empty() ? "0x0" : "0xc000";
    expected.push_back("RegisterWindowMessageA(" + Quote(GetParam().registered->c_str()) + ") -> " +
                       number);
  }
  if (GetParam().notice) {
    // The notice is broadcast to 0xffff with wParam 0 and the /D value as lParam.
    expected.push_back("PostMessageA(0xffff, 0xc000, 0, " + std::to_string(*GetParam().notice) +
                       ") -> 1");
  }
  EXPECT_LOG_EQ(platform.TakeLog(), expected);
  if (GetParam().notice) {
    EXPECT_EQ(g_lNoticeData, *GetParam().notice);
  }
  if (GetParam().bResult == FALSE) {
    // On FALSE one of the two globals is zero, so PostCompletionNotice posts nothing.
    EXPECT_TRUE(g_nNoticeMessage == 0 || g_lNoticeData == 0);
  }
}

// FALSE comes from an empty /M, which registers as 0, or from a /D that reads as 0, as with
// "/Delay=5", "0x10", a blank after '=' or 4294967296. TRUE without a notice means /M or /D was
// not found. A blank inside quotes is skipped by the number reader, so "\" 12\"" gives 12.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReadOptionsTest,
    ::testing::Values(
        ReadCase{"/M=DONE /D=5", "DONE", TRUE, 5}, ReadCase{"/d=5 /m=DONE", "DONE", TRUE, 5},
        ReadCase{"/MDONE /D5", "DONE", TRUE, 5}, ReadCase{"/M=\"MY MSG\" /D=7", "MY MSG", TRUE, 7},
        ReadCase{"/M=A\"B C\"D /D=+7", "AB CD", TRUE, 7},
        ReadCase{"/m \"MY MSG\" /d5", "", FALSE, std::nullopt},
        ReadCase{"/D=5 /M", "", FALSE, std::nullopt},
        ReadCase{"x/M=A /D=1", std::nullopt, TRUE, std::nullopt},
        ReadCase{"\"/M=A B\" /D=7", std::nullopt, TRUE, std::nullopt},
        ReadCase{"/M=A \"B /D=7\"", "A", TRUE, std::nullopt},
        ReadCase{"/M=\"open /D=5", "open /D=5", TRUE, std::nullopt},
        ReadCase{"/MESSAGE=X /D=1", "ESSAGE=X", TRUE, 1}, ReadCase{"/M==X /D=1", "=X", TRUE, 1},
        ReadCase{"/M=A /M=B /D=3", "A", TRUE, 3},
        ReadCase{"/M=X\t/D=5", "X\t/D=5", TRUE, std::nullopt},
        ReadCase{"/M=X /Delay=5", "X", FALSE, std::nullopt},
        ReadCase{"/M=X /D=0", "X", FALSE, std::nullopt},
        ReadCase{"/M=X /D= 12", "X", FALSE, std::nullopt},
        ReadCase{"/M=X /D=\" 12\"", "X", TRUE, 12}, ReadCase{"/M=X /D=12abc", "X", TRUE, 12},
        ReadCase{"/M=X /D=-1", "X", TRUE, -1}, ReadCase{"/M=X /D=0x10", "X", FALSE, std::nullopt},
        ReadCase{"/M=X /D=4294967296", "X", FALSE, std::nullopt},
        ReadCase{"/M=X /D=2147483648", "X", TRUE, -2147483647 - 1},
        ReadCase{"/M=X", "X", TRUE, std::nullopt},
        ReadCase{"/D=7", std::nullopt, TRUE, std::nullopt},
        ReadCase{"", std::nullopt, TRUE, std::nullopt}));

TEST_F(AppTest, RefusedNameEndsReadingWithoutLookingForD) {
  EnterFramework("/M=BAD /D=5");
  platform.RefuseMessageName("BAD");

  // A refused name stops the read before /D, so both globals stay 0 and only the registration is
  // logged.
  EXPECT_FALSE(app.ReadCommandLineOptions());

  EXPECT_EQ(g_nNoticeMessage, 0u);
  EXPECT_EQ(g_lNoticeData, 0);
  EXPECT_LOG_EQ(platform.TakeLog(), (Log{R"(RegisterWindowMessageA("BAD") -> 0x0)"}));
}

TEST_F(AppTest, RejectedDKeepsTheRegisteredNumber) {
  EnterFramework("/M=X /D=0");

  // A /D of 0 gives FALSE but keeps the registered number; the data stays 0, so no notice can
  // follow.
  EXPECT_FALSE(app.ReadCommandLineOptions());

  EXPECT_EQ(g_nNoticeMessage, 0xC000u);
  EXPECT_EQ(g_lNoticeData, 0);
}

TEST_F(AppTest, MThatCannotBeCopiedMeansNoNoticeAndANormalStart) {
  EnterFramework("/M=DONE /D=5");
  BOOL bResult = FALSE;
  {
    FailingAllocations failing;
    // The /M value cannot be copied, so /M counts as absent: nothing is registered and the result
    // is TRUE.
    bResult = app.ReadCommandLineOptions();
  }
  EXPECT_TRUE(bResult);
  EXPECT_EQ(g_nNoticeMessage, 0u);
  EXPECT_TRUE(platform.Log().empty());
}

TEST_F(AppTest, DThatCannotBeCopiedMeansNoNotice) {
  EnterFramework("/M=DONE /D=5");
  BOOL bResult = FALSE;
  {
    FailingAllocations failing(/*nSucceeding=*/1);  // the /M value fits one allocation
    // The /D copy fails: the message is registered, the data stays 0, and no notice is posted.
    bResult = app.ReadCommandLineOptions();
  }
  EXPECT_TRUE(bResult);
  EXPECT_EQ(g_nNoticeMessage, 0xC000u);
  EXPECT_EQ(g_lNoticeData, 0);
  PostCompletionNotice();
  EXPECT_LOG_EQ(platform.TakeLog(), (Log{R"(RegisterWindowMessageA("DONE") -> 0xc000)"}));
}

TEST_F(AppTest, NoticeNeedsBothValues) {
  const struct {
    UINT uMessage;
    LONG lData;
  } kRows[] = {{0, 0}, {0xC000, 0}, {0, 5}};
  for (const auto& row : kRows) {
    g_nNoticeMessage = row.uMessage;
    g_lNoticeData = row.lData;
    PostCompletionNotice();
  }
  EXPECT_TRUE(platform.Log().empty());
}

struct NumberCase {
  const char* text;
  LONG lValue;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << Quote(c.text); }

class NoticeDataTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NoticeDataTest, ConvertsLikeTheReferenceRules) {
  EXPECT_EQ(ParseNoticeData(GetParam().text), GetParam().lValue) << Quote(GetParam().text);
}

// Leading whitespace is skipped, one sign must be followed directly by decimal digits, and reading
// stops at the first other character. Values wrap modulo 2^32 into a LONG: 4294967297 = 2^32 + 1
// gives 1, 2147483648 gives -2147483648, -4294967295 gives 1. The byte 0x1c is not skipped, so its
// row gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, NoticeDataTest,
    ::testing::Values(NumberCase{"5", 5}, NumberCase{"+7", 7}, NumberCase{"-1", -1},
                      NumberCase{" \t\n\v\f\r12", 12}, NumberCase{"12abc", 12}, NumberCase{"", 0},
                      NumberCase{"0", 0}, NumberCase{"0x10", 0}, NumberCase{"elay=5", 0},
                      NumberCase{"- 5", 0}, NumberCase{"+-5", 0}, NumberCase{"4294967296", 0},
                      NumberCase{"4294967297", 1}, NumberCase{"2147483647", 2147483647},
                      NumberCase{"2147483648", -2147483647 - 1},
                      NumberCase{"-2147483648", -2147483647 - 1}, NumberCase{"-4294967295", 1},
                      NumberCase{"99999999999999999999", 1661992959},
                      NumberCase{"\x1c"
                                 "5",
                                 0}));

}  // namespace
}  // namespace tobrin::test
