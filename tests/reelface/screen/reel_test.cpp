// Reel motion on the driven clock: every 20 ms main-loop pass is one tick of
// the reels, and the positions are compared with ones worked out by hand
// from the motion rules.

#include <set>

#include "screenBuild.h"
#include "screenTestSupport.h"

namespace reel_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

constexpr int kStopHeight = 40;  // every stop in every variant, unless a test says otherwise
constexpr short kWindowW = 60, kWindowH = 120;

class ReelTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Archive 1: five 40x30 symbol pictures of different colours.
    std::vector<qSh::qBitmap*> symbols;
    for (uint32_t colour : {0xFFE00000u, 0xFF00C000u, 0xFF0000E0u, 0xFFE0E000u, 0xFFE000E0u})
      symbols.push_back(screentest::solidPicture(40, 30, colour));
    addArchive(1, symbols);
  }

  // A reel of stopCount stops at design x, y (all variants), heights given per stop.
  CReel* reel(int index, short x, std::vector<int16_t> const& heights, int16_t startStop = 0) {
    auto& stops = strips_.emplace_back();
    for (size_t i = 0; i < heights.size(); ++i)
      stops.push_back({heights[i], heights[i], heights[i], static_cast<int16_t>(i % 5), int32_t(100 + i), 0});
    ReelLayout layout{element(static_cast<int16_t>(200 + index), 0, -1, 50, x, 100, 0), startStop,
                      kWindowW, kWindowH, kWindowW, kWindowH, kWindowW, kWindowH,
                      static_cast<int16_t>(stops.size()), stops.data()};
    return makeReel(layout, index);
  }
  CReel* uniformReel(int index, short x, int stopCount, int16_t startStop = 0) {
    return reel(index, x, std::vector<int16_t>(size_t(stopCount), kStopHeight), startStop);
  }
  // The reel's travel along its strip in pixels, toward previous stops
  // positive: continuous across stop changes for uniform stops.
  static int travel(CReel const* r) {
    int strip = r->stopCount() * kStopHeight;
    return ((r->offset() - kStopHeight * r->currentStop()) % strip + strip) % strip;
  }
  static void tick() { passAfter(20); }
  // Ticks until the reel begins its stop (at most a limit), true when it did.
  static bool tickUntilStopping(CReel const* r, int limit = 500) {
    for (int i = 0; i < limit; ++i) {
      if (r->phase() == CReel::phaseStopping) return true;
      tick();
    }
    return r->phase() == CReel::phaseStopping;
  }
  int stopEvents() const {
    int n = 0;
    for (auto const& e : client.events) n += e.first == 14;
    return n;
  }

  std::vector<std::vector<ReelStopLayout>> strips_;
};

TEST_F(ReelTest, TheKickMovesUpOnePixelPerTickForEightTicksAndTheSymbolsFollow) {
  CReel* r = uniformReel(0, 100, 10, 3);
  ASSERT_TRUE(r->startSpin(1000, 30, 7, false));
  EXPECT_FALSE(r->startSpin(1000, 30, 7, false));  // not idle
  for (int t = 1; t <= 8; ++t) {
    tick();
    EXPECT_EQ(r->offset(), -t);
    EXPECT_EQ(r->currentStop(), 3);
  }
  EXPECT_EQ(r->phase(), CReel::phaseFull);
  // The middle symbol: window top 100 + (120 - 40) / 2, moved up 8, and the
  // 29-row picture box centred in its 40-pixel stop.
  ReelSymbolSprite* middle = r->rowSprite(0);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->getPosition(), qSh::qPoint<short>(100 + (60 - 40) / 2, 100 + 40 - 8 + (40 - 29) / 2));
  EXPECT_EQ(middle->getSrcRect(), qSh::qRect<short>(0, 0, 40, 29));
  // The stop above is cut at the window's top edge.
  ReelSymbolSprite* above = r->rowSprite(1);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->getPosition().y(), 100);
  EXPECT_EQ(above->getSrcRect().top(), 100 - (100 + 40 - 8 - 40 + 5));
}

TEST_F(ReelTest, TheReelSpeedOptionScalesTheStoredSpeedAndEachTick) {
  struct Case {
    int option, stored, perTick;
  } const cases[] = {{0, 24, 19}, {1, 30, 30}, {2, 36, 43}};
  for (Case const& c : cases) {
    client.speed = c.option;
    deleteAllReels();
    CReel* r = uniformReel(0, 100, 20);
    ASSERT_TRUE(r->startSpin(30000, 30, 10, false));
    EXPECT_EQ(r->targetSpeed(), c.stored);
    for (int t = 0; t < 10; ++t) tick();
    int before = travel(r);
    tick();
    EXPECT_EQ((travel(r) - before + 800) % 800, c.perTick) << "option " << c.option;
    CReel::stopAll();
  }
}

// The bounce after the stop began, as the offset at the end of each tick.
struct BounceCase {
  int option;
  bool longBounce;
  std::vector<int> offsets;
};

class ReelBounceTest : public ReelTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(ReelBounceTest, TheBounceSwingsAboutTheTargetAndSettlesOnIt) {
  BounceCase const& c = GetParam();
  client.speed = c.option;
  reelSetup().longBounce = c.longBounce;
  CReel* r = uniformReel(0, 100, 12);
  ASSERT_TRUE(r->startSpin(300, 30, 5, false));
  ASSERT_TRUE(tickUntilStopping(r));
  EXPECT_EQ(r->offset(), 0);
  EXPECT_EQ(r->currentStop(), 5);
  std::vector<int> seen;
  while (r->phase() != CReel::phaseIdle && seen.size() < 40) {
    tick();
    seen.push_back(r->offset());
  }
  EXPECT_EQ(seen, c.offsets);
  EXPECT_EQ(r->currentStop(), 5);
  EXPECT_EQ(stopEvents(), 1);
  reelSetup().longBounce = true;
}

// Long: past the target by 3, back 5, on 3, back 2, on 2, then home.
// Slow halves the bounce speed (2 x 0.8 truncates to 1); fast keeps 2.
INSTANTIATE_TEST_SUITE_P(
    Bounces, ReelBounceTest,
    ::testing::Values(BounceCase{1, true, {2, 2, 0, -2, 0, 0, 0, 0}},
                      BounceCase{2, true, {2, 2, 0, -2, 0, 0, 0, 0}},
                      BounceCase{0, true, {1, 2, 3, 2, 1, 0, -1, -2, -1, 0, 1, 0, -1, 0, 1, 0}},
                      BounceCase{1, false, {2, 2, 0}}));

TEST_F(ReelTest, TheFirstReelStopsOnlyAfterItsStopChangedEvenWhenTheTargetIsTheStartStop) {
  CReel* r = uniformReel(0, 100, 12, 4);
  ASSERT_TRUE(r->startSpin(0, 30, 4, false));
  for (int t = 0; t < 9; ++t) tick();
  // The ninth tick passed the centred start stop at full speed without stopping.
  EXPECT_EQ(r->phase(), CReel::phaseFull);
  EXPECT_TRUE(r->state() & CReel::rsStopChanged);
  ASSERT_TRUE(tickUntilStopping(r));
  EXPECT_EQ(r->currentStop(), 4);
}

TEST_F(ReelTest, ALaterReelBeginsItsStopNoEarlierThanTheDifferenceOfSpinTimesAfterThePrevious) {
  CReel* first = uniformReel(0, 100, 12);
  CReel* second = uniformReel(1, 200, 12);
  ASSERT_TRUE(first->startSpin(200, 30, 6, false));
  ASSERT_TRUE(second->startSpin(500, 30, 2, false));
  ASSERT_TRUE(tickUntilStopping(second));
  ASSERT_GE(first->stopStartTime(), 0);
  EXPECT_GE(second->stopStartTime() - first->stopStartTime(), 300);
  while (spinningReelCount() > 0) tick();
  EXPECT_EQ(first->currentStop(), 6);
  EXPECT_EQ(second->currentStop(), 2);
  EXPECT_EQ(stopEvents(), 2);
}

TEST_F(ReelTest, ALaterReelStartedAloneStopsWhenTheReelBeforeItNeverSpun) {
  uniformReel(0, 100, 12);
  CReel* second = uniformReel(1, 200, 12);
  ASSERT_TRUE(second->startSpin(300, 30, 2, false));
  ASSERT_TRUE(tickUntilStopping(second)) << "the reel before it has no stop to wait for";
  while (spinningReelCount() > 0) tick();
  EXPECT_EQ(second->currentStop(), 2);
}

TEST_F(ReelTest, AnIndependentReelDoesNotWaitForThePreviousOne) {
  CReel* first = uniformReel(0, 100, 12);
  CReel* second = uniformReel(1, 200, 12);
  client.flags = 0x80;  // no timed stops: the reels stop by their spin turns
  deleteAllReels();
  first = uniformReel(0, 100, 12);
  second = uniformReel(1, 200, 12);
  ASSERT_TRUE(first->startSpin(3000, 30, 6, false));
  ASSERT_TRUE(second->startSpin(100, 30, 2, true));
  ASSERT_TRUE(tickUntilStopping(second));
  EXPECT_EQ(first->stopStartTime(), -1);
}

// Without timed stops a reel turns on while another whole turn lands nearer
// its spin time: a strip of 30 stops of 40 pixels at 30 pixels a tick turns
// in 800 ms, so it begins its stop within half a turn of the spin time,
// however early it first passes the target.
TEST_F(ReelTest, AReelWithoutTimedStopsStopsNearItsSpinTime) {
  client.flags = 0x80;
  for (int spinTime : {700, 1500, 2600}) {
    deleteAllReels();
    CReel* r = uniformReel(0, 100, 30);
    ASSERT_TRUE(r->startSpin(spinTime, 30, 2, false));
    int elapsed = 0;
    while (r->phase() != CReel::phaseStopping && elapsed < 10000) {
      tick();
      elapsed += 20;
    }
    EXPECT_NEAR(elapsed, spinTime, 400 + 40) << "spin time " << spinTime;
  }
}

// A gap target (the classic machines' blank, "the space between two
// symbols") rests as what the server drew: the line runs through the space
// between the stop before the gap and the stop after it, whichever way the
// reel came, whatever its bounce and speed; no symbol stands on the line.
// On the way there no gap is ever centred.
struct GapRestCase {
  int option;
  bool longBounce;
  bool stopAll;
};

class ReelGapRestTest : public ReelTest, public ::testing::WithParamInterface<GapRestCase> {};

TEST_P(ReelGapRestTest, AGapTargetRestsAsTheSpaceBetweenItsNeighboursOnTheLine) {
  GapRestCase const& c = GetParam();
  client.speed = c.option;
  reelSetup().longBounce = c.longBounce;
  // Symbols and gaps taking turns, as on the classic machines' strips.
  std::vector<int16_t> heights(12, kStopHeight);
  for (size_t i = 0; i < heights.size(); i += 2) heights[i] = 0;
  CReel* r = reel(0, 100, heights, 1);
  for (int target : {4, 0, 6, 10}) {
    ASSERT_TRUE(r->startSpin(400, 30, target, false));
    EXPECT_EQ(r->targetStop(), target);
    if (c.stopAll) {
      for (int t = 0; t < 12; ++t) tick();
      CReel::stopAll();
    }
    for (int t = 0; t < 500 && r->phase() != CReel::phaseIdle; ++t) {
      tick();
      if (r->phase() != CReel::phaseIdle) { EXPECT_NE(r->currentStop() % 2, 0) << "a gap centred while moving"; }
    }
    ASSERT_EQ(r->phase(), CReel::phaseIdle);
    EXPECT_EQ(r->currentStop(), target);
    EXPECT_EQ(r->offset(), 0);
    EXPECT_EQ(r->rowSprite(0), nullptr) << "a symbol on the line";
    // The stop before the gap just above the line, the stop after it just below.
    int line = 100 + kWindowH / 2;
    ReelSymbolSprite* above = r->rowSprite(1);
    ReelSymbolSprite* below = r->rowSprite(2);
    ASSERT_TRUE(above && below);
    EXPECT_EQ(above->getBitmap(), r->stop((target + 11) % 12).picture);
    EXPECT_EQ(below->getBitmap(), r->stop((target + 1) % 12).picture);
    // 30-row pictures (29 shown) centred in their 40-pixel stops.
    EXPECT_EQ(above->getPosition().y(), line - kStopHeight + 5);
    EXPECT_EQ(below->getPosition().y(), line + 5);
    EXPECT_EQ(r->stopIndexAt(0), target);
    EXPECT_EQ(r->symbolAt(1), 100 + (target + 11) % 12);
    EXPECT_EQ(r->symbolAt(2), 100 + (target + 1) % 12);
  }
  // From the gap the next spin moves on without a jump: the kick's first
  // tick lifts the stop after the gap one pixel above the line.
  ASSERT_TRUE(r->startSpin(400, 30, 3, false));
  tick();
  EXPECT_EQ(r->currentStop(), 11);
  EXPECT_EQ(r->rowSprite(0)->getPosition().y(), 100 + kWindowH / 2 - 1 + 5);
  CReel::stopAll();
  reelSetup().longBounce = true;
}

INSTANTIATE_TEST_SUITE_P(Rests, ReelGapRestTest,
                         ::testing::Values(GapRestCase{1, true, false}, GapRestCase{0, true, false},
                                           GapRestCase{2, true, false}, GapRestCase{1, false, false},
                                           GapRestCase{0, false, false}, GapRestCase{1, true, true}));

TEST_F(ReelTest, TheHurryShortcutCutsTheStripAndTheStripIsWholeAgainAfterTheSpin) {
  CReel* r = uniformReel(0, 100, 30);
  ASSERT_TRUE(r->startSpin(100, 30, 15, false));
  int changes = 0, last = r->currentStop();
  bool cut = false;
  while (r->phase() != CReel::phaseIdle) {
    tick();
    for (int i = 0; i < r->stopCount(); ++i)
      if (r->stop(i).next != &r->stop((i + 1) % r->stopCount())) cut = true;
    if (r->currentStop() != last) ++changes, last = r->currentStop();
  }
  EXPECT_TRUE(cut);
  EXPECT_EQ(r->currentStop(), 15);
  for (int i = 0; i < r->stopCount(); ++i) {
    EXPECT_EQ(r->stop(i).next, &r->stop((i + 1) % r->stopCount()));
    EXPECT_EQ(r->stop(i).prev, &r->stop((i + 29) % r->stopCount()));
  }
}

TEST_F(ReelTest, StopAllPutsEveryReelOnItsTargetAndFiresOneStopEventEach) {
  CReel* reels[3];
  for (int i = 0; i < 3; ++i) reels[i] = uniformReel(i, short(100 + 80 * i), 12);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(reels[i]->startSpin(5000, 30, 3 + i, false));
  for (int t = 0; t < 20; ++t) tick();
  CReel::stopAll();
  EXPECT_EQ(spinningReelCount(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reels[i]->currentStop(), 3 + i);
    EXPECT_EQ(reels[i]->offset(), 0);
  }
  for (int t = 0; t < 5; ++t) tick();
  EXPECT_EQ(stopEvents(), 3);
}

TEST_F(ReelTest, TheSpinAndStopSoundsFollowTheSoundOptions) {
  reelSetup().spinSoundArchive = 30;
  reelSetup().spinSound = 2;
  reelSetup().stopSoundArchive = 31;
  reelSetup().stopSound = 4;
  CReel* r = uniformReel(0, 100, 12);
  ASSERT_TRUE(r->startSpin(200, 30, 3, false));
  ASSERT_TRUE(tickUntilStopping(r));
  ASSERT_EQ(client.sounds.size(), 2u);
  EXPECT_EQ(client.sounds[0].archive, 30);
  EXPECT_TRUE(client.sounds[0].loop);
  EXPECT_EQ(client.sounds[1].archive, 31);
  EXPECT_FALSE(client.sounds[1].loop);
  EXPECT_TRUE(client.stopped.empty()) << "the spin sound plays until the reels rest";
  while (r->phase() != CReel::phaseIdle) tick();
  EXPECT_EQ(client.stopped, std::vector<int32_t>{1}) << "the looping spin sound ends with the spin";

  // Spin sound off and no stop sound bit: nothing; without a spin sound the script hears event 26.
  client.sounds.clear();
  client.soundBits = 4;
  ASSERT_TRUE(r->startSpin(200, 30, 5, false));
  while (r->phase() != CReel::phaseIdle) tick();
  EXPECT_TRUE(client.sounds.empty());
  client.soundBits = 7;
  reelSetup() = ReelSetup{};
  ASSERT_TRUE(r->startSpin(200, 30, 7, false));
  EXPECT_EQ(client.events.back(), std::make_pair(26, 0));
  CReel::stopAll();
}

// The larger art brings larger symbol pictures: a backdrop a script put
// under a symbol shows the new art's picture at its index, centred in the
// new cell, after the relayout.
TEST_F(ReelTest, ARelayoutShowsEachBackdropWithTheNewArtsPicture) {
  CReel* r = uniformReel(0, 100, 12);
  ReelSymbolSprite* middle = r->rowSprite(0);
  ASSERT_NE(middle, nullptr);
  r->setSymbolBackdrop(middle, 2, '8');
  ASSERT_NE(middle->backdrop, nullptr);
  EXPECT_EQ(middle->backdrop->getSize(), qSh::qSize<short>(40, 30));
  std::vector<qSh::qBitmap*> larger;
  for (int i = 0; i < 5; ++i) larger.push_back(screentest::solidPicture(52, 44, 0xFF808080u));
  addArchive(1, larger);
  client.letter = '1';
  r->relayout('1', 2);
  ASSERT_EQ(r->rowSprite(0), middle);
  ASSERT_NE(middle->backdrop, nullptr);
  EXPECT_EQ(middle->backdropIndex, 2);
  EXPECT_EQ(middle->backdrop->getSize(), qSh::qSize<short>(52, 44));
  EXPECT_EQ(middle->backdrop->getPosition(),
            qSh::qPoint<short>(r->getPosition().x() + (kWindowW - 52) / 2,
                               middle->getPosition().y() + (kWindowH / 3 - 44) / 2));
  EXPECT_TRUE(middle->backdrop->isVisible());
}

// A scroll of the machine screen moves the reel without laying it out
// again: the symbols' overlays and backdrops go along with them.
TEST_F(ReelTest, MovingTheReelTakesTheSymbolsOverlaysAndBackdropsAlong) {
  CReel* r = uniformReel(0, 100, 12);
  r->setSymbolOverlay(1, 4, 70);
  ReelSymbolSprite* middle = r->rowSprite(0);
  ASSERT_TRUE(middle && middle->overlay);
  r->setSymbolBackdrop(middle, 2, '8');
  qSh::qPoint<short> symbol = middle->getPosition(), overlay = middle->overlay->getPosition(),
                     backdrop = middle->backdrop->getPosition();
  screenOffset() = {-30, 25};
  r->setPosition(r->designPosition(0, 2));
  auto moved = [](qSh::qPoint<short> p) { return qSh::qPoint<short>(short(p.x() - 30), short(p.y() + 25)); };
  EXPECT_EQ(middle->getPosition(), moved(symbol));
  EXPECT_EQ(middle->overlay->getPosition(), moved(overlay));
  EXPECT_EQ(middle->backdrop->getPosition(), moved(backdrop));
}

TEST_F(ReelTest, NineSymbolSpritesServeEveryLayoutOfTheReel) {
  CReel* r = uniformReel(0, 100, 12);
  std::set<ReelSymbolSprite*> sprites;
  for (int i = 0; i < CReel::kSymbolSprites; ++i) sprites.insert(r->symbolSprite(i));
  ASSERT_TRUE(r->startSpin(300, 30, 9, false));
  while (r->phase() != CReel::phaseIdle) {
    tick();
    for (int row = 0; row < 3; ++row)
      if (r->rowSprite(row)) { EXPECT_TRUE(sprites.count(r->rowSprite(row))); }
  }
  int children = 0;
  for (qSh::qLayer* l = qSh::qApp::display->getFirst(); l; l = l->getNext()) ++children;
  EXPECT_EQ(children, 1 + CReel::kSymbolSprites);  // the reel and its nine symbols
}

}  // namespace

}  // namespace reel_test
