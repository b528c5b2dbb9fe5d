// Where the Linux program's box goes: centred on its monitor, and on the screen whatever the
// monitor declares.
#include <gtest/gtest.h>

#include "platform/x11/box/monitor_area.h"

namespace tobrin::x11 {
namespace {

TEST(BoxPlacementTest, TheBoxIsCentredOnItsMonitorAndNeverLeavesTheScreen) {
  const ScreenArea screen{0, 0, 1280, 1024};
  struct Case {
    const char* what;
    ScreenArea monitor;
    int width, height;
    int x, y;
  };
  const Case kCases[] = {
      {"the whole screen", screen, 300, 100, 490, 462},
      {"the right monitor of two", {640, 0, 640, 1024}, 300, 100, 810, 462},
      {"a monitor declared 65535x65535", {0, 0, 65535, 65535}, 300, 100, 490, 462},
      {"a monitor at 32767 and beyond", {32767, 32767, 65535, 65535}, 300, 100, 490, 462},
      {"a monitor partly off the screen", {1000, 0, 1000, 1024}, 200, 100, 1040, 462},
      {"a box larger than the screen", screen, 2000, 1500, 0, 0},
      {"a monitor smaller than the box, at the right edge",
       {1200, 0, 80, 1024},
       300,
       100,
       980,
       462},
  };
  for (const Case& c : kCases) {
    const ScreenArea at = PlaceOnMonitor(c.monitor, screen, c.width, c.height);
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
  }
}

}  // namespace
}  // namespace tobrin::x11
