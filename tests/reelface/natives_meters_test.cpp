// The credit, meter and pay-line natives called from a script on a headless
// machine screen: credits carried into the bankroll's two halves, the
// credit ceiling, the coin value stepped, wins shown on the pay lines with
// their texts, formatted template lines, number meters and progressive meters.

#include "bigAmt.h"
#include "machineNativeTest.h"
#include "nativesMeters.h"
#include "numSprite.h"
#include "payLines.h"
#include "progressiveBar.h"
#include "reel.h"
#include "screenBuild.h"
#include "textSprite.h"

namespace natives_meters_test {

using namespace reelfaceNS;
using machinenatives::kScratch;
using screentest::element;

namespace {

class MeterNatives : public machinenatives::MachineNativeTest {
 protected:
  void SetUp() override {
    MachineNativeTest::SetUp();
    // Archive 7: digits 0-9, then a picture for other characters.
    std::vector<qSh::qBitmap*> glyphs;
    for (int i = 0; i < 12; ++i) glyphs.push_back(screentest::solidPicture(8, 12, 0xFFFFFFFFu));
    addArchive(7, glyphs);
    // Five reels for the pay lines, a credit meter (id 50) and a text sprite (id 60).
    for (int r = 0; r < 5; ++r) {
      auto& stops = strips_.emplace_back(6, ReelStopLayout{40, 40, 40, -1, 1, 0});
      ReelLayout layout{element(int16_t(200 + r), 0, -1, 50, short(100 + 70 * r), 100, 0), 0,
                        60, 120, 60, 120, 60, 120, 6, stops.data()};
      makeReel(layout, r);
    }
    meter(50, 400, 20);
    TextElement text{element(60, 0, -1, 10, 100, 500, 0), 300, 300, 300, 12, 12, 12,
                     0x20404000u, 0xFFD02000u, 0, 0, "Line %d pays %d\x1AWin $%d\x1A%c%c!"};
    new CTextSprite(text);
    vars().set(mvPayLineCount, 25);
  }
  static CNumSprite* meter(int16_t id, short x, short y) {
    NumberMeterLayout layout{element(id, 7, 0, 20, x, y, stNumberMeter), 80, 14, 80, 14, 80, 14, 0, 2,
                             0xFFFFFFFFu, 0, nullptr};
    return new CNumSprite(layout);
  }
  static CNumSprite* numberMeter(int16_t id) { return dynamic_cast<CNumSprite*>(findSlotSprite(id)); }
  static CTextSprite* text() { return dynamic_cast<CTextSprite*>(findSlotSprite(60)); }
  void setLineWins(std::vector<int32_t> const& wins) {
    for (size_t i = 0; i < 25; ++i) vars().set(mvLineWins + 4 * uint32_t(i), i < wins.size() ? uint32_t(wins[i]) : 0);
  }
  void makePayLines() {
    std::vector<qSh::qBitmap*> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(screentest::solidPicture(16, 12, 0xFF2060E0u));
    addArchive(25, labels);
    payLineState() = new PayLineState;
    payLineState()->init(8006, 1, 700, 300, false);  // a machine of 25 lines
  }
  static std::vector<int> litLines() {
    std::vector<int> lit;
    if (payLinesLayer* layer = payLineState()->layer())
      for (int i = 0; i < 25; ++i)
        if (layer->lineFlags[i]) lit.push_back(i);
    return lit;
  }
  void TearDown() override {
    delete payLineState();
    payLineState() = nullptr;
    MachineNativeTest::TearDown();
  }

  std::vector<std::vector<ReelStopLayout>> strips_;
};

TEST_F(MeterNatives, AddedCreditsCarryTheirMoneyIntoTheBankrollsHighHalf) {
  struct Case {
    int32_t low, high, coin, credits;
    int32_t wantLow, wantHigh;
  };
  for (Case const& c : std::vector<Case>{
           {999'999'900, 2, 25, 4, 0, 3},
           {999'999'900, 2, 25, 8, 100, 3},
           {999'999'900, 2, 25, 3, 999'999'975, 2},
           {50, 3, 25, -4, 999'999'950, 2},  // a debit below the low half borrows
           {0, 0, 100, 7, 700, 0},
       }) {
    vars().set(mvBankrollLow, uint32_t(c.low));
    vars().set(mvBankrollHigh, uint32_t(c.high));
    vars().set(mvCoinValue, uint32_t(c.coin));
    vars().set(mvCredits, 10);
    EXPECT_EQ(value(16, {c.credits}), 10 + c.credits);
    EXPECT_EQ(peek(256 + mvBankrollLow), c.wantLow) << c.low << " + " << c.credits;
    EXPECT_EQ(peek(256 + mvBankrollHigh), c.wantHigh) << c.low << " + " << c.credits;
  }
  // No bankroll beyond the two halves' range: it stays.
  vars().set(mvBankrollHigh, uint32_t(INT32_MAX));
  vars().set(mvBankrollLow, 999'999'999);
  vars().set(mvCoinValue, 100);
  value(16, {5});
  EXPECT_EQ(peek(256 + mvBankrollHigh), INT32_MAX);

  // Native 76: coins in cents.
  vars().set(mvCoinValue, 25);
  EXPECT_EQ(value(76, {3}), 75);
  EXPECT_EQ(value(60, {}), 0);  // nothing to refresh: word 63 keeps the count
}

TEST_F(MeterNatives, TheCreditCeilingAndTheCoinValueStep) {
  vars().set(mvCredits, 99999);
  value(59, {});
  EXPECT_EQ(vars().get(mvCredits), 99999u);
  vars().set(mvCredits, 100000);
  value(59, {});
  EXPECT_EQ(vars().get(mvCredits), 400u);

  // A denomination button (id 70) and pairs 5, 25 and 100.
  PictureCache cache;
  makeElementSprite(element(70, 7, 0, 30, 10, 10, 1), cache);
  poke(kScratch, {7, 70, 50, 5, 1, 25, 2, 100, 3});
  vars().set(mvCoinValue, 5);
  vars().set(mvCredits, 100);
  value(61, {9, int32_t(kScratch)});
  EXPECT_EQ(vars().get(mvCredits), 20u);
  EXPECT_EQ(vars().get(mvCoinValue), 25u);
  EXPECT_EQ(findSlotSprite(70)->pictureIndex(), 2);
  EXPECT_STREQ(numberMeter(50)->text(), "20");
  // 3 credits at 5: 25 and 100 give no credit, so the current pair is taken again.
  vars().set(mvCoinValue, 5);
  vars().set(mvCredits, 3);
  numberMeter(50)->setNumber(0);
  value(61, {9, int32_t(kScratch)});
  EXPECT_EQ(vars().get(mvCredits), 3u);
  EXPECT_EQ(vars().get(mvCoinValue), 5u);
  EXPECT_STREQ(numberMeter(50)->text(), "3");
  // No credits: nothing. A coin value of 0 is skipped, never divided by.
  vars().set(mvCredits, 0);
  value(61, {9, int32_t(kScratch)});
  EXPECT_EQ(vars().get(mvCoinValue), 5u);
  poke(kScratch, {7, 70, 50, 5, 1, 0, 2, 10, -1, 1, 4});
  vars().set(mvCredits, 8);
  value(61, {11, int32_t(kScratch)});
  EXPECT_EQ(vars().get(mvCoinValue), 1u);
  EXPECT_EQ(vars().get(mvCredits), 40u);
  // Words past the script's memory end the run.
  EXPECT_EQ(call(61, {9, 256 + 384 * 4 - 8}), kExecFailed);
  value(64, {});
  value(70, {1, 0, 1, 12345});
  value(70, {0, 0, 0, 0});
}

TEST_F(MeterNatives, LineWinsLightTheirLinesAndWriteTheWinText) {
  setLineWins({0, 5, 0, 10, 1});
  EXPECT_EQ(value(17, {-1, 60}), 0);  // no pay-line display yet
  makePayLines();
  EXPECT_EQ(value(17, {-1, 60}), 16);
  EXPECT_EQ(litLines(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(value(24, {}), 3);
  EXPECT_EQ(value(17, {4, 60}), 1);
  EXPECT_EQ(text()->text(), "Payline 5 wins 1 coins");
  EXPECT_EQ(value(17, {1, 60}), 5);
  EXPECT_EQ(text()->text(), "Payline 2 wins 5 coins");
  EXPECT_EQ(litLines(), (std::vector<int>{1}));
  EXPECT_EQ(value(17, {0, 60}), 0);  // no win: the text stays
  EXPECT_EQ(text()->text(), "Payline 2 wins 5 coins");
  value(130, {2});
  EXPECT_EQ(value(17, {2, 60}), 1);
  EXPECT_EQ(text()->text(), "Payline 3 wins jackpot!");
  EXPECT_EQ(litLines(), (std::vector<int>{2}));
  EXPECT_EQ(value(24, {}), 4);
  EXPECT_EQ(value(17, {40, 60}), 0);  // above the lines: none
  EXPECT_TRUE(text()->text().empty());
  EXPECT_EQ(value(17, {-2, 60}), 0);
  value(130, {25});  // outside the lines: no jackpot line
  EXPECT_EQ(value(24, {}), 3);

  poke(kScratch, {4, 30, -1, 0, 4});
  value(65, {5, int32_t(kScratch)});
  EXPECT_EQ(litLines(), (std::vector<int>{0, 4}));
  value(173, {7});
  EXPECT_EQ(litLines(), (std::vector<int>{7}));
  value(173, {25});  // no such line: nothing changes
  EXPECT_EQ(litLines(), (std::vector<int>{7}));
  value(174, {});
  EXPECT_EQ(payLineState()->layer(), nullptr);

  poke(kScratch, {0, -1, 0, 0, -1});
  value(19, {30, int32_t(kScratch)});
  ASSERT_NE(payLineState()->layer(), nullptr);
  value(18, {2});
  poke(kScratch, {0, 1, 2, 3, -1});
  value(20, {int32_t(kScratch)});
  EXPECT_TRUE(payLineState()->layer()->highlight[1][1] || payLineState()->layer()->cellMode);

  value(66, {3, 7});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(payLineState()->valueLabel(i)->isVisible(), i < 3) << i;
  value(66, {99, 1});  // cut to 25
  EXPECT_TRUE(payLineState()->valueLabel(24)->isVisible());

  // Each setting rebuilds the display: with none set it makes its own
  // labels, with the script's labels set (below) it makes none.
  value(161, {0, 0, 0, 0, 0, 0, 0});
  EXPECT_NE(payLineState()->numberLabel(0), nullptr) << "the display's own labels";
  value(138, {});
  EXPECT_TRUE(payLineState()->alternativeLabels());
  value(161, {700, 800, 850, 31, 2, 1, 4});  // the settings in their order
  PayLineDisplay const& d = payLineDisplay();
  EXPECT_EQ((std::array{d.linePictureBase, d.labelBase, d.valueBase, d.valueArchive, d.valuePicture,
                        d.valueCellOffset, d.valueCellCount}),
            (std::array<int32_t, 7>{700, 800, 850, 31, 2, 1, 4}));
  EXPECT_EQ(payLineState()->numberLabel(0), nullptr) << "the script's labels: the display makes none";
  resetMoneyNatives();

  EXPECT_EQ(call(19, {1, 256 + 384 * 4 - 8}), kExecFailed);
  EXPECT_EQ(call(20, {0x7FFF0000}), kExecFailed);
  EXPECT_EQ(call(65, {3, 256 + 384 * 4 - 4}), kExecFailed);
}

TEST_F(MeterNatives, FormattedLinesOfATextSpritesTemplate) {
  struct Case {
    std::vector<int32_t> words;
    std::string want;
  };
  std::string dollars = qSh::bigAmt(0, 0).format(true);
  qSh::bigAmt amount;
  ASSERT_TRUE(qSh::bigAmt::parseString("12345", amount));
  for (Case const& c : std::vector<Case>{
           {{1, 60, 0, 3, 40, 0}, "Line 3 pays 40"},
           {{1, 60, 1, 12345, 0, 1}, "Win $" + amount.format(true).substr(1)},
           {{1, 60, 1, 12345, 0, 0}, "Win $12345"},
           {{1, 60, 2, 'O', 'K', 0}, "OK!"},
           {{1, 60, 3, 1, 1, 0}, "OK!"},  // a template of three lines has no fourth: unchanged
           {{0, 60}, ""},
       }) {
    poke(kScratch, c.words);
    value(72, {int32_t(c.words.size()), int32_t(kScratch)});
    EXPECT_EQ(text()->text(), c.want);
  }
  poke(kScratch, {1, 50, 0, 1, 1, 0});
  value(72, {6, int32_t(kScratch)});  // a meter is no text sprite
  EXPECT_EQ(call(72, {6, 256 + 384 * 4 - 12}), kExecFailed);
}

TEST_F(MeterNatives, NumberMeters) {
  CNumSprite* credits = numberMeter(50);
  value(34, {50, 1234});
  EXPECT_STREQ(credits->text(), "1234");
  value(222, {50, -5, 99, 1});
  EXPECT_STREQ(credits->text(), "-5");
  value(34, {60, 7});  // a text sprite is left alone
  pokeText(kScratch, "12X4");
  value(201, {50, int32_t(kScratch)});
  EXPECT_STREQ(credits->text(), "12X4");
  value(199, {50, 'A', 'C', 0});
  pokeText(kScratch, "XY");
  poke(kScratch + 16, {0x000B000A});
  value(200, {50, int32_t(kScratch), int32_t(kScratch + 16)});
  value(237, {50, 11, 0x12C});
  value(223, {50, 0x102});
  value(189, {50, 12});
  value(212, {1});
  EXPECT_TRUE(CNumSprite::showZero());
  value(212, {0});
  EXPECT_FALSE(CNumSprite::showZero());

  poke(kScratch, {7, 0, 51, 40, 10, 20, 60, 14});
  value(46, {8, int32_t(kScratch)});
  ASSERT_NE(numberMeter(51), nullptr);
  EXPECT_EQ(numberMeter(51)->designPoint(2), qSh::qPoint<short>(10, 20));
  poke(kScratch, {7, 0, 51, 40, 1, 2, 60, 14, 3, 4, 60, 14, 5, 6, 60, 14});
  value(46, {16, int32_t(kScratch)});  // made again: replaces the first
  EXPECT_EQ(numberMeter(51)->designPoint(0), qSh::qPoint<short>(1, 2));
  EXPECT_EQ(numberMeter(51)->designPoint(2), qSh::qPoint<short>(5, 6));
  EXPECT_EQ(numberMeter(51)->sizeForVariant('1'), qSh::qSize<short>(60, 14));
  value(46, {4, int32_t(kScratch)});  // too few words: nothing

  pokeText(kScratch, "-3X5");
  value(126, {52, 45, 11, int32_t(kScratch)});
  ASSERT_NE(numberMeter(52), nullptr);
  EXPECT_STREQ(numberMeter(52)->text(), "3X5");
  EXPECT_EQ(numberMeter(52)->sizeForVariant('8').width(), 120);

  int32_t past = 256 + 384 * 4;
  poke(past - 4, {0x41414141});
  EXPECT_EQ(call(201, {50, past - 4}), kExecFailed);
  pokeText(kScratch, "XY");
  EXPECT_EQ(call(200, {50, int32_t(kScratch), past - 2}), kExecFailed);
  EXPECT_EQ(call(126, {53, 1, 0, past - 4}), kExecFailed);
}

TEST_F(MeterNatives, ProgressiveMeters) {
  std::vector<qSh::qBitmap*> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(screentest::solidPicture(14, 11 * 12, 0xFFFFD000));
  for (int i = 0; i < 4; ++i) pictures.push_back(screentest::solidPicture(5, 6, 0xFFFFFFFF));
  addArchive(9, pictures);
  ProgressiveBarLayout layout{element(90, 9, -1, 100, 100, 40, stProgressiveBar), 300, 300, 300, 12, 12, 12, 0, 0, 0,
                              123456, 0};
  auto* bar = new CProgressiveBar(layout);
  EXPECT_EQ(value(162, {90}), 123456);
  EXPECT_EQ(value(162, {50}), 0);
  EXPECT_EQ(value(165, {90}), 0);
  value(163, {90, 500000});
  EXPECT_EQ(value(162, {90}), 500000);
  value(164, {90, 1, 500100});
  EXPECT_EQ(value(165, {90}), 1);
  EXPECT_EQ(bar->target(), 500100);
  value(164, {90, 0, 0});  // counts to 1: the bar stops where it stands
  EXPECT_NE(bar->target(), 500100);
  machineProgressiveMeter() = bar;
  vars().set(mvCoinValue, 25);
  EXPECT_EQ(value(76, {2}), int32_t(bar->currentValue(now()) * 100) + 50);
  value(71, {});
  machineProgressiveMeter() = nullptr;
}

}  // namespace

}  // namespace natives_meters_test
