// The real tobrin.exe, run as a separate program under Win32, watched from this one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_common.h"
#include "probe.h"

namespace tobrin::e2e {
namespace {

using probe::BoxIcon;
using probe::BoxReport;
using probe::NoticeListener;
using probe::Process;

constexpr char kNoticeName[] = "TOBRIN_E2E_NOTICE";
constexpr char kStandIn[] = "tobrin_bonus_standin.exe";
constexpr DWORD kTimeoutMs = 20000;

std::string ExeFolder() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path, n);
  return file.substr(0, file.find_last_of("\\/"));
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return names;
}

// One scenario's folder: tobrin.exe and the stand-in bonus program copied in, and whatever the
// test writes. After the test the folder must hold exactly that: tobrin writes nothing.
class Folder {
 public:
  Folder() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    static int s_nFolder = 0;
    m_path = std::string(temp) + "tobrin-e2e-" + std::to_string(::GetCurrentProcessId()) + "-" +
             std::to_string(++s_nFolder);
    ::CreateDirectoryA(m_path.c_str(), nullptr);
    Copy("tobrin.exe");
    Copy(kStandIn);
  }
  ~Folder() {
    for (const std::string& name : FilesIn(m_path)) ::DeleteFileA((m_path + "\\" + name).c_str());
    ::RemoveDirectoryA(m_path.c_str());
  }

  const std::string& Path() const { return m_path; }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_path + "\\" + name, std::ios::binary) << bytes;
    m_written.insert(name);
  }
  std::set<std::string> Expected() const { return m_written; }

 private:
  void Copy(const std::string& name) {
    ::CopyFileA((ExeFolder() + "\\" + name).c_str(), (m_path + "\\" + name).c_str(), FALSE);
    m_written.insert(name);
  }

  std::string m_path;
  std::set<std::string> m_written;
};

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() : m_standInLog(m_folder.Path() + ".standin.log") {
    ::DeleteFileA(m_standInLog.c_str());
    ::SetEnvironmentVariableA("TOBRIN_STANDIN_LOG", m_standInLog.c_str());
    ::SetEnvironmentVariableA("TOBRIN_STANDIN_SLEEP_MS", nullptr);
  }
  ~EndToEndTest() override { ::DeleteFileA(m_standInLog.c_str()); }

  void TearDown() override { EXPECT_EQ(FilesIn(m_folder.Path()), m_folder.Expected()); }

  void Configure(const std::string& command) {
    m_folder.Write("tobrin.ini", "[Bonus]\r\nCommand=" + command + "\r\n");
  }

  std::unique_ptr<Process> StartTobrin(const std::string& arguments, const Folder& folder) {
    auto process = std::make_unique<Process>(
        "\"" + folder.Path() + "\\tobrin.exe\"" + (arguments.empty() ? "" : " " + arguments),
        folder.Path());
    EXPECT_TRUE(process->Started()) << "CreateProcess error " << process->StartError();
    return process;
  }
  std::unique_ptr<Process> StartTobrin(const std::string& arguments = "") {
    return StartTobrin(arguments, m_folder);
  }

  // Waits for the process's box, answering this thread's messages meanwhile.
  static HWND WaitForBox(const Process& process) {
    HWND box = nullptr;
    probe::PumpUntil(
        [&] {
          box = probe::FindBoxOfProcess(process.Id());
          return box != nullptr || !process.Running();
        },
        kTimeoutMs);
    // The box paints itself once shown; give it that moment before its pixels are read.
    if (box != nullptr) probe::PumpUntil(nullptr, 300);
    return box;
  }

  static void ExpectExitsWithZero(Process& process) {
    ASSERT_TRUE(process.WaitForExit(kTimeoutMs)) << "tobrin did not end";
    EXPECT_EQ(process.ExitCode(), 0u);
  }

  std::vector<std::string> StandInLines() const {
    std::vector<std::string> lines;
    std::ifstream log(m_standInLog);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  Folder m_folder;
  std::string m_standInLog;
};

// The box of a run and its owner, the hidden main window.
void ExpectBoxOwnedByHiddenWindow(const BoxReport& box) {
  ASSERT_NE(box.owner, nullptr);
  const probe::WindowReport owner = probe::ReadWindow(box.owner);
  EXPECT_EQ(owner.title, "Free Bonus");
  EXPECT_FALSE(owner.visible);
  EXPECT_EQ(owner.style & WS_VISIBLE, 0);
  EXPECT_EQ(owner.style & 0x00CF0000, 0x00CF0000);
  const RECT screen = probe::ScreenRect();
  EXPECT_EQ(owner.rect.left, screen.left);
  EXPECT_EQ(owner.rect.top, screen.top);
  EXPECT_EQ(owner.rect.right, screen.right);
  EXPECT_EQ(owner.rect.bottom, screen.bottom);
}

struct BoxCase {
  const char* name;
  const char* ini;  // null: no configuration file
  const char* extraFile;
  const char* caption;
  const char* text;
  BoxIcon icon;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxTest : public EndToEndTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTest, ShowsTheBoxOwnedByTheHiddenWindowAndStartsNothing) {
  if (GetParam().ini != nullptr) m_folder.Write("tobrin.ini", GetParam().ini);
  if (GetParam().extraFile != nullptr) m_folder.Write(GetParam().extraFile, "no program\r\n");
  auto tobrin = StartTobrin();

  const HWND box = WaitForBox(*tobrin);
  ASSERT_NE(box, nullptr) << "no box was shown";
  const BoxReport report = probe::ReadBox(box);
  EXPECT_EQ(report.caption, GetParam().caption);
  EXPECT_EQ(report.text, GetParam().text);
  EXPECT_EQ(probe::IconName(report.icon), probe::IconName(GetParam().icon));
  ExpectBoxOwnedByHiddenWindow(report);
  EXPECT_TRUE(tobrin->Running());

  probe::PressOk(box);
  ExpectExitsWithZero(*tobrin);
  EXPECT_TRUE(probe::TopLevelWindowsTitled("Free Bonus").empty());
  EXPECT_TRUE(StandInLines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTest,
    ::testing::Values(BoxCase{"NoFile", nullptr, nullptr, kMissingCaption, kMissingText,
                              BoxIcon::Information},
                      BoxCase{"NoSection", "[Other]\r\nCommand=tobrin_bonus_standin.exe\r\n",
                              nullptr, kMissingCaption, kMissingText, BoxIcon::Information},
                      BoxCase{"NoKey", "[Bonus]\r\nProgram=tobrin_bonus_standin.exe\r\n", nullptr,
                              kMissingCaption, kMissingText, BoxIcon::Information},
                      BoxCase{"EmptyValue", "[Bonus]\r\nCommand=\r\n", nullptr, kMissingCaption,
                              kMissingText, BoxIcon::Information},
                      BoxCase{"ProgramNotFound", "[Bonus]\r\nCommand=no-such-bonus.exe /q\r\n",
                              nullptr, "Free Bonus", kNotFoundText, BoxIcon::Error},
                      BoxCase{"FolderNotFound", "[Bonus]\r\nCommand=no-such-folder\\setup.exe\r\n",
                              nullptr, "Free Bonus", kNotFoundText, BoxIcon::Error},
                      BoxCase{"BadFormat", "[Bonus]\r\nCommand=not-a-program.exe\r\n",
                              "not-a-program.exe", "Free Bonus", kBadFormatText, BoxIcon::Error}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(EndToEndTest, StartsTheCommandWithItsArgumentsAndDoesNotWaitForIt) {
  const std::string command = std::string(kStandIn) + " \"a b\"  c /q";
  Configure(command);
  ::SetEnvironmentVariableA("TOBRIN_STANDIN_SLEEP_MS", "4000");
  NoticeListener listener(kNoticeName);

  auto tobrin = StartTobrin(std::string("/M=") + kNoticeName + " /D=5");
  ExpectExitsWithZero(*tobrin);

  // tobrin is gone while the bonus program still runs (it runs for four seconds).
  const std::vector<std::string> atExit = StandInLines();
  EXPECT_TRUE(atExit.empty() || atExit == std::vector<std::string>{"started " + command});
  probe::PumpUntil([&] { return !StandInLines().empty(); }, kTimeoutMs);
  EXPECT_EQ(StandInLines(), (std::vector<std::string>{"started " + command}));
  probe::PumpUntil([&] { return !listener.Notices().empty(); }, 2000);
  ASSERT_EQ(listener.Notices().size(), 1u);
  EXPECT_EQ(listener.Notices()[0].wParam, 0u);
  EXPECT_EQ(static_cast<LONG>(listener.Notices()[0].lParam), 5);
  probe::PumpUntil([&] { return StandInLines().size() == 2; }, kTimeoutMs);
  EXPECT_EQ(StandInLines().back(), "ended");
}

TEST_F(EndToEndTest, StartsAtMost259CharactersOfALongerCommand) {
  std::string command = std::string(kStandIn) + " ";
  command.append(300 - command.size(), 'x');
  Configure(command);

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  probe::PumpUntil([&] { return StandInLines().size() == 2; }, kTimeoutMs);
  ASSERT_FALSE(StandInLines().empty());
  EXPECT_EQ(StandInLines()[0], "started " + command.substr(0, 259));
}

TEST_F(EndToEndTest, SecondCopyBringsTheFirstCopysBoxToTheFrontAndLaunchesNothing) {
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const HWND box = WaitForBox(*first);
  ASSERT_NE(box, nullptr);

  Folder secondFolder;
  secondFolder.Write("tobrin.ini", std::string("[Bonus]\r\nCommand=") + kStandIn + "\r\n");
  NoticeListener listener(kNoticeName);
  auto second = StartTobrin(std::string("/M=") + kNoticeName + " /D=9", secondFolder);
  ExpectExitsWithZero(*second);

  probe::PumpUntil([&] { return !listener.Notices().empty(); }, 2000);
  ASSERT_EQ(listener.Notices().size(), 1u);
  EXPECT_EQ(static_cast<LONG>(listener.Notices()[0].lParam), 9);
  EXPECT_EQ(::GetForegroundWindow(), box);
  EXPECT_EQ(probe::TopLevelWindowsTitled("Free Bonus").size(), 1u);  // the first copy's only
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(StandInLines().empty());
  EXPECT_EQ(FilesIn(secondFolder.Path()), secondFolder.Expected());

  probe::PressOk(box);
  ExpectExitsWithZero(*first);
  EXPECT_EQ(listener.Notices().size(), 1u);  // the first copy was asked for none
}

TEST_F(EndToEndTest, MinimizedStrangerTitledFreeBonusIsShownNormallyInstead) {
  Configure(kStandIn);
  const HWND stranger = probe::MakeWindow("Free Bonus", /*minimized=*/true);
  ASSERT_TRUE(probe::ReadWindow(stranger).iconic);

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  const probe::WindowReport after = probe::ReadWindow(stranger);
  EXPECT_FALSE(after.iconic);
  EXPECT_TRUE(after.visible);
  EXPECT_TRUE(StandInLines().empty());
  ::DestroyWindow(stranger);
}

// A stranger's window titled "Free Bonus" whose thread answers no messages: hung, or kept alive
// by a debugger's box after a crash. It stands on a thread of its own, which sleeps until the
// object goes.
class HungStranger {
 public:
  explicit HungStranger(bool minimized) {
    HANDLE made = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, minimized, made] {
      m_window = probe::MakeWindow("Free Bonus", minimized);
      ::SetEvent(made);
      ::WaitForSingleObject(m_release, INFINITE);  // answers nothing meanwhile
      ::DestroyWindow(m_window);
    });
    ::WaitForSingleObject(made, INFINITE);
    ::CloseHandle(made);
  }
  ~HungStranger() {
    ::SetEvent(m_release);
    m_thread.join();
    ::CloseHandle(m_release);
  }
  HungStranger(const HungStranger&) = delete;
  HungStranger& operator=(const HungStranger&) = delete;

 private:
  HANDLE m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND m_window = nullptr;
  std::thread m_thread;
};

class HungStrangerTest : public EndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HungStrangerTest, IsBroughtForwardWithoutWaitingForIt) {
  Configure(kStandIn);
  HungStranger stranger(/*minimized=*/GetParam());
  auto tobrin = StartTobrin();
  ASSERT_TRUE(tobrin->WaitForExit(10000)) << "tobrin waited for the hung window";
  EXPECT_EQ(tobrin->ExitCode(), 0u);
  EXPECT_TRUE(StandInLines().empty());
}

INSTANTIATE_TEST_SUITE_P(States, HungStrangerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Minimized" : "Normal");
                         });

struct NoticeCase {
  const char* data;
  LONG lParam;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << "/D=" << c.data; }

class NoticeTest : public EndToEndTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ArrivesOnlyAfterTheBoxWasClosed) {
  NoticeListener listener(kNoticeName);
  auto tobrin = StartTobrin(std::string("/M=") + kNoticeName + " /D=" + GetParam().data);
  const HWND box = WaitForBox(*tobrin);
  ASSERT_NE(box, nullptr);

  probe::PumpUntil(nullptr, 500);
  EXPECT_TRUE(listener.Notices().empty()) << "the notice came before the box was closed";

  probe::PressOk(box);
  ExpectExitsWithZero(*tobrin);
  probe::PumpUntil([&] { return !listener.Notices().empty(); }, 2000);
  ASSERT_EQ(listener.Notices().size(), 1u);
  EXPECT_EQ(listener.Notices()[0].wParam, 0u);
  EXPECT_EQ(static_cast<LONG>(listener.Notices()[0].lParam), GetParam().lParam);
}

INSTANTIATE_TEST_SUITE_P(Rows, NoticeTest,
                         ::testing::Values(NoticeCase{"5", 5}, NoticeCase{"\" 12\"", 12},
                                           NoticeCase{"-1", -1},
                                           NoticeCase{"2147483648", INT_MIN}));

TEST_F(EndToEndTest, RejectedValueShowsNothingLaunchesNothingAndPostsNothing) {
  Configure(kStandIn);
  NoticeListener listener(kNoticeName);

  auto tobrin = StartTobrin(std::string("/M=") + kNoticeName + " /D=0");
  ExpectExitsWithZero(*tobrin);

  probe::PumpUntil(nullptr, 500);
  EXPECT_TRUE(listener.Notices().empty());
  EXPECT_TRUE(StandInLines().empty());
}

TEST_F(EndToEndTest, TwentyCopiesStartedTogetherAllEndAndEachNoticeArrivesOnce) {
  Configure(kStandIn);  // the first ten copies launch, unless they find another copy
  Folder boxFolder;     // the other ten find no command and show a box
  NoticeListener listener(kNoticeName);
  constexpr int kCopies = 20;
  std::vector<std::unique_ptr<Process>> copies;
  for (int i = 1; i <= kCopies; ++i) {
    copies.push_back(StartTobrin(std::string("/M=") + kNoticeName + " /D=" + std::to_string(i),
                                 i <= kCopies / 2 ? m_folder : boxFolder));
  }
  int boxes = 0;
  std::set<HWND> pressed;
  const bool allEnded = probe::PumpUntil(
      [&] {
        for (auto& copy : copies) {
          const HWND box = probe::FindBoxOfProcess(copy->Id());
          if (box != nullptr && pressed.insert(box).second) {
            probe::PressOk(box);
            ++boxes;
          }
        }
        for (auto& copy : copies) {
          if (copy->Running()) return false;
        }
        return true;
      },
      120000);
  ASSERT_TRUE(allEnded) << "a copy hangs";
  for (auto& copy : copies) EXPECT_EQ(copy->ExitCode(), 0u);

  probe::PumpUntil([&] { return listener.Notices().size() >= kCopies; }, 3000);
  std::multiset<LONG> seen;
  for (const auto& notice : listener.Notices()) seen.insert(static_cast<LONG>(notice.lParam));
  for (int i = 1; i <= kCopies; ++i) EXPECT_EQ(seen.count(i), 1u) << "notice " << i;
  EXPECT_EQ(listener.Notices().size(), static_cast<std::size_t>(kCopies));

  probe::PumpUntil(nullptr, 1000);
  int launches = 0;
  for (const std::string& line : StandInLines()) launches += line.rfind("started", 0) == 0;
  EXPECT_LE(launches, kCopies / 2);
  std::printf("twenty copies: %d launched the bonus, %d boxes were shown\n", launches, boxes);
  RecordProperty("launches", launches);
  RecordProperty("boxes", boxes);
}

// Bad input of every kind: each gives what the steps say, or the missing-command box, and the
// stand-in's log (the marker) shows that nothing ran that was not configured.
struct HostileCase {
  const char* name;
  std::string ini;  // empty: a folder named tobrin.ini instead of a file
  std::string arguments;
  enum { MissingBox, Started, Rejected } outcome;
  std::string started;  // the command line the stand-in got, for Started
  LONG notice;          // the lParam expected, 0 for none
};

const std::string kBonus = std::string("[Bonus]\r\nCommand=") + kStandIn;

std::vector<HostileCase> HostileCases() {
  const std::string long259 = std::string(kStandIn) + " " + std::string(259 - sizeof kStandIn, 'n');
  return {
      {"RandomMegabyte", PseudoRandomBytes(1 << 20), "", HostileCase::MissingBox, "", 0},
      {"LongLineBeforeTheSection", std::string(100000, 'x') + "\r\n" + kBonus + " after\r\n", "",
       HostileCase::Started, std::string(kStandIn) + " after", 0},
      {"HundredKilobyteValue", kBonus + " " + std::string(100000, 'v') + "\r\n", "",
       HostileCase::Started, (std::string(kStandIn) + " " + std::string(300, 'v')).substr(0, 259),
       0},
      {"NulAndInvalidBytes", kBonus + " \xff\xfe\xc3(" + std::string(1, '\0') + "tail\r\n", "",
       HostileCase::Started, std::string(kStandIn) + " \xff\xfe\xc3(", 0},
      {"UnclosedQuote", kBonus + " \"a b\r\n", "", HostileCase::Started,
       std::string(kStandIn) + " \"a b", 0},
      {"Value259", "[Bonus]\r\nCommand=" + long259 + "\r\n", "", HostileCase::Started, long259, 0},
      {"Value260", "[Bonus]\r\nCommand=" + long259 + "n\r\n", "", HostileCase::Started, long259, 0},
      {"IniIsAFolder", "", "", HostileCase::MissingBox, "", 0},
      {"CommandLineOf30000", kBonus + "\r\n",
       std::string("/M=") + kNoticeName + " /D=6 " + std::string(30000, 'j'), HostileCase::Started,
       kStandIn, 6},
      {"MessageNameOf256", kBonus + "\r\n", "/M=" + std::string(256, 'm') + " /D=6",
       HostileCase::Rejected, "", 0},
  };
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileTest : public EndToEndTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTest, GivesTheStatedOutcomeAndRunsNothingElse) {
  if (GetParam().ini.empty()) {
    ::CreateDirectoryA((m_folder.Path() + "\\tobrin.ini").c_str(), nullptr);
  } else {
    m_folder.Write("tobrin.ini", GetParam().ini);
  }
  NoticeListener listener(kNoticeName);
  auto tobrin = StartTobrin(GetParam().arguments);

  if (GetParam().outcome == HostileCase::MissingBox) {
    const HWND box = WaitForBox(*tobrin);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(probe::ReadBox(box).text, kMissingText);
    probe::PressOk(box);
  }
  ExpectExitsWithZero(*tobrin);
  if (GetParam().outcome == HostileCase::Started) {
    probe::PumpUntil([&] { return StandInLines().size() >= 2; }, kTimeoutMs);
    ASSERT_FALSE(StandInLines().empty());
    EXPECT_EQ(StandInLines()[0], "started " + GetParam().started);
  } else {
    probe::PumpUntil(nullptr, 300);
    EXPECT_TRUE(StandInLines().empty());
  }
  probe::PumpUntil([&] { return !listener.Notices().empty(); },
                   GetParam().notice != 0 ? 2000 : 300);
  if (GetParam().notice != 0) {
    ASSERT_EQ(listener.Notices().size(), 1u);
    EXPECT_EQ(static_cast<LONG>(listener.Notices()[0].lParam), GetParam().notice);
  } else {
    EXPECT_TRUE(listener.Notices().empty());
  }
  ::RemoveDirectoryA((m_folder.Path() + "\\tobrin.ini").c_str());
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileTest, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tobrin::e2e
