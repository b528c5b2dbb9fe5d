/*
 * Checks InstallBonus through the recorded platform calls: the Command key of the Bonus section in
 * .\tobrin.ini is handed to WinExec unchanged, cut to 259 characters, and WinExec's result decides
 * which message box, if any, follows. Each test sets up the platform's files, programs and queued
 * WinExec results, then calls InstallBonus once on the fixture's app. It compares the whole call
 * log with LaunchPrelude, which carries the command's length and text, then MissingBoxTexts, then
 * the calls after it.
 */
#include <ostream>
#include <string>

#include "allocation_control.h"
#include "app_fixture.h"
#include "case_name.h"

namespace tobrin::test {
namespace {

constexpr char kIni[] = ".\\tobrin.ini";

// Each expected box tail is the text, caption, style and return value that follow the owner handle
// in a logged MessageBoxA call; error boxes use style 0x10, the missing-command box 0x40.
const char kLowMemoryBox[] =
    R"("System memory is low.\nRestart Windows and try again.", "Free Bonus", 0x10) -> 1)";
const char kNotFoundBox[] =
    R"("Unable to locate Free Bonus installation program.\nAssure that the proper disc in in the drive and try again.", "Free Bonus", 0x10) -> 1)";
const char kBadFormatBox[] =
    R"("Error loading file.\nRestart Windows and try again.", "Free Bonus", 0x10) -> 1)";
const char kMissingBox[] =
    R"("Your Free Bonus could not be installed!", "Unable to Install Free Bonus", 0x40) -> 1)";

class InstallBonusTest : public AppTest {
 protected:
  // Every test here enters the framework with EnterFramework's default arguments before calling
  // app.
  InstallBonusTest() { EnterFramework(); }
};

struct StartCase {
  // uResult is queued as the next WinExec return, and box is the tail of the MessageBoxA call
  // expected after it.
  UINT uResult;
  const char* box;  // null: no box
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << "start result " << c.uResult; }

class StartResultTest : public InstallBonusTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartResultTest, ShowsTheBoxOfTheStartResultOwnedByTheMainWindow) {
  const HWND hWndMain = MakeMainWindow();
  ASSERT_NE(hWndMain, nullptr);
  platform.AddFile(kIni, "[Bonus]\nCommand=setup.exe /q\n");
  // No program is registered, so the queued value is what WinExec reports; "setup.exe /q" has 12
  // characters, hence the 12 in the prelude.
  platform.QueueWinExecResult(GetParam().uResult);

  app.InstallBonus();

  // MissingBoxTexts is expected even when the start succeeds, so its calls come before WinExec
  // whatever the result.
  Log expected =
      Concat({LaunchPrelude(R"(12 "setup.exe /q")"),
              MissingBoxTexts(),
              {R"(WinExec("setup.exe /q", 1) -> )" + std::to_string(GetParam().uResult)}});
  if (GetParam().box != nullptr) {
    expected.push_back("MessageBoxA(" + Handle(hWndMain) + ", " + GetParam().box);
  }
  EXPECT_LOG_EQ(platform.TakeLog(), expected);
}

// Results above 31 bring no box; 0 brings the low-memory box, 2 and 3 the not-found box, 11 the
// bad-format box; 5 and 31 bring none.
INSTANTIATE_TEST_SUITE_P(Results, StartResultTest,
                         ::testing::Values(StartCase{33, nullptr}, StartCase{32, nullptr},
                                           StartCase{0, kLowMemoryBox}, StartCase{2, kNotFoundBox},
                                           StartCase{3, kNotFoundBox}, StartCase{11, kBadFormatBox},
                                           StartCase{5, nullptr}, StartCase{31, nullptr}));

struct MissingCase {
  const char* name;
  const char* file;  // null: no file at all
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingCommandTest : public InstallBonusTest,
                           public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCommandTest, ShowsTheMissingCommandBoxAndStartsNothing) {
  // A null file means the ini file does not exist at all.
  if (GetParam().file != nullptr) platform.AddFile(kIni, GetParam().file);

  app.InstallBonus();

  // Length 0 and an empty string: a missing section, key or value, or a value of just two quotes,
  // reads as no command, so WinExec is never called and the box has no owner because no main
  // window was made.
  EXPECT_LOG_EQ(platform.TakeLog(), Concat({LaunchPrelude(R"(0 "")"),
                                            MissingBoxTexts(),
                                            {std::string("MessageBoxA(null, ") + kMissingBox}}));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingCommandTest,
                         ::testing::Values(MissingCase{"NoFile", nullptr},
                                           MissingCase{"NoSection", "[Other]\nCommand=setup.exe\n"},
                                           MissingCase{"NoKey", "[Bonus]\nProgram=setup.exe\n"},
                                           MissingCase{"EmptyValue", "[Bonus]\nCommand=\n"},
                                           MissingCase{"QuotesAroundNothing",
                                                       "[Bonus]\nCommand=\"\"\n"},
                                           MissingCase{"KeyWithoutValue", "[Bonus]\nCommand\n"}),
                         CaseName());

TEST_F(InstallBonusTest, StartsTheCommandUnchangedWithItsArguments) {
  // The quotes, the spaces in the path and the double blank before -x all reach WinExec as
  // written; nothing is split or unquoted.
  const std::string command = R"("C:\Program Files\Bonus\setup.exe" /s "a b"  -x)";
  platform.AddFile(kIni, "[Bonus]\nCommand=" + command + "\n");
  // With the program registered and no result queued, the recorded WinExec reports 33.
  platform.AddProgram("C:\\Program Files\\Bonus\\setup.exe");

  app.InstallBonus();

  EXPECT_LOG_EQ(
      platform.TakeLog(),
      Concat({LaunchPrelude(std::to_string(command.size()) + " " + Quote(command.c_str())),
              MissingBoxTexts(),
              {"WinExec(" + Quote(command.c_str()) + ", 1) -> 33"}}));
}

struct LengthCase {
  std::size_t nWritten;
  std::size_t nStarted;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.nWritten << " characters"; }

class CommandLengthTest : public InstallBonusTest,
                          public ::testing::WithParamInterface<LengthCase> {};

TEST_P(CommandLengthTest, StartsAtMost259Characters) {
  std::string command = "setup.exe ";
  // Pads "setup.exe " (10 characters) with x up to nWritten, so each case must be at least 10; for
  // 300, 290 x's are appended.
  command.append(GetParam().nWritten - command.size(), 'x');
  platform.AddFile(kIni, "[Bonus]\nCommand=" + command + "\n");
  platform.AddProgram("setup.exe");

  app.InstallBonus();

  // 260 or 300 written both give a 259-character command, its trailing x's cut, and the prelude's
  // length is 259 too.
  const std::string started = command.substr(0, GetParam().nStarted);
  EXPECT_LOG_EQ(
      platform.TakeLog(),
      Concat({LaunchPrelude(std::to_string(started.size()) + " " + Quote(started.c_str())),
              MissingBoxTexts(),
              {"WinExec(" + Quote(started.c_str()) + ", 1) -> 33"}}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CommandLengthTest,
                         ::testing::Values(LengthCase{259, 259}, LengthCase{260, 259},
                                           LengthCase{300, 259}));

// Every box is owned by the main window when there is one, and by nobody before it exists.
struct OwnerCase {
  const char* name;
  bool bMainWindow;
  const char* command;  // null: none configured
  const char* box;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class BoxOwnerTest : public InstallBonusTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(BoxOwnerTest, TheMainWindowOwnsTheBoxWhenThereIsOne) {
  const HWND hWndMain = GetParam().bMainWindow ? MakeMainWindow() : nullptr;
  const std::string command = GetParam().command != nullptr ? GetParam().command : "";
  if (!command.empty()) {
    platform.AddFile(kIni, "[Bonus]\nCommand=" + command + "\n");
    // Result 2 counts as not found, so kNotFoundBox follows WinExec.
    platform.QueueWinExecResult(2);
  }

  app.InstallBonus();

  Log expected =
      Concat({LaunchPrelude(std::to_string(command.size()) + " " + Quote(command.c_str())),
              MissingBoxTexts()});
  // A missing command makes no WinExec call; the box follows MissingBoxTexts directly.
  if (!command.empty()) expected.push_back("WinExec(" + Quote(command.c_str()) + ", 1) -> 2");
  expected.push_back("MessageBoxA(" + (hWndMain != nullptr ? Handle(hWndMain) : "null") + ", " +
                     GetParam().box);
  EXPECT_LOG_EQ(platform.TakeLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, BoxOwnerTest,
    ::testing::Values(OwnerCase{"MissingCommandWithMainWindow", true, nullptr, kMissingBox},
                      OwnerCase{"MissingCommandWithout", false, nullptr, kMissingBox},
                      OwnerCase{"NotFoundWithMainWindow", true, "missing.exe", kNotFoundBox},
                      OwnerCase{"NotFoundWithout", false, "missing.exe", kNotFoundBox}),
    CaseName());

TEST_F(InstallBonusTest, UsesNoHeapMemory) {
  const HWND hWndMain = MakeMainWindow();
  platform.AddFile(kIni, "[Bonus]\nCommand=missing.exe\n");
  platform.QueueWinExecResult(2);

  std::size_t nAllocations = 0;
  {
    // Counts heap allocations only while InstallBonus runs; the not-found path, its box included,
    // must make none.
    CountedAllocations counted;
    app.InstallBonus();
    nAllocations = counted.Count();
  }
  EXPECT_EQ(nAllocations, 0u);
  EXPECT_LOG_EQ(platform.TakeLog(),
                Concat({LaunchPrelude(R"(11 "missing.exe")"),
                        MissingBoxTexts(),
                        {R"(WinExec("missing.exe", 1) -> 2)",
                         "MessageBoxA(" + Handle(hWndMain) + ", " + kNotFoundBox}}));
}

}  // namespace
}  // namespace tobrin::test
