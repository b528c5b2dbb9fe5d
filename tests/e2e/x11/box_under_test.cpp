#include "box_under_test.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tobrin::e2e {

namespace {

BoxUnderTest g_row = BoxUnderTest::kToolkit;

// A folder of its own beside the others the suite makes; left for the system's cleaning of
// /tmp, as it is needed until the last tobrin of the run has ended.
bool MakeUnloadableToolkit() {
  char folder[] = "/tmp/tobrin-e2e-no-gtk-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return false;
  std::ofstream(std::string(folder) + "/libgtk-3.so.0") << "not a library\n";
  ::setenv("LD_LIBRARY_PATH", LibraryPathWith(folder).c_str(), 1);
  return true;
}

}  // namespace

bool ChooseBoxUnderTest(int& argc, char** argv) {
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--box=", 6) != 0) {
      argv[kept++] = argv[i];
    } else if (std::strcmp(argv[i] + 6, "toolkit") == 0) {
      g_row = BoxUnderTest::kToolkit;
    } else if (std::strcmp(argv[i] + 6, "drawn") == 0) {
      g_row = BoxUnderTest::kDrawn;
    } else {
      std::fprintf(stderr, "unknown box row %s: toolkit or drawn\n", argv[i] + 6);
      ok = false;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  if (ok && g_row == BoxUnderTest::kDrawn && !MakeUnloadableToolkit()) {
    std::perror("the drawn box's row: no folder for its library");
    ok = false;
  }
  return ok;
}

BoxUnderTest TheBoxUnderTest() { return g_row; }

const char* ExpectedBoxMaker() { return g_row == BoxUnderTest::kToolkit ? "toolkit" : "tobrin"; }

std::string LibraryPathWith(const std::string& folder) {
  const char* path = std::getenv("LD_LIBRARY_PATH");
  return path != nullptr && *path != '\0' ? folder + ":" + path : folder;
}

}  // namespace tobrin::e2e
