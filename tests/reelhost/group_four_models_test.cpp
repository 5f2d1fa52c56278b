// The group 4 video machines: their feature rules on the cases that decide
// them, their designed tables against what the member table states, every
// win combination forced and evaluated, the bounded client-reported bonus,
// play through the server, and the recorded returns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "groupFourMachines.h"
#include "groupFourReturns.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::groupFour;

namespace {

constexpr uint32_t kNeutral = 0x4000;  // a symbol that no row of any table names

struct Cell {
  int reel;  // 1-5
  int row;   // 0-2
  uint32_t symbol;
};

video::Window windowWith(const std::vector<Cell>& cells) {
  video::Window w{};
  for (auto& row : w.cells)
    for (uint32_t& c : row) c = kNeutral;
  for (const Cell& c : cells) w.cells[c.row][c.reel - 1] = c.symbol;
  return w;
}

// Randoms whose remainders the cases name; the others are 7.
std::vector<uint32_t> randomsWith(const std::vector<std::pair<int, uint32_t>>& values) {
  std::vector<uint32_t> r(kRandoms, 7);
  for (auto [i, v] : values) r[i] = v;
  return r;
}

EvaluationContext evaluated(uint32_t id, const video::Window& window, const std::vector<uint32_t>& randoms,
                            uint32_t betPerLine = 1, uint32_t lines = 9, uint32_t reported = 0) {
  EvaluationContext c{};
  c.betPerLine = betPerLine;
  c.linesPlayed = lines;
  c.requestBonus = reported;
  c.totalWin = 777;  // stale values the evaluation replaces
  c.featureValue = 55;
  c.featureCells = 0x7FFF;
  evaluateSpin(*findMember(id), *designedTablesOf(id), window, randoms.data(), c);
  return c;
}

// ---------------------------------------------------------------------------
// Feature rules: one row per case; the window holds only the named symbols.

struct FeatureCase {
  const char* name;
  uint32_t model;
  std::vector<Cell> cells;
  std::vector<std::pair<int, uint32_t>> randoms;
  uint32_t betPerLine;
  uint32_t totalWin;  // in credits, with nine lines played
};

// Total bet at one credit per line on nine lines: 9; at two credits: 18.
const FeatureCase kFeatureCases[] = {
    // 4007: 0x20 on reels 2, 3, 4 in three different rows starts the pick bonus.
    {"PickBonusAnyRows", 4007, {{2, 0, 0x20}, {3, 1, 0x20}, {4, 2, 0x20}}, {{0, 3}, {1, 45}, {2, 80}}, 1, 113 * 9},
    {"PickBonusNotOnReels123", 4007, {{1, 0, 0x20}, {2, 1, 0x20}, {3, 2, 0x20}}, {{0, 3}, {1, 45}, {2, 80}}, 1, 0},
    {"PickBonusEndsAfterAFiveTimesPick", 4007, {{2, 0, 0x20}, {3, 0, 0x20}, {4, 0, 0x20}}, {{0, 60}, {1, 3}}, 2,
     5 * 18},
    // 4008: the scatter on reels 1, 3, 5 pays its outcome's multiplier.
    {"ScatterOutcome", 4008, {{1, 2, 0x20}, {3, 0, 0x20}, {5, 1, 0x20}}, {{0, 20 + 9}}, 1, 12 * 9},
    // 4008 line bonus: 0x4 on reels 1-4 and 0x200 on reel 5 of line 1: base 40;
    // steps a (r2 % 3 = 1) and b (r3 % 3 = 1), not c (r4 % 3 = 0): 3 x 40.
    {"LineBonusSteps", 4008, {{1, 0, 0x4}, {2, 0, 0x4}, {3, 0, 0x4}, {4, 0, 0x4}, {5, 0, 0x200}},
     {{2, 1}, {3, 1}, {4, 0}}, 1, 3 * 40},
    // 4009: five scatter reels with r0 % 100 = 80 make six picks from r1..r6.
    {"SixScatterPicks", 4009, {{1, 0, 0x2}, {2, 0, 0x2}, {3, 0, 0x2}, {4, 0, 0x2}, {5, 0, 0x2}},
     {{0, 80}, {1, 4}, {2, 14}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 4}}, 1, (5 + 10 + 25 * 4) * 9},
    // 4010: draws 2, 2, 1 give four times the base; five draws of 2 give 32 times.
    {"DoublingTwice", 4010, {{1, 0, 0x1}, {2, 0, 0x1}, {3, 0, 0x1}}, {{0, 1}, {1, 1}, {2, 0}}, 1, 4 * 8},
    {"DoublingFiveTimes", 4010, {{1, 0, 0x1}, {2, 0, 0x1}, {3, 0, 0x1}},
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 1, 32 * 8},
    // 4011: reel 1 with 0x20 and four counted reels pays the bonus, not 15 x TB.
    {"BonusBeforeScatter", 4011, {{1, 0, 0x20}, {2, 0, 0x4}, {3, 1, 0x8}, {4, 2, 0x10}, {5, 0, 0x4}},
     {{0, 0}, {1, 1}, {2, 5}}, 1, (30 + 35 + 50) * 9},
    {"ScatterOfFourWithoutTheBonus", 4011, {{2, 0, 0x4}, {3, 1, 0x8}, {4, 2, 0x10}, {5, 0, 0x4}}, {}, 1, 15 * 9},
    // A scatter counted over all reels pays the same for reels 1, 2, 5 as for 3, 4, 5.
    {"ScatterReels125", 4014, {{1, 0, 0x10}, {2, 1, 0x10}, {5, 2, 0x10}}, {{0, 2}}, 1, 3 * 5 * 9},
    {"ScatterReels345", 4014, {{3, 0, 0x10}, {4, 1, 0x10}, {5, 2, 0x10}}, {{0, 2}}, 1, 3 * 5 * 9},
    // 4013 and 4018 share the scatter prizes: four reels, limits 17 and 56.
    {"ScatterPrizesFour", 4013, {{1, 0, 0x1}, {2, 0, 0x1}, {3, 0, 0x1}, {4, 0, 0x1}},
     {{0, 16}, {1, 17}, {2, 56}, {3, 99}}, 1, (5 + 10 + 25 + 25) * 9},
    {"ScatterPrizesThree", 4018, {{1, 0, 0x1}, {3, 0, 0x1}, {5, 0, 0x1}}, {{0, 84}, {1, 85}, {2, 95}}, 1,
     (5 + 10 + 25) * 9},
    {"BonusLadder", 4015, {{1, 0, 0x100}, {3, 1, 0x100}, {5, 2, 0x100}}, {{0, 34}}, 1, 9 * 9},
    {"ScatterPicksFour", 4016, {{1, 0, 0x40}, {2, 0, 0x40}, {4, 0, 0x40}, {5, 0, 0x40}}, {{0, 2}, {1, 0}}, 1,
     (30 + 20) * 9},
    // 4017: five 0x20 in a row from reel 1, q = 75: the third prize.
    {"LineBonusPrize", 4017, {{1, 0, 0x20}, {2, 0, 0x20}, {3, 0, 0x20}, {4, 0, 0x20}, {5, 0, 0x20}}, {{0, 75}}, 2,
     300 * 2},
    // 4019: line bonus of three symbols of the set, reel 4 carrying one too.
    {"LineBonusFour", 4019, {{1, 0, 0x20}, {2, 0, 0x40}, {3, 0, 0x80}, {4, 0, 0x100}}, {{0, 1}}, 1, 30},
    {"BonusOnReels135", 4020, {{1, 0, 0x1}, {3, 0, 0x1}, {5, 0, 0x1}}, {{0, 1}}, 1, 10 * 9},
    {"LineBonusOfTheMix", 4021, {{1, 0, 0x2}, {2, 0, 0x200}, {3, 0, 0x8}}, {{0, 95}}, 1, 8},
    // 4022: four reels of 0x40 and one of 0x80 pay five of any kind.
    {"FiveOfAnyKind", 4022, {{1, 0, 0x40}, {2, 0, 0x40}, {3, 0, 0x40}, {4, 0, 0x40}, {5, 1, 0x80}}, {}, 1, 50 * 9},
    {"FourOfAKind", 4022, {{1, 0, 0x80}, {2, 0, 0x80}, {3, 0, 0x80}, {4, 0, 0x80}}, {}, 1, 30 * 9},
    // 4023: kind A on reels 2-5 with 0x400 on reel 1: m x 75 x TB (m = 2 + r0 % 3).
    {"JoinedKindA", 4023, {{1, 0, 0x400}, {2, 0, 0x1}, {3, 1, 0x1}, {4, 2, 0x1}, {5, 0, 0x1}}, {{0, 2}}, 1,
     4 * 75 * 9},
    {"KindAWithoutReel5", 4023, {{1, 0, 0x400}, {2, 0, 0x1}, {3, 1, 0x1}, {4, 2, 0x1}}, {{0, 2}}, 1, 3 * 9},
    // 4024: five wilds pay the second table's top; its scatter pays directly.
    {"FiveWilds", 4024, {{1, 0, 0x8}, {2, 0, 0x8}, {3, 0, 0x8}, {4, 0, 0x8}, {5, 0, 0x8}}, {}, 2, 10000 * 2},
    {"ScatterOfFour", 4024, {{1, 0, 0x1}, {2, 1, 0x1}, {4, 2, 0x1}, {5, 0, 0x1}}, {}, 1, 25 * 9},
    {"KindBReplacesKindA", 4023, {{1, 1, 0x1}, {2, 0, 0x2}, {3, 1, 0x1}, {4, 2, 0x2}, {5, 0, 0x2}}, {}, 1, 2 * 9},
};

class FeatureCaseTest : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureCaseTest, PaysAsTheRulesSay) {
  const FeatureCase& c = GetParam();
  EvaluationContext result = evaluated(c.model, windowWith(c.cells), randomsWith(c.randoms), c.betPerLine);
  EXPECT_EQ(result.totalWin, c.totalWin);
}

INSTANTIATE_TEST_SUITE_P(GroupFour, FeatureCaseTest, ::testing::ValuesIn(kFeatureCases),
                         [](const ::testing::TestParamInfo<FeatureCase>& info) {
                           return std::to_string(info.param.model) + info.param.name;
                         });

// A top award on line 1 stays set when the later lines match no row.
TEST(GroupFourLines, ALaterLineWithoutAMatchLeavesTheTopAward) {
  video::Window w = windowWith({{1, 0, 0x40}, {2, 0, 0x40}, {3, 0, 0x40}, {4, 0, 0x40}, {5, 0, 0x40}});
  EvaluationContext c = evaluated(4007, w, randomsWith({}), 2);
  EXPECT_EQ(c.lineWins[0], 2500u * 2);
  EXPECT_EQ(c.totalWin, 2500u * 2);
  EXPECT_EQ(c.topAwardHit, 1u);
}

// Model 4024: a line that pays in its first table never reaches the wild
// table; one that pays nothing there is paid by the wild table.
TEST(GroupFourLines, Model4024SearchesItsWildTableOnlyWhenTheFirstPaysNothing) {
  const DesignedTables& t = *designedTablesOf(4024);
  EvaluationContext first = evaluated(4024, windowWith({{1, 0, 0x2}, {2, 0, 0x2}, {3, 0, 0x2}, {4, 0, 0x8}}),
                                      randomsWith({}));
  EXPECT_EQ(first.lineWins[0], t.pays.back().pay);  // three 0x2
  EvaluationContext wild = evaluated(4024, windowWith({{1, 0, 0x8}, {2, 0, 0x4}, {3, 0, 0x4}}), randomsWith({}));
  const video::LinePayRow* row = nullptr;
  for (const auto& r : t.secondPays)
    if (r.mask[0] == 0x8 && r.mask[1] == 0x4 && r.mask[2] == 0x4 && r.mask[3] == video::kAnySymbol) row = &r;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(wild.lineWins[0], row->pay);
  EXPECT_EQ(wild.topAwardHit, 0u);
  const WildDetail& detail = t.wildDetails[size_t(row - t.secondPays.data())];
  EXPECT_EQ(detail.firstWildReel, 1u);
  EXPECT_EQ(detail.wildFactor, 2u);
}

// With no line played the lines pay nothing, and the features still run.
TEST(GroupFourLines, NoLinePlayedStillRunsTheFeatures) {
  video::Window w = windowWith({{1, 0, 0x40}, {2, 0, 0x40}, {3, 0, 0x40}, {4, 0, 0x40}, {5, 0, 0x40}});
  EvaluationContext c = evaluated(4007, w, randomsWith({}), 1, 0);
  EXPECT_EQ(c.totalWin, 0u);
  EXPECT_EQ(c.topAwardHit, 0u);
  EXPECT_EQ(c.featureValue, 0u);  // replaced, not left from before
  // A line count above the set plays the nine lines and reads nothing beyond.
  EvaluationContext more = evaluated(4007, w, randomsWith({}), 1, 15);
  EXPECT_EQ(more.totalWin, 2500u);
  EXPECT_EQ(more.lineWins[9], 0u);
}

// 4012's bonus game is the client's: the server pays what the client reports
// only on a spin that shows the bonus, and at most 25 times the total bet.
TEST(GroupFourReportedBonus, IsPaidOnlyOnABonusSpinAndNeverAboveItsLimit) {
  video::Window bonus = windowWith({{1, 0, 0x200}, {3, 2, 0x200}, {5, 1, 0x200}});
  video::Window plain = windowWith({{1, 0, 0x200}, {3, 2, 0x200}});
  struct Case {
    const video::Window* window;
    uint32_t reported;
    uint32_t win;
  } cases[] = {
      {&bonus, 0, 0}, {&bonus, 120, 120}, {&plain, 120, 0}, {&bonus, 0xFFFFFFFF, 25 * 45}, {&bonus, 25 * 45 + 1, 25 * 45},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluated(4012, *c.window, randomsWith({}), 5, 9, c.reported).totalWin, c.win) << c.reported;
}

// The cells framed for a win off the lines: those of the scatters and
// triggers that paid or started a bonus, on the reels and rows the rule
// counts; none for a scatter too short to pay or a bonus started on a line.
TEST(GroupFourFeatureCells, AreThoseOfTheScattersAndTriggersThatPaid) {
  using videoWindows::cellsAt;
  struct Case {
    const char* what;
    uint32_t model;
    std::vector<Cell> cells;
    uint32_t reported;
    uint32_t featureCells;
  };
  const Case cases[] = {
      {"4007 reels 2-4, both cells of reel 3, not reel 1", 4007,
       {{1, 0, 0x20}, {2, 0, 0x20}, {3, 1, 0x20}, {3, 2, 0x20}, {4, 2, 0x20}}, 0,
       cellsAt({{2, 0}, {3, 1}, {3, 2}, {4, 2}})},
      {"4007 reels 1-3 start nothing", 4007, {{1, 0, 0x20}, {2, 1, 0x20}, {3, 2, 0x20}}, 0, 0},
      {"4008 scatter on reels 1, 3, 5, not reel 2", 4008, {{1, 2, 0x20}, {2, 0, 0x20}, {3, 0, 0x20}, {5, 1, 0x20}}, 0,
       cellsAt({{1, 2}, {3, 0}, {5, 1}})},
      // A bonus a line starts pays off the line: the line's cells on the reels
      // its rule counted are framed.
      {"4008 line bonus, reel 5's 0x200 raising it", 4008,
       {{1, 0, 0x4}, {2, 0, 0x4}, {3, 0, 0x4}, {4, 0, 0x4}, {5, 0, 0x200}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      {"4008 line bonus, reel 4's 0x200 but not reel 5", 4008,
       {{1, 0, 0x4}, {2, 0, 0x4}, {3, 0, 0x4}, {4, 0, 0x200}, {5, 0, 0x4}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}})},
      {"4008 line bonus on the bent fourth line", 4008, {{1, 1, 0x4}, {2, 0, 0x4}, {3, 2, 0x4}}, 0,
       cellsAt({{1, 1}, {2, 0}, {3, 2}})},
      {"4008 line bonus and scatter", 4008,
       {{1, 0, 0x4}, {2, 0, 0x4}, {3, 0, 0x4}, {1, 2, 0x20}, {3, 2, 0x20}, {5, 2, 0x20}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {1, 2}, {3, 2}, {5, 2}})},
      {"4009 scatter picks", 4009, {{1, 0, 0x2}, {2, 2, 0x2}, {4, 0, 0x2}, {4, 1, 0x2}}, 0,
       cellsAt({{1, 0}, {2, 2}, {4, 0}, {4, 1}})},
      {"4009 two scatter reels", 4009, {{1, 0, 0x2}, {4, 0, 0x2}, {4, 1, 0x2}}, 0, 0},
      {"4009 line bonus", 4009, {{1, 0, 0x4}, {2, 0, 0x4}, {3, 0, 0x4}}, 0, cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"4009 line bonus of five", 4009, {{1, 2, 0x4}, {2, 2, 0x4}, {3, 2, 0x4}, {4, 2, 0x4}, {5, 2, 0x4}}, 0,
       cellsAt({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}})},
      {"4010 scatter", 4010, {{2, 0, 0x20}, {3, 1, 0x20}, {5, 2, 0x20}}, 0, cellsAt({{2, 0}, {3, 1}, {5, 2}})},
      {"4010 doubling line bonus", 4010, {{1, 0, 0x1}, {2, 0, 0x1}, {3, 0, 0x1}}, 0, cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"4010 doubling line bonus of four", 4010, {{1, 1, 0x2}, {2, 1, 0x2}, {3, 1, 0x2}, {4, 1, 0x2}}, 0,
       cellsAt({{1, 1}, {2, 1}, {3, 1}, {4, 1}})},
      {"4011 bonus: 0x20 of reel 1 and the counted cells", 4011,
       {{1, 0, 0x20}, {2, 0, 0x4}, {2, 1, 0x20}, {3, 1, 0x8}, {4, 2, 0x10}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 1}, {4, 2}})},
      {"4011 scatter of four", 4011, {{2, 0, 0x4}, {3, 1, 0x8}, {4, 2, 0x10}, {5, 0, 0x4}}, 0,
       cellsAt({{2, 0}, {3, 1}, {4, 2}, {5, 0}})},
      {"4011 three without the bonus pay nothing", 4011, {{2, 0, 0x4}, {3, 1, 0x8}, {4, 2, 0x10}}, 0, 0},
      {"4011 0x20 with two counted reels", 4011, {{1, 0, 0x20}, {2, 0, 0x4}, {3, 1, 0x8}}, 0, 0},
      {"4012 a paid bonus, not reel 2", 4012, {{1, 0, 0x200}, {2, 0, 0x200}, {3, 2, 0x200}, {5, 1, 0x200}}, 120,
       cellsAt({{1, 0}, {3, 2}, {5, 1}})},
      {"4012 a reported bonus of 0", 4012, {{1, 0, 0x200}, {3, 2, 0x200}, {5, 1, 0x200}}, 0, 0},
      {"4012 a bonus without reel 5", 4012, {{1, 0, 0x200}, {3, 2, 0x200}}, 120, 0},
      {"4013 scatter prizes", 4013, {{1, 0, 0x1}, {3, 1, 0x1}, {5, 2, 0x1}}, 0, cellsAt({{1, 0}, {3, 1}, {5, 2}})},
      {"4018 two scatter reels", 4018, {{1, 0, 0x1}, {1, 1, 0x1}, {5, 2, 0x1}}, 0, 0},
      {"4014 scatter with multiplier", 4014, {{1, 0, 0x10}, {2, 1, 0x10}, {5, 2, 0x10}}, 0,
       cellsAt({{1, 0}, {2, 1}, {5, 2}})},
      {"4015 bonus on reels 1, 3, 5, not reel 4", 4015, {{1, 0, 0x100}, {3, 1, 0x100}, {4, 1, 0x100}, {5, 2, 0x100}}, 0,
       cellsAt({{1, 0}, {3, 1}, {5, 2}})},
      {"4015 reels 1 and 3", 4015, {{1, 0, 0x100}, {3, 1, 0x100}, {4, 1, 0x100}}, 0, 0},
      {"4016 scatter picks", 4016, {{1, 0, 0x40}, {2, 0, 0x40}, {4, 0, 0x40}, {5, 0, 0x40}}, 0,
       cellsAt({{1, 0}, {2, 0}, {4, 0}, {5, 0}})},
      {"4016 two scatter reels", 4016, {{1, 0, 0x40}, {2, 0, 0x40}}, 0, 0},
      {"4017 scatter", 4017, {{1, 1, 0x2}, {2, 1, 0x2}, {3, 1, 0x2}}, 0, cellsAt({{1, 1}, {2, 1}, {3, 1}})},
      {"4017 line bonus", 4017, {{1, 0, 0x20}, {2, 0, 0x20}, {3, 0, 0x20}, {4, 0, 0x20}, {5, 0, 0x20}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      {"4019 scatter", 4019, {{1, 0, 0x1}, {4, 0, 0x1}, {5, 0, 0x1}}, 0, cellsAt({{1, 0}, {4, 0}, {5, 0}})},
      {"4019 line bonus", 4019, {{1, 0, 0x20}, {2, 0, 0x40}, {3, 0, 0x80}, {4, 0, 0x100}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}})},
      // A symbol of both kinds: the line pays three 0x200 and is framed as a
      // line win, so its bonus adds no cell.
      {"4019 line bonus on a line that pays", 4019, {{1, 0, 0x220}, {2, 0, 0x220}, {3, 0, 0x220}}, 0, 0},
      {"4020 bonus on reels 1, 3, 5", 4020, {{1, 0, 0x1}, {3, 0, 0x1}, {5, 0, 0x1}}, 0,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"4021 scatter", 4021, {{2, 2, 0x4}, {3, 2, 0x4}, {4, 2, 0x4}}, 0, cellsAt({{2, 2}, {3, 2}, {4, 2}})},
      {"4021 line bonus", 4021, {{1, 0, 0x2}, {2, 0, 0x200}, {3, 0, 0x8}}, 0, cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      // Each reel counts its first cell of a kind: reel 1's 0x80 below its 0x40 does not count.
      {"4022 four of a kind", 4022, {{1, 0, 0x40}, {1, 1, 0x80}, {2, 0, 0x40}, {3, 2, 0x40}, {4, 0, 0x40}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 2}, {4, 0}})},
      {"4022 five of any kind", 4022, {{1, 0, 0x40}, {2, 0, 0x40}, {3, 0, 0x40}, {4, 0, 0x40}, {5, 1, 0x80}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}})},
      {"4022 three reels pay nothing", 4022, {{1, 0, 0x40}, {2, 0, 0x40}, {3, 0, 0x40}}, 0, 0},
      {"4023 joined kind A", 4023, {{1, 0, 0x400}, {2, 0, 0x1}, {3, 1, 0x1}, {4, 2, 0x1}, {5, 0, 0x1}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 0}})},
      {"4023 the join makes a third reel", 4023, {{1, 2, 0x400}, {3, 1, 0x1}, {5, 0, 0x1}}, 0,
       cellsAt({{1, 2}, {3, 1}, {5, 0}})},
      {"4023 no join without reel 5", 4023, {{1, 0, 0x400}, {2, 0, 0x1}, {3, 1, 0x1}, {4, 2, 0x1}}, 0,
       cellsAt({{2, 0}, {3, 1}, {4, 2}})},
      {"4023 kind B replaces kind A", 4023, {{1, 1, 0x1}, {2, 0, 0x2}, {3, 1, 0x1}, {4, 2, 0x2}, {5, 0, 0x2}}, 0,
       cellsAt({{2, 0}, {4, 2}, {5, 0}})},
      // Kind B pays, multiplied by the join of reel 5's kind A.
      {"4023 kind B joined by kind A", 4023, {{1, 0, 0x400}, {2, 0, 0x2}, {3, 0, 0x2}, {4, 0, 0x2}, {5, 1, 0x1}}, 0,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}})},
      {"4023 two reels of a kind", 4023, {{1, 0, 0x400}, {2, 0, 0x1}, {5, 0, 0x2}}, 0, 0},
      {"4024 scatter", 4024, {{1, 0, 0x1}, {2, 1, 0x1}, {4, 2, 0x1}, {5, 0, 0x1}}, 0,
       cellsAt({{1, 0}, {2, 1}, {4, 2}, {5, 0}})},
      {"4024 five wilds on a line", 4024, {{1, 0, 0x8}, {2, 0, 0x8}, {3, 0, 0x8}, {4, 0, 0x8}, {5, 0, 0x8}}, 0, 0},
      {"4025 scatter", 4025, {{3, 0, 0x100}, {4, 1, 0x100}, {5, 2, 0x100}}, 0, cellsAt({{3, 0}, {4, 1}, {5, 2}})},
      {"4025 two scatter reels", 4025, {{4, 1, 0x100}, {5, 2, 0x100}}, 0, 0},
  };
  for (const Case& c : cases) {
    EvaluationContext result = evaluated(c.model, windowWith(c.cells), randomsWith({}), 1, 9, c.reported);
    EXPECT_EQ(result.featureCells, c.featureCells) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Designed tables against the member table.

struct Stated {
  uint32_t id;
  uint32_t lengths[5];
  uint32_t rows;
  uint32_t mask;
  uint32_t categories[4];
  uint32_t anyRows;
  double topPay;
  uint32_t payRows;
  uint32_t tableTop;
  uint32_t topRow;
};

const Stated kStated[] = {
    {4007, {47, 51, 51, 51, 47}, 33, 1023, {1, 16, 12, 4}, 1, 2500, 32, 2500, 0},
    {4008, {52, 49, 52, 49, 52}, 51, 1023, {1, 21, 18, 11}, 1, 7500, 45, 7500, 7},
    {4009, {52, 52, 52, 52, 52}, 52, 2047, {1, 22, 20, 9}, 16, 5000, 33, 5000, 0},
    {4010, {51, 51, 51, 51, 51}, 48, 1023, {1, 18, 14, 15}, 16, 1750, 20, 800, 4},
    {4011, {48, 42, 42, 42, 42}, 31, 1023, {1, 10, 16, 4}, 11, 4000, 20, 4000, 0},
    {4012, {37, 34, 37, 34, 37}, 32, 1023, {1, 15, 10, 6}, 1, 5000, 31, 5000, 0},
    {4013, {51, 51, 51, 51, 51}, 48, 1023, {1, 22, 20, 5}, 16, 7000, 32, 7000, 0},
    {4014, {51, 51, 51, 51, 51}, 50, 1023, {1, 21, 19, 9}, 16, 5000, 34, 5000, 0},
    {4015, {46, 42, 46, 42, 46}, 61, 1023, {1, 28, 20, 12}, 1, 5000, 60, 5000, 0},
    {4016, {52, 52, 52, 52, 52}, 61, 1023, {1, 27, 24, 9}, 16, 5000, 45, 5000, 0},
    {4017, {33, 33, 33, 33, 33}, 51, 1023, {1, 23, 22, 5}, 16, 10000, 23, 10000, 0},
    {4018, {51, 51, 51, 51, 51}, 48, 1023, {1, 23, 19, 5}, 16, 5000, 32, 5000, 0},
    {4019, {45, 45, 45, 45, 45}, 38, 1023, {1, 10, 12, 15}, 16, 2000, 19, 2000, 0},
    {4020, {56, 51, 56, 51, 56}, 61, 2047, {1, 25, 20, 15}, 1, 4000, 60, 4000, 0},
    {4021, {36, 36, 36, 36, 36}, 51, 1023, {1, 23, 21, 6}, 16, 8000, 23, 8000, 0},
    {4022, {32, 32, 32, 32, 32}, 48, 1023, {1, 17, 22, 8}, 24, 7500, 24, 7500, 0},
    {4023, {46, 45, 45, 45, 45}, 74, 2047, {1, 16, 26, 31}, 46, 2000, 28, 2000, 0},
    {4024, {40, 40, 40, 40, 40}, 210, 2047, {1, 151, 34, 24}, 16, 10000, 21, 0, 0},
    {4025, {47, 47, 47, 47, 47}, 91, 1023, {1, 33, 34, 23}, 16, 5000, 58, 5000, 0},
};

std::unique_ptr<SlotsMachine> machine(uint32_t id) { return std::unique_ptr<SlotsMachine>(newMachine(id)); }

TEST(GroupFourTables, EveryModelHasTheStatedReelsCombinationsAndPayTable) {
  for (const Stated& s : kStated) {
    SCOPED_TRACE(s.id);
    const DesignedTables* t = designedTablesOf(s.id);
    if (!t) continue;  // not built yet
    auto m = machine(s.id);
    ASSERT_EQ(m->machineId, s.id);
    EXPECT_EQ(m->maxBet, 45);
    EXPECT_EQ(m->lineCount, 9);
    EXPECT_EQ(m->presetRows, 0u);
    EXPECT_EQ(m->comboSymbolMask, s.mask);
    EXPECT_EQ(m->winComboCount, s.rows);
    EXPECT_EQ(m->topPay, s.topPay);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m->combosPerCategory[k], s.categories[k]) << "category " << k + 1;
    uint32_t anyRows = 0, longest = 0;
    for (uint32_t i = 0; i < m->winComboCount; ++i) anyRows += m->winCombos[i].anyRow;
    EXPECT_EQ(anyRows, s.anyRows);
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(m->reelLengths[r], s.lengths[r]);
      longest = std::max(longest, s.lengths[r]);
      // Every stop weighs 1, so the total weight is the reel's length.
      for (uint32_t stop = 0; stop < s.lengths[r]; ++stop) {
        const ReelStop& rs = m->strips[r * m->stripStride + stop];
        ASSERT_EQ(rs.weight, 1);
        ASSERT_EQ(rs.cumulativeWeight, stop + 1);
        ASSERT_NE(rs.symbolBits & s.mask, 0u);
        ASSERT_EQ(rs.symbolBits & ~s.mask, 0u);
      }
    }
    EXPECT_EQ(m->stripStride, longest);
    ASSERT_EQ(t->pays.size(), s.payRows);
    uint32_t top = 0;
    for (const auto& row : t->pays) top = std::max(top, row.pay);
    if (s.tableTop) {
      EXPECT_EQ(top, s.tableTop);
      EXPECT_EQ(t->pays[s.topRow].pay, s.tableTop);
      EXPECT_EQ(findMember(s.id)->topPay, s.tableTop);
    }
    // Scatter and bonus rows stand before every line row.
    bool lineSeen = false;
    for (const WinCombo& c : t->combos) {
      if (c.anyRow) {
        EXPECT_FALSE(lineSeen);
      }
      lineSeen = lineSeen || !c.anyRow;
    }
  }
}

TEST(GroupFourTables, Model4007KeepsItsStatedRows) {
  const auto pays = designedTablesOf(4007)->pays;
  const uint32_t A = video::kAnySymbol;
  const video::LinePayRow expected[] = {
      {{0x40, 0x40, 0x40, 0x40, 0x40}, 2500}, {{0x40, 0x40, 0x40, 0x40, A}, 250}, {{0x40, 0x40, 0x40, A, A}, 50},
      {{0x40, 0x40, A, A, A}, 10},            {{0x2, 0x2, 0x2, 0x2, 0x2}, 750},    {{0x2, 0x2, 0x2, 0x2, A}, 150},
      {{0x2, 0x2, 0x2, A, A}, 40},            {{0x2, 0x2, A, A, A}, 5},            {{0x1, 0x1, 0x1, 0x1, 0x1}, 500},
      {{0x1, 0x1, 0x1, 0x1, A}, 75},          {{0x1, 0x1, 0x1, A, A}, 20},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(pays[i].pay, expected[i].pay) << i;
    for (int r = 0; r < 5; ++r) EXPECT_EQ(pays[i].mask[r], expected[i].mask[r]) << i;
  }
  const video::LinePayRow& last = pays.back();
  EXPECT_EQ(last.pay, 2u);
  EXPECT_EQ(last.mask[0], 0x380u);
  const WinCombo& bonus = designedTablesOf(4007)->combos[0];
  EXPECT_EQ(bonus.anyRow, 1u);
  EXPECT_EQ(bonus.pay, 40.0);
  EXPECT_EQ(payCategory(bonus.pay), 3);
}

// Reel 1's joining symbol of 4023 stands more than two stops from every 0x1
// and 0x2, so reel 1 never shows both in one window.
TEST(GroupFourTables, Model4023KeepsItsJoiningSymbolApart) {
  auto m = machine(4023);
  int length = int(m->reelLengths[0]);
  int joins = 0;
  for (int s = 0; s < length; ++s) {
    if (m->symbolAt(0, s) != 0x400) continue;
    ++joins;
    for (int d = -2; d <= 2; ++d) EXPECT_EQ(m->symbolAt(0, s + d) & 0x3, 0u) << s + d;
  }
  EXPECT_EQ(joins, 1);
}

// ---------------------------------------------------------------------------
// Forced outcomes: every combination of every table.

class ForcedComboTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachineRandom(20261214); }
};

// What a forced record shows on line 1 and pays.
struct Forced {
  EvaluationContext result;
  uint32_t line1[5];
};

Forced forceAndEvaluate(SlotsMachine& m, int index) {
  SpinRecord record{};
  for (int32_t& v : record.randoms) v = int32_t(machineRandom->rand(0));
  m.stopsForWinCombo(index, &record);
  evaluationContext.betPerLine = 1;
  evaluationContext.linesPlayed = 9;
  evaluationContext.requestBonus = 25 * 9;
  m.evaluate(&record);
  Forced f{evaluationContext, {}};
  for (int r = 0; r < 5; ++r) f.line1[r] = evaluationContext.symbolGrid[0][r];
  return f;
}

// A line combination stands on line 1 and pays its own row there; a scatter
// or bonus combination starts its feature. A mixed row whose symbols also
// make an earlier row is drawn again, and the fifth try stands: such a draw
// still shows the row's symbols on line 1 and pays, but may pay the earlier
// row, so a row must land exactly in most draws rather than in all.
TEST_F(ForcedComboTest, EveryCombinationOfEveryTableLandsItsRow) {
  constexpr int kDraws = 12;
  for (const DesignedTables& t : designedTables()) {
    auto m = machine(t.id);
    for (uint32_t i = 0; i < m->winComboCount; ++i) {
      const WinCombo& c = m->winCombos[i];
      int exact = 0;
      for (int draw = 0; draw < kDraws; ++draw) {
        Forced f = forceAndEvaluate(*m, int(i));
        SCOPED_TRACE(std::to_string(t.id) + " row " + std::to_string(i) + " draw " + std::to_string(draw));
        uint32_t lines = 0;
        for (uint32_t w : f.result.lineWins) lines += w;
        if (c.anyRow) {
          ASSERT_GT(f.result.totalWin - lines, 0u) << "the feature did not start";
          ++exact;
          continue;
        }
        ASSERT_TRUE(reelMasksMatch(f.line1, &c, 5));
        ASSERT_GT(f.result.totalWin, 0u);
        if (m->findWinCombo(f.line1) != int(i)) continue;
        ++exact;
        if (c.evaluationWords[0] == 0) ASSERT_EQ(f.result.lineWins[0], uint32_t(c.pay));
        else ASSERT_GT(f.result.featureCount, 0u) << "the line bonus did not start";
      }
      EXPECT_GE(exact, kDraws - 2) << t.id << " row " << i;
    }
  }
}

TEST_F(ForcedComboTest, CategoryOneIsAlwaysTheTopRow) {
  for (const DesignedTables& t : designedTables()) {
    auto m = machine(t.id);
    for (int draw = 0; draw < 5; ++draw) {
      SpinRecord record{};
      m->forceWinCategory(1, &record);
      evaluationContext.betPerLine = 1;
      evaluationContext.linesPlayed = 9;
      m->evaluate(&record);
      int row = m->findWinCombo(evaluationContext.symbolGrid[0]);
      ASSERT_LT(row, int(m->winComboCount));
      EXPECT_EQ(m->winCombos[row].pay, m->topPay) << t.id;
    }
  }
}

// Model 4007 forced to category 2 gives one of the sixteen rows of pay 50 or
// more other than its top award, each about as often as the others.
TEST_F(ForcedComboTest, Model4007CategoryTwoSpreadsOverItsSixteenRows) {
  auto m = machine(4007);
  std::map<int, int> seen;
  constexpr int kDraws = 3200;
  for (int draw = 0; draw < kDraws; ++draw) {
    SpinRecord record{};
    m->forceWinCategory(2, &record);
    uint32_t line[5];
    for (int r = 0; r < 5; ++r) line[r] = m->symbolAt(r, record.stops[r]);
    int row = m->findWinCombo(line);
    ASSERT_LT(row, int(m->winComboCount));
    EXPECT_GE(m->winCombos[row].pay, 50.0);
    EXPECT_LT(m->winCombos[row].pay, m->topPay);
    ++seen[row];
  }
  EXPECT_EQ(seen.size(), 16u);
  for (auto [row, count] : seen) EXPECT_NEAR(count, kDraws / 16, 80) << row;
}

// A scatter combination needs its symbols in some row of the window only:
// the forced stops put them in every row over a few draws.
TEST_F(ForcedComboTest, ScatterSymbolsLandInEveryRowOfTheWindow) {
  auto m = machine(4014);
  std::set<int> rows;
  for (int draw = 0; draw < 60; ++draw) {
    Forced f = forceAndEvaluate(*m, 0);  // five 0x10
    for (int r = 0; r < 5; ++r)
      for (int row = 0; row < 3; ++row)
        if (f.result.symbolGrid[row][r] & 0x10) rows.insert(row);
  }
  EXPECT_EQ(rows, (std::set<int>{0, 1, 2}));
}

// ---------------------------------------------------------------------------
// Through the server: layouts and plays.

TEST(GroupFourPlay, LayoutsDescribeTheDesignedReels) {
  startMachineRandom(99);
  for (const DesignedTables& t : designedTables()) {
    auto m = machine(t.id);
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    const Presentation& p = findMember(t.id)->presentation;
    EXPECT_EQ(layout->machineId, int16_t(t.id));
    EXPECT_EQ(layout->countA, 11);
    EXPECT_EQ(layout->countB, 23);
    EXPECT_EQ(layout->countC, 4);
    EXPECT_EQ(layout->countD, 5);
    EXPECT_EQ(layout->countE, 0);
    EXPECT_EQ(layout->layoutWord4, 42);
    EXPECT_EQ(layout->layoutWord9, 400);
    EXPECT_EQ(layout->layoutWord10, 500);
    EXPECT_EQ(layout->maxCoinsPerLine, 5);
    EXPECT_EQ(layout->layoutLineCount, 9);
    ASSERT_EQ(layout->reelCount, 5);
    std::set<int16_t> pictures;
    for (int r = 0; r < 5; ++r) {
      const ReelLayout& reel = layout->reels[r];
      EXPECT_EQ(reel.head.kind, 1);
      EXPECT_EQ(reel.head.index, 5);
      EXPECT_EQ(reel.widthLarge, p.windowWidths[2]);
      EXPECT_EQ(reel.heightMiddle, p.windowHeights[1]);
      ASSERT_EQ(reel.stopCount, int16_t(t.lengths[r]));
      for (int s = 0; s < reel.stopCount; ++s) {
        EXPECT_EQ(reel.stopEntries[s].symbolBits, int32_t(m->symbolAt(r, s)));
        EXPECT_EQ(reel.stopEntries[s].heightLarge, p.stopHeights[2]);
        pictures.insert(reel.stopEntries[s].picture);
      }
    }
    EXPECT_EQ(int(pictures.size()), p.symbolPictures) << t.id;
    freeMachineLayout(layout);
  }
}

// Plays at random valid bets on every built model with forced outcomes now
// and then: the bankroll moves by exactly the wins minus the bets.
TEST(GroupFourPlay, MoneyMovesByExactlyWinsMinusBetsOnEveryModel) {
  startMachineRandom(4242);
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  SlotsPlayer player("liner", &database);
  player.setCoinValue(5);
  player.setForcedOutcomes(true);
  uint32_t choice = 17;
  for (const DesignedTables& t : designedTables()) {
    player.setCredits(int32_t(std::min<int64_t>(player.bankroll / player.coinValue, 5000)));
    player.createMachine(t.id);
    ASSERT_EQ(player.currentMachine->machineId, t.id);
    player.refillSpinQueue(10);
    for (int i = 0; i < 40; ++i) {
      choice = choice * 1103515245u + 12345u;
      int32_t perLine = int32_t(1 + (choice >> 8) % 5);
      int32_t lines = int32_t(1 + (choice >> 16) % 9);
      int32_t args[] = {110, 0, perLine, lines, 1000000};
      int64_t before = player.bankroll;
      std::optional<PlayResult> result = player.play(args, 5);
      ASSERT_TRUE(result) << t.id;
      int64_t moved = (int64_t(result->win) - perLine * lines) * player.coinValue;
      ASSERT_EQ(player.bankroll - before, moved) << t.id;
    }
  }
}

// ---------------------------------------------------------------------------
// Returns: the recorded table, re-checked by a shorter seeded simulation.

std::map<uint32_t, SimulatedReturn> recordedReturns() {
  std::string path = RETURN_TABLE_PATH;
  path.replace(path.rfind("returns.txt"), std::string::npos, "group4/returns.txt");
  std::ifstream in(path);
  std::map<uint32_t, SimulatedReturn> table;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    SimulatedReturn r;
    if (parseReturnLine(line, r)) table[r.id] = r;
  }
  return table;
}

TEST(GroupFourReturn, EveryModelLiesInTheBandAndAShortRunAgrees) {
  auto recorded = recordedReturns();
  constexpr uint64_t kShortRun = 60000;
  std::printf("model  recorded  +-99%%   short run  +-99%%   lines   hit rate\n");
  for (uint32_t id : returnModels()) {
    ASSERT_TRUE(recorded.count(id)) << "model " << id << " is missing from the return table";
    const SimulatedReturn& r = recorded[id];
    EXPECT_GE(r.total(), 0.88) << id;
    EXPECT_LE(r.total(), 0.98) << id;
    EXPECT_LE(r.halfWidth, 0.005) << id;
    EXPECT_NEAR(exactLineReturn(id), r.lineReturn, 1e-4) << id;
    SimulatedReturn s = simulateReturn(id, kShortRun, 7);
    double allowed = std::sqrt(s.halfWidth * s.halfWidth + r.halfWidth * r.halfWidth);
    EXPECT_NEAR(s.total(), r.total(), allowed) << id;
    double hitAllowed = std::sqrt(s.hitHalfWidth * s.hitHalfWidth + r.hitHalfWidth * r.hitHalfWidth);
    EXPECT_NEAR(s.hitRate, r.hitRate, hitAllowed) << id;
    std::printf("%5u  %.4f  %.4f  %.4f  %.4f  %.4f  %.4f\n", id, r.total(), r.halfWidth, s.total(), s.halfWidth,
                r.lineReturn, r.hitRate);
  }
}

}  // namespace
