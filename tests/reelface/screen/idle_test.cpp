// The screen's idle tick and the sprite mover on the driven clock.

#include "screenTestSupport.h"

namespace idle_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

class IdleTest : public screentest::ScreenTest {};

struct Counter : CTimerListener {
  explicit Counter(int limit = 1000) : limit(limit) {}
  bool tick(uint32_t now) override {
    times.push_back(now);
    if (other) {
      CIdleDisp::removeListener(other);
      other = nullptr;
    }
    return int(times.size()) < limit;
  }
  int limit;
  CTimerListener* other = nullptr;
  std::vector<uint32_t> times;
};

TEST_F(IdleTest, ListenersTickAtTheirOwnPeriodsUntilTheyAnswerFalseOrLeave) {
  Counter fast, slow, stopper(2), left;
  CIdleDisp::addListener(&fast, 20);
  CIdleDisp::addListener(&slow, 40);
  CIdleDisp::addListener(&stopper, 20);
  CIdleDisp::addListener(&left, 20);
  fast.other = &left;  // leaves inside another listener's tick, before its own turn
  uint32_t start = now();
  for (int i = 0; i < 6; ++i) passAfter(10);
  EXPECT_EQ(fast.times, (std::vector<uint32_t>{start + 20, start + 40, start + 60}));
  EXPECT_EQ(slow.times, (std::vector<uint32_t>{start + 40}));
  EXPECT_EQ(stopper.times.size(), 2u);
  // The newest registration ticks first, so "left" had its first tick before it was removed.
  EXPECT_LE(left.times.size(), 1u);
  CIdleDisp::removeListener(&fast);
  CIdleDisp::removeListener(&slow);
  passAfter(100);
  EXPECT_EQ(fast.times.size(), 3u);
  EXPECT_FALSE(CIdleDisp::isRegistered(&fast));
}

TEST_F(IdleTest, AMoverStepsEvery40MsAndLandsExactlyOnItsEndPoint) {
  addArchive(5, {screentest::solidPicture(10, 10, 0xFFFF0000)});
  screenOffset() = {5, 7};
  auto* s = new CSlotSprite(element(3, 5, 0, 1, 0, 0, 1), nullptr);
  s->setPosition({0, 0});
  new CSpriteMover(s, {100, 33}, 200);
  std::vector<short> xs;
  for (int i = 0; i < 6; ++i) {
    passAfter(40);
    xs.push_back(static_cast<short>(s->getPosition().x() - 5));
  }
  // 40/200 of the way at each step, truncated; the fifth step is at 200 ms.
  EXPECT_EQ(xs, (std::vector<short>{20, 40, 60, 80, 100, 100}));
  EXPECT_EQ(s->getPosition(), qSh::qPoint<short>(105, 40));
}

TEST_F(IdleTest, AMoverWhoseSpriteWentEndsQuietly) {
  auto* s = new CSlotSprite(element(3, 0, -1, 1, 0, 0, 1), nullptr);
  new CSpriteMover(s, {100, 0}, 200);
  delete s;
  passAfter(40);
  passAfter(40);
  SUCCEED();  // the sanitizers would catch a use of the deleted sprite
}

// A script may delete a gliding sprite and make another with the same id,
// which the allocator builds in the freed block: the newcomer stays where
// it is put instead of gliding to the old one's end.
TEST_F(IdleTest, ASpriteMadeInTheBlockOfAGlidingOneStaysWhereItIsPut) {
  auto* old = new CSlotSprite(element(3, 0, -1, 1, 0, 0, 1), nullptr);
  old->setPosition({0, 0});
  new CSpriteMover(old, {100, 50}, 200);
  passAfter(40);
  auto* fresh = new (screentest::endKeepingBlock(old)) CSlotSprite(element(3, 0, -1, 1, 0, 0, 1), nullptr);
  fresh->setPosition({7, 9});
  ASSERT_EQ(findSlotSprite(3), old);  // the same id at the same address
  for (int i = 0; i < 5; ++i) passAfter(40);
  EXPECT_EQ(fresh->getPosition(), qSh::qPoint<short>(7, 9));
}

}  // namespace

}  // namespace idle_test
