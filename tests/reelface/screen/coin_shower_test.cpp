// The coin shower: coins come out under the emitter, fall, roll and rest.

#include "coinShower.h"
#include "qRandom.h"
#include "screenTestSupport.h"

namespace coin_shower_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

// Drives the coin shower over a fixed stage: an emitter whose bottom edge is at 70 and a landing
// object whose top is at 400, with coins 24 wide and 30 high. The tests start showers from seeded
// generators, so each landing point and speed can be replayed, then step single coins or land them
// all at once. The expected numbers follow from these positions and picture sizes, so changing the
// stage means working them out again.
class CoinShowerTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    addArchive(5, {screentest::solidPicture(200, 20, 0xFF404040), screentest::solidPicture(300, 40, 0xFF202020),
                   screentest::solidPicture(24, 30, 0xFFFFD700)});
    new CSlotSprite(element(10, 5, -1, 1, 100, 50, 1), nullptr);  // emitter: bottom edge at 70
    new CSlotSprite(element(11, 5, -1, 1, 50, 400, 1), nullptr);  // landing: top at 400
    // Pictures 0 and 1 go to the emitter and the landing object; picture 2 is the coin, named by
    // the 5, 2 in each start call.
    for (int16_t id : {10, 11}) findSlotSprite(id)->setSource(5, id - 10, nullptr, true);
  }
  void TearDown() override {
    deleteCoinShower();
    ScreenTest::TearDown();
  }
};

TEST_F(CoinShowerTest, TheCountIsLimitedAndEveryCoinTakesEightDrawsInOrder) {
  qSh::qRandom random(12345), replay(12345);
  startCoinShower(random, 40, 500, 20000, 5, 2, 10, 11);
  ASSERT_EQ(coinShower().size(), 25u);
  // Replaying the generator gives each coin's landing point and speeds.
  int bMid = (50 + 350 - 24) / 2, sB = bMid - 50 - 20;
  for (CCoinSprite* coin : coinShower()) {
    // The draws must stay in this order, unused ones included, or every later value shifts.
    replay.rand(2);
    replay.rand(uint32_t((100 + 300 - 24) / 2 - 100 - 2));  // the start spread
    replay.rand(25);
    // Only one branch runs, so the distance costs a single draw.
    int landX = replay.rand(2) ? bMid - replay.rand(uint32_t(sB)) : bMid + replay.rand(uint32_t(sB));
    int sign = replay.rand(2) ? 2 : -2;
    int vx = sign * (replay.rand(4) + 1);
    int vy = replay.rand(5) + 5;
    EXPECT_EQ(coin->landX, landX);
    EXPECT_EQ(coin->landY, 400 - 15);
    EXPECT_EQ(coin->vx, vx);
    EXPECT_EQ(coin->vy, vy);
    EXPECT_TRUE(coin->getSrcRect().isEmpty());  // nothing of it shows yet
  }
  EXPECT_EQ(coinShower().front()->getId(), 500u);
  // A negative count leaves no coins, and the 25 of the shower before are gone too.
  startCoinShower(random, -3, 500, 20000, 5, 2, 10, 11);
  EXPECT_TRUE(coinShower().empty());
}

TEST_F(CoinShowerTest, ACoinComesOutRowByRowThenFallsFasterAndFasterToItsLandingHeight) {
  qSh::qRandom random(7);
  CCoinSprite* coin = nullptr;
  // Speeds are drawn, so seeds are tried until some coin has the vy of 5 that the numbers below
  // rest on.
  for (int seed = 1; !coin && seed < 200; ++seed) {
    random.reSeed(seed);
    startCoinShower(random, 25, 500, 20000, 5, 2, 10, 11);
    for (CCoinSprite* c : coinShower())
      if (c->vy == 5) coin = c;
  }
  ASSERT_NE(coin, nullptr);
  while (coin->getPosition().y() < 70) coin->step();
  ASSERT_EQ(coin->getPosition().y(), 70);
  std::vector<int> rows, below;
  for (int i = 0; i < 6; ++i) {
    coin->step();
    rows.push_back(coin->getSrcRect().height());
  }
  // Five more rows show at each step until all 30 are out.
  EXPECT_EQ(rows, (std::vector<int>{5, 10, 15, 20, 25, 30}));
  for (int i = 0; i < 5; ++i) {
    coin->step();
    below.push_back(coin->getPosition().y() - 70);
  }
  // The fall doubles at each step: 5, 10, 20, 40, then 80, which add up to 155.
  EXPECT_EQ(below, (std::vector<int>{5, 15, 35, 75, 155}));
  for (int i = 0; i < 100 && !coin->landed; ++i) coin->step();
  EXPECT_TRUE(coin->landed);
  EXPECT_EQ(coin->getPosition(), qSh::qPoint<short>(coin->landX, coin->landY));
}

TEST_F(CoinShowerTest, StepsAndLandingWithoutAShowerDoNothingAndLandingPutsEveryCoinAtRest) {
  stepCoinShower();
  landCoinShower();
  qSh::qRandom random(99);
  startCoinShower(random, 5, 500, 20000, 5, 2, 10, 99);  // no landing object: nothing
  EXPECT_TRUE(coinShower().empty());
  startCoinShower(random, 5, 500, 20000, 5, 2, 10, 11);
  landCoinShower();
  for (CCoinSprite* coin : coinShower()) {
    EXPECT_TRUE(coin->landed);
    EXPECT_EQ(coin->getPosition().y(), 385);
    EXPECT_TRUE(coin->getSrcRect().isEmpty());  // landed before it came out: still hidden
  }
}

}  // namespace

}  // namespace coin_shower_test
