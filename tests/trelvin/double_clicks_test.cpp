// Which presses are double clicks, by the times the window system stamped
// on them.

#include <gtest/gtest.h>

#include <vector>

#include "../../trelvin/source/platform/sdl/doubleClicks.h"

namespace {

// One press of a sequence; doubleClick is the answer expected for it.
struct Press {
  uint8_t button;
  int x, y;
  uint32_t time;
  bool doubleClick;
};

struct Case {
  char const* name;
  std::vector<Press> presses;
};

// Both limits are inclusive: 1000 to 1500 is exactly 500 ms, and 10 to 42 is 32 pixels, allowed on
// both axes at once. Over the clock's wrap, 0xFFFFFF00 to 0x64 is 0x100 + 0x64 = 356 ms, still
// within the limit.
TEST(DoubleClicks, TheSecondQuickPressNearTheFirstIsADoubleClick) {
  Case const cases[] = {
      {"quick", {{1, 10, 10, 1000, false}, {1, 10, 10, 1080, true}}},
      {"at the last millisecond", {{1, 10, 10, 1000, false}, {1, 10, 10, 1500, true}}},
      {"too slow", {{1, 10, 10, 1000, false}, {1, 10, 10, 1501, false}}},
      {"slow, then quick", {{1, 10, 10, 1000, false}, {1, 10, 10, 2000, false}, {1, 10, 10, 2100, true}}},
      {"another button", {{1, 10, 10, 1000, false}, {3, 10, 10, 1080, false}, {3, 10, 10, 1160, true}}},
      {"as far as may be", {{1, 10, 10, 1000, false}, {1, 42, 42, 1080, true}}},
      {"too far", {{1, 10, 10, 1000, false}, {1, 43, 10, 1080, false}}},
      {"the press after a double click starts anew",
       {{1, 10, 10, 1000, false}, {1, 10, 10, 1080, true}, {1, 10, 10, 1160, false}, {1, 10, 10, 1240, true}}},
      {"over the clock's wrap", {{1, 10, 10, 0xFFFFFF00u, false}, {1, 10, 10, 0x64, true}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new object, so the last press of one case cannot pair with the first of the
    // next.
    qSh::doubleClicks clicks(500, 32);
    for (Press const& p : c.presses) EXPECT_EQ(clicks.press(p.button, p.x, p.y, p.time), p.doubleClick) << p.time;
  }
}

}  // namespace
