// A stand-in for a bonus installation program: it notes the command line it was started with,
// so that a test can see what the launcher passed, and can keep running for a while.
//
// TOBRIN_STANDIN_LOG: file to append "started <command line>" and, on the way out, "ended" to.
// TOBRIN_STANDIN_RUN_UNTIL: a file; it runs until that file exists (a minute at most), so that a
// test decides when it ends.
//
// It is a GUI program, as a setup program is: a console program started by a program without a
// console gets a console of its own, and with it a console host with a shown window and X
// connections of its own under Wine, which a long test run cannot afford.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

constexpr int kLongestRunMs = 60000;

void Note(const char* text) {
  const char* log = std::getenv("TOBRIN_STANDIN_LOG");
  if (log == nullptr) return;
  if (FILE* file = std::fopen(log, "ab")) {
    std::fputs(text, file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

}  // namespace

int main() {
  const char* commandLine = ::GetCommandLineA();
  std::string line = std::string("started ") + commandLine;
  Note(line.c_str());
  // Waiting for input with none pending marks the program idle for input: the launcher's wait for
  // that (WinExec waits up to 30 s) ends here, not when the stand-in ends. (Wine marks it so on a
  // wait for input, as here, or on GetMessage; PeekMessage alone does not.)
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
  if (const char* release = std::getenv("TOBRIN_STANDIN_RUN_UNTIL")) {
    for (int waited = 0;
         waited < kLongestRunMs && ::GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES;
         waited += 10) {
      ::Sleep(10);
    }
  }
  Note("ended");
  return 0;
}
