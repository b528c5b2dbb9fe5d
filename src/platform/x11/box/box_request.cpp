#include "platform/x11/box/box_request.h"

#include <cstdio>

namespace tobrin::x11 {

void SayNoBoxWasShown(const MessageBoxRequest& request, const char* why) {
  // Where a terminal or a session log may show it, and why nothing was shown.
  std::fprintf(stderr, "tobrin: no box could be shown (%s): %s: %s\n", why, request.caption.c_str(),
               request.text.c_str());
}

}  // namespace tobrin::x11
