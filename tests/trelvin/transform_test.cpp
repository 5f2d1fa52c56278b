// The sprite transform (nearest-pixel rotation and scaling) and the
// smoothed rotation of qBitmap::create.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "golden.h"
#include "ownedBitmap.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qPal8.h"
#include "qTransformObj.h"

namespace transform_test {

using namespace qSh;

namespace {

template <typename P>
P pixelAt(qBitmap const& b, int x, int y) {
  P v;
  std::memcpy(&v, b.getData() + y * b.getPitch() + x * sizeof(P), sizeof v);
  return v;
}
uint8_t alphaAt(qBitmap const& b, int x, int y) { return b.getAlphaMap()->getData()[y * b.getSize().width() + x]; }

// A 32-bit picture whose every pixel is distinct: 0xFF00xxyy.
Bitmap numbered32(short w, short h) {
  Bitmap b(qBitmap::create({w, h}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
      std::memcpy(pixels + y * b->getPitch() + x * 4, &v, 4);
    }
  b->unlockData();
  return b;
}

Bitmap numbered16(short w, short h, bool withAlpha) {
  qAlphaMap* alpha = withAlpha ? new qAlphaMap({w, h}, nullptr) : nullptr;
  Bitmap b(qBitmap::create({w, h}, qBitmap::pf16Bit, nullptr, nullptr, alpha));
  if (alpha) alpha->release();
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint16_t v = uint16_t(x << 5 | y);
      std::memcpy(pixels + y * b->getPitch() + x * 2, &v, 2);
      if (withAlpha) b->getAlphaMap()->getData()[y * w + x] = uint8_t(100 + x);
    }
  b->unlockData();
  return b;
}

// Where the transform's target pixel (c, r) comes from, as the mapping is
// defined: three shears with t = tan(theta / 2), b = -sin(theta), theta
// from 3.1415926, truncated toward zero, about the rectangle's centre.
bool expectedSource(int q, double sx, double sy, double angle, int boxLeft, int boxTop, int cx, int cy, int c,
                    int r, int& x, int& y) {
  double theta = angle * 3.1415926 / 180, a = std::tan(theta / 2), b = -std::sin(theta);
  double i = boxTop + r, j = boxLeft + c;
  if (q == 1) {
    double u = j + a * i, v = i + b * u;
    x = cx + int((u + a * v) / sx), y = cy + int(v / sy);
  } else {
    double ii = i / sy, jj = j / sx, u = jj + a * ii, v = ii + b * u;
    x = cx + int(u + a * v), y = cy + int(v);
  }
  return true;
}

}  // namespace

TEST(SpriteTransform, RightAnglesCopyExactly) {
  struct Case {
    int quality;
    double angle;
    double storedAngle;
  };
  Case const cases[] = {{1, 90, 90},  {2, 90, 90},     {1, 180, 180}, {2, 270, 270},
                        {1, 450, 90}, {1, -90, 270},   {1, 90.000000005, 90.000000005}};
  Bitmap src = numbered32(5, 3);
  for (Case const& k : cases) {
    TransformObj t(src.get(), {0, 0, 5, 3}, k.quality, 1, 1, k.angle);
    SCOPED_TRACE(k.angle);
    EXPECT_DOUBLE_EQ(t.angle, k.storedAngle);
    qBitmap* out = t.getTarget();
    ASSERT_NE(out, nullptr);
    bool half = std::fabs(k.storedAngle - 180) < 1;
    EXPECT_EQ(t.getOutSize(), half ? qSize<short>(5, 3) : qSize<short>(3, 5));
    EXPECT_EQ(out->getSize(), t.getOutSize());
    EXPECT_EQ(t.getOffset(), half ? qPoint<short>(0, 0) : qPoint<short>(1, -1));
    for (int r = 0; r < t.getOutSize().height(); ++r)
      for (int c = 0; c < t.getOutSize().width(); ++c) {
        int x = k.storedAngle < 100 ? r : half ? 4 - c : 4 - r;
        int y = k.storedAngle < 100 ? 2 - c : half ? 2 - r : c;
        ASSERT_EQ(pixelAt<uint32_t>(*out, c, r), 0xFF000000u | uint32_t(x) << 8 | uint32_t(y)) << c << "," << r;
      }
  }
}

TEST(SpriteTransform, BoxSizesByQuality) {
  Bitmap src = numbered32(5, 4);
  struct Case {
    int quality;
    double scale, angle;
    qSize<short> size;
  };
  Case const cases[] = {
      {1, 1, 0, {6, 4}},    // corners at -2.5 round away to -3
      {0, 1, 0, {6, 4}},    // 0 reads as 1
      {2, 1, 0, {5, 4}},    //
      {3, 1, 0, {4, 3}},    // one less than the rectangle
      {3, 1, 90, {4, 3}},   // no exact turn, and the box is not turned
      {2, 2, 0, {9, 7}},    // corners -2..2 and -2..1, scaled
      {1, 2, 0, {10, 8}},   //
      {2, 1, 45, {6, 6}},   //
  };
  for (Case const& k : cases) {
    TransformObj t(src.get(), {0, 0, 5, 4}, k.quality, k.scale, k.scale, k.angle);
    EXPECT_EQ(t.getOutSize(), k.size) << k.quality << " " << k.scale << " " << k.angle;
  }
  // Quality 1 at angle 0: the extra leftmost column lies outside the rectangle.
  TransformObj t(src.get(), {0, 0, 5, 4}, 1, 1, 1, 0);
  EXPECT_EQ(pixelAt<uint32_t>(*t.getTarget(), 0, 2), 0u);
  EXPECT_EQ(pixelAt<uint32_t>(*t.getTarget(), 1, 2), 0xFF000002u);
}

TEST(SpriteTransform, EveryPixelFollowsTheShearMapping) {
  Bitmap src = numbered32(9, 7);
  struct Case {
    int quality;
    double sx, sy, angle;
  };
  Case const cases[] = {{1, 1, 1, 30}, {2, 1, 1, 30}, {1, 1.5, 0.75, 200}, {2, 2, 1, -75}, {3, 0.5, 0.5, 10}};
  for (Case const& k : cases) {
    qRect<short> rect(1, 1, 7, 5);
    TransformObj t(src.get(), rect, k.quality, k.sx, k.sy, k.angle);
    qBitmap* out = t.getTarget();
    ASSERT_NE(out, nullptr);
    // The box's top-left is where the first target pixel maps from: find it
    // through the offset, which keeps the centres together.
    int w = t.getOutSize().width(), h = t.getOutSize().height();
    bool whole = k.quality == 3;
    int cx = whole ? 4 : 1 + 7 / 2, cy = whole ? 3 : 1 + 5 / 2;
    int allowedL = whole ? 0 : 1, allowedT = whole ? 0 : 1, allowedR = whole ? 9 : 8, allowedB = whole ? 7 : 6;
    // Box origin: try every candidate near -size/2 and keep the one that
    // matches the first row; the box is then checked pixel for pixel.
    int matches = 0;
    for (int left = -w; left <= 0; ++left)
      for (int top = -h; top <= 0; ++top) {
        bool all = true;
        for (int r = 0; r < h && all; ++r)
          for (int c = 0; c < w && all; ++c) {
            int x, y;
            expectedSource(k.quality, k.sx, k.sy, k.angle, left, top, cx, cy, c, r, x, y);
            bool inside = x >= allowedL && x < allowedR && y >= allowedT && y < allowedB;
            uint32_t want = inside ? 0xFF000000u | uint32_t(x) << 8 | uint32_t(y) : 0u;
            all = pixelAt<uint32_t>(*out, c, r) == want;
          }
        matches += all;
      }
    EXPECT_EQ(matches, 1) << "quality " << k.quality << " angle " << k.angle;
  }
}

TEST(SpriteTransform, EmptyValuesAndAlphaPlanesByFormat) {
  // 16-bit without alpha: 0x8000 around the turned picture.
  Bitmap plain16 = numbered16(6, 4, false);
  TransformObj a(plain16.get(), {0, 0, 6, 4}, 2, 1, 1, 45);
  EXPECT_EQ(a.getTarget()->getAlphaMap(), nullptr);
  EXPECT_EQ(pixelAt<uint16_t>(*a.getTarget(), 0, 0), 0x8000);

  // With an alpha map: pixel 0 and alpha 0 outside, the source alpha inside.
  Bitmap alpha16 = numbered16(6, 4, true);
  TransformObj b(alpha16.get(), {0, 0, 6, 4}, 2, 1, 1, 45);
  ASSERT_NE(b.getTarget()->getAlphaMap(), nullptr);
  EXPECT_EQ(pixelAt<uint16_t>(*b.getTarget(), 0, 0), 0);
  EXPECT_EQ(alphaAt(*b.getTarget(), 0, 0), 0);
  qSize<short> s = b.getOutSize();
  uint16_t centre = pixelAt<uint16_t>(*b.getTarget(), s.width() / 2, s.height() / 2);
  EXPECT_EQ(alphaAt(*b.getTarget(), s.width() / 2, s.height() / 2), 100 + (centre >> 5));

  // 8-bit: always an alpha plane, 255 inside and 0 outside.
  qPal8* palette = qPal8::create(false);
  Bitmap eight(qBitmap::create({6, 4}, qBitmap::pf8Bit, palette, nullptr, nullptr));
  std::memset(eight->lockData(), 7, 24);
  eight->unlockData();
  TransformObj c(eight.get(), {0, 0, 6, 4}, 1, 1, 1, 45);
  qBitmap* out = c.getTarget();
  ASSERT_NE(out->getAlphaMap(), nullptr);
  EXPECT_NE(out->getPalette(), palette);  // its own copy
  s = c.getOutSize();
  EXPECT_EQ(alphaAt(*out, 0, 0), 0);
  EXPECT_EQ(pixelAt<uint8_t>(*out, 0, 0), 0);
  EXPECT_EQ(alphaAt(*out, s.width() / 2, s.height() / 2), 255);
  EXPECT_EQ(pixelAt<uint8_t>(*out, s.width() / 2, s.height() / 2), 7);
  TransformObj turned(eight.get(), {0, 0, 6, 4}, 1, 1, 1, 90);
  EXPECT_EQ(alphaAt(*turned.getTarget(), 1, 1), 255);
}

TEST(SpriteTransform, BufferIsReusedUntilTheSourceChanges) {
  Bitmap src = numbered32(20, 10);
  // The largest picture first: scale 3 at 45 degrees.
  TransformObj t(src.get(), {0, 0, 20, 10}, 1, 3, 3, 45);
  uint8_t const* big = t.getTarget()->getData();
  for (double angle : {10.0, 30.0, 0.0}) {
    t.angle = angle;
    t.recompute();
    EXPECT_EQ(t.getTarget()->getData(), big);
  }
  t.scaleX = t.scaleY = 1.5;
  t.recompute();
  EXPECT_EQ(t.getTarget()->getData(), big);
  EXPECT_EQ(t.getTarget()->getPitch(), t.getOutSize().width() * 4);

  // Another source: the picture is made from its pixels (the allocator may
  // well hand back the same block, so that says nothing either way).
  Bitmap other(qBitmap::create({20, 10}, qColorSpec(0xFF123456u), qBitmap::pf32Bit, nullptr));
  t.setSource({0, 0, 20, 10}, other.get());
  EXPECT_EQ(t.getSource(), other.get());
  qSize<short> out = t.getOutSize();
  EXPECT_EQ(out.width(), 30);
  for (auto [x, y] : {std::pair{1, 1}, std::pair{15, 7}, std::pair{28, out.height() - 2}})
    EXPECT_EQ(pixelAt<uint32_t>(*t.getTarget(), x, y), 0xFF123456u) << x << "," << y;

  // An empty rectangle leaves everything as it was.
  qSize<short> before = t.getOutSize();
  t.setSource({0, 0, 0, 10}, other.get());
  EXPECT_EQ(t.getOutSize(), before);
}

TEST(SpriteTransform, RefusesPicturesBeyondSixteenBitSizes) {
  Bitmap src = numbered32(100, 100);
  TransformObj t(src.get(), {0, 0, 100, 100}, 1, 400, 1, 0);
  EXPECT_EQ(t.getTarget(), nullptr);
  EXPECT_EQ(t.getOutSize(), qSize<short>(0, 0));
  // Coming back to a size that fits makes a picture again.
  t.scaleX = 2;
  t.recompute();
  ASSERT_NE(t.getTarget(), nullptr);
  EXPECT_EQ(t.getOutSize(), qSize<short>(200, 100));
  // A rectangle reaching past the bitmap reads nothing outside it.
  TransformObj past(src.get(), {90, 90, 40, 40}, 2, 1, 1, 90);
  EXPECT_EQ(pixelAt<uint32_t>(*past.getTarget(), 39, 39), 0u);
  EXPECT_EQ(pixelAt<uint32_t>(*past.getTarget(), 30, 9), 0xFF000000u | 99u << 8 | 99u);
}

TEST(SmoothRotation, QuarterTurnsAreExactSixteenBitWithAlpha) {
  Bitmap src32 = numbered32(5, 3);
  std::memcpy(src32->lockData(), "\x00\x00\xFF\x80", 4);  // pixel (0,0): pure red, alpha 0x80
  src32->unlockData();
  src32->setAlphaValid(true);
  qPal8* palette = qPal8::create(false);
  Bitmap src8(qBitmap::create({5, 3}, qBitmap::pf8Bit, palette, nullptr, nullptr));
  uint8_t* indexes = src8->lockData();
  for (int i = 0; i < 15; ++i) indexes[i] = uint8_t(20 + i);
  src8->unlockData();
  for (qBitmap* src : {src32.get(), src8.get()}) {
    Bitmap out(qBitmap::create(*src, qPoint<double>(1, 1), 90, 0x80000000u));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->getFormat(), qBitmap::pf16Bit);
    ASSERT_EQ(out->getSize(), qSize<short>(3, 5));
    ASSERT_NE(out->getAlphaMap(), nullptr);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        qColorSpec c = src->getPixel({short(x), short(y)});
        if (src == src8.get()) c.setAlpha(255);
        if (src == src32.get() && (x || y)) c.setAlpha(255);
        uint16_t want = uint16_t((c.getRed() >> 3) << 10 | (c.getGreen() >> 3) << 5 | (c.getBlue() >> 3));
        EXPECT_EQ(pixelAt<uint16_t>(*out, 2 - y, x), want);
        EXPECT_EQ(alphaAt(*out, 2 - y, x), c.getAlpha());
      }
  }
  EXPECT_EQ(pixelAt<uint16_t>(*Bitmap(qBitmap::create(*src32, qPoint<double>(1, 1), 90, 0x80000000u)), 2, 0),
            0x7C00);  // pure red stays red
}

TEST(SmoothRotation, ModesScalesAndTinyAngles) {
  Bitmap src = numbered32(10, 6);
  // Within a tenth of a degree: a plain copy in the source's own format.
  Bitmap copy(qBitmap::create(*src, qPoint<double>(1, 1), 0.05, 0x80000000u));
  ASSERT_EQ(copy->getFormat(), qBitmap::pf32Bit);
  EXPECT_EQ(std::memcmp(copy->getData(), src->getData(), 10 * 6 * 4), 0);
  // Low bits 0 ignore the scale.
  Bitmap unscaled(qBitmap::create(*src, qPoint<double>(2, 2), 90, 0x80000000u));
  EXPECT_EQ(unscaled->getSize(), qSize<short>(6, 10));
  // Scale first, then rotate; rotate first, then scale.
  Bitmap first(qBitmap::create(*src, qPoint<double>(2, 0.5), 90, 0x80000001u));
  EXPECT_EQ(first->getSize(), qSize<short>(3, 20));
  Bitmap after(qBitmap::create(*src, qPoint<double>(2, 0.5), 90, 0x80000002u));
  EXPECT_EQ(after->getSize(), qSize<short>(12, 5));
  EXPECT_EQ(qBitmap::create(*src, qPoint<double>(0.001, 1), 0, 0x80000001u), nullptr);
  // Bit 31 clear: the fast transform, quality 1 for low bits 1 and 2 otherwise.
  Bitmap odd = numbered32(5, 3);
  EXPECT_EQ(Bitmap(qBitmap::create(*odd, qPoint<double>(1, 1), 0, 1))->getSize(), qSize<short>(6, 4));
  EXPECT_EQ(Bitmap(qBitmap::create(*odd, qPoint<double>(1, 1), 0, 5))->getSize(), qSize<short>(5, 3));
}

TEST(SmoothRotation, ShearsKeepColourAndCoverage) {
  // A uniform opaque picture: every covered pixel keeps its colour, the
  // surroundings carry the edge colour with alpha 0, and the alpha adds up
  // to about the picture's area.
  Bitmap src(qBitmap::create({20, 12}, qColorSpec(0xFF3366CCu), qBitmap::pf32Bit, nullptr));
  for (double angle : {30.0, -20.0, 100.0, 222.0}) {
    Bitmap out(qBitmap::create(*src, qPoint<double>(1, 1), angle, 0x80000000u));
    ASSERT_NE(out, nullptr);
    // Sizes of the three shears for the residual angle.
    double residual = -angle;
    while (residual < 0) residual += 360;
    bool sideways = (residual > 45 && residual <= 135) || (residual > 225 && residual <= 315);
    double rest = residual > 45 && residual <= 135    ? residual - 90
                  : residual > 135 && residual <= 225 ? residual - 180
                  : residual > 225 && residual <= 315 ? residual - 270
                                                      : residual;
    int w = sideways ? 12 : 20, h = sideways ? 20 : 12;
    double r = rest * 3.141592653589793 / 180;
    int h2 = int(w * std::fabs(std::sin(r)) + h * std::cos(r) + 1);
    int w3 = int(w * std::cos(r) + h * std::fabs(std::sin(r)) + 1);
    EXPECT_EQ(out->getSize(), qSize<short>(short(w3), short(h2))) << angle;
    long coverage = 0;
    for (int y = 0; y < out->getSize().height(); ++y)
      for (int x = 0; x < out->getSize().width(); ++x) {
        EXPECT_EQ(pixelAt<uint16_t>(*out, x, y), (0x33 >> 3) << 10 | (0x66 >> 3) << 5 | (0xCC >> 3));
        coverage += alphaAt(*out, x, y);
      }
    EXPECT_NEAR(coverage / 255.0, 240, 8) << angle;
    EXPECT_EQ(alphaAt(*out, 0, 0), 0);
  }
}

TEST(Golden, RotatedPictures) {
  // A picture with soft and hard edges, alpha, and text-like detail.
  Bitmap src(qBitmap::create({48, 32}, qColorSpec(0u), qBitmap::pf32Bit, nullptr));
  uint8_t* pixels = src->lockData();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      uint32_t alpha = (x < 4 || y < 3) ? 0 : 255;
      uint32_t v = alpha << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 8) << 8 | uint32_t(((x / 6 + y / 6) & 1) * 200);
      std::memcpy(pixels + y * src->getPitch() + x * 4, &v, 4);
    }
  src->unlockData();
  src->setAlphaValid(true);
  Bitmap smooth(qBitmap::create(*src, qPoint<double>(1, 1), 30, 0x80000000u));
  golden::expectMatches(*smooth, "rotate_smooth_30");
  Bitmap fast(qBitmap::create(*src, qPoint<double>(1.5, 1.5), 30, 1));
  golden::expectMatches(*fast, "rotate_fast_30_scale_1_5");
}

}  // namespace transform_test
