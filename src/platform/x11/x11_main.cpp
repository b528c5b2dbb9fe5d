#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/framework/afx_winapp.h"
#include "platform/x11/x11_platform.h"

// The program's entry on Linux desktops: the framework's entry over the X11 binding. The
// command-line tail is the arguments joined by single blanks, unchanged: a caller that wants a
// quoted value passes the quotes.
int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  static tobrin::X11Platform platform;
  if (!platform.Open()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tobrin: cannot open the X display \"%s\": nothing was started\n",
                 display != nullptr ? display : "");
    return 1;
  }
  tobrin::SetPlatform(&platform);
  const int exitCode = tobrin::AfxWinMain(tobrin::X11Platform::kModule, nullptr, tail.c_str(),
                                          tobrin::SW_SHOWNORMAL);
  platform.Close();
  return exitCode;
}
