// Counts the blocking waits of a program on its X connection, as a second count of round trips
// beside the relay's (which counts a large flight more than once when its replies arrive in
// pieces). Loaded with LD_PRELOAD; XCB waits for the server in poll(). A call that would block
// (nothing readable yet) on one descriptor, waiting to read, and then waits at least
// TOBRIN_WAITS_MIN_US microseconds (default 0), is a wait for the server: through a link with a
// delay of D each way, a round trip waits about 2 D, while the replies of one flight that arrive
// in pieces follow each other closely. At exit the count goes to the file named by
// TOBRIN_WAITS_FILE, as "waits N".
//
//   LD_PRELOAD=libbench_x_wait_counter.so TOBRIN_WAITS_FILE=f TOBRIN_WAITS_MIN_US=2000 PROGRAM
#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using PollFunction = int (*)(pollfd*, nfds_t, int);
unsigned long g_waits = 0;

PollFunction RealPoll() {
  static const auto real = reinterpret_cast<PollFunction>(::dlsym(RTLD_NEXT, "poll"));
  return real;
}

struct Report {
  // The programs this one starts are not counted.
  Report() { ::unsetenv("LD_PRELOAD"); }
  ~Report() {
    if (const char* file = std::getenv("TOBRIN_WAITS_FILE")) {
      if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "waits %lu\n", g_waits);
        std::fclose(out);
      }
    }
  }
} g_report;

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  if (count != 1 || (fds[0].events & POLLIN) == 0 || timeout == 0) {
    return RealPoll()(fds, count, timeout);
  }
  pollfd probe = fds[0];
  if (RealPoll()(&probe, 1, 0) != 0) return RealPoll()(fds, count, timeout);
  static const long minimum = std::atol(
      std::getenv("TOBRIN_WAITS_MIN_US") != nullptr ? std::getenv("TOBRIN_WAITS_MIN_US") : "0");
  const auto start = std::chrono::steady_clock::now();
  const int result = RealPoll()(fds, count, timeout);
  const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  if (waited.count() >= minimum) ++g_waits;
  return result;
}
