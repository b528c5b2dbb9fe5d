#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the end-to-end scenarios need of a platform: start the real tobrin, see the boxes it shows
// and close them, hear its notice, read what the stand-in bonus program noted, and make windows
// of the test's own. The Win32 probe (under Wine) and the X11 probe each implement it once; the
// scenarios are written once, over it.
namespace tobrin::e2e {

class Folder;

// A window on the desktop, as the platform's probe names it; 0 is none.
using WindowId = std::uintptr_t;

// How the user closes a box. A platform with one way (Win32's probe presses OK) ignores it.
enum class Press { Return, Space, Escape, Click, Close };

struct BoxSeen {
  WindowId box = 0;
  std::string caption;
  std::string text;
  std::string icon;  // "information", "error", "none" or "other"
  WindowId owner = 0;
};

struct Notice {
  long wParam;
  long lParam;
};

// A copy of tobrin started by a scenario, ended when the object goes.
class RunningTobrin {
 public:
  virtual ~RunningTobrin() = default;
  virtual bool Started() const = 0;
  virtual bool Running() = 0;
  // Waits for the end, handling the probe's events meanwhile; false when it still runs.
  virtual bool WaitForExit(int timeoutMs) = 0;
  virtual long ExitCode() = 0;
};

// How the stand-in is started: the command line tobrin starts (the configured one, cut as tobrin
// cuts it) and, written out by hand, the arguments that line gives the program.
struct Launch {
  std::string commandLine;
  std::vector<std::string> arguments;
};

class Harness {
 public:
  virtual ~Harness() = default;

  // How the platform's configuration names things.
  virtual std::string StandIn() const = 0;  // the stand-in bonus program, as a bare name
  // A command naming a file of the current folder; '/' in relative stands for the separator.
  virtual std::string InCurrentFolder(const std::string& relative) const = 0;
  virtual std::string LineEnd() const = 0;

  // The first line the stand-in notes when it is started so, and the lines it adds on how it was
  // started, before it notes that it "ended".
  virtual std::string StartedLine(const Launch& launch) const = 0;
  virtual std::vector<std::string> StartFacts() const = 0;

  virtual void SetEnvironment(const std::string& name, const char* value) = 0;  // null: unset

  // Puts what a run needs into a scenario's folder (on Windows, tobrin.exe and the stand-in).
  virtual void Prepare(Folder& folder) = 0;
  virtual std::unique_ptr<RunningTobrin> Start(const std::vector<std::string>& arguments,
                                               const Folder& folder) = 0;

  // The shown boxes of these copies.
  virtual std::vector<WindowId> BoxesOf(const std::vector<RunningTobrin*>& copies) = 0;
  virtual BoxSeen ReadBox(WindowId box) = 0;
  // The platform's own checks of a box just shown: owned by the hidden main window, in front.
  virtual void ExpectShownAsTobrinShowsIt(const BoxSeen& box) = 0;
  virtual void Close(WindowId box, Press how) = 0;

  virtual bool IsInFront(WindowId window) = 0;
  virtual std::vector<WindowId> WindowsTitled(const std::string& title) = 0;
  virtual WindowId MakeWindow(const std::string& title, bool minimized) = 0;
  virtual void PutInFront(WindowId window) = 0;
  virtual bool IsMinimized(WindowId window) = 0;
  virtual bool IsShownNormally(WindowId window) = 0;
  virtual void DestroyWindow(WindowId window) = 0;

  // Notices of a registered name reaching a hidden window of the test's own.
  virtual void Listen(const std::string& messageName) = 0;
  virtual std::vector<Notice> Notices() = 0;

  // Handles the probe's events until done() or the time-out; returns whether done() said so.
  virtual bool PumpUntil(const std::function<bool()>& done, int timeoutMs) = 0;
};

// The harness of the suite's platform, new for each test.
std::unique_ptr<Harness> MakeHarness();

}  // namespace tobrin::e2e
