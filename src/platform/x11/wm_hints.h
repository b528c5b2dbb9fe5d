#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tobrin::x11 {

// ICCCM's window states, as WM_STATE and WM_HINTS give them.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// ICCCM's WM_HINTS: the nine 32-bit items of the property, named. A reply shorter than nine items
// (an older client's) leaves the rest 0; a longer one is cut to nine.
struct WmHints {
  static constexpr std::uint32_t kItems = 9;
  static constexpr std::uint32_t kInputHint = 1u << 0;
  static constexpr std::uint32_t kStateHint = 1u << 1;

  std::array<std::uint32_t, kItems> items{};

  static WmHints FromItems(const std::vector<std::uint32_t>& read) {
    WmHints hints;
    std::copy_n(read.begin(), std::min<std::size_t>(read.size(), kItems), hints.items.begin());
    return hints;
  }
  std::uint32_t& flags() { return items[0]; }
  std::uint32_t& input() { return items[1]; }
  std::uint32_t& initialState() { return items[2]; }
  // The state the window asks to start in, when it says one.
  bool StartsIn(std::uint32_t state) const {
    return (items[0] & kStateHint) != 0 && items[2] == state;
  }
  void SetInitialState(std::uint32_t state) {
    flags() |= kStateHint;
    initialState() = state;
  }
};

}  // namespace tobrin::x11
