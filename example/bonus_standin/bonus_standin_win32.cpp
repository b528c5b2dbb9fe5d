// A stand-in for a bonus installation program: it notes the command line it was started with,
// so that a test can see what the launcher passed, and can keep running for a while.
//
// TOBRIN_STANDIN_LOG: file to append "started <command line>" and, on the way out, "ended" to.
// TOBRIN_STANDIN_SLEEP_MS: how long to run before ending.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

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
  if (const char* sleepMs = std::getenv("TOBRIN_STANDIN_SLEEP_MS")) ::Sleep(std::atoi(sleepMs));
  Note("ended");
  return 0;
}
