// GoogleTest first: Xlib's macros (None, Bool, ...) would break its templates.
#include <gtest/gtest.h>

#include "box_under_test.h"
#include "e2e_fixture.h"
#include "x11_e2e_harness.h"

#include <X11/Xutil.h>

#include <cstdlib>

namespace tobrin::e2e {

namespace {
constexpr char kStandIn[] = "tobrin_bonus_standin";
}  // namespace

std::unique_ptr<Harness> MakeHarness() { return std::make_unique<X11Harness>(); }

std::string X11Harness::Tobrin() { return std::string(TOBRIN_BIN_DIR) + "/tobrin"; }

// tobrin runs from the build's folder, where the stand-in stands beside it: a bare name is found
// there.
std::string X11Harness::StandIn() const { return kStandIn; }

std::string X11Harness::InCurrentFolder(const std::string& relative) const {
  return "./" + relative;
}

// The stand-in notes its arguments, each in brackets.
std::string X11Harness::StartedLine(const Launch& launch) const {
  std::string line = "started";
  for (const std::string& argument : launch.arguments) line += " [" + argument + "]";
  return line;
}

// It runs in a session of its own and inherits the standard descriptors only.
std::vector<std::string> X11Harness::StartFacts() const {
  return {"session own", "descriptors 0,1,2"};
}

void X11Harness::SetEnvironment(const std::string& name, const char* value) {
  if (value != nullptr) {
    ::setenv(name.c_str(), value, 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

std::unique_ptr<RunningTobrin> X11Harness::Start(const std::vector<std::string>& arguments,
                                                 const Folder& folder) {
  std::vector<std::string> argv{Tobrin()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<X11Tobrin>(m_probe, argv, folder.Path());
}

// A box does not tell which process shows it: every shown box of any tobrin.
std::vector<WindowId> X11Harness::BoxesOf(const std::vector<RunningTobrin*>&) {
  std::vector<WindowId> boxes;
  for (const Window box : m_probe.Boxes()) boxes.push_back(box);
  return boxes;
}

BoxSeen X11Harness::ReadBox(WindowId box) {
  const xprobe::BoxReport report = m_probe.ReadBox(static_cast<Window>(box));
  EXPECT_EQ(report.maker, ExpectedBoxMaker()) << "not the box of the suite's row";
  // What the box says it shows and what its pixels show must agree.
  const std::string icon =
      report.iconProperty == report.iconOnScreen
          ? report.iconOnScreen
          : "property " + report.iconProperty + ", on screen " + report.iconOnScreen;
  return {box, report.caption, report.text, icon, report.owner};
}

// The box has the focus; its owner is the hidden main window: unmapped, screen-sized, with the
// program's icon, and the only other window titled "Free Bonus" than the box itself.
void X11Harness::ExpectShownAsTobrinShowsIt(const BoxSeen& box) {
  EXPECT_TRUE(m_probe.PumpUntil([&] { return m_probe.FocusedWindow() == box.box; }, kTimeoutMs))
      << "the box did not get the focus";
  ASSERT_NE(box.owner, 0u);
  const Window owner = static_cast<Window>(box.owner);
  EXPECT_EQ(m_probe.WindowsTitled("Free Bonus"),
            box.caption == "Free Bonus" ? (std::vector<Window>{static_cast<Window>(box.box), owner})
                                        : std::vector<Window>{owner});
  EXPECT_FALSE(m_probe.IsMapped(owner));
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(m_probe.display(), owner, &root, &x, &y, &width, &height, &border, &depth);
  EXPECT_EQ(static_cast<int>(width), m_probe.ScreenWidth());
  EXPECT_EQ(static_cast<int>(height), m_probe.ScreenHeight());
  const std::vector<std::uint32_t> icon = m_probe.Icon(owner);
  ASSERT_EQ(icon.size(), 2 + 16 * 16 + 2 + 32 * 32u);
  EXPECT_EQ(icon[0], 16u);
  EXPECT_EQ(icon[2 + 256], 32u);
  EXPECT_EQ(m_probe.Icon(static_cast<Window>(box.box)), icon)
      << "title and task bars show the box with the program's icon";
}

// Clicked once it has painted, as a user sees it first (GTK's dialog takes a click from then on);
// keys and the close request are sent at once: GTK queues them, and a box under others (twenty
// copies' boxes stacked up) shows no icon to wait for.
void X11Harness::Close(WindowId box, Press how) {
  const Window window = static_cast<Window>(box);
  m_probe.PressOk(how == Press::Click ? m_probe.ReadBox(window) : m_probe.ReadBoxNow(window),
                  static_cast<xprobe::Press>(how));
}

bool X11Harness::IsInFront(WindowId window) { return m_probe.FocusedWindow() == window; }

std::vector<WindowId> X11Harness::WindowsTitled(const std::string& title) {
  std::vector<WindowId> windows;
  for (const Window window : m_probe.WindowsTitled(title)) windows.push_back(window);
  return windows;
}

WindowId X11Harness::MakeWindow(const std::string& title, bool minimized) {
  const Window window = m_probe.MakeWindow(title, minimized);
  if (!minimized) m_probe.PumpUntil([&] { return m_probe.IsMapped(window); }, kTimeoutMs);
  return window;
}

void X11Harness::PutInFront(WindowId window) {
  // As a user's click would: through the window manager, which otherwise still takes the
  // window it activated last for the active one (xfwm4 then ignores a request to activate it).
  m_probe.Activate(static_cast<Window>(window));
  m_probe.PumpUntil([&] { return m_probe.FocusedWindow() == window; }, kTimeoutMs);
}

// Iconic, as the ICCCM has it; some window managers (mutter) keep a minimized window mapped.
bool X11Harness::IsMinimized(WindowId window) {
  return m_probe.WmState(window) == IconicState || !m_probe.IsMapped(window);
}

bool X11Harness::IsShownNormally(WindowId window) {
  return m_probe.IsMapped(window) && m_probe.WmState(window) != IconicState;
}

void X11Harness::DestroyWindow(WindowId window) {
  XDestroyWindow(m_probe.display(), static_cast<Window>(window));
  XSync(m_probe.display(), False);
}

std::vector<Notice> X11Harness::Notices() {
  std::vector<Notice> notices;
  for (const xprobe::Probe::Notice& notice : m_probe.Notices()) {
    notices.push_back({notice.wParam, notice.lParam});
  }
  return notices;
}

}  // namespace tobrin::e2e
