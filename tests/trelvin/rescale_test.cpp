// Filtered rescale, trapezoid mapping and tints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "golden.h"
#include "ownedBitmap.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qBmXForm.h"
#include "qFile.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qTrap.h"

namespace rescale_test {

using namespace qSh;

namespace {

uint16_t pixel16(qBitmap const& b, int x, int y) {
  uint16_t v;
  std::memcpy(&v, b.getData() + y * b.getPitch() + x * 2, 2);
  return v;
}
uint8_t alphaAt(qBitmap const& b, int x, int y) { return b.getAlphaMap()->getData()[y * b.getSize().width() + x]; }

// One pixel written under the lock, as every writer of pixels must.
template <typename P>
void put(qBitmap& b, int x, int y, P v) {
  std::memcpy(b.lockData() + y * b.getPitch() + x * sizeof v, &v, sizeof v);
  b.unlockData();
}
void put32(qBitmap& b, int x, int y, uint32_t v) { put(b, x, y, v); }
void put16(qBitmap& b, int x, int y, uint16_t v) { put(b, x, y, v); }

// A 32-bit opaque grey row picture: one pixel per value, every row alike.
Bitmap greyRows(std::vector<int> const& values, short height = 1) {
  Bitmap b(qBitmap::create({short(values.size()), height}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
  for (int y = 0; y < height; ++y)
    for (std::size_t x = 0; x < values.size(); ++x)
      put32(*b, int(x), y, 0xFF000000u | uint32_t(values[x]) * 0x010101u);
  return b;
}

// The red channel of every pixel of row 0, in 5 bits.
std::vector<int> reds(qBitmap const& b) {
  std::vector<int> out;
  for (int x = 0; x < b.getSize().width(); ++x) out.push_back(pixel16(b, x, 0) >> 10);
  return out;
}

Bitmap rescale(qBitmap const& src, short w, short h, unsigned long quality) {
  return Bitmap(qBitmap::create(src, qRect<short>(7, 9, w, h), quality));
}

}  // namespace

TEST(Rescale, KernelsOnOneRow) {
  struct Case {
    unsigned long quality;
    std::vector<int> row;
    short width;
    std::vector<int> expected;  // 5-bit channels
  };
  Case const cases[] = {
      // Same size: box weights of exactly 1.
      {2, {0, 80, 160, 248}, 4, {0, 10, 20, 31}},
      // Box shrinking by half: weights 0.5 at j = 2i - 1 (mirrored) and 2i.
      {2, {0, 80, 160, 240}, 2, {5, 15}},
      // Triangle doubling: the mirrored edge repeats the last pixel.
      {3, {0, 248}, 4, {0, 15, 31, 31}},
      // Hermite for every quality from 8 up.
      {8, {0, 248}, 4, {0, 15, 31, 31}},
      {9, {0, 248}, 4, {0, 15, 31, 31}},
      {100, {0, 248}, 4, {0, 15, 31, 31}},
  };
  for (Case const& c : cases) {
    Bitmap src = greyRows(c.row);
    Bitmap out = rescale(*src, c.width, 1, c.quality);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getFormat(), qBitmap::pf16Bit);
    EXPECT_EQ(reds(*out), c.expected) << "quality " << c.quality;
  }
  // Lanczos and Mitchell overshoot at a hard edge: the sums are clamped,
  // not wrapped, on both sides.
  for (unsigned long quality : {6ul, 7ul}) {
    Bitmap out = rescale(*greyRows({0, 0, 0, 255, 255, 255}), 18, 1, quality);
    std::vector<int> row = reds(*out);
    for (int x = 0; x <= 4; ++x) EXPECT_LE(row[x], 1) << quality << " at " << x;
    for (int x = 13; x < 18; ++x) EXPECT_GE(row[x], 29) << quality << " at " << x;
    EXPECT_EQ(*std::max_element(row.begin(), row.end()), 31);
  }
}

TEST(Rescale, EveryKernelKeepsAFlatPictureFlat) {
  // Weights are not normalised; enlarging, every kernel's weights add up
  // to about 1, so a flat picture stays about flat.
  Bitmap src = greyRows(std::vector<int>(9, 200), 7);
  for (unsigned long quality = 2; quality <= 8; ++quality)
    for (auto [w, h] : {std::pair<short, short>{9, 7}, {20, 15}, {9, 30}}) {
      Bitmap out = rescale(*src, w, h, quality);
      ASSERT_EQ(out->getSize(), qSize<short>(w, h));
      int first = pixel16(*out, w / 2, h / 2) >> 10;
      EXPECT_NEAR(first, 200 >> 3, 2) << quality;
    }
}

TEST(Rescale, NarrowSourcesAndAlpha) {
  // One pixel wide at the widest kernel: the mirrored index stays inside.
  Bitmap thin = greyRows({120}, 3);
  Bitmap out = rescale(*thin, 7, 5, 6);
  ASSERT_NE(out, nullptr);
  for (int x = 0; x < 7; ++x) EXPECT_GT(pixel16(*out, x, 2) >> 10, 0);

  // A 32-bit source without an alpha map loses its alpha.
  Bitmap noAlpha = rescale(*greyRows({1, 2, 3}), 5, 2, 3);
  EXPECT_EQ(noAlpha->getAlphaMap(), nullptr);

  // 8-bit with an alpha map: the plane is resampled too.
  qAlphaMap* alpha = new qAlphaMap({2, 1}, nullptr);
  alpha->getData()[0] = 0, alpha->getData()[1] = 200;
  Bitmap eight(qBitmap::create({2, 1}, qBitmap::pf8Bit, qPal8::create(false), nullptr, alpha));
  alpha->release();
  Bitmap grown = rescale(*eight, 4, 1, 3);
  ASSERT_NE(grown->getAlphaMap(), nullptr);
  EXPECT_EQ(alphaAt(*grown, 0, 0), 0);
  EXPECT_EQ(alphaAt(*grown, 1, 0), 100);
  EXPECT_EQ(alphaAt(*grown, 2, 0), 200);

  EXPECT_EQ(rescale(*thin, 0, 4, 3), nullptr);
  EXPECT_EQ(rescale(*thin, 4, -1, 6), nullptr);
}

TEST(Rescale, LowQualitiesAreTheTrapezoidMapper) {
  Bitmap src = greyRows({10, 60, 110, 160, 210}, 4);
  for (unsigned long quality : {0ul, 1ul}) {
    Bitmap viaRect = rescale(*src, 3, 2, quality);
    qTrap trap{0, 2, 0, 3, 0, 3};
    Bitmap viaTrap(qBitmap::create(*src, trap, quality));
    ASSERT_EQ(viaRect->getSize(), viaTrap->getSize());
    EXPECT_EQ(std::memcmp(viaRect->getData(), viaTrap->getData(), 3 * 2 * 2), 0);
  }
  // A rectangle with flags above 1 is the filtered rescale.
  qTrap rect{0, 2, 0, 3, 0, 3};
  Bitmap viaTrap(qBitmap::create(*src, rect, 3));
  Bitmap filtered = rescale(*src, 3, 2, 3);
  EXPECT_EQ(std::memcmp(viaTrap->getData(), filtered->getData(), 12), 0);
  EXPECT_EQ(viaTrap->getAlphaMap(), nullptr);
}

TEST(Trapezoid, RectangleOfTheSourceSizeCopiesIt) {
  Bitmap src(qBitmap::create({4, 3}, qBitmap::pf16Bit, nullptr, nullptr, nullptr));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) put16(*src, x, y, uint16_t(x << 5 | y << 10 | 3));
  put16(*src, 1, 1, 0x8000 | 7);
  Bitmap out(qBitmap::create(*src, qTrap{10, 13, 20, 24, 20, 24}, 1));
  ASSERT_EQ(out->getSize(), qSize<short>(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(pixel16(*out, x, y), pixel16(*src, x, y));
      EXPECT_EQ(alphaAt(*out, x, y), x == 1 && y == 1 ? 0 : 255);  // bit 15 is transparency
    }
}

TEST(Trapezoid, AreaAveragingOfARectangle) {
  // 4 x 2 into 2 x 1: each target pixel averages a 2 x 2 block.
  Bitmap src(qBitmap::create({4, 2}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
  uint32_t const px[2][4] = {{0xFF100000, 0xFF300000, 0x80000800, 0x00000800},
                             {0xFF200000, 0xFF400000, 0x80000800, 0x00000800}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) put32(*src, x, y, px[y][x]);
  Bitmap out(qBitmap::create(*src, qTrap{0, 1, 0, 2, 0, 2}, 0));
  ASSERT_EQ(out->getSize(), qSize<short>(2, 1));
  EXPECT_EQ(pixel16(*out, 0, 0), (0x28 & 0xF8) << 7);  // red (16 + 48 + 32 + 64) / 4 = 40
  EXPECT_EQ(alphaAt(*out, 0, 0), 255);
  EXPECT_EQ(pixel16(*out, 1, 0), (0x08 & 0xF8) << 2);
  EXPECT_EQ(alphaAt(*out, 1, 0), 64);  // (128 + 0) / 2, rounded
}

TEST(Trapezoid, NarrowTopCompressesSourceRows) {
  // Source rows numbered by their green channel; top width 10, bottom 100.
  Bitmap src(qBitmap::create({100, 100}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) put32(*src, x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(y) << 16);
  Bitmap out(qBitmap::create(*src, qTrap{0, 50, 45, 55, 0, 100}, 1));
  ASSERT_EQ(out->getSize(), qSize<short>(100, 50));
  // The source row a target row shows, read back from the 5-bit channels.
  auto rowShown = [&](int y) {
    for (int x = 0; x < 100; ++x)
      if (alphaAt(*out, x, y)) return int(pixel16(*out, x, y) >> 10);
    return -1;
  };
  EXPECT_EQ(rowShown(49), 99 >> 3);  // the bottom row shows the bottom row
  EXPECT_LE(rowShown(0), 3 >> 3);    // the top rows reach the top of the source
  // Bottom rows take about 0.36 source rows each, the top ones about 3.6.
  EXPECT_EQ(rowShown(49 - 11), (99 - 8) >> 3);  // 11 rows consumed 7.67 source rows
  // The top row is 10 pixels wide, centred; outside stays transparent.
  EXPECT_EQ(alphaAt(*out, 44, 0), 0);
  EXPECT_EQ(alphaAt(*out, 45, 0), 255);
  EXPECT_EQ(alphaAt(*out, 54, 0), 255);
  EXPECT_EQ(alphaAt(*out, 55, 0), 0);
}

TEST(Trapezoid, ShapesAtTheEdges) {
  Bitmap src = greyRows({100, 100, 100, 100}, 4);
  // Left ends 5 (top) and 0 (bottom): moved so the bottom-left is at 0.
  Bitmap shifted(qBitmap::create(*src, qTrap{3, 7, 15, 19, 10, 14}, 1));
  ASSERT_EQ(shifted->getSize(), qSize<short>(9, 4));
  EXPECT_EQ(alphaAt(*shifted, 0, 3), 255);
  EXPECT_EQ(alphaAt(*shifted, 3, 0), 0);  // the top row's left end: 3.75
  EXPECT_EQ(alphaAt(*shifted, 4, 0), 255);

  // Nothing to map: one transparent pixel without alpha plane.
  for (qTrap t : {qTrap{5, 5, 0, 4, 0, 4}, qTrap{0, 4, 3, 3, 3, 3}, qTrap{4, 0, 0, 4, 0, 4}}) {
    Bitmap empty(qBitmap::create(*src, t, 0));
    ASSERT_EQ(empty->getSize(), qSize<short>(1, 1));
    EXPECT_EQ(empty->getAlphaMap(), nullptr);
    EXPECT_EQ(pixel16(*empty, 0, 0), 0x8000);
  }
  // Shapes whose rate formula divides by zero still draw (or draw nothing)
  // in both modes: a triangle pointing up, one row, zero widths.
  for (unsigned long flags : {0ul, 1ul}) {
    Bitmap triangle(qBitmap::create(*src, qTrap{0, 8, 4, 4, 0, 8}, flags));
    EXPECT_EQ(alphaAt(*triangle, 4, 7), 255);
    EXPECT_EQ(alphaAt(*triangle, 0, 0), 0);
    Bitmap oneRow(qBitmap::create(*src, qTrap{0, 1, 0, 4, 0, 2}, flags));
    EXPECT_EQ(alphaAt(*oneRow, 0, 0), 255);
    Bitmap lines(qBitmap::create(*src, qTrap{0, 3, 0, 0, 4, 4}, flags));
    ASSERT_EQ(lines->getSize(), qSize<short>(4, 3));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(alphaAt(*lines, x, 1), 0);
  }
  // Too large for 16-bit sizes.
  EXPECT_EQ(qBitmap::create(*src, qTrap{0, 4, -30000, 30000, 0, 4}, 1), nullptr);
}

TEST(Trapezoid, CopyTrapNeedsASixteenBitTargetWithAlpha) {
  Bitmap src = greyRows({248, 248}, 2);
  Bitmap plain(qBitmap::create({6, 6}, qBitmap::pf16Bit, nullptr, nullptr, nullptr));
  plain->copyTrap(*src, qTrap{0, 2, 0, 2, 0, 2}, 1);
  EXPECT_EQ(pixel16(*plain, 0, 0), 0);

  qAlphaMap* alpha = new qAlphaMap({6, 6}, nullptr);
  Bitmap target(qBitmap::create({6, 6}, qBitmap::pf16Bit, nullptr, nullptr, alpha));
  alpha->release();
  put16(*target, 5, 5, 0x1234);
  target->copyTrap(*src, qTrap{-1, 3, -1, 3, -1, 3}, 1);  // partly left of and above the target
  EXPECT_EQ(pixel16(*target, 0, 0), 0x7FFF);
  EXPECT_EQ(alphaAt(*target, 2, 2), 255);
  EXPECT_EQ(alphaAt(*target, 3, 3), 0);
  EXPECT_EQ(pixel16(*target, 5, 5), 0x1234);  // outside the trapezoid: untouched
}

TEST(Golden, RescaledPictures) {
  Bitmap src(qBitmap::create({24, 16}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      put32(*src, x, y,
            0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(((x / 4 + y / 4) & 1) * 255) << 8 | uint32_t(y * 15));
  golden::expectMatches(*rescale(*src, 40, 20, 6), "rescale_lanczos");
  golden::expectMatches(*rescale(*src, 13, 9, 0), "rescale_area");
  golden::expectMatches(*Bitmap(qBitmap::create(*src, qTrap{0, 20, 8, 28, 0, 36}, 0)), "trapezoid_area");
}

namespace {

// A stored tint: 4 skipped bytes, the tag, the kind, the colour, the curve.
std::vector<uint8_t> storedTint(char const* tag, uint32_t kind, uint8_t r, uint8_t g, uint8_t b,
                                std::vector<uint8_t> curve) {
  std::vector<uint8_t> bytes = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(tag[i]));
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(kind >> (8 * i)));
  bytes.insert(bytes.end(), {r, g, b});
  bytes.insert(bytes.end(), curve.begin(), curve.end());
  return bytes;
}

struct FormDeleter {
  void operator()(qBmXForm* f) const { qMemory::freeA(f); }
};
using Form = std::unique_ptr<qBmXForm, FormDeleter>;

Form load(std::vector<uint8_t> const& bytes) {
  qIMemFile input(bytes.data(), bytes.size(), false);
  return Form(loadXForm(input));
}

std::vector<uint8_t> rampCurve() {
  std::vector<uint8_t> curve(175);
  for (int i = 0; i < 175; ++i) curve[i] = uint8_t(i + 1);
  return curve;
}

}  // namespace

TEST(Tint, LoadingRefusesWhatIsNotATint) {
  EXPECT_NE(load(storedTint("tXfT", 1, 1, 2, 3, rampCurve())), nullptr);
  EXPECT_EQ(load(storedTint("tXfX", 1, 1, 2, 3, rampCurve())), nullptr);
  EXPECT_EQ(load(storedTint("tXfT", 2, 1, 2, 3, rampCurve())), nullptr);
  std::vector<uint8_t> shortCurve = storedTint("tXfT", 1, 1, 2, 3, rampCurve());
  shortCurve.pop_back();
  EXPECT_EQ(load(shortCurve), nullptr);
  EXPECT_EQ(load({0, 0, 0, 0, 't', 'X'}), nullptr);
}

TEST(Tint, ShadesByLuminance) {
  struct Case {
    uint8_t r, g, b;
    uint32_t in, out;
  };
  // level = curve[min(L * 175 >> 8, 174)] * 256 / 175; channel = min(255, level * tint / 87).
  Case const cases[] = {
      {100, 50, 200, 0xFFFFFFFF, 0xFFFF93FF},  // L 255 -> index 174, curve 175, level 256
      {100, 50, 200, 0x80000000, 0x80010002},  // L 0 -> curve 1, level 1
      {100, 50, 200, 0x00808080, 0x00808080},  // alpha 0 in a bitmap with valid alpha: unchanged
      {0, 1, 0, 0xFFFFFFFF, 0xFF000000},       // 151 < 256: black
      {0, 2, 0, 0xFFFFFFFF, 0xFF000500},       // not black: 256 * 2 / 87 = 5
  };
  for (Case const& c : cases) {
    Form form = load(storedTint("tXfT", 1, c.r, c.g, c.b, rampCurve()));
    Bitmap b(qBitmap::create({1, 1}, qBitmap::pf32Bit, nullptr, nullptr, nullptr));
    b->setAlphaValid(true);
    put32(*b, 0, 0, c.in);
    EXPECT_EQ(qBitmap::doXForm(b.get(), form.get()), b.get());
    uint32_t v;
    std::memcpy(&v, b->getData(), 4);
    EXPECT_EQ(v, c.out) << std::hex << c.in;
  }
}

TEST(Tint, SixteenBitAndPalettePicturesKeepTheirTransparentParts) {
  Form form = load(storedTint("tXfT", 1, 87, 87, 87, std::vector<uint8_t>(175, 175)));
  qAlphaMap* alpha = new qAlphaMap({3, 1}, nullptr);
  alpha->getData()[0] = 255, alpha->getData()[1] = 0, alpha->getData()[2] = 255;
  Bitmap b16(qBitmap::create({3, 1}, qBitmap::pf16Bit, nullptr, nullptr, alpha));
  alpha->release();
  put16(*b16, 0, 0, 0x0001), put16(*b16, 1, 0, 0x0001), put16(*b16, 2, 0, 0x8001);
  qBitmap::doXForm(b16.get(), form.get());
  EXPECT_EQ(pixel16(*b16, 0, 0), 0x7FFF);  // level 256 times 87 / 87, capped at 255
  EXPECT_EQ(pixel16(*b16, 1, 0), 0x0001);  // alpha 0
  EXPECT_EQ(pixel16(*b16, 2, 0), 0x8001);  // bit 15

  qColorSpec colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = qColorSpec(uint8_t(i), 0, 0, i == 5 ? 0 : 255);
  Bitmap b8(qBitmap::create({1, 1}, qBitmap::pf8Bit, qPal8::create(colors, false), nullptr, nullptr));
  qBitmap::doXForm(b8.get(), form.get());
  EXPECT_EQ(b8->getPalette()->getColor(4).getRGB(), 0xFFFFFFFFu);
  EXPECT_EQ(b8->getPalette()->getColor(5).getRGB(), 0x00050000u);

  // A form without the tag does nothing.
  form->tag[0] = 'x';
  put16(*b16, 0, 0, 0x0001);
  EXPECT_EQ(qBitmap::doXForm(b16.get(), form.get()), nullptr);
  EXPECT_EQ(pixel16(*b16, 0, 0), 0x0001);
}

}  // namespace rescale_test
