/*
 * Pins down the edge arithmetic of rectangles, sizes, insets and points, above all where
 * rectangles only touch or are empty.
 */
#include <gtest/gtest.h>

#include "qGeometry.h"

namespace geometry_test {

using namespace qSh;
using Rect = qRect<short>;

TEST(Geometry, RectContainsHalfOpen) {
  Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.hasPoint({9, 9}));
  EXPECT_FALSE(r.hasPoint({10, 0}));
}

TEST(Geometry, IntersectionAndUnion) {
  // Rectangles are left, top, width, height. In the first case they meet at x = 10 and share no
  // pixel, yet the union reaches 15. An empty rectangle adds nothing to a union.
  struct Case {
    Rect a, b, intersection, unite;
  } const cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}, {0, 0, 15, 10}},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 0, 0}, {3, 4, 5, 6}, {0, 0, 0, 0}, {3, 4, 5, 6}},
      {{0, 0, 2, 2}, {5, 5, 1, 1}, {0, 0, 0, 0}, {0, 0, 6, 6}},
      {{1, 2, 3, 4}, {7, 7, 0, 0}, {1, 2, 0, 0}, {1, 2, 3, 4}},
  };
  for (auto const& c : cases) {
    Rect i = c.a, u = c.a;
    i &= c.b;
    u |= c.b;
    EXPECT_EQ(i, c.intersection);
    EXPECT_EQ(u, c.unite);
  }
}

TEST(Geometry, InsetsShrinkAndGrow) {
  Rect r(10, 10, 20, 20);
  // Insets go left, top, right, bottom: the width becomes 20 - 1 - 3 = 16, the height 20 - 2 - 4 =
  // 14.
  r -= qInset<short>(1, 2, 3, 4);
  EXPECT_EQ(r, Rect(11, 12, 16, 14));
  r += qInset<short>(1, 2, 3, 4);
  EXPECT_EQ(r, Rect(10, 10, 20, 20));
  qSize<short> s(5, 5);
  s += qInset<short>(1, 1, 1, 1);
  EXPECT_EQ(s, qSize<short>(7, 7));
}

TEST(Geometry, SettersAndExactPointEquality) {
  Rect r(10, 0, 1, 1);
  // The left edge stays put, so the width becomes 15 - 10.
  r.setRight(15);
  EXPECT_EQ(r.width(), 5);
  r.setEmpty();
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.left(), 10);
  EXPECT_EQ(qPoint<double>(2.5, 1.0), qPoint<double>(2.5, 1.0));
  EXPECT_NE(qPoint<double>(2.5, 1.0), qPoint<double>(2.5, 1.0000001));
}

}  // namespace geometry_test
