/*
 * Checks bitmaps in 8, 16 and 32 bits per pixel: creation and copying, alpha maps, single pixels,
 * fills and the stacks of drawing state. Results are mostly read from the raw pixel memory, so the
 * stored form is tested apart from the conversion getPixel does. The blending cases depend on
 * order, since a pixel written by one step is the background of the next. Objects are reference
 * counted, and release returns the references left, which several cases use to prove who still
 * holds what.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qLnStyle.h"
#include "qMemory.h"
#include "qPal8.h"

namespace bitmap_test {

using namespace qSh;

namespace {

// A greyscale palette: entry i is (i, i, i).
qPal8* greyPalette() {
  std::vector<qColorSpec> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = qColorSpec(uint8_t(i), uint8_t(i), uint8_t(i), 255);
  return qPal8::create(colors.data(), false);
}

// The pitch counts bytes, not pixels, and memcpy reads the value without needing aligned memory.
// Nothing checks x and y, so they must lie inside the bitmap.
uint32_t pixel32(qBitmap* bm, int x, int y) {
  uint32_t v;
  std::memcpy(&v, bm->getData() + y * bm->getPitch() + x * 4, 4);
  return v;
}
uint16_t pixel16(qBitmap* bm, int x, int y) {
  uint16_t v;
  std::memcpy(&v, bm->getData() + y * bm->getPitch() + x * 2, 2);
  return v;
}

}  // namespace

TEST(Bitmap, CreationFormsAndPitch) {
  qBitmap* bm = qBitmap::create(qSize<short>(10, 3), 0xFF123456u, qBitmap::pf32Bit, nullptr);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->getPitch(), 40);
  EXPECT_TRUE(bm->isAlphaValid());
  EXPECT_EQ(pixel32(bm, 9, 2), 0xFF123456u);
  EXPECT_EQ(bm->getPixel({9, 2}), qColorSpec(0xFF123456u));

  qBitmap* copy = qBitmap::create(*bm);
  EXPECT_NE(copy->getData(), bm->getData());
  // 120 bytes are three rows of 40.
  EXPECT_EQ(std::memcmp(copy->getData(), bm->getData(), 120), 0);
  copy->release();
  bm->release();

  // The bitmap works on this very buffer, not on a copy, so the test does not free it.
  auto* pixels = static_cast<uint8_t*>(qMemory::malloc(10 * 2));
  std::memset(pixels, 7, 20);
  auto* map = new qAlphaMap(qSize<short>(10, 2), nullptr);
  qBitmap* own = qBitmap::create(qSize<short>(10, 2), qBitmap::pf8Bit, greyPalette(), pixels, map);
  EXPECT_EQ(own->getPitch(), 10);
  EXPECT_EQ(own->getData(), pixels);
  EXPECT_EQ(own->getAlphaMap(), map);
  EXPECT_TRUE(own->isAlphaValid());
  EXPECT_EQ(own->getPixel({3, 1}), qColorSpec(0x00070707u));  // alpha from the map
  EXPECT_EQ(map->release(), 1);                                   // the bitmap holds one

  // A 32-bit bitmap ignores the alpha map and starts without valid alpha.
  auto* map32 = new qAlphaMap(qSize<short>(4, 4), nullptr);
  qBitmap* b32 = qBitmap::create(qSize<short>(4, 4), qBitmap::pf32Bit, nullptr, nullptr, map32);
  EXPECT_EQ(b32->getAlphaMap(), nullptr);
  EXPECT_FALSE(b32->isAlphaValid());
  EXPECT_EQ(pixel32(b32, 3, 3), 0u);
  map32->release();

  // A copy with alpha duplicates the map, without shares it.
  qBitmap* shared = qBitmap::create(*own, false);
  // The palette is duplicated along with the map here, as the last comparison shows.
  qBitmap* dup = qBitmap::create(*own, true);
  EXPECT_EQ(shared->getAlphaMap(), own->getAlphaMap());
  EXPECT_NE(dup->getAlphaMap(), own->getAlphaMap());
  EXPECT_EQ(dup->getPixel({3, 1}), qColorSpec(0x00070707u));
  EXPECT_NE(dup->getPalette(), own->getPalette());
  dup->release();
  shared->release();
  own->release();
  b32->release();
}

// Bit 15 marks transparency and the three colours take five bits each: 0xFC1F is that bit with red
// 31, green 0 and blue 31. A channel of 31 widens to 0xFF.
TEST(Bitmap, SixteenBitPixelsWithTheTransparencyBitKeepTheirColour) {
  struct Case {
    uint16_t stored;
    uint8_t const* alpha;  // the attached alpha map's byte, or none
    uint32_t expected;
  };
  uint8_t const half = 0x80;
  Case const cases[] = {
      {0xFC1F, nullptr, 0x00FF00FFu},  // transparent magenta: alpha 0, colour kept
      {0x7C1F, nullptr, 0xFFFF00FFu},
      {0xFC1F, &half, 0x80FF00FFu},    // the map's byte replaces the alpha
      {0x801F, &half, 0x800000FFu},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.stored);
    auto* pixels = static_cast<uint8_t*>(qMemory::malloc(2));
    std::memcpy(pixels, &c.stored, 2);
    qAlphaMap* map = c.alpha ? new qAlphaMap(qSize<short>(1, 1), c.alpha) : nullptr;
    qBitmap* bm = qBitmap::create(qSize<short>(1, 1), qBitmap::pf16Bit, nullptr, pixels, map);
    // The bitmap holds its own reference, so the test can drop its one before reading the pixel.
    if (map) map->release();
    EXPECT_EQ(bm->getPixel({0, 0}), qColorSpec(c.expected));
    bm->release();
  }
}

// One zero side is enough to leave the bitmap without pixel memory. The drawing calls here have no
// expectations of their own; they must simply return without touching the null buffer.
TEST(Bitmap, ZeroSizedBitmapsAreHarmless) {
  for (auto format : {qBitmap::pf8Bit, qBitmap::pf16Bit, qBitmap::pf32Bit}) {
    qBitmap* bm = qBitmap::create(qSize<short>(0, 5), 0xFF00FF00u, format, greyPalette());
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->getData(), nullptr);
    auto* map = new qAlphaMap(qSize<short>(0, 5), nullptr);
    qBitmap::setAlphaMap(bm, map);
    EXPECT_EQ(bm->getAlphaMap(), nullptr);  // refused on an empty bitmap
    bm->setPixel({0, 0}, 0xFFFFFFFFu);
    bm->fill(0x80FFFFFFu, qRect<short>(-5, -5, 100, 100));
    bm->adjustAlpha(0.5);
    qBitmap* copy = qBitmap::create(*bm, true);
    copy->release();
    map->release();
    bm->release();
  }
  // Negative sides are stored as zero.
  qBitmap* negative = qBitmap::create(qSize<short>(-3, -3), 0u, qBitmap::pf16Bit, nullptr);
  EXPECT_EQ(negative->getSize(), qSize<short>(0, 0));
  negative->release();
}

TEST(Bitmap, SetPixelRules) {
  // 16-bit: alpha 0 writes the transparency bit, and the alpha byte when mapped.
  qBitmap* b16 = qBitmap::create(qSize<short>(4, 4), 0xFFFFFFFFu, qBitmap::pf16Bit, nullptr);
  b16->setPixel({1, 1}, 0x00000000u);
  EXPECT_EQ(pixel16(b16, 1, 1), 0x8000);
  auto* map = new qAlphaMap(qSize<short>(4, 4), nullptr);
  std::memset(map->getData(), 255, 16);
  qBitmap::setAlphaMap(b16, map);
  map->release();
  b16->setPixel({2, 2}, 0x00000000u);
  EXPECT_EQ(pixel16(b16, 2, 2), 0x8000);
  // Row 2, column 2 in a map four bytes wide. The map was filled with 255, so the zero comes from
  // setPixel.
  EXPECT_EQ(b16->getAlphaData()[2 * 4 + 2], 0);
  // Blend into 5-bit channels: 31 + ((0 - 31) * 128 >> 8) = 15.
  b16->setPixel({0, 0}, 0x80000000u);
  EXPECT_EQ(pixel16(b16, 0, 0), (15 << 10) | (15 << 5) | 15);
  b16->release();

  qBitmap* b32 = qBitmap::create(qSize<short>(2, 1), 0u, qBitmap::pf32Bit, nullptr);
  b32->setAlphaValid(false);
  // While alpha is not valid, setPixel stores the colour as given, without blending; once it is
  // valid, the same alpha of 0x80 blends.
  b32->setPixel({0, 0}, 0x80FF0000u);
  EXPECT_EQ(pixel32(b32, 0, 0), 0x80FF0000u);
  b32->setAlphaValid(true);
  b32->fill(0xFF000000u, qRect<short>(0, 0, 1, 1));
  b32->setPixel({0, 0}, 0x80FFFFFFu);
  // Each channel is 255 * 128 >> 8 = 127 over black, and the opaque background keeps its alpha of
  // 0xFF.
  EXPECT_EQ(pixel32(b32, 0, 0), 0xFF7F7F7Fu);
  b32->fill(0u, qRect<short>(1, 0, 1, 1));
  b32->setPixel({1, 0}, 0x80FFFFFFu);
  // Over an empty pixel the source's alpha is kept, and the colour is still scaled by it to 0x7F.
  EXPECT_EQ(pixel32(b32, 1, 0), 0x807F7F7Fu);
  // Outside the clip nothing changes.
  b32->setClip(qRect<short>(0, 0, 1, 1));
  b32->setPixel({1, 0}, 0xFF00FF00u);
  EXPECT_EQ(pixel32(b32, 1, 0), 0x807F7F7Fu);
  b32->release();

  // 8-bit: the lookup index of the colour's RGB444 code; code 8 is first
  // reached by grey 120, since entries quantise as (c + 8) >> 4.
  qBitmap* b8 = qBitmap::create(qSize<short>(2, 2), 0xFF000000u, qBitmap::pf8Bit, greyPalette());
  b8->setPixel({1, 1}, 0xFF808080u);
  EXPECT_EQ(b8->getData()[b8->getPitch() + 1], 120);
  b8->release();
}

TEST(Bitmap, AlphaMapAttachAndAdjust) {
  qBitmap* bm = qBitmap::create(qSize<short>(3, 2), 0xFF000000u, qBitmap::pf16Bit, nullptr);
  // This map has as many bytes as the bitmap has pixels, so the sides must be compared, not the
  // area.
  auto* wrong = new qAlphaMap(qSize<short>(2, 3), nullptr);
  qBitmap::setAlphaMap(bm, wrong);
  EXPECT_EQ(bm->getAlphaMap(), nullptr);
  wrong->release();
  qBitmap::setAlphaMap(nullptr, nullptr);

  // A negative factor is ignored and creates no map.
  bm->adjustAlpha(-1);
  EXPECT_EQ(bm->getAlphaMap(), nullptr);
  // With no map yet, one is made as if the pixels had been opaque: 255 * 0.5 = 127.5, rounded up
  // to 128.
  bm->adjustAlpha(0.5);
  ASSERT_NE(bm->getAlphaMap(), nullptr);
  EXPECT_EQ(bm->getAlphaData()[5], 128);
  bm->getAlphaData()[0] = 255;
  bm->getAlphaData()[1] = 1;
  bm->adjustAlpha(0.5);
  EXPECT_EQ(bm->getAlphaData()[0], 128);
  // 1 * 0.5 also rounds up, so this faint pixel does not vanish.
  EXPECT_EQ(bm->getAlphaData()[1], 1);
  // 128 * 4 = 512 is held at 255 instead of wrapping round.
  bm->adjustAlpha(4);
  EXPECT_EQ(bm->getAlphaData()[0], 255);
  qBitmap::setAlphaMap(bm, nullptr);
  // Without its map a 16-bit bitmap no longer counts as having valid alpha.
  EXPECT_FALSE(bm->isAlphaValid());
  bm->release();
}

TEST(Bitmap, DrawingStateStacks) {
  qBitmap* bm = qBitmap::create(qSize<short>(8, 8), 0u, qBitmap::pf32Bit, nullptr);
  bm->pushClip(qRect<short>(1, 1, 2, 2));
  bm->pushClip(qRect<short>(5, 5, 9, 9));
  // The new clip replaces the earlier one; the two do not overlap, so an intersection would be
  // empty. The bitmap's edge then cuts the size from 9 to 8 - 5 = 3.
  EXPECT_EQ(bm->drawingArea(), qRect<short>(5, 5, 3, 3));
  bm->popClip();
  EXPECT_EQ(bm->getClip(), qRect<short>(1, 1, 2, 2));
  bm->popClip();
  bm->popClip();  // nothing saved: no clip
  EXPECT_EQ(bm->drawingArea(), qRect<short>(0, 0, 8, 8));

  qLnStyle* a = qLnStyle::create(qLnStyle::solid, 1, 0xFF000000u, qLnStyle::copyMode);
  qLnStyle* b = qLnStyle::create(qLnStyle::dots, 3, 0xFF000000u, qLnStyle::copyMode);
  bm->setLnStyle(a);
  bm->pushLnStyle(b);
  EXPECT_EQ(bm->getLnStyle(), b);
  bm->popLnStyle();
  EXPECT_EQ(bm->getLnStyle(), a);
  bm->popLnStyle();
  EXPECT_EQ(bm->getLnStyle(), nullptr);
  bm->pushLnStyle(b);  // held by the bitmap when it dies
  // Zero shows that the pops gave up the bitmap's hold on this style, whereas the other one is
  // still in use.
  EXPECT_EQ(a->release(), 0);
  EXPECT_EQ(b->release(), 1);

  // The setters return the previous colour, which here reveals the defaults: opaque black for text
  // and zero for its background.
  EXPECT_EQ(bm->setTextColor(0xFF0000FFu), qColorSpec(0xFF000000u));
  EXPECT_EQ(bm->setTextBGColor(0x10u), qColorSpec(0u));
  bm->setPenPos({3, -2});
  // Pen positions are kept in 1/65536 of a pixel. The move below is relative and returns the new
  // position: 3 + 2 and -2 + 2.
  EXPECT_EQ(bm->getPenXFixed(), 3 * 65536);
  EXPECT_EQ(bm->movePenPos(2, 2), qPoint<short>(5, 0));
  EXPECT_EQ(bm->getPenYFixed(), 0);

  bm->use();
  EXPECT_EQ(bm->release(), 1);
  EXPECT_EQ(bm->release(), 0);
}

TEST(Fill, FormatsAndBlendRules) {
  qBitmap* b32 = qBitmap::create(qSize<short>(3, 1), 0xFF0000FFu, qBitmap::pf32Bit, nullptr);
  b32->fill(0x80FF0000u, qRect<short>(0, 0, 1, 1));
  EXPECT_EQ(pixel32(b32, 0, 0), 0xFF7F007Eu);  // lerp B over opaque
  // A fill with alpha 0 overwrites the pixel instead of leaving it alone. The next fill depends on
  // that, as over the old opaque blue it would give the result of the first one.
  b32->fill(0u, qRect<short>(1, 0, 1, 1));
  b32->fill(0x80FF0000u, qRect<short>(1, 0, 1, 1));
  EXPECT_EQ(pixel32(b32, 1, 0), 0x807F0000u);  // over on alpha 0
  b32->setAlphaValid(false);
  // Unlike setPixel, fill still blends when alpha is not valid. Blue becomes 255 + ((0 - 255) *
  // 128 >> 8) = 127, one more than the 0x7E that the other rule gave above.
  b32->fill(0x80FF0000u, qRect<short>(2, 0, 1, 1));
  EXPECT_EQ(pixel32(b32, 2, 0), 0x007F007Fu);  // lerp A, top byte 0
  // Far outside the target: nothing.
  b32->fill(0xFFFFFFFFu, qRect<short>(30000, 30000, 5, 5));
  b32->fill(0xFFFFFFFFu, qRect<short>(-300, 0, 5, 5));
  EXPECT_EQ(pixel32(b32, 0, 0), 0xFF7F007Eu);
  b32->release();

  qBitmap* b16 = qBitmap::create(qSize<short>(4, 1), 0xFFFFFFFFu, qBitmap::pf16Bit, nullptr);
  EXPECT_EQ(pixel16(b16, 3, 0), 0x7FFF);
  b16->fill(0x80000000u, qRect<short>(0, 0, 1, 1));
  EXPECT_EQ(pixel16(b16, 0, 0), (15 << 10) | (15 << 5) | 15);
  // Columns 1 to 3 lose their white and keep just the transparency bit.
  b16->fill(0u, qRect<short>(1, 0, 3, 1));
  EXPECT_EQ(pixel16(b16, 2, 0), 0x8000);
  b16->release();

  qBitmap* b8 = qBitmap::create(qSize<short>(4, 1), 0xFF000000u, qBitmap::pf8Bit, greyPalette());
  // White quantises to 15, first reached by grey 232.
  b8->fill(0xFFFFFFFFu, qRect<short>(0, 0, 2, 1));
  EXPECT_EQ(b8->getData()[1], 232);
  // Weight 128: lerp A on 5-bit channels, 0 + (31 * 128 >> 8) = 15, looked
  // up plainly as code 7, first reached by grey 104.
  b8->fill(0x80FFFFFFu, qRect<short>(2, 0, 2, 1));
  EXPECT_EQ(b8->getData()[2], 104);
  b8->release();
}

}  // namespace bitmap_test
