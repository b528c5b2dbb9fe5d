// A box library as another user would plant it: its code, run when it is loaded, leaves a file
// at TOBRIN_TEST_PLANTED_MARK. Its entry shows nothing.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveMark() {
  const char* mark = std::getenv("TOBRIN_TEST_PLANTED_MARK");
  if (mark == nullptr) return;
  if (std::FILE* file = std::fopen(mark, "w")) std::fclose(file);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tobrin_run_message_box(const void*) {
  return 0;
}
