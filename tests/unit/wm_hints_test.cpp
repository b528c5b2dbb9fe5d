#include "platform/x11/wm_hints.h"

#include <gtest/gtest.h>

#include <vector>

namespace tobrin::x11 {
namespace {

// What other clients' WM_HINTS may hold: fewer items than nine (an old client's), more, none.
TEST(WmHintsTest, ReadsWhatItIsGivenAndNoMore) {
  const WmHints shortOne = WmHints::FromItems({WmHints::kStateHint, 0, kIconicState});
  EXPECT_TRUE(shortOne.StartsIn(kIconicState));
  EXPECT_EQ(shortOne.items[8], 0u);

  std::vector<std::uint32_t> longOne(12, 5);
  longOne[0] = WmHints::kInputHint;  // no state hint: the state item means nothing
  longOne[2] = kIconicState;
  const WmHints read = WmHints::FromItems(longOne);
  EXPECT_FALSE(read.StartsIn(kIconicState));
  EXPECT_EQ(read.items[8], 5u);

  EXPECT_FALSE(WmHints::FromItems({}).StartsIn(kNormalState));
}

// Asking to start normally keeps what the client said besides.
TEST(WmHintsTest, SettingTheStateKeepsTheRest) {
  WmHints hints = WmHints::FromItems({WmHints::kInputHint, 1, kIconicState, 0, 0, 0, 0, 0, 77});
  hints.SetInitialState(kNormalState);
  EXPECT_TRUE(hints.StartsIn(kNormalState));
  EXPECT_EQ(hints.flags(), WmHints::kInputHint | WmHints::kStateHint);
  EXPECT_EQ(hints.input(), 1u);
  EXPECT_EQ(hints.items[8], 77u);
}

}  // namespace
}  // namespace tobrin::x11
