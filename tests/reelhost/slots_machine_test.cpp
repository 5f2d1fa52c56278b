/*
 * Runs the base machine class on a small three-reel machine whose strips are short enough to work
 * out each expected stop by hand. Spins, forced stops and symbol picks draw from the shared
 * machineRandom, so it has to be started before any of them and stopped afterwards. The fixture
 * does this with a fixed seed, while the plain tests that draw do it themselves. Forced picks are
 * random within their rule, so they are repeated and either checked one by one or gathered into a
 * set of the stops seen.
 */
#include <gtest/gtest.h>

#include <set>

#include "SlotsMachine.h"
#include "qMemory.h"

namespace slots_machine_test {

using namespace reelhostNS;

namespace {

constexpr uint32_t B = kBlankSymbol;

// A three-reel machine of six stops per reel (stride 8) for the base class.
class TestMachine : public SlotsMachine {
 public:
  TestMachine() {
    machineId = 1;
    reelCount = 3;
    reelLengths = kLengths;
    stripStride = 8;
    strips = kStrips;
    maxBet = 1;
    lineCount = 1;
    presetTable = kPresets;
    presetRows = 100;
    // Counts from the tables set above, so it comes last. A test that swaps the tables afterwards
    // has to call it again.
    countWinCategories();
  }
  MachineLayout* buildLayout(uint32_t) override { return nullptr; }
  void evaluate(const SpinRecord*) override {}

  // Six stops are used of each eight-entry group: reel r starts at entry r * 8 and its last two
  // entries are padding that must not be shown. The third number of a stop is the running weight,
  // so reels 0 and 1 end at 12 and reel 2 at 18.
  static constexpr uint32_t kLengths[3] = {6, 6, 6};
  // Reel 0: 1 B 2 B 4 B; reel 1: 2 2 2 B 1 B; reel 2: 1 B 1 B 1 B.
  static constexpr ReelStop kStrips[24] = {
      {0x1, 1, 1}, {B, 3, 4},   {0x2, 1, 5}, {B, 3, 8},   {0x4, 1, 9}, {B, 3, 12}, {}, {},
      {0x2, 2, 2}, {0x2, 2, 4}, {0x2, 2, 6}, {B, 2, 8},   {0x1, 2, 10}, {B, 2, 12}, {}, {},
      {0x1, 5, 5}, {B, 1, 6},   {0x1, 5, 11}, {B, 1, 12}, {0x1, 5, 17}, {B, 1, 18}, {}, {},
  };
  // Three masks for each of the 100 rows. The array is static and zero until a test writes to it,
  // and what is written stays for every later TestMachine in the process.
  static uint32_t kPresets[300];
};
uint32_t TestMachine::kPresets[300];

class SlotsMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachineRandom(12345); }
  void TearDown() override { stopMachineRandom(); }
};

// Gives the record back through qMemory, not delete, even when an assertion leaves the test early.
struct RecordDeleter {
  void operator()(SpinRecord* r) const { qSh::qMemory::free(r); }
};
using Record = std::unique_ptr<SpinRecord, RecordDeleter>;

}  // namespace

TEST(MachineSeed, SeedsStayInsideTheGeneratorsRange) {
  // 2147483646 is the largest seed kept; zero and everything tried from 2147483647 up become 1.
  for (auto [seed, valid] : {std::pair<uint32_t, uint32_t>{0, 1}, {5, 5}, {2147483646u, 2147483646u},
                             {2147483647u, 1}, {2147483648u, 1}, {0xFFFFFFFFu, 1}}) {
    EXPECT_EQ(validMachineSeed(seed), valid) << seed;
  }
  startMachineRandom(0);
  EXPECT_GT(machineRandom->rand(0), 0);  // a zero seed would freeze the generator
  EXPECT_NE(machineRandom->rand(0), machineRandom->rand(0));
  stopMachineRandom();
}

TEST_F(SlotsMachineTest, UnforcedSpinDrawsTwentyValuesThenWeightedStops) {
  TestMachine m;
  int32_t spinCount = 0;
  Record r(m.spin(false, &spinCount));
  ASSERT_TRUE(r);
  // A second generator with the same seed foretells what spin drew. One draw more, less or out of
  // order inside spin would shift every value compared after it.
  qSh::qRandom replay(validMachineSeed(12345));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r->randoms[i], replay.rand(0));
  for (int reel = 0; reel < 3; ++reel) {
    // The limit is the reel's last running weight. On reel 0 a draw of 3 looks for the first
    // running weight of at least 4, which is stop 1; a draw of 0 gives stop 0.
    int32_t x = replay.rand(reel == 2 ? 18 : 12);
    int expected = 0;
    while (m.strips[reel * 8 + expected].cumulativeWeight < x + 1) ++expected;
    EXPECT_EQ(r->stops[reel], expected);
  }
  EXPECT_EQ(r->stops[3], 0);
  EXPECT_EQ(r->sequence, 0);
  // Nothing is drawn after the stops.
  EXPECT_EQ(machineRandom->rand(0), replay.rand(0));
}

TEST_F(SlotsMachineTest, SymbolAtWrapsAroundTheReel) {
  TestMachine m;
  EXPECT_EQ(m.symbolAt(0, -1), B);
  EXPECT_EQ(m.symbolAt(0, 6), 0x1u);
  // -7 lies more than one turn back: adding 6 once still leaves -1, and the right stop is 5.
  EXPECT_EQ(m.symbolAt(1, -7), B);
  EXPECT_EQ(m.symbolAt(2, 2), 0x1u);
}

TEST_F(SlotsMachineTest, PositionRulesOfForcedStops) {
  TestMachine m;
  uint32_t shown = 0;
  std::set<int> around;
  for (int i = 0; i < 200; ++i) {
    // Rule flags share the word with the symbol mask. Reel 0 has 0x2 at stop 2 alone, so around
    // allows stops 1, 2 and 3, and 0x4 at stop 4 alone, so before and after give 3 and 5.
    uint32_t masks[3] = {0x2 | kRuleAround, 0, 0};
    around.insert(m.pickStopShowing(0, masks, &shown));
    uint32_t before[3] = {0x4 | kRuleStopBefore, 0, 0};
    EXPECT_EQ(m.pickStopShowing(0, before, &shown), 3);
    uint32_t after[3] = {0x4 | kRuleStopAfter, 0, 0};
    EXPECT_EQ(m.pickStopShowing(0, after, &shown), 5);
    // Three 0x2 in a row on reel 1 stand at stops 0-2: only stop 1 qualifies.
    uint32_t run[3] = {0, 0x2 | kRuleRunOfThree, 0};
    EXPECT_EQ(m.pickStopShowing(1, run, &shown), 1);
  }
  EXPECT_EQ(around, (std::set<int>{1, 2, 3}));
  // No run of three 0x1 on reel 2: the random start stop stands.
  std::set<int> fallback;
  for (int i = 0; i < 200; ++i) {
    uint32_t none[3] = {0, 0, 0x1 | kRuleRunOfThree};
    fallback.insert(m.pickStopShowing(2, none, &shown));
  }
  EXPECT_EQ(fallback.size(), 6u);
}

TEST_F(SlotsMachineTest, ZeroMaskReusesTheEarlierReelAvoidingShownSymbols) {
  TestMachine m;
  for (int i = 0; i < 100; ++i) {
    uint32_t masks[3] = {0x3, 0, 0};
    // Carries the symbols shown from one reel to the next, so it starts at zero each round and the
    // reels are picked in order. If reel 0 shows 0x1, reel 1 is left with 0x2 at stops 0-2; if it
    // shows 0x2, reel 1 must take 0x1 at stop 4.
    uint32_t shown = 0;
    int s0 = m.pickStopShowing(0, masks, &shown);
    int s1 = m.pickStopShowing(1, masks, &shown);
    // Reel 1 shows the symbol of 0x3 that reel 0 did not.
    EXPECT_NE(m.symbolAt(0, s0), m.symbolAt(1, s1));
    EXPECT_TRUE(m.symbolAt(1, s1) & 0x3);
    // Reel 2 has only 0x1; when both symbols were shown it takes the whole mask.
    int s2 = m.pickStopShowing(2, masks, &shown);
    EXPECT_EQ(m.symbolAt(2, s2), 0x1u);
  }
  // On reel 0 a zero mask leaves the random start stop.
  std::set<int> starts;
  for (int i = 0; i < 200; ++i) {
    uint32_t masks[3] = {0, 0, 0};
    uint32_t shown = 0;
    starts.insert(m.pickStopShowing(0, masks, &shown));
  }
  EXPECT_EQ(starts.size(), 6u);
}

TEST_F(SlotsMachineTest, PlayCounterAtMultipleOf15000ForcesTheTopAward) {
  TestMachine m;
  // Row 0 is the row these spins must use. It fixes reels 0 and 1 at stop 4, while reel 2 may stop
  // at 1, 3 or 5, just after any of its 0x1 stops.
  TestMachine::kPresets[0] = 0x4;
  TestMachine::kPresets[1] = 0x1;
  TestMachine::kPresets[2] = 0x1 | kRuleStopAfter;
  int32_t spinCount = 15000;
  for (int i = 0; i < 20; ++i) {
    Record r(m.spin(true, &spinCount));
    EXPECT_EQ(r->stops[0], 4);
    EXPECT_EQ(r->stops[1], 4);
    EXPECT_EQ(m.symbolAt(2, r->stops[2] - 1), 0x1u);
  }
}

TEST(SlotsMachineCombos, CategoriesOfACombinationTable) {
  startMachineRandom(99);
  static const WinCombo combos[] = {
      {{0x1, 0x1, 0x1, 0, 0}, 0, {}, 100}, {{0x2, 0x2, 0x2, 0, 0}, 0, {}, 100}, {{0x4, 0x4, 0x4, 0, 0}, 0, {}, 60},
      {{0x1, 0x2, 0x4, 0, 0}, 0, {}, 20},  {{0x2, 0x1, 0x4, 0, 0}, 0, {}, 5},
  };
  TestMachine m;
  // Without preset rows the categories are counted from the combinations.
  m.presetRows = 0;
  m.winCombos = combos;
  m.winComboCount = 5;
  m.countWinCategories();
  EXPECT_EQ(m.topPay, 100);
  EXPECT_EQ(m.combosPerCategory[0], 1u);
  EXPECT_EQ(m.combosPerCategory[1], 2u);  // the second 100 and the 60
  EXPECT_EQ(m.combosPerCategory[2], 1u);
  EXPECT_EQ(m.combosPerCategory[3], 1u);
  // The top combination counts as category 1 only: category 2 forces the
  // second 100 and the 60, never the top award.
  std::set<uint32_t> firstReel;
  for (int i = 0; i < 50; ++i) {
    SpinRecord r{};
    m.forceWinCategory(2, &r);
    // Reel 0 is enough to tell the two combinations apart. Reels 1 and 2 carry no 0x4, so the 60
    // could not show in full on these strips.
    firstReel.insert(m.symbolAt(0, r.stops[0]));
  }
  EXPECT_EQ(firstReel, (std::set<uint32_t>{0x2, 0x4}));
  uint32_t masks[3] = {0x2, 0x1, 0x4};
  // Order matters: the same three symbols as 1, 2, 4 are entry 3. A miss returns the number of
  // combinations, here 5.
  EXPECT_EQ(m.findWinCombo(masks), 4);
  uint32_t none[3] = {0x8, 0x8, 0x8};
  EXPECT_EQ(m.findWinCombo(none), 5);
  stopMachineRandom();
}

TEST(SlotsMachineHelpers, BitHelpersAndPictures) {
  EXPECT_EQ(bitCount(0), 0);
  EXPECT_EQ(bitCount(0xF0F00001), 9);
  EXPECT_EQ(lowestBitIndex(0), -1);
  EXPECT_EQ(lowestBitIndex(0x100), 8);
  EXPECT_EQ(payCategory(50), 2);
  EXPECT_EQ(payCategory(49.9), 3);
  EXPECT_EQ(payCategory(10), 3);
  EXPECT_EQ(payCategory(9), 4);
  // Symbols are compared whole and the first entry wins: 0x1 gives 5, not 9, and 0x2 finds nothing
  // although 0x3 contains it.
  const SymbolPicture pictures[] = {{0x1, 5}, {0x3, 7}, {0x1, 9}};
  EXPECT_EQ(pictureForSymbol(0x1, pictures, 3), 5);
  EXPECT_EQ(pictureForSymbol(0x3, pictures, 3), 7);
  EXPECT_EQ(pictureForSymbol(0x2, pictures, 3), 0xFFFF);
  startMachineRandom(7);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(pickOneSymbol(0x6, 0x2), 0x4u);
    uint32_t either = pickOneSymbol(0x6, 0x6);  // nothing left unused: the whole mask
    EXPECT_TRUE(either == 0x2 || either == 0x4);
    uint32_t one = pickOneSymbol(0x70, 0);
    EXPECT_EQ(bitCount(one), 1);
    EXPECT_TRUE(one & 0x70);
  }
  stopMachineRandom();
}

TEST(SlotsMachineHelpers, StridedUpperBound) {
  // With a stride of 2 the keys are 0, 10, 20 and 30; the 99s between them must never be compared.
  // The result is the first key above the one sought, so 10 gives index 2, held at the last entry
  // when none is above and at the start for a count of 0.
  const uint16_t keys[] = {0, 99, 10, 99, 20, 99, 30, 99};
  struct Case {
    int count;
    int16_t key;
    int index;
  };
  for (Case c : {Case{0, 5, 0}, Case{1, 50, 0}, Case{4, -1, 0}, Case{4, 5, 1}, Case{4, 10, 2}, Case{4, 15, 2},
                 Case{4, 29, 3}, Case{4, 30, 3}, Case{4, 99, 3}}) {
    EXPECT_EQ(stridedUpperBound(keys, c.count, 2, c.key), keys + c.index * 2) << c.count << " " << c.key;
  }
}

}  // namespace slots_machine_test
