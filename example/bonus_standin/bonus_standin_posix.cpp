// A stand-in for a bonus installation program on Linux: it notes the arguments it was started
// with, one in brackets each, whether it leads a session of its own, and which descriptors it
// inherited, so that a test can see how the launcher started it; and it can keep running.
//
// TOBRIN_STANDIN_LOG: file to append "started [arg]..." and, on the way out, "ended" to.
// TOBRIN_STANDIN_RUN_UNTIL: a file; it runs until that file exists (a minute at most), so that a
// test decides when it ends.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLongestRunMs = 60000;

void Note(const std::string& text) {
  const char* log = std::getenv("TOBRIN_STANDIN_LOG");
  if (log == nullptr) return;
  if (FILE* file = std::fopen(log, "ab")) {
    std::fprintf(file, "%s\n", text.c_str());
    std::fclose(file);
  }
}

// The descriptors open at start, before this program opened any.
std::string OpenDescriptors() {
  std::string list;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return "?";
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += (list.empty() ? "" : ",") + std::string(entry->d_name);
  }
  ::closedir(fds);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string descriptors = OpenDescriptors();
  std::string line = "started";
  for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
  Note(line);
  Note("session " + std::string(::getsid(0) == ::getpid() ? "own" : "inherited"));
  Note("descriptors " + descriptors);
  if (const char* release = std::getenv("TOBRIN_STANDIN_RUN_UNTIL")) {
    for (int waited = 0; waited < kLongestRunMs && ::access(release, F_OK) != 0; waited += 10) {
      ::usleep(10000);
    }
  }
  Note("ended");
  return 0;
}
