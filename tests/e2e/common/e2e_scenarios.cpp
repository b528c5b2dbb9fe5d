// The scenarios of the real tobrin, run as a separate program and watched from this one: written
// once, run by the Win32 suite under Wine and by the X11 suite on an X display.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "case_name.h"
#include "e2e_fixture.h"

namespace tobrin::e2e {
namespace {

TEST_P(BoxTest, ShowsTheBoxOwnedByTheHiddenWindowAndStartsNothing) {
  // Only the BadFormat row arranges anything; every other row has a null arrange.
  if (GetParam().arrange) GetParam().arrange(m_folder);
  // An empty ini means no tobrin.ini at all, which is what makes NoFile differ from the rows whose
  // file lacks the section, the key or a value.
  if (!GetParam().ini.empty()) m_folder.Write("tobrin.ini", Ini(GetParam().ini));
  auto tobrin = StartTobrin();

  const WindowId box = WaitForBox(*tobrin);
  ASSERT_NE(box, 0u) << "no box was shown";
  const BoxSeen seen = harness().ReadBox(box);
  EXPECT_EQ(seen.caption, GetParam().caption);
  EXPECT_EQ(seen.text, GetParam().text);
  EXPECT_EQ(seen.icon, GetParam().icon);
  harness().ExpectShownAsTobrinShowsIt(seen);
  // Checked before Close, since the press is what should end the copy.
  EXPECT_TRUE(tobrin->Running());

  harness().Close(box, GetParam().press);
  ExpectExitsWithZero(*tobrin);
  EXPECT_TRUE(harness().WindowsTitled("Free Bonus").empty());
  EXPECT_TRUE(StandInLines().empty());
}

// Executable, yet holding text, so it exists and cannot be run: the row expects kBadFormatText,
// while a missing file or folder gives kNotFoundText.
void WriteNoProgram(Folder& folder) { folder.Write("not-a-program.exe", "no program\n", true); }

// Across the rows the presses cover all five Press values; PrintTo names each row by its name.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTest,
    ::testing::Values(
        BoxCase{"NoFile", nullptr, "", kMissingCaption, kMissingText, "information", Press::Return},
        BoxCase{"NoSection", nullptr, "[Other]\nCommand={standin}\n", kMissingCaption, kMissingText,
                "information", Press::Space},
        BoxCase{"NoKey", nullptr, "[Bonus]\nProgram={standin}\n", kMissingCaption, kMissingText,
                "information", Press::Escape},
        BoxCase{"EmptyValue", nullptr, "[Bonus]\nCommand=\n", kMissingCaption, kMissingText,
                "information", Press::Click},
        BoxCase{"ProgramNotFound", nullptr, "[Bonus]\nCommand=no-such-bonus.exe /q\n", "Free Bonus",
                kNotFoundText, "error", Press::Close},
        BoxCase{"FolderNotFound", nullptr, "[Bonus]\nCommand={./no-such-folder/setup.exe}\n",
                "Free Bonus", kNotFoundText, "error", Press::Return},
        BoxCase{"BadFormat", WriteNoProgram, "[Bonus]\nCommand={./not-a-program.exe}\n",
                "Free Bonus", kBadFormatText, "error", Press::Space}),
    test::CaseName());

TEST_F(EndToEndTest, StartsTheCommandWithItsArgumentsAndDoesNotWaitForIt) {
  // The quoted blank and the double blank before c must still give exactly the three arguments "a
  // b", "c" and "/q".
  const Launch launch{harness().StandIn() + " \"a b\"  c /q", {"a b", "c", "/q"}};
  Configure(launch.commandLine);
  // Beside the scenario's folder, not in it, because the folder's contents are checked against
  // what the test put there.
  const std::string release = m_folder.Path() + ".release";
  harness().SetEnvironment("TOBRIN_STANDIN_RUN_UNTIL", release.c_str());
  harness().Listen(kNoticeName);

  auto tobrin = StartTobrin(NoticeArguments(5));
  ExpectExitsWithZero(*tobrin);

  // tobrin is gone while the bonus program still runs: it runs until the test lets it end.
  const std::vector<std::string> run = StandInRun(launch);
  const std::vector<std::string> atExit = StandInLines();
  EXPECT_LT(atExit.size(), run.size()) << "tobrin waited for the bonus program";
  EXPECT_EQ(atExit, std::vector<std::string>(run.begin(), run.begin() + atExit.size()));
  // The notice is handled only while pumping, so this waits until it has arrived or kTimeoutMs has
  // passed.
  harness().PumpUntil([&] { return !harness().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(harness().Notices().size(), 1u);
  EXPECT_EQ(harness().Notices()[0].wParam, 0);
  EXPECT_EQ(harness().Notices()[0].lParam, 5);
  std::ofstream(release).put('\n');
  WaitForStandIn(run.size());
  EXPECT_EQ(StandInLines(), run);
  std::remove(release.c_str());
}

TEST_F(EndToEndTest, StartsAtMost259CharactersOfALongerCommand) {
  const Launch launch = StandInWithOneArgumentTo259(harness(), 'x');
  Configure(launch.commandLine + std::string(41, 'x'));

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  const std::vector<std::string> run = StandInRun(launch);
  WaitForStandIn(run.size());
  EXPECT_EQ(StandInLines(), run);
}

TEST_F(EndToEndTest, SecondCopyBringsTheFirstCopysBoxToTheFrontAndLaunchesNothing) {
  // Runs in m_folder, which has no tobrin.ini.
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const WindowId box = WaitForBox(*first);
  ASSERT_NE(box, 0u);

  Folder secondFolder;
  Prepare(secondFolder);
  // The second copy has a valid command yet must launch nothing: it finds the first copy, brings
  // that copy's box forward, and still posts its notice with lParam 9.
  secondFolder.Write("tobrin.ini", Ini("[Bonus]\nCommand={standin}\n"));
  harness().Listen(kNoticeName);
  // The focus elsewhere, so that the second copy has to bring the box back.
  const WindowId other = harness().MakeWindow("Somebody else", false);
  harness().PutInFront(other);

  auto second = StartTobrin(NoticeArguments(9), secondFolder);
  ExpectExitsWithZero(*second);

  harness().PumpUntil([&] { return !harness().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(harness().Notices().size(), 1u);
  EXPECT_EQ(harness().Notices()[0].lParam, 9);
  EXPECT_TRUE(harness().PumpUntil([&] { return harness().IsInFront(box); }, kTimeoutMs))
      << "the box was not brought to the front";
  EXPECT_EQ(harness().WindowsTitled("Free Bonus").size(), 1u);  // the first copy's only
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(StandInLines().empty());
  // tobrin writes nothing, so the second folder holds only the files recorded as expected.
  EXPECT_EQ(FilesIn(secondFolder.Path()), secondFolder.Expected());

  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*first);
  EXPECT_EQ(harness().Notices().size(), 1u);  // the first copy was asked for none
  harness().DestroyWindow(other);
}

TEST_F(EndToEndTest, MinimizedStrangerTitledFreeBonusIsShownNormallyInstead) {
  Configure(harness().StandIn());
  // A window of the test's own, titled the way tobrin titles its box.
  const WindowId stranger = harness().MakeWindow("Free Bonus", /*minimized=*/true);
  ASSERT_TRUE(harness().IsMinimized(stranger));

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  EXPECT_TRUE(harness().PumpUntil([&] { return harness().IsShownNormally(stranger); }, kTimeoutMs));
  EXPECT_TRUE(StandInLines().empty());
  harness().DestroyWindow(stranger);
}

// data is the raw text after /D=, and lParam is the value the notice must carry.
struct NoticeCase {
  const char* data;
  long lParam;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << "/D=" << c.data; }

class NoticeTest : public EndToEndTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ArrivesOnlyAfterTheBoxWasClosed) {
  harness().Listen(kNoticeName);
  auto tobrin =
      StartTobrin({std::string("/M=") + kNoticeName, std::string("/D=") + GetParam().data});
  const WindowId box = WaitForBox(*tobrin);
  ASSERT_NE(box, 0u);

  // With no done, PumpUntil handles events for the whole 500 ms, and any notice that came while
  // the box was open would fail the test.
  harness().PumpUntil(nullptr, 500);
  EXPECT_TRUE(harness().Notices().empty()) << "the notice came before the box was closed";

  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*tobrin);
  harness().PumpUntil([&] { return !harness().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(harness().Notices().size(), 1u);
  EXPECT_EQ(harness().Notices()[0].wParam, 0);
  EXPECT_EQ(harness().Notices()[0].lParam, GetParam().lParam);
}

// A plain number, a quoted one with a leading blank, a negative one, and 2147483648, one past
// INT_MAX, which must arrive as INT_MIN.
INSTANTIATE_TEST_SUITE_P(Rows, NoticeTest,
                         ::testing::Values(NoticeCase{"5", 5}, NoticeCase{"\" 12\"", 12},
                                           NoticeCase{"-1", -1},
                                           NoticeCase{"2147483648", INT_MIN}));

TEST_F(EndToEndTest, RejectedValueShowsNothingLaunchesNothingAndPostsNothing) {
  Configure(harness().StandIn());
  harness().Listen(kNoticeName);

  // A /D value of 0 is rejected: despite the configured command, there is no box, no launch and no
  // notice.
  auto tobrin = StartTobrin(NoticeArguments(0));
  ExpectExitsWithZero(*tobrin);

  harness().PumpUntil(nullptr, 500);
  EXPECT_TRUE(harness().Notices().empty());
  EXPECT_TRUE(StandInLines().empty());
}

TEST_F(EndToEndTest, TwentyCopiesStartedTogetherAllEndAndEachNoticeArrivesOnce) {
  Configure(harness().StandIn());  // the first ten copies launch, unless they find another copy
  Folder boxFolder;                // the other ten find no command and show a box
  Prepare(boxFolder);
  harness().Listen(kNoticeName);
  constexpr int kCopies = 20;
  std::vector<std::unique_ptr<RunningTobrin>> copies;
  std::vector<RunningTobrin*> running;
  for (int i = 1; i <= kCopies; ++i) {
    // Copies 1 to 10 use the configured m_folder, and copies 11 to 20 use boxFolder; each asks for
    // a notice carrying its own number.
    copies.push_back(StartTobrin(NoticeArguments(i), i <= kCopies / 2 ? m_folder : boxFolder));
    running.push_back(copies.back().get());
  }
  // A closed box's window id can come back as a later copy's box (the server reuses the id range
  // of a client that left), so a box is known by its id only while it stays open, and one that is
  // still open a while after its press is pressed again.
  using Clock = std::chrono::steady_clock;
  // boxes counts each box when first seen, and pressed holds, for each box still open, when it was
  // last pressed.
  int boxes = 0;
  std::map<WindowId, Clock::time_point> pressed;
  const bool allEnded = harness().PumpUntil(
      [&] {
        const std::vector<WindowId> open = harness().BoxesOf(running);
        // An entry whose box has closed is dropped, so a reused id is taken for a new box and
        // counted again.
        for (auto it = pressed.begin(); it != pressed.end();) {
          const bool stillOpen = std::find(open.begin(), open.end(), it->first) != open.end();
          it = stillOpen ? std::next(it) : pressed.erase(it);
        }
        // A new box is counted and pressed, and a box pressed under 2 seconds ago is left alone.
        // Any older one is pressed again with its time renewed: a box pressed at 0 s and still
        // open at 2.1 s gets a second press.
        for (const WindowId box : open) {
          const auto seen = pressed.find(box);
          if (seen == pressed.end()) {
            ++boxes;
          } else if (Clock::now() - seen->second < std::chrono::seconds(2)) {
            continue;
          }
          pressed[box] = Clock::now();
          harness().Close(box, Press::Return);
        }
        // Done only once every copy has ended; the whole wait may take up to 120000 ms.
        for (auto& copy : copies) {
          if (copy->Running()) return false;
        }
        return true;
      },
      120000);
  ASSERT_TRUE(allEnded) << "a copy hangs";
  for (auto& copy : copies) EXPECT_EQ(copy->ExitCode(), 0);

  // Each number from 1 to 20 must arrive exactly once, and there must be no extra notice.
  harness().PumpUntil([&] { return harness().Notices().size() >= kCopies; }, kTimeoutMs);
  std::multiset<long> seen;
  for (const Notice& notice : harness().Notices()) seen.insert(notice.lParam);
  for (int i = 1; i <= kCopies; ++i) EXPECT_EQ(seen.count(i), 1u) << "notice " << i;
  EXPECT_EQ(harness().Notices().size(), static_cast<std::size_t>(kCopies));

  harness().PumpUntil(nullptr, 1000);
  int launches = 0;
  // rfind at position 0 tests for a prefix: a line counts as a launch when it begins with
  // "started".
  for (const std::string& line : StandInLines()) launches += line.rfind("started", 0) == 0;
  // Only the ten configured copies can launch, and each one that finds another copy launches
  // nothing, so the exact count depends on timing and is only bounded, printed and recorded.
  EXPECT_LE(launches, kCopies / 2);
  std::printf("twenty copies: %d launched the bonus, %d boxes were shown\n", launches, boxes);
  RecordProperty("launches", launches);
  RecordProperty("boxes", boxes);
}

TEST_P(HostileTest, GivesTheStatedOutcomeAndRunsNothingElse) {
  GetParam().arrange(m_folder, harness());
  harness().Listen(kNoticeName);
  auto tobrin = StartTobrin(GetParam().arguments);

  if (GetParam().outcome == HostileCase::MissingBox) {
    const WindowId box = WaitForBox(*tobrin);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(harness().ReadBox(box).text, kMissingText);
    harness().Close(box, Press::Return);
  }
  ExpectExitsWithZero(*tobrin);
  if (GetParam().outcome == HostileCase::Started) {
    const std::vector<std::string> run = StandInRun(GetParam().started(harness()));
    WaitForStandIn(run.size());
    EXPECT_EQ(StandInLines(), run);
  } else {
    // For outcomes other than Started, a short wait gives a stray launch time to be noted.
    harness().PumpUntil(nullptr, 300);
    EXPECT_TRUE(StandInLines().empty());
  }
  // The full kTimeoutMs is waited only when a notice is expected; otherwise 300 ms is enough to
  // see that none comes.
  harness().PumpUntil([&] { return !harness().Notices().empty(); },
                      GetParam().notice != 0 ? kTimeoutMs : 300);
  if (GetParam().notice != 0) {
    ASSERT_EQ(harness().Notices().size(), 1u);
    EXPECT_EQ(harness().Notices()[0].lParam, GetParam().notice);
  } else {
    EXPECT_TRUE(harness().Notices().empty());
  }
}

// A command of 259 characters, the stand-in's name, a blank and n's, and `more` n's after it.
Launch CommandOf259(const Harness& harness) { return StandInWithOneArgumentTo259(harness, 'n'); }
// Writes a command of 259 characters followed by `more` n's; Value259 (0 more) and Value260 (1
// more) must both start exactly CommandOf259, so the 260th character is dropped.
std::function<void(Folder&, const Harness&)> IniWithCommandOf259And(std::size_t more) {
  return [more](Folder& folder, const Harness& harness) {
    const std::string command = CommandOf259(harness).commandLine + std::string(more, 'n');
    folder.Write("tobrin.ini", IniText(harness, "[Bonus]\nCommand=" + command + "\n"));
  };
}
Launch HundredKilobyteValue(const Harness& harness) {
  return StandInWithOneArgumentTo259(harness, 'v');
}

std::vector<HostileCase> CommonHostileCases() {
  const std::vector<std::string> none;
  return {
      {"RandomMegabyte", RawIni(PseudoRandomBytes(1 << 20)), none, HostileCase::MissingBox, nullptr,
       0},
      {"LongLineBeforeTheSection",
       IniOf(std::string(100000, 'x') + "\n[Bonus]\nCommand={standin} after\n"), none,
       HostileCase::Started, StandInWith(" after", {"after"}), 0},
      {"HundredKilobyteValue",
       IniOf("[Bonus]\nCommand={standin} " + std::string(100000, 'v') + "\n"), none,
       HostileCase::Started, HundredKilobyteValue, 0},
      {"NulAndInvalidBytes",
       IniOf("[Bonus]\nCommand={standin} \xff\xfe\xc3(" + std::string(1, '\0') + "tail\n"), none,
       HostileCase::Started, StandInWith(" \xff\xfe\xc3(", {"\xff\xfe\xc3("}), 0},
      {"UnclosedQuote", IniOf("[Bonus]\nCommand={standin} \"a b\n"), none, HostileCase::Started,
       StandInWith(" \"a b", {"a b"}), 0},
      // Tabs separate the program from its arguments, as blanks do, on every platform.
      {"TabsBetweenWords", IniOf("[Bonus]\nCommand={standin}\ta\tb\n"), none, HostileCase::Started,
       StandInWith("\ta\tb", {"a", "b"}), 0},
      {"Value259", IniWithCommandOf259And(0), none, HostileCase::Started, CommandOf259, 0},
      {"Value260", IniWithCommandOf259And(1), none, HostileCase::Started, CommandOf259, 0},
      {"IniIsAFolder", [](Folder& folder, const Harness&) { folder.MakeFolder("tobrin.ini"); },
       none, HostileCase::MissingBox, nullptr, 0},
      {"MessageNameOf256",
       IniOf("[Bonus]\nCommand={standin}\n"),
       {"/M=" + std::string(256, 'm'), "/D=6"},
       HostileCase::Rejected,
       nullptr,
       0},
  };
}

// The Win32 suite instantiates HostileTest again, as Win32Inputs, with its own CommandLineOf30000
// row.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileTest, ::testing::ValuesIn(CommonHostileCases()),
                         test::CaseName());

}  // namespace
}  // namespace tobrin::e2e
