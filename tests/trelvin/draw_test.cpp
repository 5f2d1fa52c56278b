#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "qBitmap.h"
#include "qLnStyle.h"

namespace draw_test {

using namespace qSh;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

qBitmap* canvas(short w = 20, short h = 20) { return qBitmap::create({w, h}, kWhite, qBitmap::pf32Bit, nullptr); }

uint32_t at(qBitmap* bm, int x, int y) {
  uint32_t v;
  std::memcpy(&v, bm->getData() + y * bm->getPitch() + x * 4, 4);
  return v;
}

using Points = std::set<std::pair<int, int>>;

// Every pixel that is no longer white.
Points drawn(qBitmap* bm) {
  Points points;
  for (int y = 0; y < bm->getSize().height(); ++y)
    for (int x = 0; x < bm->getSize().width(); ++x)
      if (at(bm, x, y) != kWhite) points.insert({x, y});
  return points;
}

Points row(int y, std::initializer_list<int> xs) {
  Points points;
  for (int x : xs) points.insert({x, y});
  return points;
}

bool const* solid() { return qLnStyle::pattern(qLnStyle::solid); }

}  // namespace

TEST(Lines, HorizontalDirectionClippingAndPattern) {
  struct Case {
    int x1, x2;
    bool const* pattern;
    qRect<short> clip;
    Points expected;
  };
  bool const* dots = qLnStyle::pattern(qLnStyle::dots);
  Case const cases[] = {
      {10, 10, solid(), {}, {}},
      {10, 14, solid(), {}, row(5, {10, 11, 12, 13})},
      {14, 10, solid(), {}, row(5, {14, 13, 12, 11})},
      {0, 11, dots, {}, row(5, {0, 1, 4, 5, 8, 9})},
      {0, 11, dots, {3, 0, 20, 20}, row(5, {4, 5, 8, 9})},
      {30, 15, solid(), {}, row(5, {19, 18, 17, 16})},  // leftward from beyond the right edge
      {3, -5, solid(), {}, row(5, {3, 2, 1, 0})},
      {-30000, 30000, solid(), {0, 0, 3, 20}, row(5, {0, 1, 2})},
  };
  for (Case const& c : cases) {
    qBitmap* bm = canvas();
    bm->setClip(c.clip);
    bm->hLine(5, c.x1, c.x2, 0xFF000000u, 1, c.pattern);
    EXPECT_EQ(drawn(bm), c.expected) << c.x1 << "->" << c.x2;
    bm->release();
  }
}

TEST(Lines, ThicknessAndVertical) {
  qBitmap* bm = canvas();
  bm->hLine(5, 0, 2, 0xFF000000u, 2, solid());
  EXPECT_EQ(drawn(bm), (Points{{0, 4}, {1, 4}, {0, 5}, {1, 5}}));
  bm->release();

  bm = canvas();
  bm->vLine(3, 2, 0, 0xFF000000u, 3, solid());
  EXPECT_EQ(drawn(bm), (Points{{2, 2}, {3, 2}, {4, 2}, {2, 1}, {3, 1}, {4, 1}}));
  bm->release();

  // A translucent line blends: lerp A on a pixel without valid alpha ends opaque.
  bm = canvas();
  bm->setAlphaValid(false);
  bm->hLine(0, 0, 1, 0x80000000u, 1, solid());
  EXPECT_EQ(at(bm, 0, 0), 0xFF7F7F7Fu);  // 255 + ((0 - 255) * 128 >> 8) = 255 - 128
  bm->release();
}

TEST(Lines, SlantedLineIsAntiAliased) {
  qBitmap* bm = canvas();
  bm->setAlphaValid(false);
  bm->drawLine({0, 0}, {4, 2});
  // Weight 255 where y is whole, two pixels of 127 where it is a half.
  EXPECT_EQ(at(bm, 0, 0), 0xFF000000u);
  EXPECT_EQ(at(bm, 2, 1), 0xFF000000u);
  uint32_t half = 0xFF7F7F7Fu;  // lerp B at 127: (0 * 127 + 255 * 128) >> 8
  EXPECT_EQ(at(bm, 1, 0), half);
  EXPECT_EQ(at(bm, 1, 1), half);
  EXPECT_EQ(at(bm, 3, 1), half);
  EXPECT_EQ(at(bm, 3, 2), half);
  EXPECT_EQ(drawn(bm).size(), 6u);  // (4, 2) is not drawn
  EXPECT_EQ(bm->getPenPos(), qPoint<short>(4, 2));
  bm->release();
}

TEST(Shapes, RectanglesAndFrames) {
  qBitmap* bm = canvas();
  bm->drawRect({0, 0, 4, 3}, nullptr);
  EXPECT_EQ(drawn(bm), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 1}, {3, 1}}));
  bm->release();

  // Thick rings stop when nothing is left inside; the fill comes first.
  bm = canvas();
  qLnStyle* thick = qLnStyle::create(qLnStyle::solid, 5, 0xFF000000u, qLnStyle::copyMode);
  bm->setLnStyle(thick);
  thick->release();
  qColorSpec red(0xFFFF0000u);
  bm->drawRect({2, 2, 3, 3}, &red);
  EXPECT_EQ(drawn(bm).size(), 9u);
  EXPECT_EQ(at(bm, 3, 3), 0xFF000000u);
  bm->release();

  EXPECT_EQ(qBitmap::frame3DInset(1), qInset<short>(3, 3, 3, 3));
  EXPECT_EQ(qBitmap::frame3DInset(3), qInset<short>(2, 2, 2, 2));
  EXPECT_EQ(qBitmap::frame3DInset(9), qInset<short>(0, 0, 0, 0));

  bm = canvas();
  qColorSpec base(0xFF808080u);
  bm->frame3D({0, 0, 10, 8}, base, qBitmap::etched, 0xFF0000FFu);
  EXPECT_EQ(at(bm, 0, 0), base.percent(-50).getRGB());     // ring 1 top-left D2
  EXPECT_EQ(at(bm, 9, 7), base.percent(50).getRGB());      // ring 1 bottom-right L2
  EXPECT_EQ(at(bm, 1, 1), base.percent(50).getRGB());      // ring 2 top-left L2
  EXPECT_EQ(at(bm, 8, 6), base.percent(-50).getRGB());     // ring 2 bottom-right D2
  EXPECT_EQ(at(bm, 2, 2), 0xFF0000FFu);                    // fill from inset 2
  EXPECT_EQ(at(bm, 7, 5), 0xFF0000FFu);
  EXPECT_EQ(bm->getLnStyle(), nullptr);                    // the style stack as it was
  bm->release();
}

TEST(Shapes, CirclesEllipsesAndPolygons) {
  for (short size : {10, 11}) {
    qBitmap* bm = canvas();
    bm->ellipse({0, 0, size, size}, nullptr);
    Points points = drawn(bm);
    // A circle of radius 4 around (5, 5).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{9, 5}, {1, 5}, {5, 9}, {5, 1}})
      EXPECT_TRUE(points.count({x, y})) << size << ": " << x << "," << y;
    EXPECT_FALSE(points.count({5, 5}));
    for (auto [x, y] : points) EXPECT_LE((x - 5) * (x - 5) + (y - 5) * (y - 5), 20) << x << "," << y;
    bm->release();
  }
  qBitmap* bm = canvas();
  qColorSpec red(0xFFFF0000u);
  bm->ellipse({0, 0, 10, 10}, &red);
  EXPECT_EQ(at(bm, 5, 5), 0xFFFF0000u);
  bm->release();

  bm = canvas();
  bm->ellipse({0, 0, 16, 8}, &red);  // wider than tall
  EXPECT_EQ(at(bm, 8, 4), 0xFFFF0000u);
  EXPECT_NE(at(bm, 15, 4), 0xFFFF0000u);
  bm->ellipse({0, 10, 6, 1}, &red);  // a negative radius draws nothing
  bm->release();

  bm = canvas();
  qPoint<short> square[4] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  bm->setPenPos({9, 9});
  bm->drawPoly(4, square, &red);
  EXPECT_EQ(at(bm, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(at(bm, 2, 2), 0xFF000000u);
  EXPECT_EQ(at(bm, 6, 6), 0xFF000000u);
  EXPECT_EQ(at(bm, 7, 4), kWhite);
  EXPECT_EQ(bm->getPenPos(), qPoint<short>(9, 9));
  bm->drawPoly(0, square, &red);
  bm->release();
}

TEST(Shapes, DegenerateInputIsHarmless) {
  qBitmap* bm = canvas();
  bm->setClip({30, 30, 5, 5});  // a clip outside the bitmap: an empty drawing area
  qColorSpec red(0xFFFF0000u);
  bm->hLine(3, 0, 10, red, 3, solid());
  bm->drawLine({0, 0}, {19, 7});
  bm->ellipse({0, 0, 10, 10}, &red);
  bm->drawRect({0, 0, 10, 10}, &red);
  EXPECT_TRUE(drawn(bm).empty());
  // Far outside the bitmap, or crossing it from far away: only the part
  // inside is drawn.
  bm->setClip({});
  bm->drawLine({-3000, -3000}, {-2000, -1000});
  bm->ellipse({-5000, -5000, 20000, 30}, &red);
  bm->drawRect({-30000, -30000, 10, 10}, &red);
  EXPECT_TRUE(drawn(bm).empty());
  bm->drawLine({25000, 3}, {-25000, 4});
  Points crossing;
  for (int x = 0; x < 20; ++x) crossing.insert({{x, 3}, {x, 4}});
  EXPECT_EQ(drawn(bm), crossing);
  bm->release();
  // A bitmap without pixels has nothing to draw into (the sanitizers watch
  // for a stray write).
  qBitmap* empty = qBitmap::create({0, 0}, 0u, qBitmap::pf16Bit, nullptr);
  empty->drawLine({0, 0}, {5, 3});
  empty->frame3D({0, 0, 5, 5}, red, qBitmap::raised, red);
  empty->release();
}

}  // namespace draw_test
