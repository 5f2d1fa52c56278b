// The progressive bar: its rolling digits and the server's jackpot news.

#include "progressiveBar.h"
#include "screenTestSupport.h"

namespace progressive_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

constexpr int kPitch = 30, kOrigin = 30, kWindow = kPitch - 11;  // art '8' windows are pitch - 11 high

class ProgressiveTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Separate pictures: three digit columns (a 0 cell above 9 .. 0), three
    // separators and the point.
    std::vector<qSh::qBitmap*> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(screentest::solidPicture(14, 11 * kPitch, 0xFFFFD000));
    for (int i = 0; i < 3; ++i) pictures.push_back(screentest::solidPicture(5, 6, 0xFFFFFFFF));
    pictures.push_back(screentest::solidPicture(5, 5, 0xFFFFFFFF));
    addArchive(9, pictures);
    client.machine = 3005;
  }
  CProgressiveBar* bar(uint32_t startCents) {
    ProgressiveBarLayout layout{element(90, 9, -1, 100, 100, 40, stProgressiveBar), 300, 300, 300,
                                kPitch, kPitch, kPitch, kOrigin, kOrigin, kOrigin, startCents, 0};
    return new CProgressiveBar(layout);
  }
  static int top(int digit) { return (9 - digit) * kPitch + kOrigin; }
  // The digits shown, most significant first, read from their windows.
  static std::string shown(CProgressiveBar* b) {
    std::string digits;
    for (int k = CProgressiveBar::kDigits - 1; k >= 0; --k) {
      qSh::qRect<short> w = b->digit(k)->getSrcRect();
      if (w.isEmpty()) continue;
      int d = 9 - (w.top() - kOrigin + kPitch - 1) / kPitch;  // a window moved toward the next digit still reads its own
      digits += char('0' + d);
    }
    return digits;
  }
};

TEST_F(ProgressiveTest, TheStartValueShowsWithItsSeparatorAndEmptySlotsBeyondTheAmount) {
  CProgressiveBar* b = bar(123456);
  EXPECT_EQ(shown(b), "123456");
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(b->digit(k)->getSrcRect().top(), top("654321"[k] - '0')) << k;
    EXPECT_EQ(b->digit(k)->getSrcRect().height(), kWindow);
  }
  EXPECT_TRUE(b->separator(0)->isVisible());
  EXPECT_FALSE(b->separator(1)->isVisible());
  EXPECT_TRUE(b->digit(6)->getSrcRect().isEmpty());
  // Right to left from the box's right edge: cents, dimes, the point, dollars.
  EXPECT_LT(b->getPosition().x(), b->digit(1)->getPosition().x());
  EXPECT_GT(b->getPosition().x(), b->digit(2)->getPosition().x());
}

// A stopped bar redraws only when its amount changes: hidden and shown
// again, it must show the thousands separator its last redraw showed.
TEST_F(ProgressiveTest, ShownAgainAStoppedBarShowsTheSeparatorsOfItsLastRedraw) {
  CProgressiveBar* b = bar(123456);  // $1,234.56
  ASSERT_FALSE(b->isRunning());
  qSh::qPoint<short> comma = b->separator(0)->getPosition();
  auto commaShown = [&] {
    qSh::qColorSpec c = frameAt(static_cast<short>(comma.x() + 2), static_cast<short>(comma.y() + 3));
    return (c.getRGB() & 0xF8F8F8) == 0xF8F8F8;
  };
  passAfter(20);
  EXPECT_TRUE(commaShown());
  b->setVisible(false);
  passAfter(20);
  EXPECT_FALSE(commaShown());
  b->setVisible(true);
  passAfter(200);
  EXPECT_TRUE(commaShown());
  EXPECT_FALSE(b->separator(1)->isVisible()) << "a separator the last redraw hid stays hidden";
}

// A sprite the script linked to the bar hides and shows the bar as the bar
// hides and shows itself: its digits with it.
TEST_F(ProgressiveTest, ALinkedSpriteHidesAndShowsTheWholeBar) {
  CProgressiveBar* b = bar(123456);
  auto* head = new CSlotSprite(element(91, 0, -1, 100, 10, 10, 0), nullptr);
  head->setLinkId(90);
  head->setVisible(false);
  EXPECT_FALSE(b->isVisible());
  EXPECT_FALSE(b->digit(0)->isVisible());
  EXPECT_FALSE(b->separator(0)->isVisible());
  head->setVisible(true);
  EXPECT_TRUE(b->digit(0)->isVisible());
  EXPECT_TRUE(b->separator(0)->isVisible());
}

TEST_F(ProgressiveTest, RunningTheCentsScrollAndTheDimesRollOverOneSecond) {
  CProgressiveBar* b = bar(123458);  // $1,234.58
  b->start();
  // Every 20 ms the amount grows by a tenth of a cent; the cents window
  // moves by that fraction of the pitch toward the next digit.
  passAfter(20);
  EXPECT_EQ(b->digit(0)->getSrcRect().top(), top(8) - int(0.10 * kPitch));
  for (int i = 0; i < 24; ++i) passAfter(20);  // 500 ms: $1,234.605
  EXPECT_EQ(b->digit(0)->getSrcRect().top(), top(0) - int(0.50 * kPitch));
  // The first redraw showing 9 cents (at 220 ms, a tenth of a cent in) dates
  // the dimes' one-second roll from 5 to 6 back by a tenth of the roll: it
  // began at 120 ms, and 380 ms later it is 0.38 of the way.
  EXPECT_EQ(b->digit(1)->getSrcRect().top(), top(5) - int(0.38 * kPitch));
  for (int i = 0; i < 50; ++i) passAfter(20);  // 1500 ms: the roll is over
  EXPECT_EQ(b->digit(1)->getSrcRect().top(), top(6));
  EXPECT_EQ(shown(b), "123465");
}

TEST_F(ProgressiveTest, CountingToATargetBelowTheValueStopsOneCentAbove) {
  CProgressiveBar* b = bar(100000);
  b->start();
  passAfter(20);
  b->countTo(50);
  EXPECT_EQ(b->target(), 100001);
  for (int i = 0; i < 20 && b->isRunning(); ++i) passAfter(20);
  EXPECT_FALSE(b->isRunning());
  EXPECT_DOUBLE_EQ(b->shownValue(), 1000.01);
  b->countTo(0);
  EXPECT_FALSE(CIdleDisp::isRegistered(b));
}

TEST_F(ProgressiveTest, TheMeterFollowsASequenceOfJackpotMessages) {
  CProgressiveBar* b = bar(500000);
  machineProgressiveMeter() = b;
  b->start();
  for (int i = 0; i < 50; ++i) passAfter(20);  // one second: 5 cents
  EXPECT_NEAR(b->currentValue(now()), 5000.05, 1e-6);

  onJackpotHitMessage(9999, 100);  // another machine: nothing
  EXPECT_NEAR(b->currentValue(now()), 5000.05, 1e-6);

  onJackpotHitMessage(3005, 250000);  // someone hit it: restart at $2,500.00, running
  EXPECT_TRUE(b->isRunning());
  for (int i = 0; i < 150; ++i) passAfter(20);
  EXPECT_NEAR(b->currentValue(now()), 2500.15, 1e-6);
  EXPECT_EQ(shown(b), "250015");

  onProgressiveValueMessage(3005, 200000, 987654);  // we won $9,876.54: frozen on the prize
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(shown(b), "987654");
  for (int i = 0; i < 100; ++i) passAfter(20);
  EXPECT_EQ(shown(b), "987654");

  b->resume();  // jumps to the restarted base plus the time since the message
  EXPECT_NEAR(b->currentValue(now()), 2000.10, 1e-6);
  delete b;
  EXPECT_EQ(machineProgressiveMeter(), nullptr);
  onJackpotHitMessage(3005, 1);  // no meter: nothing
}

}  // namespace

}  // namespace progressive_test
