// The entry of tobrin-box.so, the library that holds the message box (see box_request.h).
#include <new>
#include <type_traits>

#include "platform/x11/box/box_request.h"
#include "platform/x11/box/message_box.h"

extern "C" __attribute__((visibility("default"))) int tobrin_run_message_box(
    const tobrin::x11::MessageBoxRequest* request) {
  // No exception crosses into the program: running out of memory comes back as -1.
  try {
    if (const char* failure = tobrin::x11::RunMessageBox(nullptr, *request)) {
      tobrin::x11::SayNoBoxWasShown(*request, failure);
      return 0;
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The entry's type is the one the program calls it by.
static_assert(std::is_same_v<decltype(&tobrin_run_message_box), tobrin::x11::BoxEntry>);
