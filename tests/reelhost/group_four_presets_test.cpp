// The group 4 video machines with preset tables: line pays with their
// variants (the ninth line, tables searched in turn, two-bit symbols, coin
// columns) and their features, evaluated on chosen windows.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "groupFourPresets.h"
#include "playerDatabase.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "videoData.h"
#include "videoModelTable.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::video;
using namespace videoWindows;

namespace {

constexpr uint32_t N = kNothing;

uint32_t freeSpins(const EvaluationContext& c) { return c.freeSpinsWon; }

struct Case {
  const char* what;
  uint32_t model;
  Window window;
  uint32_t betPerLine;
  uint32_t choice;
  Randoms randoms;
  uint32_t (*read)(const EvaluationContext&);
  uint32_t expected;
};

class GroupFourPresets : public testing::TestWithParam<Case> {};

TEST_P(GroupFourPresets, PayWhatTheRulesSay) {
  const Case& c = GetParam();
  EvaluationContext context{};
  context.betPerLine = c.betPerLine;
  context.linesPlayed = 9;
  context.requestBonus = c.choice;
  findVideoModel(c.model)->evaluate(c.window, c.randoms, context);
  EXPECT_EQ(c.read(context), c.expected) << c.what;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::to_string(info.param.model) + "_" + std::to_string(info.index);
}

const Randoms kOnes = randomsWith({});

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFourPresets,
    testing::Values(
        // 4001: five 0x2 is the top row on any line, worth four times as much on the ninth.
        Case{"4001 five 0x2 on line 1", 4001, windowOfRows({{2, 2, 2, 2, 2}}), 1, 0, kOnes, total, 2500},
        Case{"4001 five 0x2 on line 1 is the top", 4001, windowOfRows({{2, 2, 2, 2, 2}}), 1, 0, kOnes, top, 1},
        Case{"4001 five 0x2 on line 9", 4001, windowOfRows({{N, N, 2, N, N}, {N, N, N, 2, 2}, {2, 2, N, N, N}}), 2,
             0, kOnes, ninthLine, 20000},
        // The same window: line 3 shows two 0x2 (10 a credit) beside the ninth line.
        Case{"4001 line 9 and line 3", 4001, windowOfRows({{N, N, 2, N, N}, {N, N, N, 2, 2}, {2, 2, N, N, N}}), 2, 0,
             kOnes, total, 20000 + 2 * 10},
        // The bonus on consecutive reels, in any rows, times the total bet of 9.
        Case{"4001 bonus on reels 1-3", 4001, windowOfRows({{1, N, N, N, N}, {N, 1, N, N, N}, {N, N, 1, N, N}}), 1, 0,
             kOnes, feature, 3 * 9},
        Case{"4001 bonus on reels 1-4", 4001, windowOfRows({{1, 1, 1, 1, N}}), 1, 0, randomsWith({{0, 7}}), feature,
             25 * 9},
        Case{"4001 bonus on five reels, set 0", 4001, windowOfRows({{1, 1, 1, 1, 1}}), 1, 0, randomsWith({{0, 6}}),
             feature, 100 * 9},
        Case{"4001 bonus on five reels, set 1", 4001, windowOfRows({{1, 1, 1, 1, 1}}), 1, 0, randomsWith({{0, 7}}),
             feature, 35 * 9},
        Case{"4001 reels 1, 2, 4, 5 start nothing", 4001, windowOfRows({{1, 1, N, 1, 1}}), 1, 0, kOnes, feature, 0},
        Case{"4001 reels 2-5 start nothing", 4001, windowOfRows({{N, 1, 1, 1, 1}}), 1, 0, kOnes, feature, 0},
        // 4002: the scatter run from reel 1 breaks at reel 3: 1 x the total bet, no free spins.
        Case{"4002 scatter on reels 1, 2, 4, 5", 4002, windowOfRows({{0x800, 0x800, N, 0x800, 0x800}}), 1, 0, kOnes,
             total, 9},
        Case{"4002 two scatters win no free spins", 4002, windowOfRows({{0x800, 0x800, N, 0x800, 0x800}}), 1, 0,
             kOnes, freeSpins, 0},
        Case{"4002 four scatters", 4002, windowOfRows({{0x800, 0x800, 0x800, 0x800, N}}), 1, 0, kOnes, freeSpins,
             20},
        // The multiplier: one more than the randoms[0..4] divisible by 6, 10 for all five.
        Case{"4002 multiplier 4", 4002, windowOfRows({{0x800, 0x800, 0x800, N, N}}), 1, 0,
             randomsWith({{0, 6}, {1, 3}, {2, 12}, {3, 5}, {4, 0}}), feature, 4},
        Case{"4002 multiplier 10", 4002, windowOfRows({{0x800, 0x800, 0x800, N, N}}), 1, 0,
             randomsWith({{0, 6}, {1, 6}, {2, 12}, {3, 0}, {4, 600}}), feature, 10},
        // 4003: scatters anywhere; reels 1, 3 and 5 pay 5 x the total bet and ten free spins.
        Case{"4003 scatter on reels 1, 3, 5", 4003, windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}), 1, 0, kOnes,
             total, 45},
        Case{"4003 scatter on reels 1, 3, 5 wins ten", 4003, windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}), 1, 0,
             kOnes, freeSpins, 10},
        Case{"4003 multiplier", 4003, windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}), 1, 0, randomsWith({{0, 5}}),
             feature, 5},
        // 4004: the second table only when the first pays nothing, the third after both.
        Case{"4004 second table", 4004, windowOfRows({{0x20, 0x20, 0x20, N, N}}), 1, 0, kOnes, total, 25},
        // Three 0x24 meet three 0x4 (40, first table) and three 0x20 (25, second).
        Case{"4004 first table first", 4004, windowOfRows({{0x24, 0x24, 0x24, N, N}}), 1, 0, kOnes, total, 40},
        Case{"4004 two-bit symbol as its low kind", 4004, windowOfRows({{0x410, 0x10, 0x410, N, N}}), 1, 0, kOnes,
             total, 25},
        Case{"4004 two-bit symbol as its high kind", 4004, windowOfRows({{0x410, 0x400, 0x440, N, N}}), 1, 0, kOnes,
             total, 8},
        Case{"4004 five 0x1", 4004, windowOfRows({{1, 1, 1, 1, 1}}), 1, 0, kOnes, top, 1},
        // The reported bonus: only with 0x800 on reels 1, 3 and 5, at most 25 x the total bet.
        Case{"4004 reported bonus", 4004, windowOfRows({{0x800, N, 0x800, N, 0x800}}), 1, 120, kOnes, total, 120},
        Case{"4004 reported bonus of 0", 4004, windowOfRows({{0x800, N, 0x800, N, 0x800}}), 1, 0, kOnes, total, 0},
        Case{"4004 reported bonus bounded", 4004, windowOfRows({{0x800, N, 0x800, N, 0x800}}), 2, 0xFFFFFFFF, kOnes,
             total, 25 * 18},
        Case{"4004 reported bonus without its window", 4004, windowOfRows({{0x800, N, 0x800, N, N}}), 1, 120, kOnes,
             total, 0},
        // 4005: the top rows pay nothing at one credit, and no later row is tried.
        Case{"4005 five 0x1 at 1 credit", 4005, windowOfRows({{1, 1, 1, 1, 1}}), 1, 0, kOnes, total, 0},
        Case{"4005 five 0x1 at 1 credit is no top", 4005, windowOfRows({{1, 1, 1, 1, 1}}), 1, 0, kOnes, top, 0},
        Case{"4005 five 0x1 at 2 credits", 4005, windowOfRows({{1, 1, 1, 1, 1}}), 2, 0, kOnes, total, 5000},
        Case{"4005 five 0x1 at 2 credits is the top", 4005, windowOfRows({{1, 1, 1, 1, 1}}), 2, 0, kOnes, top, 1},
        Case{"4005 five 0x1 at 3 credits", 4005, windowOfRows({{1, 1, 1, 1, 1}}), 3, 0, kOnes, total, 12000},
        Case{"4005 four 0x1 at 1 credit", 4005, windowOfRows({{1, 1, 1, 1, N}}), 1, 0, kOnes, total, 0},
        Case{"4005 three 0x1 at 3 credits", 4005, windowOfRows({{1, 1, 1, N, N}}), 3, 0, kOnes, total, 180},
        // 4006: the line bonus at 3 credits only, its table chosen by reels 4 and 5.
        Case{"4006 bonus without 0x4 on reel 4", 4006, windowOfRows({{4, 4, 4, N, 4}}), 3, 0, randomsWith({{0, 100}}),
             feature, 1000},
        Case{"4006 bonus with 0x4 on reel 4", 4006, windowOfRows({{4, 4, 4, 4, N}}), 3, 0, randomsWith({{0, 10}}),
             feature, 1000},
        Case{"4006 bonus with 0x4 on reels 4 and 5", 4006, windowOfRows({{4, 4, 4, 4, 4}}), 3, 0,
             randomsWith({{0, 99}}), total, 400},
        Case{"4006 no bonus at 2 credits", 4006, windowOfRows({{4, 4, 4, 4, 4}}), 2, 0, kOnes, total, 0},
        Case{"4006 no bonus at 1 credit", 4006, windowOfRows({{4, 4, 4, 4, 4}}), 1, 0, kOnes, total, 0},
        // Line 1 starts the bonus; line 2's richer combination is not looked at.
        Case{"4006 the first line's bonus", 4006, windowOfRows({{4, 4, 4, N, N}, {4, 4, 4, 4, 4}}), 3, 0,
             randomsWith({{0, 0}}), feature, 1000},
        // The cells framed for a win off the lines: those of the scatters and
        // triggers that paid it, only on the reels the rule counts.
        Case{"4001 bonus frames its run, not reel 5", 4001,
             windowOfRows({{1, N, N, N, 1}, {N, 1, N, N, N}, {N, N, 1, N, N}}), 1, 0, kOnes, featureCells,
             cellsAt({{1, 0}, {2, 1}, {3, 2}})},
        Case{"4001 bonus on five reels frames both cells of reel 4", 4001,
             windowOfRows({{1, N, N, 1, 1}, {N, 1, N, 1, N}, {N, N, 1, N, N}}), 1, 0, kOnes, featureCells,
             cellsAt({{1, 0}, {2, 1}, {3, 2}, {4, 0}, {4, 1}, {5, 0}})},
        Case{"4001 a run of two frames nothing", 4001, windowOfRows({{1, 1, N, 1, 1}}), 1, 0, kOnes, featureCells, 0},
        Case{"4002 a run of two pays and frames its reels", 4002,
             windowOfRows({{0x800, N, N, 0x800, 0x800}, {N, 0x800, N, N, N}}), 1, 0, kOnes, featureCells,
             cellsAt({{1, 0}, {2, 1}})},
        Case{"4002 a run of three frames both cells of a reel", 4002,
             windowOfRows({{0x800, 0x800, N, N, 0x800}, {N, N, 0x800, N, N}, {N, 0x800, N, N, N}}), 1, 0, kOnes,
             featureCells, cellsAt({{1, 0}, {2, 0}, {2, 2}, {3, 1}})},
        Case{"4002 a run of one frames nothing", 4002, windowOfRows({{0x800, N, 0x800, N, N}}), 1, 0, kOnes,
             featureCells, 0},
        Case{"4003 scatters anywhere", 4003, windowOfRows({{0x1000, N, N, N, N}, {N, N, 0x1000, N, 0x1000}}), 1, 0,
             kOnes, featureCells, cellsAt({{1, 0}, {3, 1}, {5, 1}})},
        Case{"4003 two scatters pay and are framed", 4003, windowOfRows({{N, 0x1000, N, N, 0x1000}}), 1, 0, kOnes,
             featureCells, cellsAt({{2, 0}, {5, 0}})},
        Case{"4003 one scatter frames nothing", 4003, windowOfRows({{N, N, 0x1000, N, N}}), 1, 0, kOnes, featureCells,
             0},
        Case{"4004 a paid bonus frames reels 1, 3 and 5", 4004,
             windowOfRows({{0x800, 0x800, N, N, 0x800}, {N, N, 0x800, N, N}}), 1, 120, kOnes, featureCells,
             cellsAt({{1, 0}, {3, 1}, {5, 0}})},
        Case{"4004 a reported bonus of 0 frames nothing", 4004, windowOfRows({{0x800, N, 0x800, N, 0x800}}), 1, 0,
             kOnes, featureCells, 0},
        Case{"4004 a bonus without its window frames nothing", 4004, windowOfRows({{0x800, N, 0x800, N, N}}), 1, 120,
             kOnes, featureCells, 0},
        // A line bonus pays off the line: the line's cells on the reels that chose its table.
        Case{"4006 a line bonus frames its five cells", 4006, windowOfRows({{4, 4, 4, 4, 4}}), 3, 0, kOnes,
             featureCells, cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
        Case{"4006 a line bonus of three on line 2", 4006, windowOfRows({{N, N, N, N, N}, {4, 4, 4, N, 4}}), 3, 0,
             kOnes, featureCells, cellsAt({{1, 1}, {2, 1}, {3, 1}})},
        Case{"4006 no bonus at 2 credits frames nothing", 4006, windowOfRows({{4, 4, 4, 4, 4}}), 2, 0, kOnes,
             featureCells, 0}),
    caseName);

// A free spin that wins free spins adds ten more, all at the multiplier of
// the spin that started the run (the one a free spin draws is not used).
TEST(GroupFourFreeSpins, RetriggersAddSpinsAtTheFirstMultiplier) {
  EvaluationContext c{};
  c.betPerLine = 1;
  c.linesPlayed = 9;
  c.freeSpinsWon = 10;
  c.featureValue = 3;
  int played = 0;
  uint32_t sum = playExtraSpins(*findVideoModel(4003), Window{}, c, [&](Window& w, Randoms& r) {
    w = played == 0 ? windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}) : windowOfRows({});
    r = randomsWith({{0, 2}});  // would draw 5
    ++played;
    return true;
  });
  EXPECT_EQ(played, 20);
  EXPECT_EQ(sum, 3u * 5 * 9);
}

// Each free spin scores the window it drew on the second strips, and that is
// the window the evaluation keeps, as a base spin keeps its own.
TEST(GroupFourFreeSpins, EachFreeSpinKeepsTheWindowItScored) {
  EvaluationContext c{};
  c.betPerLine = 1;
  c.linesPlayed = 9;
  c.freeSpinsWon = 2;
  c.featureValue = 2;
  const Window base = windowOfRows({{0x1000, N, 0x1000, N, 0x1000}});
  for (int row = 0; row < kRows; ++row)
    for (int reel = 0; reel < kReels; ++reel) c.symbolGrid[row][reel] = base.cells[row][reel];
  const Window drawn[2] = {windowOfRows({{0x2, 0x4, 0x8, 0x10, 0x20}}), windowOfRows({{0x40, 0x80, 0x1, 0x2, 0x4}})};
  int played = 0;
  playExtraSpins(*findVideoModel(4003), base, c, [&](Window& w, Randoms& r) {
    w = drawn[played++];
    r = {};
    return true;
  });
  ASSERT_EQ(played, 2);
  for (int row = 0; row < kRows; ++row)
    for (int reel = 0; reel < kReels; ++reel)
      EXPECT_EQ(c.symbolGrid[row][reel], drawn[1].cells[row][reel]) << "row " << row << " reel " << reel + 1;
}

// The free spins of a play run on the second strips at the queued records'
// stops, nothing debited, and the queue keeps its length.
TEST(GroupFourFreeSpins, ThePlayRunsThemOnTheSecondStrips) {
  startMachineRandom(20261214);
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  SlotsPlayer player("spinner", &database);
  player.setCoinValue(1);
  player.setCredits(10000);
  player.createMachine(4003);
  // Enough records for the longest run a play can have, retriggers and all.
  constexpr size_t kQueued = kMostFreeSpins + 1;
  player.refillSpinQueue(int(kQueued));
  const SlotsMachine& m = *player.currentMachine;
  SpinRecord& next = player.spinQueue.front();
  for (int reel : {0, 2, 4})
    for (int stop = 0; stop < 48; ++stop)
      if (m.symbolAt(reel, stop) & 0x1000) next.stops[reel] = int16_t(stop);
  evaluationContext.betPerLine = 2;
  evaluationContext.linesPlayed = 15;
  player.currentMachine->evaluate(&next);
  ASSERT_EQ(evaluationContext.freeSpinsWon, 10u);
  uint32_t expected = evaluationContext.totalWin;
  const ReelStop* freeStrips = findVideoData(4003)->freeStrips;
  ASSERT_TRUE(freeStrips);
  size_t queued = 1;
  bool ranOut = false;
  expected += playExtraSpins(*findVideoModel(4003), Window{}, evaluationContext, [&](Window& w, Randoms& r) {
    ranOut = queued >= player.spinQueue.size();
    if (ranOut) return false;
    const SpinRecord& record = player.spinQueue[queued++];
    w = windowOf(freeStrips, m.stripStride, m.reelLengths, record.stops);
    for (int i = 0; i < kRandoms; ++i) r.values[i] = uint32_t(record.randoms[i]);
    return true;
  });
  ASSERT_FALSE(ranOut) << "the run needs more records than were queued";
  int32_t credits = player.credits;
  int32_t args[] = {110, 0, 2, 15, 0};
  std::optional<PlayResult> result = player.play(args, 5);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  EXPECT_EQ(result->win, expected);
  EXPECT_EQ(player.credits, credits - 30 + int32_t(expected));
  EXPECT_EQ(player.spinQueue.size(), kQueued);
  stopMachineRandom();
}

TEST(GroupFourCoinTables, TopRowsPayOnlyAtLargerBetsAndTheOthersInProportion) {
  auto table = groupFour::coinTable({1, 2, 4, 8, 0x10, 0x20, 0x40}, {{{7500, 20000}, {500, 1000}, {300, 600}}});
  for (size_t i = 0; i < table.size(); ++i) {
    const CoinPayRow& row = table[i];
    if (i < 3) {
      EXPECT_EQ(row.pay[0], 0u) << i;
      EXPECT_GT(row.pay[1], 0u) << i;
    } else {
      EXPECT_GT(row.pay[0], 0u) << i;
      EXPECT_EQ(row.pay[1], 2 * row.pay[0]) << i;
      EXPECT_EQ(row.pay[2], 3 * row.pay[0]) << i;
    }
    // No row follows one that every line it meets also meets (it would never pay).
    for (size_t j = 0; j < i; ++j) {
      bool covered = true;
      for (int reel = 0; reel < kReels; ++reel) covered = covered && (row.mask[reel] & ~table[j].mask[reel]) == 0;
      EXPECT_FALSE(covered) << "row " << i << " behind row " << j;
    }
  }
  // A bet per line without a column pays nothing.
  LineSymbols five1{{1, 1, 1, 1, 1}};
  EXPECT_EQ(scanCoinTable(table, five1, 4).pay, 0u);
  EXPECT_EQ(scanCoinTable(table, five1, 0).pay, 0u);
  EXPECT_EQ(scanCoinTable(table, five1, 3).pay, 20000u);
}

}  // namespace
