#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace tobrin {

namespace {
Platform* g_platform = nullptr;
}

Platform& GetPlatform() {
  if (g_platform == nullptr) {
    // A programming error in an entry or a test, never a run-time condition.
    std::fputs("tobrin: no platform was set\n", stderr);
    std::abort();
  }
  return *g_platform;
}

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace tobrin
