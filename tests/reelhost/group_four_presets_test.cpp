// The group 4 video machines with preset tables: line pays with their
// variants (the ninth line, tables searched in turn, two-bit symbols, coin
// columns) and their features, evaluated on chosen windows.

#include <gtest/gtest.h>

#include <string>

#include "groupFourPresets.h"
#include "videoModelTable.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::video;
using namespace videoWindows;

namespace {

constexpr uint32_t N = kNothing;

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
             randomsWith({{0, 0}}), feature, 1000}),
    caseName);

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
