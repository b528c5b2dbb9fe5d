// The entry of tobrin-box.so, the library that holds the message box (see box_library.h).
#include <new>

#include "platform/x11/box_library.h"

extern "C" __attribute__((visibility("default"))) int tobrin_run_message_box(
    const tobrin::x11::MessageBoxRequest* request) {
  // No exception crosses into the program: running out of memory comes back as -1.
  try {
    return tobrin::x11::RunMessageBox(nullptr, *request) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The entry's type is the one the program calls it by.
static_assert(std::is_same_v<decltype(&tobrin_run_message_box), tobrin::x11::BoxEntry>);
