// The video machines of group 5 and model 6007: coin columns, scatter runs,
// the pick and ladder bonuses of 5001, the stage bonus, third bonus and
// jackpot of 5002, evaluated on chosen windows.

#include <gtest/gtest.h>

#include <string>

#include "groupFiveModels.h"
#include "videoData.h"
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
  uint32_t lines;
  uint32_t betPerLine;
  Randoms randoms;
  uint32_t (*read)(const EvaluationContext&);
  uint32_t expected;
};

class GroupFive : public testing::TestWithParam<Case> {};

TEST_P(GroupFive, PaysWhatTheRulesSay) {
  const Case& c = GetParam();
  EvaluationContext context{};
  context.betPerLine = c.betPerLine;
  context.linesPlayed = c.lines;
  findVideoModel(c.model)->evaluate(c.window, c.randoms, context);
  EXPECT_EQ(c.read(context), c.expected) << c.what;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::to_string(info.param.model) + "_" + std::to_string(info.index);
}

const Randoms kOnes = randomsWith({});
// Six picks of index 0: 20, then the bag's last values 2, 2, 3, 3, 3.
const Randoms kSixPicks = randomsWith({{2, 3}, {3, 3}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
// Line 1 and line 5 (rows 2, 0, 1 on reels 1-3) both start the stage bonus.
const Window kTwoStageLines =
    windowOfRows({{0x2000, 0x2000, 0x2000, N, N}, {N, N, 0x2000, N, N}, {0x2000, N, N, N, N}});

// Five 0x1 on the ninth line (rows 2, 2, 0, 1, 1).
const Window kNinthLineTop = windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}});

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFive,
    testing::Values(
        // 6007: five 0x1 pay nothing at one credit a line and 7500 at two.
        Case{"6007 five 0x1 at 1 credit", 6007, windowOfRows({{1, 1, 1, 1, 1}}), 9, 1, kOnes, total, 0},
        Case{"6007 five 0x1 at 1 credit is no top", 6007, windowOfRows({{1, 1, 1, 1, 1}}), 9, 1, kOnes, top, 0},
        Case{"6007 five 0x1 at 2 credits", 6007, windowOfRows({{1, 1, 1, 1, 1}}), 9, 2, kOnes, total, 7500},
        Case{"6007 five 0x1 at 2 credits is the top", 6007, windowOfRows({{1, 1, 1, 1, 1}}), 9, 2, kOnes, top, 1},
        Case{"6007 five 0x2 at 3 credits", 6007, windowOfRows({{2, 2, 2, 2, 2}}), 9, 3, kOnes, total, 600},
        // 5001: the scatter pays its longest run of adjacent reels.
        Case{"5001 scatter on reels 1, 2, 4, 5", 5001, windowOfRows({{0x800, 0x800, N, 0x800, 0x800}}), 9, 1, kOnes,
             total, 2 * 9},
        Case{"5001 scatter on reels 2, 3, 4", 5001, windowOfRows({{N, 0x800, 0x800, 0x800, N}}), 9, 1, kOnes, total,
             10 * 9},
        // k = 5 picks and one more for randoms[2] % 14 < 5: six, drawn with randoms[4] to [9].
        Case{"5001 six picks", 5001, windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}), 9, 1, kSixPicks, feature,
             (20 + 2 + 2 + 3 + 3 + 3) * 9},
        Case{"5001 five picks", 5001, windowOfRows({{0x1000, N, 0x1000, N, 0x1000}}), 9, 1,
             randomsWith({{2, 5}, {3, 3}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}), feature,
             (20 + 2 + 2 + 3 + 3) * 9},
        Case{"5001 ladder top", 5001, windowOfRows({{N, 0x2000, 0x2000, 0x2000, N}}), 9, 1, randomsWith({{1, 99}}),
             count, 25 * 9},
        Case{"5001 ladder bottom", 5001, windowOfRows({{N, 0x2000, 0x2000, 0x2000, N}}), 9, 1, randomsWith({{1, 0}}),
             count, 2 * 9},
        Case{"5001 ninth line top is no jackpot", 5001,
             windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}), 9, 1, kOnes, progressive, 0},
        // 5002: stages of randoms 1 are worth 15 + 16 + 24 + 30, doubled (randoms[15] % 5 = 1).
        Case{"5002 stage bonus once", 5002, kTwoStageLines, 9, 1, kOnes, count, 85 * 2},
        Case{"5002 stage bonus at 3 credits", 5002, kTwoStageLines, 9, 3, kOnes, count, 85 * 2 * 3},
        Case{"5002 no line, no stage bonus", 5002, kTwoStageLines, 0, 1, kOnes, count, 0},
        Case{"5002 scatter run of three", 5002, windowOfRows({{N, 0x1000, 0x1000, 0x1000, N}}), 9, 1, kOnes, total,
             10 * 9},
        Case{"5002 third bonus", 5002, windowOfRows({{N, 0x4000, 0x4000, 0x4000, N}}), 9, 1,
             randomsWith({{0, 2}, {2, 4}}), feature, 12 * 9},
        Case{"5002 five 0x1 on the ninth line", 5002, kNinthLineTop, 9, 2, kOnes, progressive, 1},
        Case{"5002 five 0x1 on the ninth line pay no credits", 5002, kNinthLineTop, 9, 2, kOnes, ninthLine, 0},
        Case{"5002 five 0x1 on the ninth line are the top", 5002, kNinthLineTop, 9, 2, kOnes, top, 1},
        Case{"5002 the jackpot stands on the ninth line", 5002, kNinthLineTop, 9, 2, kOnes, jackpotLine, 9},
        Case{"5002 the jackpot stands on the line's five cells", 5002, kNinthLineTop, 9, 2, kOnes, jackpotCells,
             0x1F},
        Case{"5002 no jackpot line without the jackpot", 5002, kNinthLineTop, 8, 2, kOnes, jackpotLine, 0},
        Case{"5002 five 0x1 on eight lines are no jackpot", 5002, kNinthLineTop, 8, 2, kOnes, progressive, 0},
        Case{"5002 five 0x1 on line 1", 5002, windowOfRows({{1, 1, 1, 1, 1}}), 9, 2, kOnes, progressive, 0},
        Case{"5002 five 0x1 on line 1 pay the top", 5002, windowOfRows({{1, 1, 1, 1, 1}}), 1, 2, kOnes, total,
             10000 * 2}),
    caseName);

// The jackpot takes the ninth line's pay: the evaluation's win holds only
// what the other lines won, and the line's pay as the returns count it is 0.
TEST(GroupFiveJackpot, TheNinthLineTopWinsTheMeterInPlaceOfItsPay) {
  EvaluationContext context{};
  context.betPerLine = 3;
  context.linesPlayed = 9;
  findVideoModel(5002)->evaluate(kNinthLineTop, kOnes, context);
  ASSERT_EQ(context.progressiveHit, 1u);
  uint32_t lines = 0;
  for (uint32_t win : context.lineWins) lines += win;
  EXPECT_EQ(context.totalWin, lines);
  LineSymbols five{{1, 1, 1, 1, 1}};
  EXPECT_EQ(groupFive::linePayOf5002(five, 8), 0u);
  EXPECT_EQ(groupFive::linePayOf5002(five, 0), 10000u);
}

// The cells a win off the lines stands on: the scatter run that paid (the
// leftmost of two equal runs) and the symbols on the reels that started a
// bonus, and the first line's symbols that started the stage bonus (on
// reels 1-3 of a line that pays nothing itself); none for 6007.
TEST(GroupFiveCells, TheCellsOfScattersAndBonusesThatPaid) {
  struct Cells {
    const char* what;
    uint32_t model;
    Window window;
    uint32_t featureCells;
  };
  const Cells cases[] = {
      {"5001 two runs of two: the first paid", 5001, windowOfRows({{0x800, 0x800, N, 0x800, 0x800}}),
       cellsAt({{1, 0}, {2, 0}})},
      {"5001 a run of three over the rows", 5001, windowOfRows({{N, 0x800, N, N, N}, {N, N, 0x800, 0x800, N}}),
       cellsAt({{2, 0}, {3, 1}, {4, 1}})},
      {"5001 scatters on reels 1 and 3: no run", 5001, windowOfRows({{0x800, N, 0x800, N, N}}), 0},
      {"5001 the pick on reels 1, 3 and 5, not reel 2", 5001,
       windowOfRows({{0x1000, 0x1000, N, N, 0x1000}, {N, N, 0x1000, N, N}}), cellsAt({{1, 0}, {3, 1}, {5, 0}})},
      {"5001 the pick needs reel 5", 5001, windowOfRows({{0x1000, N, 0x1000, N, N}}), 0},
      {"5001 the ladder on reels 2-4, not reel 5", 5001, windowOfRows({{N, 0x2000, N, 0x2000, 0x2000}, {N, N, 0x2000, N, N}}),
       cellsAt({{2, 0}, {3, 1}, {4, 0}})},
      {"5001 a scatter run and the pick", 5001, windowOfRows({{0x1000, 0x800, 0x1000, N, 0x1000}, {N, 0x800, N, N, N}, {N, N, 0x800, N, N}}),
       cellsAt({{1, 0}, {3, 0}, {5, 0}, {2, 0}, {2, 1}, {3, 2}})},
      {"5002 the stage bonus: the first line's reels 1-3", 5002, kTwoStageLines, cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"5002 the stage bonus on line 5, with a scatter run", 5002,
       windowOfRows({{N, 0x2000, N, N, N}, {N, 0x1000, 0x2000, 0x1000, N}, {0x2000, N, 0x1000, N, N}}),
       cellsAt({{1, 2}, {2, 0}, {3, 1}, {2, 1}, {3, 2}, {4, 1}})},
      {"5002 a scatter run of four", 5002, windowOfRows({{0x1000, N, 0x1000, N, N}, {N, 0x1000, N, 0x1000, N}}),
       cellsAt({{1, 0}, {2, 1}, {3, 0}, {4, 1}})},
      {"5002 a lone scatter", 5002, windowOfRows({{N, N, 0x1000, N, N}}), 0},
      {"5002 the third bonus on reels 2-4, not reel 1", 5002, windowOfRows({{0x4000, 0x4000, 0x4000, N, N}, {N, N, N, 0x4000, N}}),
       cellsAt({{2, 0}, {3, 0}, {4, 1}})},
      {"5002 the third bonus needs reel 4", 5002, windowOfRows({{N, 0x4000, 0x4000, N, 0x4000}}), 0},
      {"6007 pays lines only", 6007, windowOfRows({{1, 1, 1, 1, 1}}), 0},
  };
  for (const Cells& c : cases) {
    EvaluationContext context{};
    context.betPerLine = 1;
    context.linesPlayed = 9;
    findVideoModel(c.model)->evaluate(c.window, kOnes, context);
    EXPECT_EQ(context.featureCells, c.featureCells) << c.what;
  }
}

// Model 5002's reels carry only the symbols its rules state, 0x1 to 0x4000.
TEST(GroupFiveStrips, Model5002ShowsOnlyItsStatedSymbols) {
  const VideoModelEntry& m = *findVideoModel(5002);
  const VideoData* data = findVideoData(5002);
  ASSERT_NE(data, nullptr);
  for (int r = 0; r < m.reels; ++r)
    for (uint32_t s = 0; s < data->lengths[r]; ++s) {
      uint32_t symbol = data->strips[r * stripStrideOf(m) + s].symbolBits;
      EXPECT_TRUE(symbol >= 0x1 && symbol <= 0x4000 && (symbol & (symbol - 1)) == 0)
          << "reel " << r << " stop " << s << " shows " << std::hex << symbol;
    }
}

// A stage reveals its shuffled values until the stop value 2 or the stage
// value ends it (the third stage: 4, 8, 12, 2 and 24).
TEST(GroupFiveStages, EachStageEndsAtTheStopOrTheStageValue) {
  constexpr uint32_t kThird[5] = {4, 8, 12, 2, 24};
  struct Reveal {
    uint32_t r0, r1, r2, worth;
  };
  for (const Reveal& r : {Reveal{1, 3, 0, 8 + 2},    // 8, then 2
                          Reveal{3, 0, 0, 2},        // 2 first
                          Reveal{4, 0, 0, 24},       // 24 first
                          Reveal{0, 0, 0, 24},       // 4, then 24
                          Reveal{2, 0, 1, 24},       // 12, 4, 8: the plain values add up to 24
                          Reveal{2, 0, 0, 12 + 4 + 2}}) {  // 12, 4, then 2
    EXPECT_EQ(groupFive::stageWorth(kThird, r.r0, r.r1, r.r2), r.worth) << r.r0 << r.r1 << r.r2;
  }
}

}  // namespace
