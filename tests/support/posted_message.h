#pragma once

#include "platform/platform.h"

namespace tobrin::test {

// A message as it reached a window's queue.
struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const PostedMessage& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam;
  }
};

}  // namespace tobrin::test
