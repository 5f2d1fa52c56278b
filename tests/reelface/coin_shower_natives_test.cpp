// The coin shower's natives: a script starts a shower of at most 25 coins
// drawn from the client's generator, moves them a step at a time and lands
// them all.

#include "coinShower.h"
#include "nativeTestSupport.h"
#include "qRandom.h"

namespace coin_shower_natives_test {

using namespace reelfaceNS;
using namespace nativetest;
using screentest::element;

namespace {

class CoinShowerNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    addArchive(5, {screentest::solidPicture(200, 20, 0xFF404040), screentest::solidPicture(300, 40, 0xFF202020),
                   screentest::solidPicture(24, 30, 0xFFFFD700)});
    for (int16_t id : {10, 11}) {
      auto* s = new CSlotSprite(element(id, 5, -1, 1, id == 10 ? 100 : 50, id == 10 ? 50 : 400, 1), nullptr);
      s->setSource(5, id - 10, nullptr, true);
    }
    clientModule().random = std::make_unique<qSh::qRandom>(4242);
    loadCallers({67, 68, 69});
  }
  void TearDown() override {
    deleteCoinShower();
    NativeTest::TearDown();
  }
};

TEST_F(CoinShowerNatives, StepAndLandBeforeAnyShowerDoNothing) {
  call(68, {});
  call(69, {});
  EXPECT_EQ(lastExec, kExecCompleted);
  EXPECT_TRUE(coinShower().empty());
}

TEST_F(CoinShowerNatives, AShowerOfAtMost25CoinsFallsAndLandsFromTheClientsGenerator) {
  struct Row {
    int32_t count;
    size_t coins;
  } const rows[] = {{40, 25}, {3, 3}, {0, 0}, {-5, 0}};
  for (Row const& row : rows) {
    call(67, {row.count, 500, 20000, 5, 2, 10, 11});
    EXPECT_EQ(coinShower().size(), row.coins) << row.count;
  }
  // The same generator state gives the same shower.
  clientModule().random->reSeed(99);
  call(67, {4, 500, 20000, 5, 2, 10, 11});
  std::vector<int16_t> landings;
  for (CCoinSprite* coin : coinShower()) landings.push_back(coin->landX);
  clientModule().random->reSeed(99);
  call(67, {4, 500, 20000, 5, 2, 10, 11});
  for (size_t i = 0; i < landings.size(); ++i) EXPECT_EQ(coinShower()[i]->landX, landings[i]);
  EXPECT_EQ(coinShower().front()->getId(), 500u);
  // Steps move the coins down towards the landing object; landing puts them all at rest.
  short startY = coinShower().front()->getPosition().y();
  for (int i = 0; i < 30; ++i) call(68, {});
  EXPECT_GT(coinShower().front()->getPosition().y(), startY);
  call(69, {});
  for (CCoinSprite* coin : coinShower()) {
    EXPECT_TRUE(coin->landed);
    EXPECT_EQ(coin->getPosition(), qSh::qPoint<short>(coin->landX, coin->landY));
  }
}

}  // namespace

}  // namespace coin_shower_natives_test
