// Scenarios of the tobrin for Linux desktops that only X11 has: shell syntax, window managers
// and frames, the display going away, fonts, memory limits, descriptors and PATH. The shared
// scenarios are in common/e2e_scenarios.cpp; the suite runs without and under each window
// manager, once for each of the two boxes (box_under_test.h).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "box_under_test.h"
#include "case_name.h"
#include "e2e_fixture.h"
#include "x11_e2e_harness.h"

namespace tobrin::e2e {
namespace {

using xprobe::BoxReport;
using xprobe::Probe;

constexpr char kStandIn[] = "tobrin_bonus_standin";
const std::string kBin = TOBRIN_BIN_DIR;
const std::string kBoxRowsFolder = TOBRIN_BOX_ROWS_FOLDER;

class X11EndToEndTest : public EndToEndTest {
 protected:
  Probe& probe() { return static_cast<X11Harness&>(harness()).probe(); }
  // A command line of the test's own (a shell that starts tobrin, say) in the scenario's folder.
  std::unique_ptr<RunningTobrin> StartCommand(const std::vector<std::string>& argv,
                                              const std::string& folder) {
    return std::make_unique<X11Tobrin>(probe(), argv, folder);
  }
  // A second copy, configured to start the stand-in, runs in a folder of its own while the first
  // copy's box waits: it ends with 0, starting nothing and leaving nothing behind.
  void RunSecondCopyThatStartsNothing() {
    Folder folder;
    folder.Write("tobrin.ini", Ini("[Bonus]\nCommand={standin}\n"));
    auto second = StartTobrin({}, folder);
    ExpectExitsWithZero(*second);
    EXPECT_FALSE(probe().PumpUntil([&] { return !StandInLines().empty(); }, 500));
    EXPECT_EQ(FilesIn(folder.Path()), folder.Expected());
  }
  // Waits until the box has painted itself. When first shown it asks for the focus before it
  // paints, so a request the test makes after this reaches the window manager after the box's
  // own: a window manager that brings an activated window to the current desktop, or shows it
  // again, would otherwise undo the test's move or minimizing.
  void WaitUntilPainted(Window box) {
    EXPECT_NE(probe().ReadBox(box).iconOnScreen, "none") << "the box never painted itself";
  }
  // tobrin's command with a shell's resource limit set first ("-v 20000": 20,000 KiB of address
  // space; "-n 4": four descriptors), and these arguments; its standard error into a file when
  // one is named.
  static std::vector<std::string> TobrinUnderLimit(const std::string& limit,
                                                   const std::vector<std::string>& arguments = {},
                                                   const std::string& errors = "") {
    const std::string redirect = errors.empty() ? "" : " 2>'" + errors + "'";
    std::vector<std::string> command{"/bin/sh", "-c",
                                     "ulimit " + limit + "; exec \"$0\" \"$@\"" + redirect,
                                     X11Harness::Tobrin()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }
  // tobrin with a notice, under the memory limit that a desktop of 20,000 windows needs: it
  // finishes, starts the bonus and posts the notice.
  void RunsToTheEndUnderTheMemoryOfABusyDesktop(long data) {
    auto tobrin =
        StartCommand(TobrinUnderLimit("-v 100000", NoticeArguments(data)), m_folder.Path());
    ExpectExitsWithZero(*tobrin);
    EXPECT_TRUE(WaitForStandIn(1)) << "the bonus was not started";
    probe().PumpUntil([&] { return !probe().Notices().empty(); }, kTimeoutMs);
    ASSERT_EQ(probe().Notices().size(), 1u);
    EXPECT_EQ(probe().Notices()[0].lParam, data);
  }
  // The same as one line for a shell.
  static std::string ShellLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "'" : " '") + word + "'";
    return line;
  }
  // Runs a shell command in the scenario's folder, its standard error to a file; the exit
  // status and the lines written there.
  struct ShellRun {
    int status;
    std::vector<std::string> errorLines;
  };
  ShellRun RunShellInFolder(const std::string& command) {
    const std::string errors = m_folder.Path() + ".stderr";
    const int status =
        std::system(("cd '" + m_folder.Path() + "' && " + command + " 2>'" + errors + "'").c_str());
    ShellRun run{WEXITSTATUS(status), {}};
    std::ifstream stream(errors);
    for (std::string line; std::getline(stream, line);) run.errorLines.push_back(line);
    std::remove(errors.c_str());
    return run;
  }
};

// An X server of one test's own (so that the shared one lives on), ended with the test.
class PrivateXServer {
 public:
  PrivateXServer(Probe& probe, const std::string& scratch, const std::string& options)
      : m_displayFile(scratch + ".display"), m_pidFile(scratch + ".xvfb-pid") {
    if (std::system(("setsid Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp " + options +
                     " 3>'" + m_displayFile + "' >/dev/null 2>&1 </dev/null & echo $! >'" +
                     m_pidFile + "'")
                        .c_str()) != 0) {
      return;
    }
    probe.PumpUntil(
        [&] {
          std::ifstream(m_displayFile) >> m_display;
          return !m_display.empty();
        },
        kTimeoutMs);
    std::ifstream(m_pidFile) >> m_pid;
  }
  ~PrivateXServer() {
    Kill();
    std::remove(m_displayFile.c_str());
    std::remove(m_pidFile.c_str());
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when the server did not start.
  std::string Display() const { return m_display.empty() ? m_display : ":" + m_display; }
  void Kill() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
    m_pid = 0;
  }

 private:
  std::string m_displayFile;
  std::string m_pidFile;
  std::string m_display;
  int m_pid = 0;
};

// A property the test keeps on the root window for as long as the object lives.
class PropertyOnRoot {
 public:
  PropertyOnRoot(Display* display, Atom property, Atom type, int format, const void* data,
                 int items)
      : m_display(display), m_property(property) {
    XChangeProperty(display, DefaultRootWindow(display), property, type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), items);
    XSync(display, False);
  }
  ~PropertyOnRoot() {
    XDeleteProperty(m_display, DefaultRootWindow(m_display), m_property);
    XSync(m_display, False);
  }
  PropertyOnRoot(const PropertyOnRoot&) = delete;
  PropertyOnRoot& operator=(const PropertyOnRoot&) = delete;

 private:
  Display* m_display;
  Atom m_property;
};

// X resources on the root window (RESOURCE_MANAGER, where Xft.dpi is read); tobrin reads them
// when its box opens.
class RootResources : public PropertyOnRoot {
 public:
  RootResources(Display* display, const std::string& resources)
      : PropertyOnRoot(display, XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8,
                       resources.data(), static_cast<int>(resources.size())) {}
};

// How many lines a file holds (0 when there is none).
std::size_t LinesIn(const std::string& path) {
  std::ifstream stream(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(stream, line);) ++lines;
  return lines;
}

// Unmapped top-level windows of another client, each titled with the given number of bytes
// (none: untitled). They live on a connection of their own: closing it destroys them all.
class Crowd {
 public:
  Crowd(int windows, std::size_t titleBytes) : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) return;
    const std::string title(titleBytes, 'B');
    for (int i = 0; i < windows; ++i) {
      const Window window =
          XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
      if (titleBytes > 0) XStoreName(m_display, window, title.c_str());
    }
    XSync(m_display, False);
  }
  ~Crowd() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  bool Made() const { return m_display != nullptr; }

 private:
  Display* m_display;
};

// Commands that cannot be run on Linux in ways Windows does not have, and a bare name that only
// the current folder holds.
void WriteScript(Folder& folder, const std::string& name, const std::string& interpreter,
                 bool executable) {
  folder.Write(name, "#!" + interpreter + "\necho ran > ran.txt\n", executable);
}

INSTANTIATE_TEST_SUITE_P(
    X11Boxes, BoxTest,
    ::testing::Values(BoxCase{"NotExecutable",
                              [](Folder& f) { WriteScript(f, "not-executable", "/bin/sh", false); },
                              "[Bonus]\nCommand=./not-executable\n", "Free Bonus", kBadFormatText,
                              "error", Press::Click},
                      BoxCase{"Folder", [](Folder& f) { f.MakeFolder("a-folder"); },
                              "[Bonus]\nCommand=./a-folder\n", "Free Bonus", kBadFormatText,
                              "error", Press::Escape},
                      BoxCase{"MissingInterpreter",
                              [](Folder& f) {
                                WriteScript(f, "no-interpreter", "/no/such/interpreter", true);
                              },
                              "[Bonus]\nCommand=./no-interpreter\n", "Free Bonus", kBadFormatText,
                              "error", Press::Return},
                      // Placed by a stranger: a bare name must not find it.
                      BoxCase{"BareNameInTheCurrentFolderOnly",
                              [](Folder& f) { WriteScript(f, "planted-tool", "/bin/sh", true); },
                              "[Bonus]\nCommand=planted-tool\n", "Free Bonus", kNotFoundText,
                              "error", Press::Return},
                      BoxCase{"TobrinItself", nullptr, "[Bonus]\nCommand=tobrin /M=X /D=1\n",
                              "Free Bonus", kBadFormatText, "error", Press::Return}),
    test::CaseName());

// A pipe that nobody writes to, and arguments as long as Linux takes and far beyond Windows'.
INSTANTIATE_TEST_SUITE_P(X11Inputs, HostileTest,
                         ::testing::Values(HostileCase{"IniIsAPipeWithoutWriter",
                                                       [](Folder& f, const Harness&) {
                                                         ::mkfifo(f.PathOf("tobrin.ini").c_str(),
                                                                  0644);
                                                         f.Expect("tobrin.ini");
                                                       },
                                                       {},
                                                       HostileCase::MissingBox,
                                                       nullptr,
                                                       0},
                                           HostileCase{"CommandLineOf32KiB",
                                                       IniOf("[Bonus]\nCommand={standin}\n"),
                                                       {std::string("/M=") + kNoticeName, "/D=6",
                                                        std::string(32768, 'j')},
                                                       HostileCase::Started,
                                                       StandInWith("", {}),
                                                       6},
                                           HostileCase{"MessageNameOf32KiB",
                                                       IniOf("[Bonus]\nCommand={standin}\n"),
                                                       {"/M=" + std::string(32768, 'm'), "/D=6"},
                                                       HostileCase::Rejected,
                                                       nullptr,
                                                       0}),
                         test::CaseName());

TEST_F(X11EndToEndTest, ShellSyntaxInTheCommandIsPassedLiterallyAndRunsNothingElse) {
  Configure(std::string(kStandIn) + " ; touch pwned $(touch p2) `touch p3` > out.txt");

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);

  WaitForStandIn(4);
  EXPECT_EQ(StandInLines(),
            (std::vector<std::string>{
                "started [;] [touch] [pwned] [$(touch] [p2)] [`touch] [p3`] [>] [out.txt]",
                "session own", "descriptors 0,1,2", "ended"}));
  // TearDown finds no pwned, p2, p3 or out.txt in the folder.
}

// A command that starts tobrin again in the same folder through a wrapper is a chain that would
// start a program after program until the file changed. The second tobrin starts nothing more
// and tells the user once, with the bad-format box. (When it starts before the first has
// removed its hidden window, it finds the first still running and brings it forward instead:
// the chain stops all the same, without a box.) The wrapper notes each start of tobrin.
class ChainTest : public X11EndToEndTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChainTest, EndsAtTheSecondTobrinWithAtMostOneBadFormatBox) {
  std::string wrapper = GetParam();
  const std::string::size_type display = wrapper.find("{display}");
  if (display != std::string::npos) wrapper.replace(display, 9, std::getenv("DISPLAY"));
  // The library path stays, which the drawn box's row sets.
  const std::string::size_type libraries = wrapper.find("{libraries}");
  const char* path = std::getenv("LD_LIBRARY_PATH");
  if (libraries != std::string::npos) {
    wrapper.replace(libraries, 11, path != nullptr ? "LD_LIBRARY_PATH=" + std::string(path) : "");
  }
  Configure(wrapper + " \"echo started >> starts.log; exec " + X11Harness::Tobrin() + "\"");
  m_folder.Expect("starts.log");
  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);
  std::vector<Window> boxes;
  const bool boxShown = probe().PumpUntil(
      [&] {
        boxes = probe().Boxes();
        return !boxes.empty();
      },
      3000);
  // Whatever happened, a chain stops once its command starts something else.
  m_folder.Write("tobrin.ini", Ini("[Bonus]\nCommand=/bin/true\n"));
  if (boxShown) {
    ASSERT_EQ(boxes.size(), 1u);
    const BoxSeen box = harness().ReadBox(boxes[0]);
    EXPECT_EQ(box.caption, "Free Bonus");
    EXPECT_EQ(box.text, kBadFormatText);
    harness().Close(boxes[0], Press::Return);
    ASSERT_TRUE(probe().PumpUntil([&] { return probe().Boxes().empty(); }, kTimeoutMs));
    EXPECT_FALSE(probe().PumpUntil([&] { return !probe().Boxes().empty(); }, 1000))
        << "the user was told more than once";
  }
  EXPECT_EQ(LinesIn(m_folder.PathOf("starts.log")), 1u) << "the second tobrin started another";
}

// The third clears the environment, and with it the mark tobrin gives the programs it starts:
// the record tobrin leaves on the display ends the chain.
const char* const kWrapperNames[] = {"Env", "Shell", "EnvClearingAll"};
INSTANTIATE_TEST_SUITE_P(
    Wrappers, ChainTest,
    ::testing::Values("/usr/bin/env /bin/sh -c", "/bin/sh -c",
                      "/usr/bin/env -i DISPLAY={display} {libraries} /bin/sh -c"),
    [](const ::testing::TestParamInfo<const char*>& info) {
      return std::string(kWrapperNames[info.index]);
    });

// Two folders whose commands start tobrin in each other: the chain ends by its eighth tobrin
// (or sooner, when a tobrin finds the one before it still running), with at most one box.
TEST_F(X11EndToEndTest, AChainBetweenTwoFoldersEndsByItsEighthTobrin) {
  Folder other;
  Folder logs;
  const std::string log = logs.Path() + "/starts.log";
  const auto command = [&](const std::string& to) {
    return "/bin/sh -c \"echo started >> '" + log + "'; cd '" + to + "' && exec " +
           X11Harness::Tobrin() + "\"";
  };
  Configure(command(other.Path()));
  other.Write("tobrin.ini", Ini("[Bonus]\nCommand=" + command(m_folder.Path()) + "\n"));
  const auto starts = [&] { return LinesIn(log); };
  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);
  // Until a box shows, or no tobrin has started anything for three seconds.
  std::size_t seen = 0;
  auto quietSince = std::chrono::steady_clock::now();
  probe().PumpUntil(
      [&] {
        if (starts() != seen) {
          seen = starts();
          quietSince = std::chrono::steady_clock::now();
        }
        return !probe().Boxes().empty() ||
               std::chrono::steady_clock::now() - quietSince > std::chrono::seconds(3);
      },
      kTimeoutMs);
  // Whatever happened, the chain stops once the commands start something else.
  Configure("/bin/true");
  other.Write("tobrin.ini", Ini("[Bonus]\nCommand=/bin/true\n"));
  const std::vector<Window> boxes = probe().Boxes();
  if (!boxes.empty()) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(harness().ReadBox(boxes[0]).text, kBadFormatText);
    harness().Close(boxes[0], Press::Return);
    ASSERT_TRUE(probe().PumpUntil([&] { return probe().Boxes().empty(); }, kTimeoutMs));
  }
  EXPECT_GE(starts(), 1u);
  EXPECT_LE(starts(), 8u) << "the chain went on";
}

// A program that tobrin started, and that starts the product again some time later (a resident
// one, say) in the same folder, is no chain: the later tobrin starts its command.
TEST_F(X11EndToEndTest, AProgramThatStartsTobrinAgainLaterInTheSameFolderIsNoChain) {
  Configure(
      "/bin/sh -c \"echo started >> starts.log; [ -e again ] || { touch again; sleep 1.5; "
      "exec " +
      X11Harness::Tobrin() + "; }\"");
  m_folder.Expect("starts.log");
  m_folder.Expect("again");
  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);
  const auto starts = [&] { return LinesIn(m_folder.PathOf("starts.log")); };
  EXPECT_TRUE(probe().PumpUntil([&] { return starts() == 2; }, kTimeoutMs))
      << "the later tobrin started nothing";
  EXPECT_FALSE(probe().PumpUntil([&] { return !probe().Boxes().empty(); }, 1000))
      << "the later tobrin showed a box";
  EXPECT_EQ(starts(), 2u);
}

TEST_F(X11EndToEndTest, SecondCopyBringsBackTheFirstCopysMinimizedBox) {
  if (!probe().WindowManagerRunning()) GTEST_SKIP() << "minimizing needs a window manager";
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*first));
  ASSERT_NE(box, 0u);
  WaitUntilPainted(box);
  // Asked once the window manager has taken the box in: a request before that is lost.
  ASSERT_TRUE(probe().PumpUntil([&] { return probe().WmState(box) == NormalState; }, kTimeoutMs));
  XIconifyWindow(probe().display(), box, DefaultScreen(probe().display()));
  // Iconic; mutter keeps it mapped all the same.
  ASSERT_TRUE(probe().PumpUntil([&] { return probe().WmState(box) == IconicState; }, kTimeoutMs));

  RunSecondCopyThatStartsNothing();

  EXPECT_TRUE(probe().PumpUntil(
      [&] { return probe().IsMapped(box) && probe().WmState(box) == NormalState; }, kTimeoutMs))
      << "the minimized box was not brought back";
  EXPECT_TRUE(probe().PumpUntil([&] { return probe().FocusedWindow() == box; }, kTimeoutMs));

  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*first);
}

// The user left the box on another desktop and started the product again: the second copy
// brings the box to the desktop the user is on, shown and focused, and leaves the user there.
TEST_F(X11EndToEndTest, SecondCopyBringsTheBoxFromAnotherDesktopToTheUsersDesktop) {
  if (probe().DesktopCount() < 2) GTEST_SKIP() << "needs a window manager with desktops";
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*first));
  ASSERT_NE(box, 0u);
  WaitUntilPainted(box);
  const long current = probe().CurrentDesktop();
  const long other = (current + 1) % probe().DesktopCount();
  // Asked once the window manager has put the box on a desktop: a request before that is lost.
  ASSERT_TRUE(probe().PumpUntil([&] { return probe().DesktopOf(box) == current; }, kTimeoutMs));
  probe().MoveToDesktop(box, other);
  ASSERT_TRUE(probe().PumpUntil([&] { return probe().DesktopOf(box) == other; }, kTimeoutMs));

  RunSecondCopyThatStartsNothing();

  EXPECT_TRUE(probe().PumpUntil(
      [&] { return probe().DesktopOf(box) == current && probe().IsMapped(box); }, kTimeoutMs))
      << "the box stayed on desktop " << probe().DesktopOf(box);
  EXPECT_EQ(probe().CurrentDesktop(), current) << "the user was taken to another desktop";
  EXPECT_TRUE(probe().PumpUntil([&] { return probe().FocusedWindow() == box; }, kTimeoutMs));

  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*first);
}

// A _NET_CLIENT_LIST that the test keeps on the root, where no window manager keeps one.
class ClientListOnRoot : public PropertyOnRoot {
 public:
  ClientListOnRoot(Probe& probe, const std::vector<long>& windows)
      : PropertyOnRoot(probe.display(), probe.atoms().NET_CLIENT_LIST, XA_WINDOW, 32,
                       windows.data(), static_cast<int>(windows.size())) {}
};

// A frame of a window manager's, as it stands between framing a client and listing it: a root
// child holding a window inside which the client, with WM_STATE, stands. Override-redirect, so
// that a running window manager leaves it alone. Where no window manager keeps a list of
// clients, the test keeps one on the root naming another window, so that the client is unlisted
// there too.
class UnlistedFrame {
 public:
  explicit UnlistedFrame(Probe& probe) : m_probe(probe), m_display(probe.display()) {
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    m_frame =
        XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 50, 50, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &unmanaged);
    m_inner = XCreateSimpleWindow(m_display, m_frame, 0, 0, 40, 40, 0, 0, 0);
    if (!probe.ListsClients()) {
      m_listed = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 5, 5, 0, 0, 0);
      m_list = std::make_unique<ClientListOnRoot>(probe, std::vector<long>{long(m_listed)});
    }
    XSync(m_display, False);
  }
  ~UnlistedFrame() {
    m_list.reset();
    if (m_listed != 0) XDestroyWindow(m_display, m_listed);
    XDestroyWindow(m_display, m_frame);
    XSync(m_display, False);
  }
  UnlistedFrame(const UnlistedFrame&) = delete;
  UnlistedFrame& operator=(const UnlistedFrame&) = delete;

  Window Inner() const { return m_inner; }
  // Makes a window inside the frame the client, and shows it.
  void Show(Window client) {
    const long state[2] = {NormalState, 0};
    XChangeProperty(m_display, client, m_probe.atoms().WM_STATE, m_probe.atoms().WM_STATE, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    XMapWindow(m_display, client);
    XMapWindow(m_display, m_inner);
    XMapWindow(m_display, m_frame);
    XSync(m_display, False);
  }

 private:
  Probe& m_probe;
  Display* m_display;
  Window m_frame = 0, m_inner = 0, m_listed = 0;
  std::unique_ptr<ClientListOnRoot> m_list;
};

// A running copy inside a frame is found whether or not a window manager lists it.
TEST_F(X11EndToEndTest, FindsARunningCopyInsideAFrameThatNoClientListNames) {
  Configure(harness().StandIn());
  UnlistedFrame frame(probe());
  const Window client =
      XCreateSimpleWindow(probe().display(), frame.Inner(), 0, 0, 30, 30, 0, 0, 0);
  XStoreName(probe().display(), client, "Free Bonus");
  frame.Show(client);

  auto tobrin = StartTobrin();
  ExpectExitsWithZero(*tobrin);
  EXPECT_FALSE(probe().PumpUntil([&] { return !StandInLines().empty(); }, 1000))
      << "the framed running copy was not found";
}

// The notice reaches a client inside a frame that the window manager's list does not name yet,
// not the frame.
TEST_F(X11EndToEndTest, NoticeReachesAClientInAFrameThatNoClientListNames) {
  Configure(harness().StandIn());
  UnlistedFrame frame(probe());
  probe().Listen(kNoticeName, frame.Inner());
  frame.Show(probe().Listener());

  auto tobrin = StartTobrin(NoticeArguments(9));
  ExpectExitsWithZero(*tobrin);
  probe().PumpUntil([&] { return !probe().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(probe().Notices().size(), 1u) << "the unlisted client got no notice";
  EXPECT_EQ(probe().Notices()[0].lParam, 9);
  WaitForStandIn(4);
}

// A product shows its window and starts tobrin at once: the window manager has framed it and set
// its WM_STATE, but may not have listed it yet (fluxbox lists a new client up to 35 ms later,
// kwin up to 9). Round after round, the notice arrives: once tobrin has ended, it is in the
// probe's connection, so one round trip of the probe reads it.
TEST_F(X11EndToEndTest, NoticeReachesAWindowShownJustBeforeTobrinStarted) {
  Configure(harness().StandIn());
  constexpr int kRounds = 30;
  const bool managed = probe().WindowManagerRunning();
  int lostIn = 0;
  for (int round = 1; round <= kRounds && lostIn == 0; ++round) {
    probe().Listen(kNoticeName);
    const Window window = probe().Listener();
    XMapWindow(probe().display(), window);
    XSync(probe().display(), False);
    // Asked without pause, so that tobrin starts the moment the window is managed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (managed && probe().WmState(window) < 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window was never managed";
    }
    auto tobrin = StartTobrin(NoticeArguments(round));
    ExpectExitsWithZero(*tobrin);
    const bool arrived = probe().PumpUntil(
        [&] { return !probe().Notices().empty() && probe().Notices().back().lParam == round; }, 0);
    if (!arrived) lostIn = round;
    XDestroyWindow(probe().display(), window);
  }
  EXPECT_EQ(lostIn, 0) << "the notice of round " << lostIn << " did not arrive";
  WaitForStandIn(static_cast<std::size_t>(probe().Notices().size()) * 4);
}

// QueryTree's count of children has 16 bits: with more than 65,535 top-level windows it wraps,
// while the reply still carries every id. A running copy and a listener stacked above 70,000
// other windows are still found and reached.
TEST_F(X11EndToEndTest, FindsARunningCopyAndReachesAListenerAboveSeventyThousandWindows) {
  if (probe().WindowManagerRunning()) GTEST_SKIP() << "restacking needs no window manager";
  probe().Listen(kNoticeName);
  auto first = StartTobrin();  // no configuration: it shows the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*first));
  ASSERT_NE(box, 0u);
  const std::vector<Window> hidden = probe().WindowsTitled("Free Bonus");
  ASSERT_EQ(hidden.size(), 1u);

  auto crowd = std::make_unique<Crowd>(70000, 0);
  ASSERT_TRUE(crowd->Made());
  for (const Window window : {hidden[0], probe().Listener()}) {
    XRaiseWindow(probe().display(), window);
  }
  XSync(probe().display(), False);

  Folder secondFolder;
  secondFolder.Write("tobrin.ini", Ini("[Bonus]\nCommand={standin}\n"));
  auto second = StartTobrin(NoticeArguments(6), secondFolder);
  ExpectExitsWithZero(*second);
  EXPECT_FALSE(probe().PumpUntil([&] { return !StandInLines().empty(); }, 1000))
      << "the running copy above 65,535 windows was not found";
  probe().PumpUntil([&] { return !probe().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(probe().Notices().size(), 1u) << "the listener above 65,535 windows got no notice";
  EXPECT_EQ(probe().Notices()[0].lParam, 6);

  crowd.reset();
  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*first);
}

// The caller's window existed, hidden, before tobrin looked for a running copy, and is shown
// (and, under a window manager, framed) while tobrin's box waits: the notice still reaches it.
TEST_F(X11EndToEndTest, NoticeReachesAWindowShownWhileTheBoxWaited) {
  probe().Listen(kNoticeName);
  auto tobrin = StartTobrin(NoticeArguments(5));
  const Window box =
      static_cast<Window>(WaitForBox(*tobrin));  // no configuration: the missing-command box
  ASSERT_NE(box, 0u);
  XMapWindow(probe().display(), probe().Listener());
  ASSERT_TRUE(probe().PumpUntil([&] { return probe().IsMapped(probe().Listener()); }, kTimeoutMs));
  if (probe().WindowManagerRunning()) {
    ASSERT_TRUE(
        probe().PumpUntil([&] { return probe().WmState(probe().Listener()) >= 0; }, kTimeoutMs));
  }

  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*tobrin);
  probe().PumpUntil([&] { return !probe().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(probe().Notices().size(), 1u);
  EXPECT_EQ(probe().Notices()[0].lParam, 5);
}

TEST_F(X11EndToEndTest, WithoutADisplayItSaysSoAndLaunchesNothing) {
  Configure(harness().StandIn());
  const ShellRun run = RunShellInFolder("env -u DISPLAY '" + X11Harness::Tobrin() + "'");

  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.errorLines.size(), 1u);
  EXPECT_NE(run.errorLines[0].find("cannot open the X display"), std::string::npos);
  probe().PumpUntil(nullptr, 300);
  EXPECT_TRUE(StandInLines().empty());
}

// A bare name is looked for as execvp would, in tobrin's folder and then in PATH: a folder or a
// file that cannot be run, standing first in PATH under that name, does not stop the search.
TEST_F(X11EndToEndTest, BareNamePassesOverWhatCannotBeRunInPath) {
  Folder decoys;
  decoys.MakeFolder("bonus-tool");
  Folder programs;
  programs.Write("bonus-tool", "#!/bin/sh\nexec " + kBin + "/" + kStandIn + " \"$@\"\n", true);
  const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (decoys.Path() + ":" + programs.Path() + ":" + savedPath).c_str(), 1);
  Configure("bonus-tool from-path");
  auto tobrin = StartTobrin();
  ::setenv("PATH", savedPath.c_str(), 1);

  ExpectExitsWithZero(*tobrin);
  WaitForStandIn(4);
  EXPECT_EQ(StandInLines(), (std::vector<std::string>{"started [from-path]", "session own",
                                                      "descriptors 0,1,2", "ended"}));
}

// Launchers that start GUI programs sometimes close the standard descriptors. The X connection
// must not take their places (what a library writes to standard error would go into the X
// stream): tobrin opens them on /dev/null first, and the bonus program inherits those.
TEST_F(X11EndToEndTest, RunsWithTheStandardDescriptorsClosed) {
  Configure(harness().StandIn());
  auto tobrin = StartCommand(
      std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 0<&- 1>&- 2>&-", X11Harness::Tobrin()},
      m_folder.Path());
  ExpectExitsWithZero(*tobrin);
  WaitForStandIn(4);
  EXPECT_EQ(StandInLines(),
            (std::vector<std::string>{"started", "session own", "descriptors 0,1,2", "ended"}));
  EXPECT_TRUE(probe().WindowsTitled("Free Bonus").empty());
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

class FontTest : public X11EndToEndTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontTest, TheBoxStillAppearsAndClosesNormally) {
  Folder files;
  const char* variable = GetParam().variable;
  const char* before = variable != nullptr ? std::getenv(variable) : nullptr;
  const std::optional<std::string> saved =
      before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  if (variable != nullptr) {
    files.Write(GetParam().fileName, GetParam().fileText);
    const std::string value = std::string(variable) == "LD_LIBRARY_PATH"
                                  ? LibraryPathWith(files.Path())
                                  : files.Path() + "/" + GetParam().fileName;
    ::setenv(variable, value.c_str(), 1);
  }
  std::optional<RootResources> resources;
  if (GetParam().rootResources != nullptr) {
    resources.emplace(probe().display(), GetParam().rootResources);
  }
  auto tobrin = StartTobrin();  // no configuration: the missing-command box
  if (saved) {
    ::setenv(variable, saved->c_str(), 1);
  } else if (variable != nullptr) {
    ::unsetenv(variable);
  }

  const Window box = static_cast<Window>(WaitForBox(*tobrin));
  resources.reset();
  ASSERT_NE(box, 0u) << "no box was shown";
  const BoxReport report = probe().ReadBox(box);
  EXPECT_EQ(report.caption, kMissingCaption);
  EXPECT_EQ(report.text, kMissingText);
  EXPECT_EQ(report.iconOnScreen, "information");
  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*tobrin);
  EXPECT_TRUE(probe().WindowsTitled("Free Bonus").empty());  // and the server still answers
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontTest,
    ::testing::Values(FontCase{"XftCannotBeLoaded", "LD_LIBRARY_PATH", "libXft.so.2",
                               "not a library", nullptr},
                      FontCase{"NoFontConfigured", "FONTCONFIG_FILE", "fonts.conf",
                               "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", nullptr},
                      FontCase{"AbsurdXftDpi", nullptr, nullptr, nullptr, "Xft.dpi:\t60000\n"},
                      // Without RandR's library the box is centred on the whole screen.
                      FontCase{"RandrCannotBeLoaded", "LD_LIBRARY_PATH", "libxcb-randr.so.0",
                               "not a library", nullptr}),
    test::CaseName());

// At 192 dpi the drawn box's text doubles, and with it every size of the box: the button, the
// margins, the icon, the box itself. GTK's box follows the desktop as GTK does: Xft.dpi sizes its
// text (the box grows with it), GDK_SCALE every size.
TEST_F(X11EndToEndTest, EverySizeOfTheBoxFollowsTheDesktopsScale) {
  struct Measured {
    int width, height, buttonWidth, buttonHeight;
  };
  const auto measure = [&](const char* dpi, const char* gdkScale) {
    Measured measured{};
    RootResources resources(probe().display(), std::string("Xft.dpi:\t") + dpi + "\n");
    if (gdkScale != nullptr) ::setenv("GDK_SCALE", gdkScale, 1);
    auto tobrin = StartTobrin();  // no configuration: the missing-command box
    ::unsetenv("GDK_SCALE");
    const Window box = static_cast<Window>(WaitForBox(*tobrin));
    if (box == 0) return measured;
    const BoxReport report = probe().ReadBox(box);
    XWindowAttributes attributes{};
    XGetWindowAttributes(probe().display(), box, &attributes);
    measured = {attributes.width, attributes.height, report.buttonWidth, report.buttonHeight};
    EXPECT_EQ(report.iconOnScreen, "information") << "at " << dpi << " dpi";
    EXPECT_EQ(report.maker, ExpectedBoxMaker());
    harness().Close(box, Press::Return);
    ExpectExitsWithZero(*tobrin);
    return measured;
  };
  const Measured normal = measure("96", nullptr);
  ASSERT_GT(normal.buttonWidth, 0);
  // Each size's ratio to the normal box: at least its lowest, at most 2.2.
  struct Lowest {
    double width, height, buttonHeight;
  };
  const auto expectRatios = [&](const Measured& scaled, Lowest lowest, const char* what) {
    ASSERT_GT(scaled.buttonWidth, 0) << what;
    for (const auto& [name, at1, at2, low] :
         {std::tuple{"box width", normal.width, scaled.width, lowest.width},
          std::tuple{"box height", normal.height, scaled.height, lowest.height},
          std::tuple{"button height", normal.buttonHeight, scaled.buttonHeight,
                     lowest.buttonHeight}}) {
      const double ratio = static_cast<double>(at2) / at1;
      EXPECT_TRUE(ratio >= low && ratio <= 2.2)
          << what << ", " << name << ": " << at1 << " before, " << at2 << " after";
    }
  };
  if (TheBoxUnderTest() == BoxUnderTest::kDrawn) {
    const Measured doubled = measure("192", nullptr);
    expectRatios(doubled, {1.8, 1.8, 1.8}, "Xft.dpi 192");
    EXPECT_NEAR(static_cast<double>(doubled.buttonWidth) / normal.buttonWidth, 2.0, 0.2);
  } else {
    expectRatios(measure("96", "2"), {1.8, 1.8, 1.8}, "GDK_SCALE 2");
    // The text doubles; GTK's icon and paddings keep their sizes.
    expectRatios(measure("192", nullptr), {1.3, 1.05, 1.15}, "Xft.dpi 192");
  }
}

// However large Xft.scale makes the text, the box fits the screen: the resolution is bounded as
// Xft.dpi is, and a box still too large for its monitor is drawn smaller.
TEST_F(X11EndToEndTest, TheBoxFitsTheScreenWhateverXftScaleAsks) {
  Display* display = probe().display();
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  for (const char* resources :
       {"Xft.scale:\t1000\n", "Xft.scale:\t3000\n", "Xft.dpi:\t384\nXft.scale:\t4\n"}) {
    SCOPED_TRACE(resources);
    RootResources set(display, resources);
    auto tobrin = StartTobrin();  // no configuration: the missing-command box
    const Window box = static_cast<Window>(WaitForBox(*tobrin));
    ASSERT_NE(box, 0u) << "no box was shown";
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, box, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + attributes.width, screenWidth) << "width " << attributes.width;
    EXPECT_LE(y + attributes.height, screenHeight) << "height " << attributes.height;
    const BoxReport report = probe().ReadBox(box);
    EXPECT_EQ(report.text, kMissingText);
    EXPECT_LE(report.buttonX + report.buttonWidth, attributes.width);
    EXPECT_LE(report.buttonY + report.buttonHeight, attributes.height);
    harness().Close(box, Press::Click);
    ExpectExitsWithZero(*tobrin);
  }
}

// The box's connection, or tobrin's own, closed by the server (xkill) while the box is up: the
// run ends as for a closed box, with status 0 and the notice, sent on a new connection where
// tobrin's own was closed.
TEST_F(X11EndToEndTest, AConnectionClosedByTheServerStillEndsTheRunWithTheNotice) {
  probe().Listen(kNoticeName);
  long data = 0;
  for (const bool killTheBox : {true, false}) {
    SCOPED_TRACE(killTheBox ? "the box's connection" : "tobrin's own connection");
    auto tobrin = StartTobrin(NoticeArguments(++data));  // no configuration: a box
    const Window box = static_cast<Window>(WaitForBox(*tobrin));
    ASSERT_NE(box, 0u);
    if (killTheBox) {
      XKillClient(probe().display(), box);
    } else {
      const std::vector<Window> hidden = probe().WindowsTitled("Free Bonus");
      ASSERT_EQ(hidden.size(), 1u);
      XKillClient(probe().display(), hidden[0]);
      XSync(probe().display(), False);
      harness().Close(box, Press::Click);
    }
    XSync(probe().display(), False);
    ExpectExitsWithZero(*tobrin);
    probe().PumpUntil([&] { return probe().Notices().size() == static_cast<std::size_t>(data); },
                      kTimeoutMs);
    ASSERT_EQ(probe().Notices().size(), static_cast<std::size_t>(data));
    EXPECT_EQ(probe().Notices().back().lParam, data);
  }
}

// A window manager that hangs while the box asks to be shown, and is then replaced: the request
// went to the hung one and is lost, and the next one takes in only windows already shown. The
// box asks again until it is shown. Two clients of the test stand in for the window managers.
TEST_F(X11EndToEndTest, ABoxWhoseRequestAHungWindowManagerLostIsShownByTheNextOne) {
  if (probe().WindowManagerRunning()) GTEST_SKIP() << "the test's clients are the window managers";
  Display* hung = XOpenDisplay(nullptr);
  ASSERT_NE(hung, nullptr);
  XSelectInput(hung, DefaultRootWindow(hung), SubstructureRedirectMask);
  XSync(hung, False);
  auto tobrin = StartTobrin();  // no configuration: the missing-command box
  Window box = 0;
  probe().PumpUntil(
      [&] {
        while (XPending(hung) > 0) {
          XEvent event;
          XNextEvent(hung, &event);
          if (event.type == MapRequest) box = event.xmaprequest.window;
        }
        return box != 0;
      },
      kTimeoutMs);
  ASSERT_NE(box, 0u) << "the box never asked to be shown";
  XCloseDisplay(hung);
  Display* next = XOpenDisplay(nullptr);
  ASSERT_NE(next, nullptr);
  XSelectInput(next, DefaultRootWindow(next), SubstructureRedirectMask);
  XSync(next, False);
  const bool shown = probe().PumpUntil(
      [&] {
        while (XPending(next) > 0) {
          XEvent event;
          XNextEvent(next, &event);
          if (event.type == MapRequest) XMapWindow(next, event.xmaprequest.window);
        }
        XFlush(next);
        return probe().IsMapped(box);
      },
      kTimeoutMs);
  EXPECT_TRUE(shown) << "the box was never shown";
  XCloseDisplay(next);
  if (shown) {
    WaitUntilPainted(box);  // seen before it is clicked, as a user sees it
    harness().Close(box, Press::Click);
  }
  ExpectExitsWithZero(*tobrin);
}

// The box answers the release of the key that pressed OK, so that the release does not go to
// the window that gets the focus next; a release alone (of a key pressed before the box took
// the focus) answers nothing.
TEST_F(X11EndToEndTest, TheBoxClosesWhenTheKeyThatPressedOkIsLetGo) {
  auto tobrin = StartTobrin();  // no configuration: the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*tobrin));
  ASSERT_NE(box, 0u);
  probe().SendKey(box, XK_Return, KeyRelease);
  EXPECT_FALSE(tobrin->WaitForExit(300)) << "a release alone closed the box";
  probe().SendKey(box, XK_Return, KeyPress);
  EXPECT_FALSE(tobrin->WaitForExit(300)) << "the box closed while the key was still down";
  probe().SendKey(box, XK_Return, KeyRelease);
  ASSERT_TRUE(tobrin->WaitForExit(kTimeoutMs));
  EXPECT_EQ(tobrin->ExitCode(), 0);
}

// Another client destroys the box (any client may destroy any window): the run ends as if the
// box had been closed, instead of waiting for ever for an answer from a window that is gone.
TEST_F(X11EndToEndTest, ABoxDestroyedByAnotherClientEndsTheRunAsIfClosed) {
  probe().Listen(kNoticeName);
  auto tobrin = StartTobrin(NoticeArguments(4));  // no configuration: the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*tobrin));
  ASSERT_NE(box, 0u);
  XDestroyWindow(probe().display(), box);
  XSync(probe().display(), False);
  ExpectExitsWithZero(*tobrin);
  probe().PumpUntil([&] { return !probe().Notices().empty(); }, kTimeoutMs);
  ASSERT_EQ(probe().Notices().size(), 1u);
  EXPECT_EQ(probe().Notices()[0].lParam, 4);
}

// Standard error names the box only where GTK's could not be shown: nothing when it was, and one
// line saying why and that tobrin drew the box itself when GTK cannot be loaded.
TEST_F(X11EndToEndTest, StandardErrorNamesTheBoxOnlyWhenTheToolkitFailed) {
  const std::string errors = m_folder.Path() + ".stderr";
  auto tobrin =
      StartCommand({"/bin/sh", "-c", "exec \"$0\" 2>'" + errors + "'", X11Harness::Tobrin()},
                   m_folder.Path());  // no configuration: the missing-command box
  const Window box = static_cast<Window>(WaitForBox(*tobrin));
  ASSERT_NE(box, 0u);
  EXPECT_EQ(probe().ReadBox(box).maker, ExpectedBoxMaker());
  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*tobrin);
  std::vector<std::string> lines;
  std::ifstream stream(errors);
  // Lines of tobrin and of the libraries it runs (a sanitizer build adds a report of its own).
  for (std::string line; std::getline(stream, line);) {
    if (line.rfind("tobrin", 0) == 0 || line.rfind("(tobrin", 0) == 0) {
      lines.push_back(line);
    }
  }
  std::remove(errors.c_str());
  EXPECT_EQ(lines, TheBoxUnderTest() == BoxUnderTest::kToolkit
                       ? std::vector<std::string>{}
                       : std::vector<std::string>{"tobrin: GTK 3 (libgtk-3.so.0) cannot be loaded: "
                                                  "the box is drawn by tobrin itself"});
}

// tobrin copied out of the build tree, where no box library is installed: the box
// cannot be shown, and standard error says so, with the box's caption and text.
TEST_F(X11EndToEndTest, WithoutItsBoxLibraryStandardErrorSaysWhatTheBoxWouldHaveShown) {
  Folder program;
  ASSERT_EQ(std::system(("cp '" + X11Harness::Tobrin() + "' '" + program.Path() + "/'").c_str()),
            0);
  const ShellRun run = RunShellInFolder("'" + program.Path() + "/tobrin'");  // no configuration

  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.errorLines.empty());
  const std::string& line = run.errorLines.back();
  EXPECT_EQ(line.rfind("tobrin: no box could be shown (its library cannot be loaded: ", 0), 0u)
      << line;
  EXPECT_NE(line.find("tobrin-box.so"), std::string::npos) << line;
  EXPECT_NE(line.find("): Unable to Install Free Bonus: " + std::string(kMissingText)),
            std::string::npos)
      << line;
}

// The box library runs only from the folder fixed when the program was built, and only when no
// other user could have put it there and it is whole; anything else ends the run as for a box
// that could not be shown: the no-box line, status 0, and the notice. The library planted here
// leaves a mark when its code runs. The rows run a build of tobrin whose installed folder is
// the test build's own (kBoxRowsFolder), and one row the program itself, copied next to a
// library planted as the old lookup found it.
TEST_F(X11EndToEndTest, ABoxLibraryRunsOnlyFromItsFixedFolderAndOnlyWhenTrusted) {
  const std::string planted = kBin + "/planted-box.so";
  const std::string folder = kBoxRowsFolder;
  const std::string library = folder + "/tobrin-box.so";
  const std::string mark = m_folder.Path() + ".planted";
  Folder copies;
  const auto copy = [](const std::string& from, const std::string& to) {
    return std::system(("cp '" + from + "' '" + to + "'").c_str()) == 0;
  };
  struct Row {
    const char* name;
    std::function<bool()> plant;
    bool runs;
    std::string why;  // in the no-box line
  };
  const std::vector<Row> rows = {
      {"a trusted library runs", [&] { return copy(planted, library); }, true, ""},
      {"its group can write the file",
       [&] { return copy(planted, library) && ::chmod(library.c_str(), 0664) == 0; }, false,
       "others can write to " + library},
      {"others can write the file",
       [&] { return copy(planted, library) && ::chmod(library.c_str(), 0646) == 0; }, false,
       "others can write to " + library},
      {"others can write its folder",
       [&] { return copy(planted, library) && ::chmod(folder.c_str(), 0757) == 0; }, false,
       "others can write to the folder " + folder},
      {"a FIFO", [&] { return ::mkfifo(library.c_str(), 0644) == 0; }, false,
       library + " is not a regular file"},
      {"cut short",
       [&] {
         return std::system(("head -c $(($(stat -c %s '" + planted + "') / 2)) '" + planted +
                             "' >'" + library + "'")
                                .c_str()) == 0;
       },
       false, library + " is cut short"},
      {"missing", [] { return true; }, false, library + ": No such file or directory"},
      {"planted beside a copy and in ../lib of its folder's parent",
       [&] {
         const std::string lib = copies.Path() + "/lib/" TOBRIN_MULTIARCH "/tobrin";
         return std::system(("mkdir -p '" + copies.Path() + "/game' '" + lib + "'").c_str()) == 0 &&
                copy(X11Harness::Tobrin(), copies.Path() + "/game/tobrin") &&
                copy(planted, copies.Path() + "/game/tobrin-box.so") &&
                copy(planted, lib + "/tobrin-box.so");
       },
       false, ""},
  };
  probe().Listen(kNoticeName);
  long data = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++data;
    std::remove(library.c_str());
    std::remove(mark.c_str());
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(row.plant());
    const bool copied = data == static_cast<long>(rows.size());
    const std::string program = copied ? copies.Path() + "/game/tobrin" : kBin + "/tobrin_box_rows";
    // No configuration: the missing-command box.
    const ShellRun run =
        RunShellInFolder("TOBRIN_TEST_PLANTED_MARK='" + mark + "' " + ShellLine({program}) + " " +
                         ShellLine(NoticeArguments(data)));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(::access(mark.c_str(), F_OK) == 0, row.runs) << "the planted library's code ran";
    if (!row.runs) {
      ASSERT_FALSE(run.errorLines.empty());
      const std::string& line = run.errorLines.back();
      EXPECT_EQ(
          line.rfind("tobrin: no box could be shown (its library cannot be loaded: " + row.why, 0),
          0u)
          << line;
      EXPECT_NE(line.find("): Unable to Install Free Bonus: " + std::string(kMissingText)),
                std::string::npos)
          << line;
    }
    probe().PumpUntil([&] { return probe().Notices().size() == static_cast<std::size_t>(data); },
                      kTimeoutMs);
    ASSERT_EQ(probe().Notices().size(), static_cast<std::size_t>(data));
    EXPECT_EQ(probe().Notices().back().lParam, data);
  }
  std::remove(library.c_str());
  std::remove(mark.c_str());
  ::chmod(folder.c_str(), 0755);
}

// The sanitize build cannot run under resource limits: AddressSanitizer reserves terabytes of
// address space, so it cannot start under an address-space limit, and the sanitizers' runtime
// needs descriptors of its own (with none left it reports false type errors and stops).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanRunUnderResourceLimits = false;
#else
constexpr bool kCanRunUnderResourceLimits = true;
#endif

// Under an address-space limit just large enough to show a box, fontconfig ran out of memory
// while it read its configuration (or crashed in FcFontMatch), and the run ended with status 1
// and no notice. Whatever the limit, the run now either ends with status 0 and its notice (the
// box drawn with the core font where Xft would not fit) or cannot start at all and says so.
TEST_F(X11EndToEndTest, UnderAnyAddressSpaceLimitTheBoxRunEndsWithItsNoticeOrCannotStart) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  probe().Listen(kNoticeName);
  const std::string errors = m_folder.Path() + ".stderr";
  std::size_t notices = 0;
  for (long limitKiB = 10000; limitKiB <= 16000; limitKiB += 500) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limitKiB));
    auto tobrin = StartCommand(
        TobrinUnderLimit("-v " + std::to_string(limitKiB), NoticeArguments(limitKiB), errors),
        m_folder.Path());  // no configuration: a box
    probe().PumpUntil([&] { return !probe().Boxes().empty() || !tobrin->Running(); }, kTimeoutMs);
    for (const Window box : probe().Boxes()) harness().Close(box, Press::Click);
    ASSERT_TRUE(tobrin->WaitForExit(kTimeoutMs));
    std::ifstream stream(errors);
    const std::string said((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    if (tobrin->ExitCode() == 0) {
      ++notices;
      probe().PumpUntil([&] { return probe().Notices().size() == notices; }, kTimeoutMs);
      ASSERT_EQ(probe().Notices().size(), notices);
      EXPECT_EQ(probe().Notices().back().lParam, limitKiB);
    } else {
      // Too little to connect to the display, or to load the program's libraries.
      EXPECT_TRUE((tobrin->ExitCode() == 1 &&
                   said.find("cannot open the X display") != std::string::npos) ||
                  tobrin->ExitCode() == 127)
          << "status " << tobrin->ExitCode() << ": " << said;
    }
  }
  std::remove(errors.c_str());
  EXPECT_GT(notices, 0u) << "no limit of the range let a box run end";
}

// Under a tight memory limit nothing ends tobrin with an abort: a huge tobrin.ini is read a
// buffer at a time (its section lies beyond what is read, so the missing-command box shows), and
// arguments that cannot be joined end the run with one line and status 1.
TEST_F(X11EndToEndTest, UnderAMemoryLimitAHugeIniFileIsReadWithoutHoldingIt) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  m_folder.Write("tobrin.ini", "");
  ASSERT_EQ(::truncate((m_folder.Path() + "/tobrin.ini").c_str(), 1L << 30), 0);
  auto tobrin = StartCommand(TobrinUnderLimit("-v 20000"), m_folder.Path());
  const Window box = static_cast<Window>(WaitForBox(*tobrin));
  ASSERT_NE(box, 0u);
  EXPECT_EQ(probe().ReadBox(box).text, kMissingText);
  harness().Close(box, Press::Return);
  ExpectExitsWithZero(*tobrin);
}

// The limit is the lowest at which the program loads at all (the dynamic loader ends with 127
// below it), so that joining the arguments is what runs out, whatever the libraries weigh.
TEST_F(X11EndToEndTest, UnderAMemoryLimitArgumentsTooLongToJoinEndWithStatusOne) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  Configure(harness().StandIn());
  long exitCode = 127;
  int limitKiB = 8000;
  for (; exitCode == 127 && limitKiB <= 64000; limitKiB += 250) {
    const std::vector<std::string> arguments(15, std::string(131000, 'a'));
    auto tobrin = StartCommand(TobrinUnderLimit("-v " + std::to_string(limitKiB), arguments),
                               m_folder.Path());
    ASSERT_TRUE(tobrin->WaitForExit(kTimeoutMs));
    exitCode = tobrin->ExitCode();
  }
  EXPECT_EQ(exitCode, 1) << "under " << limitKiB - 250 << " KiB";  // not 134, an abort
  EXPECT_FALSE(probe().PumpUntil([&] { return !StandInLines().empty(); }, 500));
}

// A busy desktop under a tight memory limit: 20,000 windows, each titled with 4 KiB. Reading
// every title whole would take about 170 MB; a title only needs to be read as far as it can
// still be "Free Bonus". The bonus starts and the notice reaches the listener.
TEST_F(X11EndToEndTest, UnderAMemoryLimitTwentyThousandWindowsWithLongTitlesAreScanned) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  Configure(harness().StandIn());
  probe().Listen(kNoticeName);
  const Crowd crowd(20000, 4096);
  ASSERT_TRUE(crowd.Made());

  RunsToTheEndUnderTheMemoryOfABusyDesktop(7);
}

// A client list that names one window with 30,000 children 4,096 times costs what a list naming
// it once costs: the window is asked once a flight. Under the limit that suffices for a desktop of
// 20,000 windows, the run finishes.
TEST_F(X11EndToEndTest, UnderAMemoryLimitAClientListNamingOneBigWindowThousandsOfTimesIsScanned) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  if (probe().WindowManagerRunning()) GTEST_SKIP() << "the test keeps the client list itself";
  Configure(harness().StandIn());
  probe().Listen(kNoticeName);
  Display* display = probe().display();
  const Window big = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  for (int i = 0; i < 30000; ++i) XCreateSimpleWindow(display, big, 0, 0, 1, 1, 0, 0, 0);
  {
    const ClientListOnRoot lying(probe(), std::vector<long>(4096, static_cast<long>(big)));
    RunsToTheEndUnderTheMemoryOfABusyDesktop(8);
  }
  XDestroyWindow(display, big);  // and its children
  XSync(display, False);
}

// Below what those 20,000 windows need, and above what the program needs to load: every run
// ends with status 1 and says it ran out of memory, or finishes; none aborts. Nothing is
// started by a run that did not finish.
TEST_F(X11EndToEndTest, UnderTighterMemoryLimitsAScanOfManyWindowsEndsWithStatusOne) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  Configure(harness().StandIn());
  const Crowd crowd(20000, 4096);
  ASSERT_TRUE(crowd.Made());
  int outOfMemory = 0;
  long exitCode = 127;
  for (int limitKiB = 8000; exitCode != 0 && limitKiB <= 64000; limitKiB += 500) {
    const ShellRun run =
        RunShellInFolder(ShellLine(TobrinUnderLimit("-v " + std::to_string(limitKiB))));
    exitCode = run.status;
    if (exitCode == 127) continue;  // the libraries did not load
    ASSERT_TRUE(exitCode == 0 || exitCode == 1) << exitCode << " under " << limitKiB << " KiB";
    if (exitCode == 1) {
      ++outOfMemory;
      ASSERT_FALSE(run.errorLines.empty());
      EXPECT_EQ(run.errorLines.back(), "tobrin: out of memory: the run did not finish");
      EXPECT_TRUE(StandInLines().empty()) << "under " << limitKiB << " KiB";
    }
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_GT(outOfMemory, 0) << "no limit fell between loading and scanning";
}

// A tobrin.ini that is there but cannot be opened (no descriptor left beside the X connection)
// is not a missing file: the user is told why on standard error, and nothing is started.
TEST_F(X11EndToEndTest, AnIniThatCannotBeOpenedIsSaidSo) {
  if (!kCanRunUnderResourceLimits) GTEST_SKIP() << "built with the sanitizers";
  Configure(harness().StandIn());
  // Descriptors 0 to 2, and the X connection: the fifth cannot be opened.
  const ShellRun run = RunShellInFolder(ShellLine(TobrinUnderLimit("-n 4")) + " 3>&- 4>&- 5>&-");

  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.errorLines.empty());
  EXPECT_EQ(run.errorLines[0], "tobrin: cannot read ./tobrin.ini: Too many open files");
  probe().PumpUntil(nullptr, 300);
  EXPECT_TRUE(StandInLines().empty());
}

TEST_F(X11EndToEndTest, BroadcastWhileOtherClientsMakeAndDestroyWindowsNeverKillsTobrin) {
  Configure(harness().StandIn());
  probe().Listen(kNoticeName);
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
    auto tobrin = StartTobrin(NoticeArguments(i + 1));
    if (!tobrin->WaitForExit(kTimeoutMs) || tobrin->ExitCode() != 0) ++failures;
  }
  stop = true;
  churn.join();

  EXPECT_EQ(failures, 0);
  probe().PumpUntil([&] { return probe().Notices().size() >= kRuns; }, kTimeoutMs);
  EXPECT_EQ(probe().Notices().size(), static_cast<std::size_t>(kRuns));
  WaitForStandIn(kRuns * 4);
}

TEST_F(X11EndToEndTest, EndsWhenTheXServerGoesAwayDuringTheBox) {
  PrivateXServer server(probe(), m_folder.Path(), "");
  ASSERT_FALSE(server.Display().empty());

  const std::string sharedDisplay = std::getenv("DISPLAY");
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  auto tobrin = StartTobrin();
  bool boxShown = false;
  {
    Probe privateProbe;
    boxShown = privateProbe.PumpUntil([&] { return !privateProbe.Boxes().empty(); }, kTimeoutMs);
  }  // its connection closes before the server goes
  ::setenv("DISPLAY", sharedDisplay.c_str(), 1);
  ASSERT_TRUE(boxShown);

  server.Kill();
  ASSERT_TRUE(tobrin->WaitForExit(kTimeoutMs)) << "tobrin hangs without its X server";
  EXPECT_NE(tobrin->ExitCode(), 0);  // the run did not finish
  EXPECT_LT(tobrin->ExitCode(), 128) << "killed by a signal";
  EXPECT_TRUE(StandInLines().empty());
}

// The box needs a connection of its own. With one client slot left, tobrin's own connection
// takes it: the box cannot be shown, and standard error says so, with the box's caption and text.
TEST_F(X11EndToEndTest, WithNoClientSlotLeftForTheBoxStandardErrorSaysWhatItWouldHaveShown) {
  PrivateXServer server(probe(), m_folder.Path(), "-maxclients 64");
  ASSERT_FALSE(server.Display().empty());
  std::vector<xcb_connection_t*> held;
  for (int i = 0; i < 100; ++i) {
    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
      xcb_disconnect(connection);
      break;
    }
    held.push_back(connection);
  }
  ASSERT_FALSE(held.empty());
  xcb_disconnect(held.back());  // the one slot left, for tobrin's own connection
  held.pop_back();

  const ShellRun run = RunShellInFolder("DISPLAY=" + server.Display() + " '" +
                                        X11Harness::Tobrin() + "'");  // no configuration
  for (xcb_connection_t* connection : held) xcb_disconnect(connection);

  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.errorLines.empty());
  EXPECT_EQ(run.errorLines.back(),
            "tobrin: no box could be shown (no second connection to the X display could be "
            "opened for it): Unable to Install Free Bonus: " +
                std::string(kMissingText));
}

}  // namespace
}  // namespace tobrin::e2e

int main(int argc, char** argv) {
  // The churn test drives Xlib from a second thread.
  XInitThreads();
  ::testing::InitGoogleTest(&argc, argv);
  if (!tobrin::e2e::ChooseBoxUnderTest(argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
