#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "framework/afx_winapp.h"
#include "platform/x11/terminal_answer.h"
#include "platform/x11/x11_platform.h"

// The program's entry on Linux desktops: the framework's entry over the X11 binding. The
// command-line tail is the arguments joined by single blanks, unchanged: a caller that wants a
// quoted value passes the quotes.
namespace {

// Opens /dev/null on each of the standard descriptors that is closed (some launchers start GUI
// programs so). Otherwise the next descriptor opened, an X connection, would take its place, and
// whatever a library writes to standard output or error would go into the X stream.
void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardDescriptorsOpen();
  // An X server that goes away makes the next write to it fail; with SIGPIPE that write would
  // kill the program before the connection's error path could end it with status 1. The bonus
  // program gets every signal back at its default.
  std::signal(SIGPIPE, SIG_IGN);
  std::string tail;
  try {
    if (const auto answer = tobrin::TerminalAnswer(argc, argv)) {
      std::fputs(answer->c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail += ' ';
      tail += argv[i];
    }
  } catch (const std::bad_alloc&) {
    std::fputs("tobrin: out of memory reading the command line: nothing was started\n", stderr);
    return 1;
  }
  static tobrin::X11Platform platform;
  if (!platform.Open()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tobrin: cannot open the X display \"%s\": nothing was started\n",
                 display != nullptr ? display : "");
    return 1;
  }
  tobrin::SetPlatform(&platform);
  int exitCode = 1;
  try {
    exitCode = tobrin::AfxWinMain(tobrin::X11Platform::kModule, nullptr, tail.c_str(),
                                  tobrin::SW_SHOWNORMAL);
  } catch (const std::bad_alloc&) {
    // The X11 binding's own bookkeeping ran out (a desktop of very many windows under a tight
    // limit): the run did not finish, and says so rather than abort.
    std::fputs("tobrin: out of memory: the run did not finish\n", stderr);
  }
  platform.Close();
  // The display went away during the run (standard error said so).
  if (platform.DisplayLost()) exitCode = 1;
  return exitCode;
}
