#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app_fixture.h"
#include "qBitmap.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qRandom.h"

namespace dither_test {

using namespace qSh;

namespace {

// Black and white only: every grey must be dithered between them.
std::vector<qColorSpec> blackAndWhite() {
  std::vector<qColorSpec> colors(256, qColorSpec(0xFF000000u));
  colors[1] = 0xFFFFFFFFu;
  return colors;
}

// Error diffusion along one row of 8-bit colours, seeded from a generator
// that follows the shared one.
std::vector<int> referenceDither(std::vector<qColorSpec> const& palette, std::vector<uint32_t> const& row,
                                 qRandom& random, qPalLookup const& lookup) {
  int sum[3], carry[3];
  for (int& v : sum) v = random.rand(12);
  for (int& v : carry) v = random.rand(12);
  std::vector<int> out;
  for (uint32_t pixel : row) {
    int channel[3] = {int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
    for (int k = 0; k < 3; ++k) sum[k] = std::clamp(sum[k] + channel[k], 0, 255);
    int i = lookup.index[(sum[0] >> 4) << 8 | (sum[1] >> 4) << 4 | (sum[2] >> 4)];
    int chosen[3] = {palette[i].getRed(), palette[i].getGreen(), palette[i].getBlue()};
    for (int k = 0; k < 3; ++k) {
      int e = carry[k] + sum[k] - chosen[k];
      carry[k] = e >> 2;
      sum[k] = e - (e >> 2);
    }
    out.push_back(i);
  }
  return out;
}

}  // namespace

using Dither = AppTest;

TEST_F(Dither, FollowsTheSeededSharedGenerator) {
  std::vector<qColorSpec> colors = blackAndWhite();
  std::vector<uint32_t> row(12, 0xFF808080u);
  auto* pixels = static_cast<uint32_t*>(qMemory::malloc(row.size() * 4));
  std::copy(row.begin(), row.end(), pixels);
  qBitmap* src = qBitmap::create({12, 1}, qBitmap::pf32Bit, nullptr, pixels, nullptr);
  qBitmap* dst = qBitmap::create({12, 1}, 0xFF000000u, qBitmap::pf8Bit, qPal8::create(colors.data(), false));

  // Copy-as-is: the plain lookup, the same every time (code 8 lies nearer
  // white's quantised 15 than black's 0).
  dst->copyFrom(*src, {0, 0}, {0, 0}, {12, 1});
  for (int x = 0; x < 12; ++x) EXPECT_EQ(dst->getData()[x], 1) << x;

  src->setCopyAsIs(false);
  qRandom::setSeed(42);
  qRandom mirror(42);
  std::vector<int> expected = referenceDither(colors, row, mirror, *dst->getPalette()->internalGetRgb2ix());
  dst->copyFrom(*src, {0, 0}, {0, 0}, {12, 1});
  int whites = 0;
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(dst->getData()[x], expected[x]) << x;
    whites += dst->getData()[x];
  }
  // Half grey comes out as roughly half white.
  EXPECT_GE(whites, 4);
  EXPECT_LE(whites, 8);
  EXPECT_EQ(qRandom::curSeed(), mirror.getSeed());
  dst->release();
  src->release();
}

TEST_F(Dither, LowWeightFillsDitherAndReseedEveryRow) {
  std::vector<qColorSpec> colors = blackAndWhite();
  qBitmap* dst = qBitmap::create({6, 2}, 0xFF000000u, qBitmap::pf8Bit, qPal8::create(colors.data(), false));
  qRandom::setSeed(7);
  // Weight 32 of white over black: lerp A on 5-bit channels gives 3, which
  // enters the diffusion as 24.
  dst->fill(0x20FFFFFFu, {0, 0, 6, 2});
  qRandom mirror(7);
  qPalLookup const& lookup = *dst->getPalette()->internalGetRgb2ix();
  std::vector<uint32_t> row(6, 0xFF181818u);
  for (int y = 0; y < 2; ++y) {
    std::vector<int> expected = referenceDither(colors, row, mirror, lookup);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst->getData()[y * 6 + x], expected[x]) << x << "," << y;
  }
  dst->release();
}

using AppPalette = AppTest;

TEST_F(AppPalette, BitmapsWithoutAPaletteUseTheApplications) {
  std::vector<qColorSpec> colors = blackAndWhite();
  EXPECT_EQ(app().setAppPalette(qPal8::create(colors.data(), false)), nullptr);
  qPal8* appPalette = app().getAppPalette();
  qBitmap* bm = qBitmap::create({2, 1}, 0xFFFFFFFFu, qBitmap::pf8Bit, nullptr);
  EXPECT_EQ(bm->getPalette(), appPalette);
  EXPECT_EQ(bm->getData()[0], 1);
  EXPECT_EQ(bm->getPixel({1, 0}), qColorSpec(0xFFFFFFFFu));
  // A copy keeps using the application palette instead of copying it.
  qBitmap* copy = qBitmap::create(*bm);
  EXPECT_EQ(copy->getPalette(), appPalette);
  copy->release();
  bm->release();
  // The application deletes its palette when it ends.
}

}  // namespace dither_test
