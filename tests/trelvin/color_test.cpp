/*
 * Checks colour packing, palette lookup and the small shared drawing objects against values worked
 * out by hand. The colour tests come first because the palette tests rely on the same conversions:
 * a palette entry is compared as a 32-bit colour, read as RGB555, or found through a 4096-entry
 * nearest-colour table. Palettes keep derived tables beside their entries, so several tests
 * request a table before changing or copying a palette. Palettes made here are deleted by the
 * test, while alpha maps and line styles are reference counted and end with release.
 */
#include <gtest/gtest.h>

#include "qAlphaMap.h"
#include "qColor.h"
#include "qFile.h"
#include "qLnStyle.h"
#include "qPal8.h"

namespace color_test {

using namespace qSh;

TEST(Color, PackedForms) {
  EXPECT_EQ(qColorSpec(0x80FF0000u).getRGB555(), 0x7C00);  // partial alpha keeps no bit 15
  // Alpha 0 is what sets bit 15, so red 0x7C00 becomes 0xFC00.
  EXPECT_EQ(qColorSpec(0x00FF0000u).getRGB555(), 0xFC00);
  // Each channel keeps one hex digit: 0x12, 0x34 and 0x56 give 1, 3 and 5.
  EXPECT_EQ(qColorSpec(0xFF123456u).getRGB444(), 0x135);
  EXPECT_EQ(qColorSpec::colorFromRGB555(0x7FFF, 200), qColorSpec(0xC8FFFFFFu));
  EXPECT_EQ(qColorSpec::colorFromRGB555(0x8000, 200), qColorSpec(0u));
  // The transparency bit clears only the alpha; the colour stays.
  EXPECT_EQ(qColorSpec::colorFromRGB555(0xFC1F, 200), qColorSpec(0x00FF00FFu));
  // Each channel widens by repeating its top bits.
  EXPECT_EQ(qColorSpec::colorFromRGB555(0x0421, 255), qColorSpec(0xFF080808u));
  // Green here is 32 in six bits. The expected value comes from dropping its lowest bit and
  // widening the remaining five: 16 << 3 | 16 >> 2 = 132, where widening all six would give 130.
  EXPECT_EQ(qColorSpec::colorFromRGB565(0x0400, 255).getGreen(), 132);
  EXPECT_EQ(qColorSpec::colorFromRGB565(0xFFFF, 7), qColorSpec(0x07FFFFFFu));
}

TEST(Color, ChannelAccessAndTransparency) {
  qColorSpec c(1, 2, 3, 4);
  EXPECT_EQ(c.getRGB(), 0x04010203u);
  c.setGreen(0xAA);
  c.setTransparent(false);
  EXPECT_EQ(c.getRGB(), 0xFF01AA03u);
  c.setTransparent(true);
  EXPECT_TRUE(c.isTransparent());
  // The weights for green, red and blue add up to 256, so the shift by 8 keeps white at 255. Here
  // the sum is 7871, which gives 30.
  EXPECT_EQ(qColorSpec(0xFF112233u).grayScale(), (151 * 0x22 + 77 * 0x11 + 28 * 0x33) >> 8);
}

TEST(Color, Percent) {
  // The step is a share of the distance to white, rounded down: 255 * 50 / 100 = 127. Darkening
  // white by the same share leaves 255 - 127 = 128, hence 0x80 and not 0x7F below.
  EXPECT_EQ(qColorSpec(0xFF000000u).percent(50), qColorSpec(0xFF7F7F7Fu));
  EXPECT_EQ(qColorSpec(0xFFFFFFFFu).percent(-50), qColorSpec(0xFF808080u));
  EXPECT_EQ(qColorSpec(0x40102030u).percent(0), qColorSpec(0x40102030u));
  // Out of the meant range the channels saturate instead of wrapping.
  EXPECT_EQ(qColorSpec(0xFF808080u).percent(150), qColorSpec(0xFFFFFFFFu));
  EXPECT_EQ(qColorSpec(0xFF808080u).percent(-150), qColorSpec(0xFF000000u));
}

TEST(Color, HLS) {
  EXPECT_EQ(qColorSpec::colorFromHLS(0, 120, 240, 255), qColorSpec(0xFFFF0000u));
  // Hue runs in a circle of 240 steps, so -1 means 239 and 480 comes back to 0, which is red.
  EXPECT_EQ(qColorSpec::colorFromHLS(-1, 120, 240, 255), qColorSpec::colorFromHLS(239, 120, 240, 255));
  EXPECT_EQ(qColorSpec::colorFromHLS(480, 120, 240, 9), qColorSpec(0x09FF0000u));
  EXPECT_EQ(qColorSpec::colorFromHLS(77, 240, 0, 255), qColorSpec(0xFFFFFFFFu));
  EXPECT_EQ(qColorSpec::colorFromHLS(80, 120, 240, 255), qColorSpec(0xFF00FF00u));
  int h, l, s;
  qColorSpec(0xFF0000FFu).getHLS(h, l, s);
  EXPECT_EQ(h, 160);
  EXPECT_EQ(l, 120);
  EXPECT_EQ(s, 240);
  qColorSpec(0xFF808080u).getHLS(h, l, s);
  // A grey has no hue of its own; 0 is reported so that the output is still defined.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  // Round trip through both conversions on a few saturated hues.
  for (int hue : {0, 40, 80, 120, 160, 200}) {
    // The circle's 240 steps divided by six give 40, so these hues are red, yellow, green, cyan,
    // blue and magenta.
    qColorSpec(qColorSpec::colorFromHLS(hue, 120, 240, 255)).getHLS(h, l, s);
    EXPECT_EQ(h, hue);
  }
}

TEST(Palette, DefaultSystemPaletteReservesEntries) {
  qPal8* pal = qPal8::create(true);
  ASSERT_NE(pal, nullptr);
  EXPECT_TRUE(pal->isSystemPalette());
  // The colour cube: entry 20 + 36r + 6g + b.
  EXPECT_EQ(pal->getColor(20), qColorSpec(0xFF000000u));
  // Index 213 has r = 5, g = 2 and b = 1; each cube step is worth 0x33, which gives FF, 66 and 33.
  EXPECT_EQ(pal->getColor(20 + 36 * 5 + 6 * 2 + 1), qColorSpec(0xFFFF6633u));
  EXPECT_EQ(pal->getColor(235), qColorSpec(0xFFFFFFFFu));
  EXPECT_EQ(pal->getColor(15), qColorSpec(0xFF000000u));
  // Reserved entries are refused both ways.
  EXPECT_EQ(pal->setColor(5, 0xFF123456u), qColorSpec(0xFF000000u));
  // The two refusals answer differently: setColor returned opaque black, while getColor returns
  // all zero bits.
  EXPECT_EQ(pal->getColor(5), qColorSpec(0u));
  EXPECT_EQ(pal->getColor(245), qColorSpec(0u));
  EXPECT_FALSE(pal->validIndex(9));
  EXPECT_TRUE(pal->validIndex(10));
  EXPECT_TRUE(pal->validIndex(244));
  EXPECT_FALSE(pal->validIndex(245));
  std::vector<qColorSpec> colors = pal->getColors();
  // Reserved entries stay in the vector as zero, so positions in it still equal palette indexes.
  ASSERT_EQ(colors.size(), 256u);
  EXPECT_EQ(colors[0], qColorSpec(0u));
  EXPECT_EQ(colors[255], qColorSpec(0u));
  delete pal;
}

TEST(Palette, SetColorKeepsTablesInStepAndRebuildsLookup) {
  std::vector<qColorSpec> colors(256, qColorSpec(0xFF000000u));
  qPal8* pal = qPal8::create(colors.data(), false);
  // The 16-bit table and the lookup are both requested before the change, so the checks after
  // setColor would catch a stale copy of either.
  EXPECT_EQ(pal->getIx2rgb16()[7], 0);
  EXPECT_EQ(pal->getClosest(0xFFFFFFFFu), 0);
  EXPECT_EQ(pal->setColor(7, 0xFFFFFFFFu), qColorSpec(0xFF000000u));
  EXPECT_EQ(pal->getIx2rgb16()[7], 0x7FFF);
  EXPECT_EQ(pal->getIx2rgb32()[7], qColorSpec(0xFFFFFFFFu));
  EXPECT_EQ(pal->getClosest(0xFFFFFFFFu), 7);
  EXPECT_EQ(pal->getClosest(0xFFF0F0F0u), 7);
  // The previous entry comes back opaque.
  EXPECT_EQ(pal->setColor(7, 0x00102030u), qColorSpec(0xFFFFFFFFu));
  // The entry was written with alpha 0, which its RGB555 form must show as bit 15.
  EXPECT_EQ(pal->getIx2rgb16()[7] & 0x8000, 0x8000);
  delete pal;
}

TEST(Palette, TransparentRgb555EntriesKeepTheirColour) {
  std::vector<uint16_t> entries(256, 0x7FFF);
  entries[9] = 0x83E0;  // green with the transparency bit
  qPal8* pal = qPal8::create(entries.data(), false);
  EXPECT_EQ(pal->getColor(9), qColorSpec(0x0000FF00u));
  EXPECT_EQ(pal->getColors()[9], qColorSpec(0x0000FF00u));
  EXPECT_EQ(pal->getColor(10), qColorSpec(0xFFFFFFFFu));
  delete pal;
}

TEST(Palette, NearestColourLookup) {
  // 256 identical colours: every code maps to index 0.
  std::vector<uint16_t> grey(256, 0x4210);
  qPal8* same = qPal8::create(grey.data(), false);
  qPalLookup* lut = same->internalGetRgb2ix();
  for (int code = 0; code < 4096; ++code) ASSERT_EQ(lut->index[code], 0) << code;
  delete same;

  // Quantisation (c + 8) >> 4, 15 above 247; equal distances go to the lower index.
  std::vector<qColorSpec> colors(256, qColorSpec(0xFF000000u));
  colors[1] = 0xFFF8F8F8u;  // quantises to 15
  colors[2] = 0xFFFFFFFFu;  // also 15: never chosen over entry 1
  // 0x77 is 119, and (119 + 8) >> 4 = 7; 0x80 gives 136 >> 4 = 8, so the two reds land on
  // neighbouring codes.
  colors[3] = 0xFF770000u;  // red 7
  colors[4] = 0xFF800000u;  // red 8
  qPal8* pal = qPal8::create(colors.data(), false);
  EXPECT_EQ(pal->getClosest(0xFFFFFFFFu), 1);
  EXPECT_EQ(pal->getClosest(0xFF700000u), 3);
  EXPECT_EQ(pal->getClosest(0xFF800000u), 4);
  // Red code 3 is three steps from black but four from entry 3, so black wins.
  EXPECT_EQ(pal->getClosest(0xFF300000u), 0);
  EXPECT_EQ(pal->internalGetRgb2ix()->colors[4], qColorSpec(0xFF800000u));
  delete pal;
}

TEST(Palette, CopiesAndSetColorsWrap) {
  qPal8* base = qPal8::create(false);
  base->setColor(3, 0xFF010203u);
  qPal8* copy = qPal8::create(*base, false);
  EXPECT_EQ(copy->getColor(3), qColorSpec(0xFF010203u));
  EXPECT_EQ(copy->getColor(21), base->getColor(21));
  // A system copy takes only the free entries.
  qPal8* system = qPal8::create(*base, true);
  EXPECT_EQ(system->getColor(3), qColorSpec(0u));
  EXPECT_EQ(system->getColor(21), base->getColor(21));

  qColorSpec two[2] = {0xFF0000AAu, 0xFF0000BBu};
  // Starting at 255 with two colours, the second wraps round to entry 0.
  copy->setColors(two, 255, 2);
  EXPECT_EQ(copy->getColor(255), two[0]);
  EXPECT_EQ(copy->getColor(0), two[1]);
  // Tables made before copying are copied as tables.
  base->getIx2rgb32();
  qPal8* fromTable = qPal8::create(*base, false);
  EXPECT_EQ(fromTable->getColor(3), qColorSpec(0xFF010203u));
  delete fromTable;
  delete system;
  delete copy;
  delete base;
}

TEST(AlphaMapAndLineStyle, ReferencesAndContents) {
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  auto* map = new qAlphaMap(qSize<short>(3, 2), bytes);
  EXPECT_EQ(map->getPitch(), 3);
  EXPECT_EQ(map->getData()[5], 6);
  auto* copy = new qAlphaMap(*map);
  EXPECT_NE(copy->getData(), map->getData());
  EXPECT_EQ(copy->getData()[4], 5);
  map->use();
  // The map starts with one reference and use adds another; release returns the number left, so
  // the second call ends it.
  EXPECT_EQ(map->release(), 1);
  EXPECT_EQ(map->release(), 0);
  copy->release();
  auto* empty = new qAlphaMap(qSize<short>(-4, 2), nullptr);
  // A negative width is cut to 0 while the height stays, and no data is needed for such a map.
  EXPECT_EQ(empty->getSize(), qSize<short>(0, 2));
  empty->release();

  qLnStyle* style = qLnStyle::create(qLnStyle::dots, 2, 0xFF00FF00u, qLnStyle::copyMode);
  EXPECT_EQ(style->getThickness(), 2);
  EXPECT_EQ(style->getColor(), qColorSpec(0xFF00FF00u));
  bool const* dots = qLnStyle::pattern(qLnStyle::dots);
  EXPECT_EQ(std::vector<bool>(dots, dots + 8),
            (std::vector<bool>{true, true, false, false, true, true, false, false}));
  // An unknown style falls back to solid; comparing pointers shows that both share one table.
  EXPECT_EQ(qLnStyle::pattern(17), qLnStyle::pattern(qLnStyle::solid));
  EXPECT_EQ(style->release(), 0);
}

TEST(Palette, ReadFromAStream) {
  uint8_t bytes[1024];
  for (int i = 0; i < 256; ++i) {
    // Red equals the record's index, so a read that starts at the wrong record shows up in the
    // colour.
    bytes[4 * i] = uint8_t(i);
    bytes[4 * i + 1] = 1;
    bytes[4 * i + 2] = uint8_t(255 - i);
    bytes[4 * i + 3] = 99;  // padding, not used
  }
  qIMemFile all(bytes, sizeof bytes, false);
  qPal8* plain = qPal8::create(all, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getColor(0), qColorSpec(0xFF0001FFu));
  EXPECT_EQ(plain->getColor(200), qColorSpec(200, 1, 55, 255));
  EXPECT_TRUE(all.atEOF());
  delete plain;

  qIMemFile reserved(bytes, sizeof bytes, false);
  qPal8* system = qPal8::create(reserved, true);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->getColor(10), qColorSpec(10, 1, 245, 255));
  EXPECT_EQ(system->getColor(244), qColorSpec(244, 1, 11, 255));
  // Entry 10 still comes from record 10, so the leading records are passed over, not shifted down.
  // The last ten records, 40 bytes, stay unread.
  EXPECT_EQ(reserved.getCurrentPosition(), 1024 - 40);
  delete system;

  qIMemFile shortStream(bytes, 1000, false);
  // 1000 bytes hold only 250 records of four; the result is null, not a partly filled palette.
  EXPECT_EQ(qPal8::create(shortStream, false), nullptr);
}

}  // namespace color_test
