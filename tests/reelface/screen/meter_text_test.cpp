// Number meters and text sprites.

#include "numSprite.h"
#include "qAlphaMap.h"
#include "qFont.h"
#include "screenTestSupport.h"
#include "textSprite.h"

namespace meter_text_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

// Fixture for the number meters: SetUp builds archive 7, whose picture order the glyph indices in
// meter() and in the strip test depend on.
class MeterTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Archive 7: digits 0-9 as 8x12 blocks, then ',' (4 wide) and '-' (6 wide),
    // then a 100x12 strip whose tenths are shaded by their index.
    std::vector<qSh::qBitmap*> pictures;
    // The red part grows by 20 per digit, so 3 gets 0x3C, and 0 is opaque black. That is why ink
    // is judged by alpha and not by colour.
    for (int d = 0; d < 10; ++d) pictures.push_back(screentest::solidPicture(8, 12, 0xFF000000u | uint32_t(20 * d) << 16));
    pictures.push_back(screentest::solidPicture(4, 12, 0xFFFFFFFF));
    pictures.push_back(screentest::solidPicture(6, 12, 0xFFFFFFFF));
    pictures.push_back(screentest::paint(100, 12, [](int x, int) { return qSh::qColorSpec(0xFF000000u | uint32_t(x / 10 * 24) << 8); }));
    addArchive(7, pictures);
  }
  // Alignment 1 draws from the left edge and 2 from the right. Only the middle one of the three
  // boxes takes `width`; the last, 90x16, is the one a relayout to '1' uses.
  CNumSprite* meter(int16_t id, int16_t alignment, short width = 60, uint32_t background = 0xFFFFFFFFu) {
    // Each entry packs a picture index in the high byte and its character in the low byte. The
    // array is static so that the pointer in the layout stays valid after this method returns.
    static int16_t const extra[2] = {int16_t(10 << 8 | ','), int16_t(11 << 8 | '-')};
    NumberMeterLayout layout{element(id, 7, 0, 10, 50, 50, stNumberMeter), 40, 12, width, 12, 90, 16,
                             1, alignment, background, 2, extra};
    return new CNumSprite(layout);
  }
  // Reads the top row of the alpha map only, so x must lie within the bitmap's width. A purged
  // meter has no bitmap and must not be passed.
  static bool inked(CNumSprite* m, int x) { return m->getBitmap()->getAlphaMap()->getData()[x] != 0; }
};

TEST_F(MeterTest, NumbersAreWrittenWithTheSeparatorAndNeverOverflow) {
  // The longest text, 26 characters, needs 19 * 8 + 6 * 4 + 6 pixels plus 25 gaps, 207 in all, so
  // 400 leaves ample room.
  CNumSprite* m = meter(1, 2, 400);
  // INT64_MIN is here because its magnitude is one more than INT64_MAX and cannot be had by
  // negating the value in 64 bits.
  struct Case {
    int64_t value;
    bool separator;
    char const* text;
  } const cases[] = {
      {-1234567, true, "-1,234,567"}, {999, true, "999"}, {1000, true, "1,000"}, {-12000, true, "-12,000"},
      {0, true, "0"}, {-1234567, false, "-1234567"}, {INT32_MIN, false, "-2147483648"},
      {INT64_MIN, true, "-9,223,372,036,854,775,808"},
  };
  for (Case const& c : cases) {
    if (c.separator) m->setSeparator(',', 10);
    else {
      // A separator set by an earlier case would stay on the meter, so a case without one starts
      // from a fresh meter.
      delete m;
      m = meter(1, 2, 400);
    }
    m->setNumber(c.value);
    ASSERT_NE(m->text(), nullptr);
    EXPECT_STREQ(m->text(), c.text);
  }
}

TEST_F(MeterTest, RightAlignedTextIsDrawnFromTheRightEdgeWithAGlyphWideGapForASpace) {
  CNumSprite* m = meter(1, 2);
  m->setText("12 34");
  // Glyphs 8 wide, spacing 1, from x 60 leftward: 4 at 52, 3 at 43, the
  // space takes 9, 2 at 25, 1 at 16.
  for (int x : {16, 25, 32, 43, 50, 52, 59}) EXPECT_TRUE(inked(m, x)) << x;
  // Columns 33 to 42 are the space's 9 plus one spacing, 51 is the spacing between 3 and 4, and 15
  // lies left of the text.
  for (int x : {15, 33, 41, 42, 51}) EXPECT_FALSE(inked(m, x)) << x;
  // The drawn text spans columns 16 to 59, 44 pixels; the measure gives 35, less by the 9 of the
  // space.
  EXPECT_EQ(m->measureText(), qSh::qSize<short>(4 * 8 + 3, 11));  // the space measures nothing
}

TEST_F(MeterTest, ASingleZeroIsBlankUntilShowZeroIsSetAndAMissingGlyphBlanksTheMeter) {
  CNumSprite* m = meter(1, 1);
  m->setText("0");
  EXPECT_FALSE(inked(m, 0));
  CNumSprite::showZero() = true;
  m->setText("0");
  EXPECT_TRUE(inked(m, 0));
  // The flag belongs to the class and not to this meter, so leaving it set would change later
  // tests. A failed EXPECT does not return, so this line is still reached.
  CNumSprite::showZero() = false;
  m->setText("12x");  // no glyph for x
  EXPECT_FALSE(inked(m, 0));
  // The blank applies to the one-character text "0", not to every text worth zero.
  m->setText("00");
  EXPECT_TRUE(inked(m, 0));
}

TEST_F(MeterTest, CountingUpRedrawsTheSameBitmapAndAStripCellShowsItsTenth) {
  CNumSprite* m = meter(1, 1, 60, 0x00102030u);  // with a background: red 0x30 (the low byte), green 0x20, blue 0x10
  qSh::qBitmap* bitmap = m->getBitmap();
  for (int v = 0; v <= 250; v += 25) {
    m->setNumber(v);
    EXPECT_EQ(m->getBitmap(), bitmap);
  }
  EXPECT_STREQ(m->text(), "250");
  // With left alignment "250" covers columns 0 to 25, so column 59 shows plain background. The
  // mask compares the upper five bits of each channel.
  EXPECT_EQ(bitmap->getPixel({59, 5}).getRGB() & 0xF8F8F8, 0x302010u & 0xF8F8F8);
  m->setStripCells(9);  // refused: at most nine would not hold the digits
  m->setStripCells(10);
  uint16_t const strip[] = {12};
  m->setGlyphs("0", strip);
  m->setText("7");
  // Cells are 100 / 10 = 10 pixels wide, so x 3 falls inside the cell for 7, whose green is 7 * 24
  // = 168.
  EXPECT_EQ(bitmap->getPixel({3, 3}).getGreen() & 0xF8, (7 * 24) & 0xF8);
}

TEST_F(MeterTest, APurgedMeterKeepsItsTextLosesNumbersAndRedrawsOnRestore) {
  CNumSprite* m = meter(1, 1);
  m->setText("42");
  m->setPurged(true);
  EXPECT_EQ(m->getBitmap(), nullptr);
  // A number given while purged is dropped, not kept for the restore: the text afterwards is still
  // "42".
  m->setNumber(7);
  m->setPurged(false);
  EXPECT_STREQ(m->text(), "42");
  EXPECT_TRUE(inked(m, 0));
  EXPECT_TRUE(m->isVisible());
}

TEST_F(MeterTest, AnotherArtVariantGivesABitmapOfItsBoxWithTheSameText) {
  CNumSprite* m = meter(1, 1);
  m->setText("123");
  m->relayout('1', 2);
  EXPECT_EQ(m->getBitmap()->getSize(), qSh::qSize<short>(90, 16));
  EXPECT_STREQ(m->text(), "123");
  EXPECT_TRUE(inked(m, 0));
}

TEST_F(MeterTest, TheBankrollMeterShowsTheMoneyTextAndKeepsItsPanelPlace) {
  struct MoneyClient : screentest::FakeClient {
    std::string moneyText(uint32_t high, uint32_t low) const override {
      return "$" + std::to_string(high) + "," + std::to_string(low);
    }
  } money;
  setScreenClient(&money);
  addArchive(75, {});  // the panel archive without pictures: the text is kept, nothing drawn
  money.archives = client.archives;
  auto* bankroll = new NavBankrollSprite;
  bankroll->placeAbsolute({45, 36});
  bankroll->update(1, 5);
  EXPECT_STREQ(bankroll->text(), "$1,5");
  bankroll->relayout('1', 2);
  EXPECT_EQ(bankroll->getPosition(), qSh::qPoint<short>(45, 36));
  EXPECT_EQ(findSlotSprite(702), bankroll);
  money.archives.clear();
  // `money` is a local, so the fixture's client must be back in place before it goes out of scope.
  setScreenClient(&client);
}

class TextSpriteTest : public screentest::ScreenTest {
 protected:
  // The background colour sits in the upper three bytes: 0x20404000 is painted as 0x204040.
  CTextSprite* text(int16_t id, uint16_t flags, int16_t box = 0, char const* format = nullptr,
                    uint32_t background = 0x20404000u) {
    TextElement e{element(id, 0, -1, 10, 100, 80, 0), box, box, box, 12, 12, 12,
                  background, 0xFFD02000u, 0x00000000u, flags, format};
    return new CTextSprite(e);
  }
  // Measures the same font number, 12, that text() asks for, so expected heights follow the real
  // font. It returns 0 if the font cannot be created.
  static int fontHeight() {
    qSh::qFont* f = qSh::qFont::create(static_cast<qSh::qFont::stdFont>(12));
    int h = f ? f->getHeight() : 0;
    if (f) f->release();
    return h;
  }
};

TEST_F(TextSpriteTest, LinesMakeThePictureHeightAndFramingAddsTwentyPixels) {
  int h = fontHeight();
  ASSERT_GT(h, 0);
  CTextSprite* plain = text(1, 0);
  plain->setText("WIN\nBIG");
  // One pixel separates the lines and none follows the last: a font height of 14 gives 15 * 2 - 1
  // = 29, or 49 when framed.
  EXPECT_EQ(plain->getSrcRect().height(), (h + 1) * 2 - 1);
  CTextSprite* framed = text(2, CTextSprite::tfFramed);
  framed->setText("WIN\nBIG");
  EXPECT_EQ(framed->getSrcRect().height(), (h + 1) * 2 - 1 + 20);
  EXPECT_EQ(framed->getSrcRect().width(), plain->getSrcRect().width() + 20);
}

TEST_F(TextSpriteTest, AShorterTextReusesTheLargerPicture) {
  CTextSprite* t = text(1, 0);
  t->setText("1,000,000 CREDITS");
  qSh::qBitmap* picture = t->getBitmap();
  short wide = t->getSrcRect().width();
  t->setText("50");
  // The picture keeps its larger size; the source rectangle alone tells which part is in use.
  EXPECT_EQ(t->getBitmap(), picture);
  EXPECT_LT(t->getSrcRect().width(), wide);
  t->setText("");
  EXPECT_TRUE(t->getSrcRect().isEmpty());
}

TEST_F(TextSpriteTest, ABackdropMeansNoBackgroundColourIsPainted) {
  CTextSprite* with = text(1, 0);
  with->setText("7");
  EXPECT_EQ(with->getBitmap()->getPixel({0, 0}).getRGB() & 0xF8F8F8, 0x204040u);
  CTextSprite* t = text(2, 0);
  t->setBackdrop(screentest::solidPicture(40, 30, 0xFF0000FF));
  t->setText("7");
  EXPECT_EQ(t->getBitmap()->getPixel({0, 0}).getRGB() & 0xF8F8F8, 0u);
}

// What shows around the letters: the background colour, opaque; nothing
// without one (or with pure white, which reads the same) and nothing over a
// backdrop, which then shows through.
TEST_F(TextSpriteTest, TheBackgroundIsTransparentWithoutAColourAndOverABackdrop) {
  struct Case {
    uint32_t background;
    bool backdrop;
    uint8_t alpha;
  } const cases[] = {
      {0x20404000u, false, 255}, {0x20404000u, true, 0}, {0xFFFFFFFFu, false, 0}, {0xFFFFFF00u, false, 0},
  };
  for (Case const& c : cases) {
    // Framing leaves a margin around the letter, so the corner pixel read below shows background
    // and not ink.
    CTextSprite* t = text(1, CTextSprite::tfFramed, 0, nullptr, c.background);
    if (c.backdrop) t->setBackdrop(screentest::solidPicture(200, 100, 0xFF0000FF));
    t->setText("7");
    EXPECT_EQ(t->getBitmap()->getAlphaMap()->getData()[0], c.alpha) << std::hex << c.background << " " << c.backdrop;
    passAfter(20);
    qSh::qPoint<short> corner = t->getPosition();
    uint32_t shown = frameAt(corner.x(), corner.y()).getRGB() & 0xF8F8F8;
    EXPECT_EQ(shown, c.alpha ? 0x204040u : c.backdrop ? 0x0000F8u : 0u) << std::hex << c.background << " " << c.backdrop;
    // The next case puts its sprite at the same place under the same id, so this one must be gone
    // first.
    delete t;
  }
}

TEST_F(TextSpriteTest, TheFormatDefaultsToPlainTextAndABoxCentresTheText) {
  EXPECT_EQ(text(1, 0)->format(), "%s");
  EXPECT_EQ(text(2, 0, 0, "")->format(), "%s");
  EXPECT_EQ(text(3, 0, 0, "%d CREDITS")->format(), "%d CREDITS");
  CTextSprite* boxed = text(4, 0, 200);
  boxed->setText("CENTRED");
  short w = boxed->getSrcRect().width();
  // With a text 60 wide in the box of 200, x is 100 + 70 = 170.
  EXPECT_EQ(boxed->getPosition().x(), 100 + (200 - w) / 2);
  CTextSprite* onWindow = text(5, CTextSprite::tfCentreWindowX | CTextSprite::tfCentreWindowY);
  onWindow->setText("MIDDLE");
  EXPECT_EQ(onWindow->getPosition().x(), (640 - onWindow->getSrcRect().width()) / 2);
  EXPECT_EQ(onWindow->getPosition().y(), (480 - onWindow->getSrcRect().height()) / 2);
}

}  // namespace

}  // namespace meter_text_test
