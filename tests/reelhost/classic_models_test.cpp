// The classic models of groups 2, 3 and 6: their rule lists on the cases the
// rules single out, the frame they are built on (tables, layout, forced
// outcomes, progressive meters) and the return table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>
#include <sstream>

#include "appScope.h"
#include "classicModels.h"
#include "classicReturns.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "progressiveClocks.h"
#include "qMemory.h"
#include "serverMeters.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"

using namespace reelhostNS;
using namespace reelhostNS::classic;

namespace {

// Short enough to keep the rows of the case table readable. In those rows B marks a cell that
// holds the blank symbol, while a cell on a reel the model lacks becomes kAny in outcomeOf.
constexpr uint32_t B = kBlank;

// The symbols of a case: the stop row of each reel, and optionally the rows
// above (stop - 1) and below (stop + 1); blanks elsewhere.
struct Cells {
  // Four entries, for the models with a fourth reel. A three-reel case lists three values, the
  // last entry becomes 0, and outcomeOf never reads it because it stops at the model's reel count.
  std::array<uint32_t, 4> stop;
  // The defaults apply when a case leaves the whole row out. A row given with three values gets 0,
  // not B, in its fourth entry, so a case for a four-reel model must list all four.
  std::array<uint32_t, 4> above = {B, B, B, B};
  std::array<uint32_t, 4> below = {B, B, B, B};
};

// One evaluation and everything expected of it. random0 and random1 take the place of the first
// two random values of a spin, so a case can stand exactly on a step of a prize ladder.
// progressive and freeSpins come last with defaults, since few cases set them.
struct RuleCase {
  const char* what;
  uint32_t model;
  Cells cells;
  uint32_t coins;
  uint32_t random0;
  uint32_t random1;
  uint32_t win;
  bool top;
  bool progressive = false;
  uint32_t freeSpins = 0;
};

// Builds the grid by hand and calls evaluateScheme directly, so no machine, strip or random source
// takes part and a case may show symbols in any combination. The model id must be a classic one,
// because the result of findClassicModel is dereferenced at once.
Outcome outcomeOf(const RuleCase& c) {
  const ModelEntry& e = *findClassicModel(c.model);
  Grid grid{};
  for (int p = 0; p < kPositions; ++p) {
    bool used = p < e.reels;
    // Row 0 is the stop row, row 1 the one above and row 2 the one below. Positions past the
    // model's reels are filled with kAny instead of a symbol, so all kPositions columns hold a
    // defined value.
    grid.cells[0][p] = used ? c.cells.stop[p] : kAny;
    grid.cells[1][p] = used ? c.cells.above[p] : kAny;
    grid.cells[2][p] = used ? c.cells.below[p] : kAny;
  }
  Randoms randoms;
  randoms.values[0] = c.random0;
  randoms.values[1] = c.random1;
  return evaluateScheme(*e.pays, grid, c.coins, randoms);
}

const RuleCase kRuleCases[] = {
    {"2001 top at one coin", 2001, {{0x20, 0x20, 0x20}}, 1, 0, 0, 5000, true},
    {"2001 top at two coins is the jackpot", 2001, {{0x20, 0x20, 0x20}}, 2, 0, 0, 0, true, true},
    {"2001 mixed high symbols", 2001, {{0x10, 0x08, 0x10}}, 2, 0, 0, 40, false},
    {"2001 any symbols", 2001, {{0x20, 0x01, 0x02}}, 1, 0, 0, 2, false},
    {"2001 a blank pays nothing", 2001, {{0x20, B, 0x20}}, 2, 0, 0, 0, false},
    {"2034 top at one coin pays nothing", 2034, {{0x10, 0x10, 0x10}}, 1, 0, 0, 0, true},
    {"2034 bars at one coin pay nothing", 2034, {{0x08, 0x08, 0x08}}, 1, 0, 0, 0, false},
    {"2002 extra award, one step", 2002, {{0x40, 0x40, 0x40}}, 3, 1660, 0, 40, false},
    {"2002 extra award below the full bet", 2002, {{0x40, 0x40, 0x40}}, 2, 1660, 0, 0, false},
    {"2002 extra award, top step", 2002, {{0x40, 0x40, 0x40}}, 3, 9901, 0, 200, false},
    {"2005 multiplier step", 2005, {{0x08, 0x08, 0x08}}, 2, 9800, 0, 400, false},
    {"2005 below the step", 2005, {{0x08, 0x08, 0x08}}, 2, 9799, 0, 200, false},
    {"2018 a wild in the middle", 2018, {{0x10, 0x20, 0x10}}, 1, 0, 0, 750, false},
    {"2018 two wilds", 2018, {{0x20, 0x20, 0x01}}, 1, 0, 0, 250, false},
    {"2018 top on line 5", 2018, {{B, 0x20, B}, {B, B, 0x20}, {0x20, B, B}}, 5, 0, 0, 25000, true},
    {"2018 top on line 1", 2018, {{0x20, 0x20, 0x20}}, 5, 0, 0, 5000, true},
    {"2014 starts free spins at three coins", 2014, {{0x100, 0x200, 0x100}}, 3, 0, 0, 30, false, false, 10},
    {"2014 starts none at two coins", 2014, {{0x100, 0x200, 0x100}}, 2, 0, 0, 0, false},
    {"2010 two wilds and a lone 0x80", 2010, {{0x08, 0x80, 0x08}}, 2, 0, 0, 500, false},
    {"2010 two wilds and a blank", 2010, {{0x08, B, 0x08}}, 2, 0, 0, 100, false},
    {"2016 top flag at one coin", 2016, {{0x01, 0x01, 0x01}}, 1, 0, 0, 0, true},
    {"2016 top at three coins", 2016, {{0x01, 0x01, 0x01}}, 3, 0, 0, 10000, true},
    {"2017 third-coin top", 2017, {{0x04, 0x04, 0x04}}, 3, 0, 0, 4000, true},
    {"2017 third-coin score of six", 2017, {{0x01, 0x02, 0x04}}, 3, 0, 0, 100, false},
    {"2017 no score below three coins", 2017, {{0x01, 0x02, 0x04}}, 2, 0, 0, 0, false},
    {"2017 top flag below three coins", 2017, {{0x04, 0x04, 0x04}}, 2, 0, 0, 0, true},
    {"2022 top on line 3", 2022, {{B, B, B}, {B, B, B}, {0x20, 0x20, 0x20}}, 3, 0, 0, 40000, true},
    {"2022 line 3 not bet", 2022, {{B, B, B}, {B, B, B}, {0x20, 0x20, 0x20}}, 1, 0, 0, 0, false},
    {"2043 top at one coin", 2043, {{0x10, 0x10, 0x20}}, 1, 0, 0, 0, true},
    {"2043 doubled sevens at one coin", 2043, {{0x04, 0x04, 0x20}}, 1, 0, 0, 120, false},
    {"2043 doubled sevens at three coins", 2043, {{0x04, 0x04, 0x20}}, 3, 0, 0, 120, false},
    {"2013 high middle at one coin", 2013, {{0x10, 0x1000, 0x10}}, 1, 0, 0, 0, false},
    {"2013 high middle at two coins", 2013, {{0x10, 0x1000, 0x10}}, 2, 0, 0, 5000, true},
    {"2013 low middle at one coin", 2013, {{0x10, 0x08, 0x10}}, 1, 0, 0, 1000, false},
    {"2013 low middle at two coins", 2013, {{0x10, 0x08, 0x10}}, 2, 0, 0, 1000, false},
    {"2044 prize ladder, first step", 2044, {{0x08, 0x08, 0x08}}, 3, 53, 0, 300, false},
    {"2044 prize ladder, last step", 2044, {{0x08, 0x08, 0x08}}, 3, 539, 0, 1000, false},
    {"2044 jackpot at three coins", 2044, {{0x10, 0x10, 0x10}}, 3, 0, 0, 0, true, true},
    {"3025 bars at one coin", 3025, {{0x10, 0x10, 0x10}}, 1, 0, 0, 100, false},
    {"3025 bars at two coins", 3025, {{0x10, 0x10, 0x10}}, 2, 0, 0, 239, false},
    {"3010 top below the full bet", 3010, {{0x20, 0x20, 0x20}}, 2, 0, 0, 0, true},
    {"3010 top at the full bet", 3010, {{0x20, 0x20, 0x20}}, 3, 0, 0, 10000, true},
    {"3029 bonus reel multiplies", 3029, {{0x08, 0x08, 0x08, 0x400}}, 3, 0, 0, 2000, false},
    {"3029 bonus reel below the full bet", 3029, {{0x08, 0x08, 0x08, 0x400}}, 2, 0, 0, 200, false},
    {"3029 bonus reel step one", 3029, {{0x08, 0x08, 0x08, 0x80}}, 3, 31, 0, 400, false},
    {"3029 bonus reel step five", 3029, {{0x08, 0x08, 0x08, 0x80}}, 3, 95, 0, 1200, false},
    {"3029 a step takes the top flag", 3029, {{0x10, 0x10, 0x10, 0x80}}, 3, 0, 0, 2000, false},
    {"3030 bonus reel top award", 3030, {{0x10, 0x10, 0x10, 0x400}}, 3, 0, 0, 10000, true},
    {"3038 ladder below the jackpot", 3038, {{0x80, 0x80, 0x80}}, 3, 9'999'970, 0, 10000, true},
    {"3038 ladder jackpot", 3038, {{0x80, 0x80, 0x80}}, 3, 9'999'971, 0, 0, true, true},
    {"3038 ladder below the full bet", 3038, {{0x80, 0x80, 0x80}}, 2, 9'999'971, 0, 20, false},
    {"3038 two wilds", 3038, {{0x100, 0x100, 0x40}}, 3, 0, 0, 5000, false},
    {"3028 three counted", 3028, {{0x01, 0x01, 0x20}}, 3, 5, 0, 300, false},
    {"3028 one counted", 3028, {{0x01, 0x02, 0x04}}, 2, 0, 0, 20, false},
    {"3037 die without a rule", 3037, {{0x02, 0x04, 0x20}}, 3, 4, 0, 100, false},
    {"3042 two wilds double twice", 3042, {{0x08, 0x08, 0x01}}, 1, 0, 0, 40, false},
    {"3042 two wilds raised", 3042, {{0x08, 0x08, B}}, 1, 0, 0, 25, false},
    {"3027 four tens at one coin", 3027, {{0x10, 0x10, 0x10, 0x10}}, 1, 0, 0, 0, false},
    {"3027 four tens at two coins", 3027, {{0x10, 0x10, 0x10, 0x10}}, 2, 0, 0, 2000, true},
    {"3026 bonus beside two 0x40", 3026, {{0x40, 0x40, 0x20}}, 5, 0, 0, 60, false},
    {"3026 bonus alone", 3026, {{0x01, 0x02, 0x10}}, 5, 550, 999, 1100, false},
    {"3044 top at one coin", 3044, {{0x40, 0x40, 0x40}}, 1, 0, 0, 0, false},
    {"3044 top at two coins", 3044, {{0x40, 0x40, 0x40}}, 2, 0, 0, 1000, false},
    {"3044 top at three coins", 3044, {{0x40, 0x40, 0x40}}, 3, 0, 0, 0, true, true},
    {"3045 top at one coin", 3045, {{0x40, 0x40, 0x40}}, 1, 0, 0, 200, false},
    {"3045 top at two coins", 3045, {{0x40, 0x40, 0x40}}, 2, 0, 0, 400, false},
    {"3045 top at three coins", 3045, {{0x40, 0x40, 0x40}}, 3, 0, 0, 4000, true},
    {"3046 multiplier step", 3046, {{0x10, 0x01, 0x02}}, 1, 399, 0, 25, false},
    {"3024 lone 0x01 in the middle", 3024, {{0x02, 0x01, 0x04}}, 1, 0, 0, 0, false},
    {"3024 lone 0x01 on the left", 3024, {{0x01, 0x02, 0x04}}, 2, 0, 0, 4, false},
    {"3032 marked row pays", 3032, {{B, B, B, B}, {0x01, 0x02, 0x02, 0x02}}, 1, 0, 0, 10, false},
    {"3032 unmarked row pays nothing", 3032, {{B, B, B, B}, {B, 0x02, 0x02, 0x02}}, 1, 0, 0, 0, false},
    {"3036 top on line 5", 3036, {{B, 0x100, B}, {B, B, 0x20}, {0x20, B, B}}, 5, 0, 0, 4010, true},
    {"3036 top on line 1", 3036, {{0x20, 0x100, 0x20}}, 1, 0, 0, 2000, true},
    {"6001 top on line 1 at nine coins", 6001, {{0x01, 0x01, 0x01}}, 9, 0, 0, 20000, true},
    {"6001 top at one coin", 6001, {{0x01, 0x01, 0x01}}, 1, 0, 0, 2000, true},
    {"6001 line 2 at eight coins", 6001, {{B, B, B}, {0x01, 0x02, 0x02}}, 8, 0, 0, 2000, false},
    {"6002 fourth reel multiplies", 6002, {{0x20, 0x20, 0x20, 0x10000}}, 3, 0, 0, 2000, false},
    {"6002 special symbol multiplied", 6002, {{0x20, 0x1000, 0x20, 0x10000}}, 3, 0, 0, 10000, true},
    {"6002 special symbol fixed", 6002, {{0x20, 0x1000, 0x20, 0x40000}}, 3, 0, 0, 3000, false},
    {"6002 special symbol at one coin", 6002, {{0x20, 0x1000, 0x20, 0x10000}}, 1, 0, 0, 0, false},
    {"6002 step", 6002, {{0x04, 0x1000, 0x04, 0x40000}}, 3, 5, 0, 240, false},
    {"6003 top on line 5", 6003, {{B, 0x01, B}, {B, B, 0x01}, {0x01, B, B}}, 5, 0, 0, 50000, true},
    {"6003 0x40 beside a wild", 6003, {{0x40, 0x01, B}}, 1, 0, 0, 50, false},
    // Lines 1 to 4 hold one 0x01 each, which pays 5.
    {"6005 top on line 5", 6005, {{B, 0x01, B}, {B, B, 0x01}, {0x01, B, B}}, 5, 0, 0, 5020, true},
    {"6005 line 5 not bet", 6005, {{B, 0x01, B}, {B, B, 0x01}, {0x01, B, B}}, 4, 0, 0, 20, false},
    {"6004 A classes with the star", 6004, {{0x04, 0x01, 0x04}}, 3, 0, 0, 10000, true},
    {"6004 A classes without the star", 6004, {{0x04, 0x02, 0x04}}, 1, 0, 0, 1000, false},
    {"6006 the wheel", 6006, {{0x02, 0x08, 0x80}}, 3, 5, 3, 100, false},
    {"6006 no wheel below the full bet", 6006, {{0x02, 0x08, 0x80}}, 2, 5, 3, 20, false},
    {"6006 top at two coins", 6006, {{0x40, 0x40, 0x40}}, 2, 0, 0, 10000, true},
    {"6006 jackpot at three coins", 6006, {{0x40, 0x40, 0x40}}, 3, 0, 0, 0, true, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.what; }

class RuleCaseTest : public ::testing::TestWithParam<RuleCase> {};

// The four parts are checked without stopping at the first difference, so a failing case shows its
// whole outcome. A wrong win beside a right top flag points to the amount and not to the match.
TEST_P(RuleCaseTest, PaysAsTheRulesSay) {
  const RuleCase& c = GetParam();
  Outcome o = outcomeOf(c);
  EXPECT_EQ(o.win, c.win);
  EXPECT_EQ(o.top, c.top);
  EXPECT_EQ(o.progressive, c.progressive);
  EXPECT_EQ(o.freeSpins, c.freeSpins);
}

// GoogleTest accepts letters, digits and underscores in these names and needs each to be unique.
// "2002 extra award, one step" becomes "2002_extra_award__one_step", so two descriptions that
// differ in punctuation alone would collide.
std::string caseName(const ::testing::TestParamInfo<RuleCase>& info) {
  std::string name = info.param.what;
  // The loop works on a copy of the description. The cast matters because isalnum is undefined for
  // a negative char other than EOF.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(ClassicRules, RuleCaseTest, ::testing::ValuesIn(kRuleCases), caseName);

// ---------------------------------------------------------------------------
// The frame

class ClassicFrameTest : public ::testing::Test {
 protected:
  // A fixed seed makes the spins of each test the same on every run. A derived fixture with its
  // own SetUp and TearDown has to call these too, or its machines would run without the random
  // source being started and stopped around them.
  void SetUp() override { startMachineRandom(20261214); }
  void TearDown() override { stopMachineRandom(); }
};

// newMachine hands over a raw pointer that the caller owns. The unique_ptr deletes the model at
// the end of the scope, and the meter tests below rely on choosing that moment with reset().
std::unique_ptr<SlotsMachine> machine(uint32_t id) { return std::unique_ptr<SlotsMachine>(newMachine(id)); }

TEST_F(ClassicFrameTest, EveryModelIsBuiltFromItsTablesAndNoneFallsBack) {
  // The checks run inside a lambda, so a failing ASSERT leaves the lambda for this model and not
  // the test. The walk then goes on with the next model.
  forEachClassicModel([&](const ModelEntry& e) {
    auto m = machine(e.id);
    ASSERT_TRUE(m) << e.id;
    EXPECT_EQ(m->machineId, e.id);
    EXPECT_EQ(m->reelCount, e.reels);
    EXPECT_EQ(m->stripStride, 22u);
    EXPECT_EQ(m->maxBet, e.maxBet);
    EXPECT_EQ(m->lineCount, e.lineCount);
    EXPECT_EQ(m->presetRows, 100u);
    EXPECT_EQ(m->winComboCount, 0u);
    // stated joins the symbol bits the model's entry gives for its reels, and shown joins those
    // found on the strips. Comparing them at the end catches a symbol that is declared but never
    // placed as well as one placed but not declared.
    uint32_t stated = 0, shown = 0;
    for (int r = 0; r < e.reels; ++r) {
      stated |= e.symbols[r];
      // The strips lie one after another in a flat array, 22 stops each, so reel r begins at r *
      // 22. The running weight at its last stop, index 21, is the total of the whole reel.
      EXPECT_EQ(m->strips[r * 22 + 21].cumulativeWeight, e.totals[r]) << e.id << " reel " << r;
      for (int s = 0; s < 22; ++s) {
        uint32_t sym = m->strips[r * 22 + s].symbolBits;
        // Each stop must hold exactly one symbol bit. Rules test symbols with masks, so a stop
        // with two bits could match two different symbols at once.
        EXPECT_EQ(__builtin_popcount(sym), 1) << e.id;
        if (sym != B) shown |= sym;
        // A model whose entry says it has no blanks must not have one on any stop, while a model
        // with blanks may hold any symbol here.
        EXPECT_TRUE(e.blanks || sym != B) << e.id;
      }
    }
    EXPECT_EQ(shown, stated) << e.id;
  });
}

TEST_F(ClassicFrameTest, StopsWrapAroundTheReel) {
  auto m = machine(2001);
  // Both ends are tested because the rows above and below are read at stop - 1 and stop + 1. With
  // the reel at stop 0 the row above is stop 21, and at stop 21 the row below is stop 0.
  EXPECT_EQ(m->symbolAt(0, -1), m->symbolAt(0, 21));
  EXPECT_EQ(m->symbolAt(0, 22), m->symbolAt(0, 0));
  // The first reel of model 2001 begins as its rules give it.
  const ReelStop expected[] = {{B, 10, 10}, {0x4, 13, 23}, {B, 15, 38}, {0x2, 35, 73}, {B, 25, 98}, {0x8, 10, 108}};
  // The third number of each entry is the running sum including the stop's own weight: 10, then 10
  // + 13 = 23, then 23 + 15 = 38, and so on up to 108 at the sixth stop.
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(m->strips[s].symbolBits, expected[s].symbolBits) << s;
    EXPECT_EQ(m->strips[s].weight, expected[s].weight) << s;
    EXPECT_EQ(m->strips[s].cumulativeWeight, expected[s].cumulativeWeight) << s;
  }
  EXPECT_EQ(m->strips[21].symbolBits, 0x1u);
  EXPECT_EQ(m->strips[21].weight, 14);
}

// Sorts a result into the categories of the preset rows: 0 for nothing, 1 for the top award, then
// 2, 3 and 4 by falling win. The top flag is tested first because a jackpot has a win of 0 and
// would otherwise count as nothing.
int categoryOf(const ModelEntry& e, uint32_t win, bool top) {
  if (top) return 1;
  if (win == 0) return 0;
  // The win is measured against the coins on one line at the full bet. With a maxBet of 3 on one
  // line, a win of 150 is 50 per coin and category 2, 30 is 10 per coin and category 3, and 29
  // falls to category 4.
  double perUnit = double(win) / (e.maxBet / e.lineCount);
  return perUnit >= 50 ? 2 : perUnit >= 10 ? 3 : 4;
}

// Forced outcomes through the base class's own picker: each row lands its
// category at the full bet (where random values of the record can change
// the pay, the row still wins), and row 0 shows the top combination.
TEST_F(ClassicFrameTest, EveryPresetRowLandsItsCategory) {
  forEachClassicModel([&](const ModelEntry& e) {
    auto m = machine(e.id);
    bool randomPays = false;
    // A nonzero modulus in any range means that the pay rules draw a random value. The exact
    // category of a row can then change from spin to spin, and the check below is loosened for the
    // whole model.
    for (const RandomRanges& r : randomPlanOf(*e.pays)) randomPays = randomPays || r.modulus != 0;
    for (int row = 0; row < 100; ++row) {
      // Row 0 is the top award, rows 1 to 33 are category 2, rows 34 to 66 category 3 and rows 67
      // to 99 category 4.
      int want = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      // Each row is tried four times with a fresh record, because the random values in the record,
      // and the stops picked for a mask that several stops satisfy, may differ between draws.
      for (int draw = 0; draw < 4; ++draw) {
        SpinRecord* record = m->spin(false, nullptr);
        m->forcePresetRow(row, record);
        // evaluate takes the bet from the shared evaluationContext and leaves its results there.
        // The bet must therefore be set before the call, and the results read before anything else
        // is evaluated.
        evaluationContext.coinsBet = evaluationContext.linesPlayed = evaluationContext.betPerLine = e.maxBet;
        m->evaluate(record);
        // Either flag counts as the top award, since a model with a meter reports its top
        // combination as a progressive hit with no coin win.
        bool top = evaluationContext.topAwardHit || evaluationContext.progressiveHit;
        int got = categoryOf(e, evaluationContext.totalWin, top);
        // A row that starts free spins without a win of its own has still given the player
        // something, so it is placed in the lowest winning category instead of 0.
        if (evaluationContext.freeSpinsWon && got == 0) got = 4;
        if (row == 0) {
          // A position rule places the symbol beside the stop.
          for (int r = 0; r < e.reels; ++r) {
            // An entry of e.top holds symbol bits and, under kPositionRuleMask, an optional
            // position rule. kAny is singled out first so that its own bits are not read as a
            // rule.
            uint32_t rule = e.top[r] == kAny ? 0 : e.top[r] & kPositionRuleMask;
            // With kRuleStopBefore the reel rests one stop before the symbol, so the symbol is
            // found at stop + 1. With kRuleStopAfter it is found at stop - 1, and with no rule on
            // the stop itself.
            int offset = rule == kRuleStopBefore ? 1 : rule == kRuleStopAfter ? -1 : 0;
            // The rule bits are removed from the mask before it is compared with the symbol, so
            // that the match rests on symbol bits alone.
            EXPECT_TRUE(m->symbolAt(r, record->stops[r] + offset) & e.top[r] & ~rule) << e.id << " reel " << r;
          }
        } else if (randomPays) {
          EXPECT_GT(got, 0) << e.id << " row " << row;
        } else {
          EXPECT_EQ(got, want) << e.id << " row " << row;
        }
        // The record comes from spin and belongs to the caller. It goes back through qMemory, not
        // through delete or free.
        qSh::qMemory::free(record);
      }
    }
  });
}

// The rules fix some of model 2001's preset rows as examples; the designed
// table keeps them where they are given.
TEST_F(ClassicFrameTest, Model2001KeepsThePresetRowsItsRulesFix) {
  // A row number and the symbol mask of each of the three reels, as they must stand in the preset
  // table.
  struct Row {
    int row;
    uint32_t masks[3];
  };
  const ModelData* data = findClassicData(2001);
  ASSERT_NE(data, nullptr);
  // The presets are flat, three masks to a row for this model: row 34 begins at index 34 * 3 = 102
  // and holds 0x08, 0x04, 0x04 at 102, 103 and 104. The chosen rows include both ends of category
  // 3, 34 and 66, and the neighbours 67 and 99 of category 4.
  for (const Row& r : {Row{1, {0x10, 0x10, 0x10}}, Row{3, {0x04, 0x04, 0x04}}, Row{34, {0x08, 0x04, 0x04}},
                       Row{66, {0x01, 0x01, 0x01}}, Row{67, {0x02, 0x02, 0x01}}, Row{99, {0x01, 0x20, 0x02}}})
    for (int reel = 0; reel < 3; ++reel) EXPECT_EQ(data->presets[r.row * 3 + reel], r.masks[reel]) << "row " << r.row;
}

// Every classic model's symbol picture table lists first what shows no
// picture (the blank; 2016, without blanks, its filler 0x100), then each
// symbol of its strips once, and the layout gives every stop the picture of its symbol. 2001
// names its pictures itself.
TEST_F(ClassicFrameTest, EachModelHasOnePictureEntryPerSymbol) {
  const std::vector<SymbolPicture> quoted2001 = {{B, 0xFFFF}, {0x1, 8},  {0x2, 9}, {0x4, 7},
                                                 {0x8, 5},    {0x10, 6}, {0x20, 10}};
  forEachClassicModel([&](const ModelEntry& e) {
    // Kept in a named local because table() returns a span, which owns nothing. The span is used
    // until the end of the lambda, so the object it came from has to live that long too.
    const SymbolPictures pictures = symbolPicturesOf(e);
    std::span<const SymbolPicture> table = pictures.table();
    auto m = machine(e.id);
    std::set<uint32_t> onStrips;
    for (int r = 0; r < e.reels; ++r)
      for (int s = 0; s < 22; ++s) onStrips.insert(m->strips[r * 22 + s].symbolBits);
    std::set<uint32_t> listed;
    for (const SymbolPicture& p : table) listed.insert(p.symbolBits);
    // The set drops duplicates, so equal sizes prove that no symbol is listed twice. The next
    // comparison then shows that none is missing and none is listed that the strips lack.
    EXPECT_EQ(listed.size(), table.size()) << e.id << ": a symbol listed twice";
    EXPECT_EQ(listed, onStrips) << e.id;
    // Has to be fatal, since the first entry is read right after it.
    ASSERT_FALSE(table.empty());
    if (e.blanks || e.id == 2016) {
      EXPECT_EQ(table[0].symbolBits, e.blanks ? B : 0x100u) << e.id;
      EXPECT_EQ(table[0].pictureId, 0xFFFF) << e.id;
    }
    if (e.id == 2001) {
      // The sizes must agree before the loop, because the index runs over table and is used on
      // quoted2001 as well.
      ASSERT_EQ(table.size(), quoted2001.size());
      for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].symbolBits, quoted2001[i].symbolBits) << "entry " << i;
        EXPECT_EQ(table[i].pictureId, quoted2001[i].pictureId) << "entry " << i;
      }
    }
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    for (int r = 0; r < e.reels; ++r)
      for (int s = 0; s < 22; ++s) {
        const ReelStopLayout& stop = layout->reels[r].stopEntries[s];
        // The casts bring the layout's fields to the unsigned types of the picture table. As a
        // signed 16-bit number the "no picture" value 0xFFFF would be -1 and would not equal
        // 65535.
        EXPECT_EQ(uint16_t(stop.picture),
                  pictureForSymbol(uint32_t(stop.symbolBits), table.data(), int(table.size())))
            << e.id << " reel " << r << " stop " << s;
      }
    freeMachineLayout(layout);
  });
}

TEST_F(ClassicFrameTest, LayoutsFollowTheMemberTable) {
  forEachClassicModel([&](const ModelEntry& e) {
    auto m = machine(e.id);
    // Two layouts of the same model are built and kept side by side, so the pointer checks below
    // can tell what each layout has for itself from what both share.
    MachineLayout* a = m->buildLayout(0);
    MachineLayout* b = m->buildLayout(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->machineId, int16_t(e.id));
    EXPECT_EQ(a->layoutWord1, 2000);
    EXPECT_EQ(a->layoutWord2, 9);
    EXPECT_EQ(a->layoutWord7, 9);
    EXPECT_EQ(a->countA, e.layout.pictureCount);
    EXPECT_EQ(a->countC, 2);
    EXPECT_EQ(a->countD, e.layout.numberCount);
    // A layout has a meter entry exactly when the model is found among the progressive ones, so
    // other tests may read listE[0] for such a model alone.
    EXPECT_EQ(a->countE, findProgressiveModel(e.id) ? 1 : 0);
    EXPECT_EQ(a->maxCoinsPerLine, e.maxBet / e.lineCount);
    EXPECT_EQ(a->layoutLineCount, e.lineCount);
    EXPECT_EQ(a->reelCount, e.reels);
    // Independent reel arrays over the same static lists.
    EXPECT_NE(a->reels, b->reels);
    // The same address in both layouts shows that this list is shared. Changing it through one
    // layout would change every other layout of the model.
    EXPECT_EQ(a->listA, b->listA);
    for (int r = 0; r < e.reels; ++r) {
      const ReelLayout& reel = a->reels[r];
      EXPECT_EQ(reel.head.kind, e.layout.reelKind);
      EXPECT_EQ(reel.head.elementId, 110 + r);
      EXPECT_EQ(reel.stopCount, 22);
      EXPECT_LT(reel.startStop, 22);
      for (int s = 0; s < 22; ++s) {
        const ReelStopLayout& stop = reel.stopEntries[s];
        bool blank = uint32_t(stop.symbolBits) == B;
        // Some models give blank stops no height at all, others the same heights as any other
        // stop. Both conditions must hold, so a symbol stop keeps its heights in either kind of
        // model.
        bool zero = blank && e.layout.blankHeightsZero;
        EXPECT_EQ(stop.heightSmall, zero ? 0 : e.layout.heights[0]) << e.id;
        EXPECT_EQ(stop.heightLarge, zero ? 0 : e.layout.heights[2]) << e.id;
        if (blank) {
          EXPECT_EQ(uint16_t(stop.picture), 0xFFFF);
        }
        EXPECT_EQ(stop.weight, m->strips[r * 22 + s].weight);
      }
    }
    freeMachineLayout(a);
    freeMachineLayout(b);
  });
}

TEST_F(ClassicFrameTest, HiddenVariantsAreBuiltByIdWithTheirOwnButtons) {
  for (uint32_t id : {2051u, 2052u, 2053u, 2054u}) {
    auto m = machine(id);
    ASSERT_EQ(m->machineId, id);
    MachineLayout* layout = m->buildLayout(0);
    EXPECT_EQ(layout->countB, 4);
    EXPECT_EQ(layout->reels[0].head.kind, 64);
    EXPECT_EQ(layout->reels[0].head.index, 41);
    freeMachineLayout(layout);
  }
}

// ---------------------------------------------------------------------------
// Progressive meters

class ProgressiveModelTest : public ClassicFrameTest {
 protected:
  // As the first member it is built before SetUp runs and destroyed last, after folder and path.
  // The framework is therefore up for every clock file access, including the ones in TearDown.
  AppScope app;  // the clock file is written through the framework
  void SetUp() override {
    ClassicFrameTest::SetUp();
    path = folder.file("csljp.dat");
    // Taken once, before any test acts, so a clock restarted during the test can't be earlier than
    // now. The checks use "at least now" as the sign of a restart.
    now = currentTime();
    loadProgressiveClocks(path, now);
  }
  void TearDown() override {
    // Runs in the reverse order of SetUp: the clocks are loaded again while the framework and the
    // folder still exist, and the random source is stopped last.
    loadProgressiveClocks("", currentTime());
    ClassicFrameTest::TearDown();
  }
  // A model as the server creates it, sharing the server's clocks.
  static std::unique_ptr<SlotsMachine> served(uint32_t id) {
    std::unique_ptr<SlotsMachine> m = machine(id);
    // This pointer is what makes a model count as the server's. Without it the model reads its
    // jackpots at their base and leaves the clocks alone, as a later test checks.
    m->sharedMeters = &serverMeters();
    return m;
  }
  // A record whose stops show the given symbols on the stop row.
  SpinRecord recordShowing(const SlotsMachine& m, std::array<uint32_t, 3> symbols) {
    // Searches each reel for a stop with the wanted symbol. If several stops carry it the last one
    // is taken, and a symbol missing from the reel leaves stop 0. The random values stay zero, and
    // three reels are assumed.
    SpinRecord record{};
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 22; ++s)
        if (m.symbolAt(r, s) == symbols[r]) record.stops[r] = int16_t(s);
    return record;
  }
  TestFolder folder;
  std::string path;
  uint32_t now = 0;
};

TEST_F(ProgressiveModelTest, AJackpotPaysTheMeterAndWritesTheRestartedClockAtOnce) {
  // The meter is worked out from the time since its clock: 1000 seconds at 5 per second on a base
  // of 500,000 make 505,000. The upper bound of 505,010 further down leaves two seconds for the
  // test itself.
  setProgressiveClockOf(2044, now - 1000);
  auto m = served(2044);
  EXPECT_EQ(m->getProgressiveBase(), 500'000u);
  SpinRecord record = recordShowing(*m, {0x10, 0x10, 0x10});
  // The jackpot of this model needs three coins. The bet is set in the shared context because
  // evaluate is called directly and no player is there to set it.
  evaluationContext.coinsBet = 3;
  m->evaluate(&record);
  ASSERT_EQ(evaluationContext.progressiveHit, 1u);
  EXPECT_EQ(evaluationContext.topAwardHit, 1u);
  // Won on the one line, the stop row, by its three cells.
  EXPECT_EQ(evaluationContext.progressiveLine, 0);
  // One bit for each reel that took part, so three reels give 0x1 + 0x2 + 0x4 = 0x7.
  EXPECT_EQ(evaluationContext.linePayingReels[0], 0x7);
  EXPECT_GE(evaluationContext.progressiveAmount, 505'000u);
  EXPECT_LE(evaluationContext.progressiveAmount, 505'010u);
  // The file holds the new clock before the object is gone.
  EXPECT_GE(readProgressiveClock(path, 2044, currentTime() + 1), now);
  MachineLayout* layout = m->buildLayout(0);
  ASSERT_EQ(layout->countE, 1);
  EXPECT_LE(layout->listE[0].startValue, 500'010u);
  EXPECT_EQ(layout->listE[0].lastValue, 0);
  // The meter is drawn from separate digit pictures (index -1), the form the
  // client drives with the jackpot news, and stands on the marquee.
  ProgressiveBarLayout const& meter = layout->listE[0];
  EXPECT_EQ(meter.head.kind, 6);
  EXPECT_EQ(meter.head.index, -1);
  EXPECT_GT(meter.digitPitchMiddle, 0);
  EXPECT_GT(meter.boxWidthMiddle, 0);
  EXPECT_GT(meter.head.xMiddle, 400);
  EXPECT_LT(meter.head.yMiddle, 84);
  freeMachineLayout(layout);
}

// A jackpot hit on the practice wallet pays that wallet the meter but
// leaves the meter every player shares running; a real hit restarts it.
TEST_F(ProgressiveModelTest, APracticeJackpotLeavesTheSharedMeterRunning) {
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  for (bool practice : {true, false}) {
    uint32_t clock = now - 1000;
    setProgressiveClockOf(2044, clock);
    // Writes the clock just set to the file. The practice round expects the file to hold this
    // value afterwards, so it must be there before the play.
    flushProgressiveClocks();
    SlotsPlayer player("jackpotter", &database);
    player.setForcedOutcomes(practice);
    player.createMachine(2044);
    player.refillSpinQueue(10);
    // The play uses the front record of the queue, so replacing that one record decides the
    // outcome while bet, wallet and meter go through the normal path.
    player.spinQueue.front() = recordShowing(*player.currentMachine, {0x10, 0x10, 0x10});
    int64_t real = player.realBankroll(), wallet = player.bankroll;
    int32_t args[] = {110, 0, 3};
    std::optional<PlayResult> result = player.play(args, 3);
    ASSERT_TRUE(result && result->progressiveHit) << practice;
    EXPECT_GE(result->progressiveAmount, 505'000u) << practice;
    // The win and the bet are in coins, here worth 100 each, while the jackpot amount is already
    // money and is added as it is. With a win of 0 and a jackpot of 505,000 the wallet grows by
    // -300 + 505,000 = 504,700.
    EXPECT_EQ(player.bankroll, wallet + (int64_t(result->win) - 3) * 100 + result->progressiveAmount) << practice;
    uint32_t stored = readProgressiveClock(path, 2044, currentTime() + 1);
    if (practice) {
      EXPECT_EQ(player.realBankroll(), real);
      EXPECT_EQ(getProgressiveClockOf(2044), clock);
      EXPECT_EQ(stored, clock);
    } else {
      EXPECT_GE(getProgressiveClockOf(2044), now);
      EXPECT_GE(stored, now);
    }
  }
}

TEST_F(ProgressiveModelTest, LayoutsShowTheMeterAndModel2001ItsClock) {
  setProgressiveClockOf(2001, now - 10);
  auto m = served(2001);
  MachineLayout* layout = m->buildLayout(0);
  uint32_t meter = layout->listE[0].startValue;
  EXPECT_GE(meter, 50'000'050u);
  // For model 2001 lastValue carries the clock itself. For 2003, checked next, it is 0 although
  // that model has a meter too.
  EXPECT_EQ(uint32_t(layout->listE[0].lastValue), now - 10);
  freeMachineLayout(layout);
  setProgressiveClockOf(2003, now);
  auto other = served(2003);
  layout = other->buildLayout(0);
  EXPECT_EQ(layout->listE[0].lastValue, 0);
  freeMachineLayout(layout);
  // The machine is a temporary and is gone at the end of this statement. The layout stays valid
  // after it and is freed on its own.
  layout = served(2006)->buildLayout(0);
  EXPECT_EQ(layout->countE, 0);
  freeMachineLayout(layout);
}

TEST_F(ProgressiveModelTest, AMeterPastItsLimitRestartsWhenTheObjectGoes) {
  struct Case {
    uint32_t secondsPastLimit;
    bool restarts;
  };
  // The meter needs (5,000,000 - 500,000) / 5 = 900,000 seconds to reach its limit. Standing
  // exactly on the limit must not restart it; one second more must.
  for (Case c : {Case{0, false}, Case{1, true}}) {
    // 2044: base 500,000, limit 5,000,000, 5 per second.
    uint32_t clock = now - 900'000 - c.secondsPastLimit;
    setProgressiveClockOf(2044, clock);
    // Builds the model and destroys it at once, with no play in between. What the file shows
    // afterwards comes from the model's going and not from a jackpot.
    served(2044).reset();
    uint32_t written = readProgressiveClock(path, 2044, currentTime() + 1);
    if (c.restarts)
      EXPECT_GE(written, now);
    else
      EXPECT_EQ(written, clock);
  }
}

// A model outside the server (the game client's, a tool's) reads every
// jackpot at its base and changes no clock, not even on a real jackpot or
// when it goes with the meter past its limit.
TEST_F(ProgressiveModelTest, AModelOnItsOwnLeavesTheServersClocksAlone) {
  uint32_t clock = now - 900'001;  // 2044's meter one second past its limit
  setProgressiveClockOf(2044, clock);
  flushProgressiveClocks();
  auto m = machine(2044);
  SpinRecord record = recordShowing(*m, {0x10, 0x10, 0x10});
  evaluationContext.coinsBet = 3;
  // Marks the play as a real one, so practice play can't be the reason why the clock stays
  // untouched.
  evaluationContext.practicePlay = 0;
  m->evaluate(&record);
  ASSERT_EQ(evaluationContext.progressiveHit, 1u);
  // Exactly the base, although the shared clock alone would give 500,000 + 900,001 * 5 =
  // 5,000,005.
  EXPECT_EQ(evaluationContext.progressiveAmount, 500'000u);
  MachineLayout* layout = m->buildLayout(0);
  EXPECT_EQ(layout->listE[0].startValue, 500'000u);
  freeMachineLayout(layout);
  // The model has to be gone before the clock is compared, since its end is the second moment at
  // which a served model would restart it.
  m.reset();
  EXPECT_EQ(getProgressiveClockOf(2044), clock);
  EXPECT_EQ(readProgressiveClock(path, 2044, currentTime() + 1), clock);
}

// ---------------------------------------------------------------------------
// Free spins of model 2014, played by the server.

TEST_F(ClassicFrameTest, Model2014PlaysTenFreeSpinsAndPaysThreeTimesTheirWins) {
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  SlotsPlayer player("spinner", &database);
  player.setCoinValue(1);
  player.setCredits(1000);
  player.createMachine(2014);
  // The play takes the trigger and ten more records, eleven in all, so the queue is filled well
  // beyond that.
  player.refillSpinQueue(20);
  const SlotsMachine& m = *player.currentMachine;
  // The next record shows the trigger 0x100, 0x200, 0x100.
  SpinRecord& next = player.spinQueue.front();
  // The front record is changed in place through the reference. 0x200 belongs on the middle reel
  // and 0x100 on the outer two; any stop showing the symbol will do.
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 22; ++s)
      if (m.symbolAt(r, s) == (r == 1 ? 0x200u : 0x100u)) next.stops[r] = int16_t(s);
  // What the ten records after it pay at three coins.
  uint32_t expected = 0;
  // Works out the free spins ahead of the play from the very records it will use, which is
  // possible because a record already carries its stops. Record 0, the trigger, is left out, so
  // expected holds nothing but the tripled wins of records 1 to 10.
  for (size_t i = 1; i <= 10; ++i) {
    evaluationContext.coinsBet = 3;
    player.currentMachine->evaluate(&player.spinQueue[i]);
    expected += 3 * evaluationContext.totalWin;
  }
  int32_t credits = player.credits;
  int32_t args[] = {110, 0, 3};
  std::optional<PlayResult> result = player.play(args, 3);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  EXPECT_EQ(result->win, expected);
  // With a coin value of 1 the credits show the sum directly: the three coins are paid once, for
  // the trigger, and the ten free spins cost nothing.
  EXPECT_EQ(player.credits, credits - 3 + int32_t(expected));
  // Eleven records were used, so a full queue shows that the play also refilled it.
  EXPECT_EQ(player.spinQueue.size(), 20u);
}

// Plays at random valid bets on every classic model, with forced outcomes
// now and then: the bankroll moves by exactly the wins (and jackpots) minus
// the bets.
TEST_F(ClassicFrameTest, MoneyMovesByExactlyWinsMinusBetsOnEveryModel) {
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  // The plain frame fixture loads no clocks, so this test brings its own file for the models with
  // meters. They are loaded again at the end, before the folder goes.
  loadProgressiveClocks(folder.file("csljp.dat"), currentTime());
  SlotsPlayer player("marathon", &database);
  player.setCoinValue(5);
  player.setForcedOutcomes(true);
  uint32_t choice = 17;
  forEachClassicModel([&](const ModelEntry& e) {
    // Brings in credits for each model anew, at most 5000 coins or what the bankroll covers. The
    // minimum is taken in 64 bits, so the cast to 32 bits can't lose anything.
    player.setCredits(int32_t(std::min<int64_t>(player.bankroll / player.coinValue, 5000)));
    player.createMachine(e.id);
    ASSERT_EQ(player.currentMachine->machineId, e.id);
    player.refillSpinQueue(e.id == 2014 ? 20 : 10);
    for (int i = 0; i < 40; ++i) {
      // A linear congruential step that wraps at 32 bits. Its fixed start of 17 gives the same row
      // of bets on every run.
      choice = choice * 1103515245u + 12345u;
      // The low bits of such a generator repeat quickly, so they are shifted out first. The first
      // step from 17 gives 1579902326, which shifted is 6171493; with a maxBet of 3 the remainder
      // is 1 and the bet 2 coins.
      int32_t coins = int32_t(1 + (choice >> 8) % e.maxBet);
      int32_t args[] = {110, 0, coins};
      int64_t before = player.bankroll;
      std::optional<PlayResult> result = player.play(args, 3);
      ASSERT_TRUE(result) << e.id;
      // The win is widened to a signed type before the bet is taken off, so a lost play comes out
      // negative: 3 coins at a value of 5 with no win move the bankroll by -15. A win of 40 on the
      // same bet moves it by 37 * 5 = 185.
      int64_t moved = (int64_t(result->win) - coins) * player.coinValue + result->progressiveAmount;
      ASSERT_EQ(player.bankroll - before, moved) << e.id << " coins " << coins;
      ASSERT_GE(player.credits, 0);
    }
  });
  loadProgressiveClocks("", currentTime());
}

// ---------------------------------------------------------------------------
// The return table: every model's exact figures, recomputed from the tables
// the server runs on, equal the checked-in table and lie in 0.88-0.98.

std::map<std::pair<uint32_t, uint32_t>, std::pair<double, double>> checkedInReturns() {
  // Reads the table into a map from model and bet to return and hit rate. The first line is a
  // heading and is skipped. Reading ends at the first row that isn't four numbers, and a file that
  // can't be opened gives an empty map, which the caller must check for.
  std::map<std::pair<uint32_t, uint32_t>, std::pair<double, double>> table;
  std::ifstream in(RETURN_TABLE_PATH);
  std::string line;
  std::getline(in, line);
  uint32_t model, bet;
  double ret, hit;
  while (in >> model >> bet >> ret >> hit) table[{model, bet}] = {ret, hit};
  return table;
}

TEST(ClassicReturn, EveryModelMatchesTheReturnTableAndLiesInTheBand) {
  auto table = checkedInReturns();
  ASSERT_FALSE(table.empty()) << RETURN_TABLE_PATH;
  std::printf("model  bet  return   hit rate\n");
  forEachClassicModel([&](const ModelEntry& e) {
    // One entry for each bet, with entry k standing for a bet of k + 1 coins.
    std::vector<Figures> figures = enumerateEveryBet(e, findClassicData(e.id)->strips);
    for (size_t k = 0; k < figures.size(); ++k) {
      uint32_t bet = uint32_t(k + 1);
      std::printf("%5u  %3u  %.4f   %.4f\n", e.id, bet, figures[k].returnToPlayer, figures[k].hitRate);
      auto found = table.find({e.id, bet});
      ASSERT_NE(found, table.end()) << e.id << " bet " << bet;
      // The margin is just over half a unit of the fourth decimal, the most that rounding to the
      // four printed decimals can move a figure. A return of 0.94996 printed as 0.9500 is off by
      // 0.00004 and passes.
      EXPECT_NEAR(figures[k].returnToPlayer, found->second.first, 5.1e-5) << e.id << " bet " << bet;
      EXPECT_NEAR(figures[k].hitRate, found->second.second, 5.1e-5) << e.id << " bet " << bet;
      EXPECT_GE(figures[k].returnToPlayer, 0.88) << e.id << " bet " << bet;
      EXPECT_LE(figures[k].returnToPlayer, 0.98) << e.id << " bet " << bet;
    }
  });
}

// Seeded plays through the model objects agree with the exact return.
TEST(ClassicReturn, SimulatedPlaysAgreeWithTheEnumeration) {
  constexpr int kPlays = 60000;
  startMachineRandom(424242);
  for (uint32_t id : {2002u, 2018u, 2024u}) {
    const ModelEntry& e = *findClassicModel(id);
    Figures exact = enumerateFigures(e, findClassicData(id)->strips, e.maxBet);
    std::unique_ptr<SlotsMachine> m(newMachine(id));
    // Set once before the loop, so the same full bet serves every play. Only the results in the
    // context are replaced from play to play.
    evaluationContext.coinsBet = evaluationContext.linesPlayed = e.maxBet;
    double paid = 0;
    for (int i = 0; i < kPlays; ++i) {
      SpinRecord* record = m->spin(false, nullptr);
      m->evaluate(record);
      paid += evaluationContext.totalWin;
      qSh::qMemory::free(record);
    }
    // Divides by the coins bet and not by the number of plays, which puts the result on the same
    // scale as returnToPlayer.
    double simulated = paid / (double(kPlays) * e.maxBet);
    // Half the width of a 99 percent confidence interval for the mean of kPlays plays. A variance
    // of 36 would give 2.576 * sqrt(36 / 60000), about 0.063. The fixed seed makes the outcome the
    // same on every run, so the remaining 1 percent doesn't show up as an occasional failure.
    double halfWidth = 2.576 * std::sqrt(exact.variance / kPlays);
    EXPECT_NEAR(simulated, exact.returnToPlayer, halfWidth) << id;
  }
  stopMachineRandom();
}

}  // namespace
