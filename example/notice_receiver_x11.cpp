// The product's side of tobrin's completion notice, on X11: start tobrin with /M and /D, then wait
// until tobrin sends the ClientMessage to this program's top-level window, or give up after a
// while. Copy it and change the three constants.
//
//   notice_receiver [path of tobrin]      (default: tobrin, looked for in PATH)
//
// Build: g++ -std=c++17 notice_receiver_x11.cpp -lX11 -o notice_receiver
//
// tobrin reads ./tobrin.ini of its current folder, which it inherits from this program: start it
// from the folder that holds tobrin.ini. The notice means that tobrin is done (it started the
// bonus program, or the user closed its box, or a copy already running was brought forward), not
// that the bonus is installed.
#include <X11/Xlib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace {

// Any name of your own. tobrin sends the atom of the name in capitals (names ignore case, as on
// Windows), so write it in capitals here.
const char kMessageName[] = "TOBRIN_EXAMPLE_DONE";
// Any number but 0 (0 asks for no notice at all). Other programs may start tobrin with the same
// name, so check the number too.
const long kNoticeData = 7;
// tobrin may wait for the user to close a box before it is done: allow for that.
const int kTimeoutMs = 60 * 1000;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Starts tobrin in the current folder; returns its process id, or 0.
pid_t StartTobrin(const char* tobrinPath) {
  std::string messageOption = std::string("/M=") + kMessageName;
  std::string dataOption = "/D=" + std::to_string(kNoticeData);
  char* arguments[] = {const_cast<char*>(tobrinPath), messageOption.data(), dataOption.data(),
                       nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, tobrinPath, nullptr, nullptr, arguments, environ) != 0) return 0;
  return pid;
}

// Waits until the notice comes or the time is up; returns whether it came, with its data.
bool WaitForNotice(Display* display, Atom notice, long* wParam, long* lParam) {
  const long deadline = NowMs() + kTimeoutMs;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const XClientMessageEvent& message = event.xclient;
      if (event.type == ClientMessage && message.message_type == notice && message.format == 32 &&
          message.data.l[1] == kNoticeData) {
        *wParam = message.data.l[0];
        *lParam = message.data.l[1];
        return true;
      }
    }
    const long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
}

// Waits a moment for tobrin to end (it does right after the notice); false if it still runs.
bool WaitForEnd(pid_t tobrin, int* status) {
  // Moments after the notice, but a busy machine is slow: up to 30 s.
  for (int tries = 0; tries < 300; ++tries) {
    if (waitpid(tobrin, status, WNOHANG) == tobrin) return true;
    usleep(100 * 1000);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tobrinPath = argc > 1 ? argv[1] : "tobrin";

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 2;
  }
  const Atom notice = XInternAtom(display, kMessageName, False);
  // A top-level window (a child of the root) of this program. It may stay unmapped; a mapped one
  // inside a window manager's frame gets the notice too. The notice is sent with no event mask,
  // so it comes to the window's own client without selecting any input.
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XStoreName(display, window, "Notice receiver");
  // The window must exist on the server before tobrin looks for windows to send to.
  XSync(display, False);

  const pid_t tobrin = StartTobrin(tobrinPath);
  if (tobrin == 0) {
    std::fprintf(stderr, "cannot start %s\n", tobrinPath);
    XCloseDisplay(display);
    return 2;
  }
  long wParam = 0;
  long lParam = 0;
  const bool received = WaitForNotice(display, notice, &wParam, &lParam);
  if (received) {
    std::printf("notice: %s, wParam %ld, lParam %ld\n", kMessageName, wParam, lParam);
  } else {
    std::printf("notice: none within %d s\n", kTimeoutMs / 1000);
  }
  int status = 0;
  if (!WaitForEnd(tobrin, &status)) {
    std::printf("tobrin exit code: none, still running\n");
  } else if (WIFEXITED(status)) {
    std::printf("tobrin exit code: %d\n", WEXITSTATUS(status));
  } else {
    std::printf("tobrin ended by signal %d\n", WTERMSIG(status));
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return received ? 0 : 1;
}
