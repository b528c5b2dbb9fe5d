#pragma once

#include <poll.h>

#include <chrono>

namespace tobrin::x11 {

// Waits until a connection's descriptor has something to read, or until the deadline; false
// once the deadline has passed. An interrupted wait comes back early, for the caller to look
// again.
inline bool WaitReadable(int descriptor, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd wanted{descriptor, POLLIN, 0};
  return ::poll(&wanted, 1, static_cast<int>(left.count())) != 0;
}

}  // namespace tobrin::x11
