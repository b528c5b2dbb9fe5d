#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/x11/common/x_atoms.h"

// What the X11 end-to-end tests see of tobrin from outside, through Xlib and XCB: its boxes and
// their contents, its hidden window, notices, and the programs they start.
namespace tobrin::xprobe {

struct BoxReport {
  Window box = 0;
  std::string caption;
  std::string text;
  std::string iconProperty;  // what the box says it shows
  std::string iconOnScreen;  // what its pixels show: "error", "information" or "none"
  std::string maker;         // "toolkit" for GTK's dialog, "tobrin" for the box it draws
  Window owner = 0;
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
};

enum class Press { Return, Space, Escape, Click, Close };

class Probe {
 public:
  Probe();
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  Display* display() const { return m_display; }
  const x11::Atoms& atoms() const { return m_atoms; }

  // The shown message boxes of any tobrin.
  std::vector<Window> Boxes();
  // What a box shows, once its pixels show an icon (or it has closed).
  BoxReport ReadBox(Window box);
  // What a box shows now, painted or not: enough to press its button.
  BoxReport ReadBoxNow(Window box);
  void PressOk(const BoxReport& box, Press how);
  // One key event (KeyPress or KeyRelease) sent to a window, as the keyboard would send it.
  void SendKey(Window window, KeySym key, int type);
  // The top-level client that has the keyboard's focus (or the focus itself, without one).
  Window FocusedWindow();
  // Shown ones first, then hidden ones, each topmost first.
  std::vector<Window> WindowsTitled(const std::string& title);
  bool IsMapped(Window window);
  std::vector<std::uint32_t> Icon(Window window);
  int ScreenWidth() const;
  int ScreenHeight() const;

  // A window of the probe's own; minimized: it asks to start iconic (and is mapped under a
  // window manager, which then keeps it iconified).
  Window MakeWindow(const std::string& title, bool minimized);
  // Any window manager, also one without EWMH (twm).
  bool WindowManagerRunning();
  // Whether a window manager keeps _NET_CLIENT_LIST on the root.
  bool ListsClients();
  long WmState(Window window);  // -1: none
  // Desktops as EWMH has them: how many there are (0 without such a window manager), the one
  // shown, a window's (-1: none), and a pager's request to move a window to another.
  long DesktopCount();
  long CurrentDesktop();
  long DesktopOf(Window window);
  void MoveToDesktop(Window window, long desktop);
  // Gives a window the focus as a pager would: through an EWMH window manager where one runs.
  void Activate(Window window);

  // Notices of a registered name reaching a hidden window of the probe's own.
  // Listens for a registered message on a window of the probe's own: a child of the root, or
  // of another window (a frame the test made).
  void Listen(const std::string& messageName, Window parent = 0);
  Window Listener() const { return m_listener; }
  struct Notice {
    long wParam;
    int lParam;
  };
  const std::vector<Notice>& Notices();

  // Handles the probe's events until done() or the timeout; returns whether done() said so.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

 private:
  // A ClientMessage to the root for the window manager: data l[0] and l[1].
  void SendToWindowManager(Window window, Atom type, long l0, long l1);
  Display* m_display = nullptr;
  xcb_connection_t* m_connection = nullptr;  // the same connection, for pipelined scans
  x11::Atoms m_atoms{};
  Atom m_gtkThemeVariant = 0;
  Window m_listener = 0;
  Atom m_notice = 0;
  std::vector<Notice> m_notices;
};

// A program started by a test, in a folder, with the environment of the test.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::string& folder,
          const std::vector<std::string>& unsetVariables = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return m_pid > 0; }
  bool Running();
  // Waits for the end, handling the probe's events meanwhile; false when it still runs.
  bool WaitForExit(Probe& probe, int timeoutMs);
  int ExitStatus() const { return m_status; }  // the exit code, or 128 + signal

 private:
  pid_t m_pid = -1;
  int m_status = -1;
};

}  // namespace tobrin::xprobe
