/*
 * Adapts the shared end-to-end harness to X11, answering every query through the single
 * xprobe::Probe that X11Harness owns. Start puts the build's tobrin first in argv and wraps the
 * process in an X11Tobrin. That object keeps a reference to the same probe, so it must not outlive
 * the harness that made it. Waiting for an exit hands that probe to the process.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "x_probe.h"

// The end-to-end harness on X11: the tobrin of the build started as a separate process, watched
// through Xlib and XCB on the test's X display.
namespace tobrin::e2e {

// Owns the started process; Started, Running and ExitCode are answered by it directly.
class X11Tobrin : public RunningTobrin {
 public:
  X11Tobrin(xprobe::Probe& probe, const std::vector<std::string>& argv, const std::string& folder)
      : m_probe(probe), m_process(argv, folder) {}
  bool Started() const override { return m_process.Started(); }
  bool Running() override { return m_process.Running(); }
  // The wait is given the shared probe, not a display of its own.
  bool WaitForExit(int timeoutMs) override { return m_process.WaitForExit(m_probe, timeoutMs); }
  long ExitCode() override { return m_process.ExitStatus(); }

 private:
  // Refers to the harness's probe, so this copy must be gone before the X11Harness that started
  // it.
  xprobe::Probe& m_probe;
  xprobe::Process m_process;
};

class X11Harness : public Harness {
 public:
  xprobe::Probe& probe() { return m_probe; }
  static std::string Tobrin();  // the program of the build

  std::string StandIn() const override;
  std::string InCurrentFolder(const std::string& relative) const override;
  std::string LineEnd() const override { return "\n"; }
  std::string StartedLine(const Launch& launch) const override;
  std::vector<std::string> StartFacts() const override;
  void SetEnvironment(const std::string& name, const char* value) override;
  // Nothing has to be placed in the folder before a start on X11.
  void Prepare(Folder&) override {}
  std::unique_ptr<RunningTobrin> Start(const std::vector<std::string>& arguments,
                                       const Folder& folder) override;
  std::vector<WindowId> BoxesOf(const std::vector<RunningTobrin*>& copies) override;
  BoxSeen ReadBox(WindowId box) override;
  void ExpectShownAsTobrinShowsIt(const BoxSeen& box) override;
  void Close(WindowId box, Press how) override;
  bool IsInFront(WindowId window) override;
  std::vector<WindowId> WindowsTitled(const std::string& title) override;
  WindowId MakeWindow(const std::string& title, bool minimized) override;
  void PutInFront(WindowId window) override;
  bool IsMinimized(WindowId window) override;
  bool IsShownNormally(WindowId window) override;
  void DestroyWindow(WindowId window) override;
  void Listen(const std::string& messageName) override { m_probe.Listen(messageName); }
  std::vector<Notice> Notices() override;
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    return m_probe.PumpUntil(done, timeoutMs);
  }

 private:
  // The one connection that all window queries, window making, listening and pumping go through.
  xprobe::Probe m_probe;
};

}  // namespace tobrin::e2e
