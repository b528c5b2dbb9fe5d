// The real tobrin for Linux desktops, run as a separate program on an X display, watched from
// this one. The same scenarios as on Windows; the suite runs once without and once under a
// window manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_common.h"
#include "x_probe.h"

namespace tobrin::e2e {
namespace {

using xprobe::BoxReport;
using xprobe::Press;
using xprobe::Probe;
using xprobe::Process;

constexpr char kNoticeName[] = "TOBRIN_E2E_NOTICE";
constexpr char kStandIn[] = "tobrin_bonus_standin";
constexpr int kTimeoutMs = 20000;
const std::string kBin = TOBRIN_BIN_DIR;

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// One scenario's folder. After the test it must hold exactly what the test put there.
class Folder {
 public:
  Folder() {
    char path[] = "/tmp/tobrin-e2e-XXXXXX";
    m_path = ::mkdtemp(path);
  }
  ~Folder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
  const std::string& Path() const { return m_path; }
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    const std::string file = m_path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    ::chmod(file.c_str(), mode);
    m_written.insert(name);
  }
  void MakeFifo(const std::string& name) {
    ::mkfifo((m_path + "/" + name).c_str(), 0644);
    m_written.insert(name);
  }
  void MakeFolder(const std::string& name) {
    ::mkdir((m_path + "/" + name).c_str(), 0755);
    m_written.insert(name);
  }
  const std::set<std::string>& Expected() const { return m_written; }

 private:
  std::string m_path;
  std::set<std::string> m_written;
};

class X11EndToEndTest : public ::testing::Test {
 protected:
  X11EndToEndTest() : m_standInLog(m_folder.Path() + ".standin.log") {
    std::remove(m_standInLog.c_str());
    ::setenv("TOBRIN_STANDIN_LOG", m_standInLog.c_str(), 1);
    ::unsetenv("TOBRIN_STANDIN_SLEEP_MS");
  }
  ~X11EndToEndTest() override { std::remove(m_standInLog.c_str()); }

  void TearDown() override { EXPECT_EQ(FilesIn(m_folder.Path()), m_folder.Expected()); }

  void Configure(const std::string& command) {
    m_folder.Write("tobrin.ini", "[Bonus]\nCommand=" + command + "\n");
  }

  std::unique_ptr<Process> StartTobrin(std::vector<std::string> arguments, const Folder& folder) {
    arguments.insert(arguments.begin(), kBin + "/tobrin");
    auto process = std::make_unique<Process>(arguments, folder.Path());
    EXPECT_TRUE(process->Started());
    return process;
  }
  std::unique_ptr<Process> StartTobrin(std::vector<std::string> arguments = {}) {
    return StartTobrin(std::move(arguments), m_folder);
  }

  Window WaitForBox(Process& process) {
    Window box = 0;
    m_probe.PumpUntil(
        [&] {
          const std::vector<Window> boxes = m_probe.Boxes();
          if (!boxes.empty()) box = boxes.front();
          return box != 0 || !process.Running();
        },
        kTimeoutMs);
    if (box != 0) m_probe.PumpUntil(nullptr, 200);  // let it paint
    return box;
  }

  void ExpectExitsWithZero(Process& process) {
    ASSERT_TRUE(process.WaitForExit(m_probe, kTimeoutMs)) << "tobrin did not end";
    EXPECT_EQ(process.ExitStatus(), 0);
  }

  std::vector<std::string> StandInLines() const {
    std::vector<std::string> lines;
    std::ifstream log(m_standInLog);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  bool WaitForStandIn(std::size_t lines) {
    return m_probe.PumpUntil([&] { return StandInLines().size() >= lines; }, kTimeoutMs);
  }

  Probe m_probe;
  Folder m_folder;
  std::string m_standInLog;
};

struct BoxCase {
  const char* name;
  const char* ini;  // null: no configuration file
  const char* caption;
  const char* text;
  const char* icon;
  Press press;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class X11BoxTest : public X11EndToEndTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(X11BoxTest, ShowsTheBoxOwnedByTheHiddenWindowAndStartsNothing) {
  if (GetParam().ini != nullptr) m_folder.Write("tobrin.ini", GetParam().ini);
  m_folder.Write("not-executable", "#!/bin/sh\necho ran > ran.txt\n", 0644);
  m_folder.Write("bad-format", "no program here\n", 0755);
  m_folder.MakeFolder("a-folder");
  m_folder.Write("no-interpreter", "#!/no/such/interpreter\necho ran > ran.txt\n", 0755);
  // Placed by a stranger: a bare name must not find it.
  m_folder.Write("planted-tool", "#!/bin/sh\necho ran > ran.txt\n", 0755);
  auto tobrin = StartTobrin();

  const Window box = WaitForBox(*tobrin);
  ASSERT_NE(box, 0u) << "no box was shown";
  const BoxReport report = m_probe.ReadBox(box);
  EXPECT_EQ(report.caption, GetParam().caption);
  EXPECT_EQ(report.text, GetParam().text);
  EXPECT_EQ(report.iconProperty, GetParam().icon);
  EXPECT_EQ(report.iconOnScreen, GetParam().icon);
  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.FocusedWindow() == box; }, 3000))
      << "the box did not get the focus";

  // Its owner: the hidden main window, screen-sized, with the program's icon.
  ASSERT_NE(report.owner, 0u);
  EXPECT_EQ(m_probe.WindowsTitled("Free Bonus"), GetParam().caption == std::string("Free Bonus")
                                                     ? (std::vector<Window>{box, report.owner})
                                                     : std::vector<Window>{report.owner});
  EXPECT_FALSE(m_probe.IsMapped(report.owner));
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(m_probe.display(), report.owner, &root, &x, &y, &width, &height, &border, &depth);
  EXPECT_EQ(static_cast<int>(width), m_probe.ScreenWidth());
  EXPECT_EQ(static_cast<int>(height), m_probe.ScreenHeight());
  const std::vector<std::uint32_t> icon = m_probe.Icon(report.owner);
  ASSERT_EQ(icon.size(), 2 + 16 * 16 + 2 + 32 * 32u);
  EXPECT_EQ(icon[0], 16u);
  EXPECT_EQ(icon[2 + 256], 32u);
  EXPECT_TRUE(tobrin->Running());

  m_probe.PressOk(report, GetParam().press);
  ExpectExitsWithZero(*tobrin);
  EXPECT_TRUE(m_probe.WindowsTitled("Free Bonus").empty());
  EXPECT_TRUE(StandInLines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, X11BoxTest,
    ::testing::Values(BoxCase{"NoFile", nullptr, kMissingCaption, kMissingText, "information",
                              Press::Return},
                      BoxCase{"NoSection", "[Other]\nCommand=tobrin_bonus_standin\n",
                              kMissingCaption, kMissingText, "information", Press::Space},
                      BoxCase{"NoKey", "[Bonus]\nProgram=tobrin_bonus_standin\n", kMissingCaption,
                              kMissingText, "information", Press::Escape},
                      BoxCase{"EmptyValue", "[Bonus]\nCommand=\n", kMissingCaption, kMissingText,
                              "information", Press::Click},
                      BoxCase{"ProgramNotFound", "[Bonus]\nCommand=no-such-bonus /q\n",
                              "Free Bonus", kNotFoundText, "error", Press::Close},
                      BoxCase{"FolderNotFound", "[Bonus]\nCommand=./no-such-folder/setup\n",
                              "Free Bonus", kNotFoundText, "error", Press::Return},
                      BoxCase{"NotExecutable", "[Bonus]\nCommand=./not-executable\n", "Free Bonus",
                              kBadFormatText, "error", Press::Click},
                      BoxCase{"BadFormat", "[Bonus]\nCommand=./bad-format\n", "Free Bonus",
                              kBadFormatText, "error", Press::Space},
                      BoxCase{"Folder", "[Bonus]\nCommand=./a-folder\n", "Free Bonus",
                              kBadFormatText, "error", Press::Escape},
                      BoxCase{"MissingInterpreter", "[Bonus]\nCommand=./no-interpreter\n",
                              "Free Bonus", kBadFormatText, "error", Press::Return},
                      BoxCase{"BareNameInTheCurrentFolderOnly", "[Bonus]\nCommand=planted-tool\n",
                              "Free Bonus", kNotFoundText, "error", Press::Return},
                      BoxCase{"TobrinItself", "[Bonus]\nCommand=tobrin /M=X /D=1\n", "Free Bonus",
                              kBadFormatText, "error", Press::Return}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(X11EndToEndTest, StartsTheCommandWithItsArgumentsInASessionOfItsOwnAndDoesNotWait) {
  Configure(std::string(kStandIn) + " \"a b\"  c /q");
  ::setenv("TOBRIN_STANDIN_SLEEP_MS", "3000", 1);
  m_probe.Listen(kNoticeName);

  auto tobrin = StartTobrin({std::string("/M=") + kNoticeName, "/D=5"});
  ExpectExitsWithZero(*tobrin);

  EXPECT_LT(StandInLines().size(), 4u) << "tobrin waited for the bonus program";
  ASSERT_TRUE(WaitForStandIn(3));
  EXPECT_EQ(StandInLines()[0], "started [a b] [c] [/q]");
  EXPECT_EQ(StandInLines()[1], "session own");
  EXPECT_EQ(StandInLines()[2], "descriptors 0,1,2");
  m_probe.PumpUntil([&] { return !m_probe.Notices().empty(); }, 2000);
  ASSERT_EQ(m_probe.Notices().size(), 1u);
  EXPECT_EQ(m_probe.Notices()[0].wParam, 0);
  EXPECT_EQ(m_probe.Notices()[0].lParam, 5);
  ASSERT_TRUE(WaitForStandIn(4));
  EXPECT_EQ(StandInLines()[3], "ended");
}

TEST_F(X11EndToEndTest, StartsAtMost259CharactersOfALongerCommand) {
  std::string command = std::string(kStandIn) + " ";
  command.append(300 - command.size(), 'x');
  Configure(command);

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  ASSERT_TRUE(WaitForStandIn(1));
  EXPECT_EQ(StandInLines()[0],
            "started [" + std::string(259 - std::strlen(kStandIn) - 1, 'x') + "]");
}

TEST_F(X11EndToEndTest, ShellSyntaxInTheCommandIsPassedLiterallyAndRunsNothingElse) {
  Configure(std::string(kStandIn) + " ; touch pwned $(touch p2) `touch p3` > out.txt");

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  ASSERT_TRUE(WaitForStandIn(1));
  EXPECT_EQ(StandInLines()[0],
            "started [;] [touch] [pwned] [$(touch] [p2)] [`touch] [p3`] [>] [out.txt]");
  // TearDown finds no pwned, p2, p3 or out.txt in the folder.
}

TEST_F(X11EndToEndTest, SecondCopyBringsTheFirstCopysBoxToTheFrontAndLaunchesNothing) {
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const Window box = WaitForBox(*first);
  ASSERT_NE(box, 0u);

  Folder secondFolder;
  secondFolder.Write("tobrin.ini", std::string("[Bonus]\nCommand=") + kStandIn + "\n");
  m_probe.Listen(kNoticeName);
  // Move the focus away, so that the second copy has to bring the box back.
  const Window other = m_probe.MakeWindow("Somebody else", false);
  m_probe.PumpUntil([&] { return m_probe.IsMapped(other); }, 3000);
  XSetInputFocus(m_probe.display(), other, RevertToParent, CurrentTime);
  XSync(m_probe.display(), False);

  auto second = StartTobrin({std::string("/M=") + kNoticeName, "/D=9"}, secondFolder);
  ExpectExitsWithZero(*second);

  m_probe.PumpUntil([&] { return !m_probe.Notices().empty(); }, 2000);
  ASSERT_EQ(m_probe.Notices().size(), 1u);
  EXPECT_EQ(m_probe.Notices()[0].lParam, 9);
  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.FocusedWindow() == box; }, 3000))
      << "the box was not brought to the front";
  EXPECT_EQ(m_probe.WindowsTitled("Free Bonus").size(), 1u);  // the first copy's only
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(StandInLines().empty());
  EXPECT_EQ(FilesIn(secondFolder.Path()), secondFolder.Expected());

  m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  ExpectExitsWithZero(*first);
  XDestroyWindow(m_probe.display(), other);
}

TEST_F(X11EndToEndTest, SecondCopyBringsBackTheFirstCopysMinimizedBox) {
  if (!m_probe.WindowManagerRunning()) GTEST_SKIP() << "minimizing needs a window manager";
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const Window box = WaitForBox(*first);
  ASSERT_NE(box, 0u);
  XIconifyWindow(m_probe.display(), box, DefaultScreen(m_probe.display()));
  ASSERT_TRUE(m_probe.PumpUntil(
      [&] { return m_probe.WmState(box) == IconicState && !m_probe.IsMapped(box); }, 3000));

  Folder secondFolder;
  secondFolder.Write("tobrin.ini", std::string("[Bonus]\nCommand=") + kStandIn + "\n");
  auto second = StartTobrin({}, secondFolder);
  ExpectExitsWithZero(*second);

  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.IsMapped(box); }, 3000))
      << "the minimized box was not brought back";
  EXPECT_NE(m_probe.WmState(box), IconicState);
  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.FocusedWindow() == box; }, 3000));
  EXPECT_FALSE(m_probe.PumpUntil([&] { return !StandInLines().empty(); }, 1000));
  EXPECT_EQ(FilesIn(secondFolder.Path()), secondFolder.Expected());

  m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  ExpectExitsWithZero(*first);
}

// A client inside a frame that no window manager's list names (a window manager that has died,
// or one that leaves clients out) is still a running copy: tobrin searches the frame.
TEST_F(X11EndToEndTest, FindsARunningCopyInsideAFrameThatNoClientListNames) {
  Configure(kStandIn);
  Display* display = m_probe.display();
  // Override-redirect, so that a running window manager leaves it alone: frame, inner, client.
  XSetWindowAttributes unmanaged{};
  unmanaged.override_redirect = True;
  const Window frame =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect, &unmanaged);
  const Window inner = XCreateSimpleWindow(display, frame, 0, 0, 40, 40, 0, 0, 0);
  const Window client = XCreateSimpleWindow(display, inner, 0, 0, 30, 30, 0, 0, 0);
  XStoreName(display, client, "Free Bonus");
  const long state[2] = {NormalState, 0};
  XChangeProperty(display, client, m_probe.atoms().WM_STATE, m_probe.atoms().WM_STATE, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  XMapWindow(display, client);
  XMapWindow(display, inner);
  XMapWindow(display, frame);
  XSync(display, False);

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);
  EXPECT_FALSE(m_probe.PumpUntil([&] { return !StandInLines().empty(); }, 1000))
      << "the framed running copy was not found";
  XDestroyWindow(display, frame);
  XSync(display, False);
}

TEST_F(X11EndToEndTest, MinimizedStrangerTitledFreeBonusIsShownNormallyInstead) {
  Configure(kStandIn);
  const Window stranger = m_probe.MakeWindow("Free Bonus", /*minimized=*/true);
  ASSERT_FALSE(m_probe.IsMapped(stranger));

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.IsMapped(stranger); }, 3000));
  EXPECT_NE(m_probe.WmState(stranger), IconicState);
  EXPECT_TRUE(StandInLines().empty());
  XDestroyWindow(m_probe.display(), stranger);
}

struct NoticeCase {
  const char* data;
  int lParam;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << "/D=" << c.data; }

class X11NoticeTest : public X11EndToEndTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(X11NoticeTest, ArrivesOnlyAfterTheBoxWasClosed) {
  m_probe.Listen(kNoticeName);
  auto tobrin =
      StartTobrin({std::string("/M=") + kNoticeName, std::string("/D=") + GetParam().data});
  const Window box = WaitForBox(*tobrin);
  ASSERT_NE(box, 0u);

  m_probe.PumpUntil(nullptr, 300);
  EXPECT_TRUE(m_probe.Notices().empty()) << "the notice came before the box was closed";

  m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  ExpectExitsWithZero(*tobrin);
  m_probe.PumpUntil([&] { return !m_probe.Notices().empty(); }, 2000);
  ASSERT_EQ(m_probe.Notices().size(), 1u);
  EXPECT_EQ(m_probe.Notices()[0].wParam, 0);
  EXPECT_EQ(m_probe.Notices()[0].lParam, GetParam().lParam);
}

INSTANTIATE_TEST_SUITE_P(Rows, X11NoticeTest,
                         ::testing::Values(NoticeCase{"5", 5}, NoticeCase{"\" 12\"", 12},
                                           NoticeCase{"-1", -1},
                                           NoticeCase{"2147483648", INT_MIN}));

// The caller's window existed, hidden, before tobrin looked for a running copy, and is shown
// (and, under a window manager, framed) while tobrin's box waits: the notice still reaches it.
TEST_F(X11EndToEndTest, NoticeReachesAWindowShownWhileTheBoxWaited) {
  m_probe.Listen(kNoticeName);
  auto tobrin = StartTobrin({std::string("/M=") + kNoticeName, "/D=5"});
  const Window box = WaitForBox(*tobrin);  // no configuration: the missing-command box
  ASSERT_NE(box, 0u);
  XMapWindow(m_probe.display(), m_probe.Listener());
  ASSERT_TRUE(m_probe.PumpUntil([&] { return m_probe.IsMapped(m_probe.Listener()); }, 3000));
  if (m_probe.WindowManagerRunning()) {
    ASSERT_TRUE(m_probe.PumpUntil([&] { return m_probe.WmState(m_probe.Listener()) >= 0; }, 3000));
  }

  m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  ExpectExitsWithZero(*tobrin);
  m_probe.PumpUntil([&] { return !m_probe.Notices().empty(); }, 2000);
  ASSERT_EQ(m_probe.Notices().size(), 1u);
  EXPECT_EQ(m_probe.Notices()[0].lParam, 5);
}

TEST_F(X11EndToEndTest, RejectedValueShowsNothingLaunchesNothingAndPostsNothing) {
  Configure(kStandIn);
  m_probe.Listen(kNoticeName);

  auto tobrin = StartTobrin({std::string("/M=") + kNoticeName, "/D=0"});
  ExpectExitsWithZero(*tobrin);

  m_probe.PumpUntil(nullptr, 300);
  EXPECT_TRUE(m_probe.Notices().empty());
  EXPECT_TRUE(StandInLines().empty());
}

TEST_F(X11EndToEndTest, WithoutADisplayItSaysSoAndLaunchesNothing) {
  Configure(kStandIn);
  const std::string errors = m_folder.Path() + ".stderr";
  const std::string command =
      "cd '" + m_folder.Path() + "' && env -u DISPLAY '" + kBin + "/tobrin' 2>'" + errors + "'";
  const int status = std::system(command.c_str());

  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream stream(errors);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot open the X display"), std::string::npos);
  std::remove(errors.c_str());
  m_probe.PumpUntil(nullptr, 300);
  EXPECT_TRUE(StandInLines().empty());
}

// A bare name is looked for as execvp would, in tobrin's folder and then in PATH: a folder or a
// file that cannot be run, standing first in PATH under that name, does not stop the search.
TEST_F(X11EndToEndTest, BareNamePassesOverWhatCannotBeRunInPath) {
  Folder decoys;
  decoys.MakeFolder("bonus-tool");
  Folder programs;
  programs.Write("bonus-tool", "#!/bin/sh\nexec " + kBin + "/" + kStandIn + " \"$@\"\n", 0755);
  const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (decoys.Path() + ":" + programs.Path() + ":" + savedPath).c_str(), 1);
  Configure("bonus-tool from-path");
  auto tobrin = StartTobrin();
  ::setenv("PATH", savedPath.c_str(), 1);

  ExpectExitsWithZero(*tobrin);
  ASSERT_TRUE(WaitForStandIn(1));
  EXPECT_EQ(StandInLines()[0], "started [from-path]");
}

// Launchers that start GUI programs sometimes close the standard descriptors. The X connection
// must not take their places (what a library writes to standard error would go into the X
// stream): tobrin opens them on /dev/null first, and the bonus program inherits those.
TEST_F(X11EndToEndTest, RunsWithTheStandardDescriptorsClosed) {
  Configure(kStandIn);
  auto tobrin = std::make_unique<Process>(
      std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 0<&- 1>&- 2>&-", kBin + "/tobrin"},
      m_folder.Path());
  ExpectExitsWithZero(*tobrin);
  ASSERT_TRUE(WaitForStandIn(3));
  EXPECT_EQ(StandInLines()[2], "descriptors 0,1,2");
  EXPECT_TRUE(m_probe.WindowsTitled("Free Bonus").empty());
}

// The box appears whatever the desktop's fonts: where Xft cannot be loaded or finds no font it is
// drawn with the server's core font, and an absurd Xft.dpi resource is bounded.
struct FontCase {
  const char* name;
  const char* variable;  // set for tobrin to a file made in the case's folder, or null
  const char* fileName;
  const char* fileText;
  const char* rootResources;  // RESOURCE_MANAGER on the root while tobrin runs, or null
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class X11FontTest : public X11EndToEndTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(X11FontTest, TheBoxStillAppearsAndClosesNormally) {
  Folder files;
  Display* display = m_probe.display();
  const Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
  if (GetParam().variable != nullptr) {
    files.Write(GetParam().fileName, GetParam().fileText);
    const std::string value = std::string(GetParam().variable) == "LD_LIBRARY_PATH"
                                  ? files.Path()
                                  : files.Path() + "/" + GetParam().fileName;
    ::setenv(GetParam().variable, value.c_str(), 1);
  }
  if (GetParam().rootResources != nullptr) {
    XChangeProperty(display, DefaultRootWindow(display), resources, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(GetParam().rootResources),
                    static_cast<int>(std::strlen(GetParam().rootResources)));
    XSync(display, False);
  }
  auto tobrin = StartTobrin();  // no configuration: the missing-command box
  if (GetParam().variable != nullptr) ::unsetenv(GetParam().variable);

  const Window box = WaitForBox(*tobrin);
  if (GetParam().rootResources != nullptr) {
    XDeleteProperty(display, DefaultRootWindow(display), resources);
    XSync(display, False);
  }
  ASSERT_NE(box, 0u) << "no box was shown";
  const BoxReport report = m_probe.ReadBox(box);
  EXPECT_EQ(report.caption, kMissingCaption);
  EXPECT_EQ(report.text, kMissingText);
  EXPECT_EQ(report.iconOnScreen, "information");
  m_probe.PressOk(report, Press::Return);
  ExpectExitsWithZero(*tobrin);
  EXPECT_TRUE(m_probe.WindowsTitled("Free Bonus").empty());  // and the server still answers
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, X11FontTest,
    ::testing::Values(FontCase{"XftCannotBeLoaded", "LD_LIBRARY_PATH", "libXft.so.2",
                               "not a library", nullptr},
                      FontCase{"NoFontConfigured", "FONTCONFIG_FILE", "fonts.conf",
                               "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", nullptr},
                      FontCase{"AbsurdXftDpi", nullptr, nullptr, nullptr, "Xft.dpi:\t60000\n"}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// AddressSanitizer reserves terabytes of address space: a program built with it cannot start
// under an address-space limit at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanRunUnderAMemoryLimit = false;
#else
constexpr bool kCanRunUnderAMemoryLimit = true;
#endif

// Under a tight memory limit nothing ends tobrin with an abort: a huge tobrin.ini is read a
// buffer at a time (its section lies beyond what is read, so the missing-command box shows), and
// arguments that cannot be joined end the run with one line and status 1.
TEST_F(X11EndToEndTest, UnderAMemoryLimitAHugeIniFileIsReadWithoutHoldingIt) {
  if (!kCanRunUnderAMemoryLimit) GTEST_SKIP() << "built with AddressSanitizer";
  m_folder.Write("tobrin.ini", "");
  ASSERT_EQ(::truncate((m_folder.Path() + "/tobrin.ini").c_str(), 1L << 30), 0);
  auto tobrin = std::make_unique<Process>(
      std::vector<std::string>{"/bin/sh", "-c", "ulimit -v 20000; exec \"$0\"", kBin + "/tobrin"},
      m_folder.Path());
  const Window box = WaitForBox(*tobrin);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(m_probe.ReadBox(box).text, kMissingText);
  m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  ExpectExitsWithZero(*tobrin);
}

TEST_F(X11EndToEndTest, UnderAMemoryLimitArgumentsTooLongToJoinEndWithStatusOne) {
  if (!kCanRunUnderAMemoryLimit) GTEST_SKIP() << "built with AddressSanitizer";
  Configure(kStandIn);
  std::vector<std::string> command{"/bin/sh", "-c", "ulimit -v 10500; exec \"$0\" \"$@\"",
                                   kBin + "/tobrin"};
  for (int i = 0; i < 15; ++i) command.push_back(std::string(131000, 'a'));
  auto tobrin = std::make_unique<Process>(command, m_folder.Path());
  ASSERT_TRUE(tobrin->WaitForExit(m_probe, kTimeoutMs));
  EXPECT_EQ(tobrin->ExitStatus(), 1);  // not 134, an abort
  EXPECT_FALSE(m_probe.PumpUntil([&] { return !StandInLines().empty(); }, 500));
}

TEST_F(X11EndToEndTest, BroadcastWhileOtherClientsMakeAndDestroyWindowsNeverKillsTobrin) {
  Configure(kStandIn);
  m_probe.Listen(kNoticeName);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    Display* display = XOpenDisplay(nullptr);
    while (!stop) {
      Window windows[20];
      for (Window& window : windows) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 5, 5, 0, 0, 0);
      }
      XFlush(display);
      for (Window window : windows) XDestroyWindow(display, window);
      XFlush(display);
    }
    XCloseDisplay(display);
  });

  constexpr int kRuns = 25;
  int failures = 0;
  for (int i = 0; i < kRuns; ++i) {
    auto tobrin = StartTobrin({std::string("/M=") + kNoticeName, "/D=" + std::to_string(i + 1)});
    if (!tobrin->WaitForExit(m_probe, kTimeoutMs) || tobrin->ExitStatus() != 0) ++failures;
  }
  stop = true;
  churn.join();

  EXPECT_EQ(failures, 0);
  m_probe.PumpUntil([&] { return m_probe.Notices().size() >= kRuns; }, 3000);
  EXPECT_EQ(m_probe.Notices().size(), static_cast<std::size_t>(kRuns));
  WaitForStandIn(kRuns * 4);
}

// Bad input of every kind: each gives what the steps say, or the missing-command box, and the
// stand-in's log (the marker) shows that nothing ran that was not configured.
struct HostileCase {
  const char* name;
  std::function<void(Folder&)> arrange;
  std::vector<std::string> arguments;
  enum { MissingBox, Started, Rejected } outcome;
  std::string started;  // the stand-in's first log line, for Started
  int notice;           // the lParam expected, 0 for none
};

const std::string kStandInWord = kStandIn;
void WriteIni(Folder& folder, const std::string& text) { folder.Write("tobrin.ini", text); }

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class X11HostileTest : public X11EndToEndTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(X11HostileTest, GivesTheStatedOutcomeAndRunsNothingElse) {
  GetParam().arrange(m_folder);
  m_probe.Listen(kNoticeName);
  auto tobrin = StartTobrin(GetParam().arguments);

  if (GetParam().outcome == HostileCase::MissingBox) {
    const Window box = WaitForBox(*tobrin);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(m_probe.ReadBox(box).text, kMissingText);
    m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
  }
  ExpectExitsWithZero(*tobrin);
  if (GetParam().outcome == HostileCase::Started) {
    ASSERT_TRUE(WaitForStandIn(4));
    EXPECT_EQ(StandInLines()[0], GetParam().started);
  } else {
    m_probe.PumpUntil(nullptr, 300);
    EXPECT_TRUE(StandInLines().empty());
  }
  m_probe.PumpUntil([&] { return !m_probe.Notices().empty(); },
                    GetParam().notice != 0 ? 2000 : 300);
  if (GetParam().notice != 0) {
    ASSERT_EQ(m_probe.Notices().size(), 1u);
    EXPECT_EQ(m_probe.Notices()[0].lParam, GetParam().notice);
  } else {
    EXPECT_TRUE(m_probe.Notices().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, X11HostileTest,
    ::testing::Values(
        HostileCase{"RandomMegabyte",
                    [](Folder& f) { WriteIni(f, PseudoRandomBytes(1 << 20)); },
                    {},
                    HostileCase::MissingBox,
                    "",
                    0},
        HostileCase{"LongLineBeforeTheSection",
                    [](Folder& f) {
                      WriteIni(f, std::string(100000, 'x') + "\n[Bonus]\nCommand=" + kStandInWord +
                                      " after\n");
                    },
                    {},
                    HostileCase::Started,
                    "started [after]",
                    0},
        HostileCase{"HundredKilobyteValue",
                    [](Folder& f) {
                      WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + " " +
                                      std::string(100000, 'v') + "\n");
                    },
                    {},
                    HostileCase::Started,
                    "started [" + std::string(259 - kStandInWord.size() - 1, 'v') + "]",
                    0},
        HostileCase{"NulAndInvalidUtf8",
                    [](Folder& f) {
                      WriteIni(f, std::string("[Bonus]\nCommand=") + kStandInWord +
                                      " \xff\xfe\xc3(" + std::string(1, '\0') + "tail\n");
                    },
                    {},
                    HostileCase::Started,
                    "started [\xff\xfe\xc3(]",
                    0},
        HostileCase{"UnclosedQuote",
                    [](Folder& f) { WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + " \"a b\n"); },
                    {},
                    HostileCase::Started,
                    "started [a b]",
                    0},
        HostileCase{"Value259",
                    [](Folder& f) {
                      WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + " " +
                                      std::string(259 - kStandInWord.size() - 1, 'n') + "\n");
                    },
                    {},
                    HostileCase::Started,
                    "started [" + std::string(259 - kStandInWord.size() - 1, 'n') + "]",
                    0},
        HostileCase{"Value260",
                    [](Folder& f) {
                      WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + " " +
                                      std::string(260 - kStandInWord.size() - 1, 'n') + "\n");
                    },
                    {},
                    HostileCase::Started,
                    "started [" + std::string(259 - kStandInWord.size() - 1, 'n') + "]",
                    0},
        HostileCase{"IniIsAFolder",
                    [](Folder& f) { f.MakeFolder("tobrin.ini"); },
                    {},
                    HostileCase::MissingBox,
                    "",
                    0},
        HostileCase{"IniIsAPipeWithoutWriter",
                    [](Folder& f) { f.MakeFifo("tobrin.ini"); },
                    {},
                    HostileCase::MissingBox,
                    "",
                    0},
        HostileCase{"CommandLineOf32KiB",
                    [](Folder& f) { WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + "\n"); },
                    {std::string("/M=") + kNoticeName, "/D=6", std::string(32768, 'j')},
                    HostileCase::Started,
                    "started",
                    6},
        HostileCase{"MessageNameOf32KiB",
                    [](Folder& f) { WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + "\n"); },
                    {"/M=" + std::string(32768, 'm'), "/D=6"},
                    HostileCase::Rejected,
                    "",
                    0},
        HostileCase{"MessageNameOf256",
                    [](Folder& f) { WriteIni(f, "[Bonus]\nCommand=" + kStandInWord + "\n"); },
                    {"/M=" + std::string(256, 'm'), "/D=6"},
                    HostileCase::Rejected,
                    "",
                    0}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(X11EndToEndTest, TwentyCopiesStartedTogetherAllEndAndEachNoticeArrivesOnce) {
  Configure(kStandIn);  // the first ten copies launch, unless they find another copy
  Folder boxFolder;     // the other ten find no command and show a box
  m_probe.Listen(kNoticeName);
  constexpr int kCopies = 20;
  std::vector<std::unique_ptr<Process>> copies;
  for (int i = 1; i <= kCopies; ++i) {
    copies.push_back(StartTobrin({std::string("/M=") + kNoticeName, "/D=" + std::to_string(i)},
                                 i <= kCopies / 2 ? m_folder : boxFolder));
  }
  int boxes = 0;
  std::set<Window> pressed;
  const bool allEnded = m_probe.PumpUntil(
      [&] {
        for (const Window box : m_probe.Boxes()) {
          if (pressed.insert(box).second) {
            m_probe.PressOk(m_probe.ReadBox(box), Press::Return);
            ++boxes;
          }
        }
        for (auto& copy : copies) {
          if (copy->Running()) return false;
        }
        return true;
      },
      60000);
  ASSERT_TRUE(allEnded) << "a copy hangs";
  for (auto& copy : copies) EXPECT_EQ(copy->ExitStatus(), 0);

  m_probe.PumpUntil([&] { return m_probe.Notices().size() >= kCopies; }, 3000);
  std::multiset<int> seen;
  for (const Probe::Notice& notice : m_probe.Notices()) seen.insert(notice.lParam);
  for (int i = 1; i <= kCopies; ++i) EXPECT_EQ(seen.count(i), 1u) << "notice " << i;
  EXPECT_EQ(m_probe.Notices().size(), static_cast<std::size_t>(kCopies));

  m_probe.PumpUntil(nullptr, 500);
  int launches = 0;
  for (const std::string& line : StandInLines()) launches += line.rfind("started", 0) == 0;
  EXPECT_LE(launches, kCopies / 2);
  std::printf("twenty copies: %d launched the bonus, %d boxes were shown\n", launches, boxes);
  RecordProperty("launches", launches);
  RecordProperty("boxes", boxes);
}

TEST_F(X11EndToEndTest, EndsWithinASecondWhenTheXServerGoesAwayDuringTheBox) {
  // A server of this test's own, so that the shared one lives on.
  const std::string displayFile = m_folder.Path() + ".display";
  const std::string pidFile = m_folder.Path() + ".xvfb-pid";
  ASSERT_EQ(std::system(("setsid Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'" +
                         displayFile + "' >/dev/null 2>&1 </dev/null & echo $! >'" + pidFile + "'")
                            .c_str()),
            0);
  std::string display;
  m_probe.PumpUntil(
      [&] {
        std::ifstream(displayFile) >> display;
        return !display.empty();
      },
      kTimeoutMs);
  ASSERT_FALSE(display.empty());
  int xvfbPid = 0;
  std::ifstream(pidFile) >> xvfbPid;

  const std::string sharedDisplay = std::getenv("DISPLAY");
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  auto tobrin = StartTobrin();
  bool boxShown = false;
  {
    Probe privateProbe;
    boxShown = privateProbe.PumpUntil([&] { return !privateProbe.Boxes().empty(); }, kTimeoutMs);
  }  // its connection closes before the server goes
  ::setenv("DISPLAY", sharedDisplay.c_str(), 1);
  ASSERT_TRUE(boxShown);

  ::kill(xvfbPid, SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(tobrin->WaitForExit(m_probe, 5000)) << "tobrin hangs without its X server";
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(1));
  EXPECT_NE(tobrin->ExitStatus(), 0);  // the run did not finish
  EXPECT_LT(tobrin->ExitStatus(), 128) << "killed by a signal";
  std::remove(displayFile.c_str());
  std::remove(pidFile.c_str());
  EXPECT_TRUE(StandInLines().empty());
}

}  // namespace
}  // namespace tobrin::e2e

int main(int argc, char** argv) {
  // The churn test drives Xlib from a second thread.
  XInitThreads();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
