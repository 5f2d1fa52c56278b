// The video machines of groups 2 and 3: their objects, presets and layouts,
// the evaluations on the windows that decide their features, and the free
// spins and respins that a play runs after its triggering evaluation.

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "machineFactory.h"
#include "playerDatabase.h"
#include "progressiveClocks.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "videoData.h"
#include "videoModelTable.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::video;
using namespace videoWindows;

namespace {

EvaluationContext evaluate(uint32_t model, const Window& w, uint32_t lines = 9, uint32_t choice = 0,
                           Randoms randoms = {}) {
  EvaluationContext c{};
  c.betPerLine = 1;
  c.linesPlayed = lines;
  c.reelChoice = c.requestBonus = choice;
  findVideoModel(model)->evaluate(w, randoms, c);
  return c;
}

constexpr uint32_t N = kNothing;

// --- Objects, presets, layouts ----------------------------------------------

TEST(VideoModels, TheFactoryBuildsEveryModelWithItsMemberValues) {
  for (const VideoModelEntry& m : videoModels()) {
    std::unique_ptr<SlotsMachine> machine(newMachine(m.id));
    ASSERT_TRUE(machine) << m.id;
    EXPECT_EQ(machine->machineId, m.id);
    EXPECT_EQ(machine->lineCount, lineCountOf(m)) << m.id;
    EXPECT_EQ(machine->maxBet, m.maxBet) << m.id;
    EXPECT_EQ(machine->presetRows, 100u);
    EXPECT_EQ(machine->stripStride, stripStrideOf(m));
    for (int r = 0; r < m.reels; ++r) {
      EXPECT_EQ(machine->reelLengths[r], m.lengths[r]) << m.id << " reel " << r;
      for (uint32_t stop = 0; stop < m.lengths[r]; ++stop) {
        const ReelStop& s = machine->strips[r * machine->stripStride + stop];
        // Model 4004's two-bit symbols stand for two kinds at once.
        int bits = std::popcount(s.symbolBits);
        EXPECT_TRUE(bits == 1 || (m.id == 4004 && bits == 2)) << m.id;
        EXPECT_EQ(s.weight, 1);
        EXPECT_EQ(s.cumulativeWeight, stop + 1);
      }
    }
    for (int r = 0; r < m.reels; ++r) EXPECT_EQ(machine->presetTable[r], m.top[r]) << m.id;
  }
}

// Every preset row forces a centre line whose pay lands the row's category.
TEST(VideoModels, EveryPresetRowLandsItsCategory) {
  startMachineRandom(99);
  for (const VideoModelEntry& m : videoModels()) {
    std::unique_ptr<SlotsMachine> machine(newMachine(m.id));
    for (int row = 1; row < 100; ++row) {
      int category = row <= 33 ? 2 : row <= 66 ? 3 : 4;
      for (int trial = 0; trial < 3; ++trial) {
        SpinRecord record{};
        machine->forcePresetRow(row, &record);
        LineSymbols line = lineSymbols(windowOf(*machine, record, m.reels), lineSet(m.lines)[0]);
        EXPECT_EQ(payCategory(m.linePay(line, 0)), category) << m.id << " row " << row;
      }
    }
  }
  stopMachineRandom();
}

TEST(VideoModels, LayoutCarriesTheMemberValues) {
  startMachineRandom(5);
  std::unique_ptr<SlotsMachine> machine(newMachine(3012));
  MachineLayout* layout = machine->buildLayout(0);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->machineId, 3012);
  EXPECT_EQ(layout->layoutWord2, 9);
  EXPECT_EQ(layout->layoutWord7, 9);
  EXPECT_EQ(layout->countA, 14);
  EXPECT_EQ(layout->countB, 23);
  EXPECT_EQ(layout->countC, 4);
  EXPECT_EQ(layout->layoutWord4, 84);
  EXPECT_EQ(layout->layoutLineCount, 5);
  EXPECT_EQ(layout->maxCoinsPerLine, 5);
  EXPECT_EQ(layout->layoutWord9, 400);
  EXPECT_EQ(layout->layoutWord10, 500);
  ASSERT_EQ(layout->reelCount, 5);
  EXPECT_EQ(layout->reels[0].head.kind, 29);
  EXPECT_EQ(layout->reels[0].head.index, 118);
  EXPECT_EQ(layout->reels[0].widthSmall, 68);
  EXPECT_EQ(layout->reels[0].heightLarge, 344);
  EXPECT_EQ(layout->reels[0].stopCount, 32);
  EXPECT_EQ(layout->reels[0].stopEntries[0].heightMiddle, 92);
  freeMachineLayout(layout);
  stopMachineRandom();
}

// --- Features -----------------------------------------------------------------

struct FeatureCase {
  const char* what;
  uint32_t model;
  Window window;
  uint32_t lines;
  uint32_t choice;
  Randoms randoms;
  uint32_t (*read)(const EvaluationContext&);
  uint32_t expected;
};

class VideoFeatures : public testing::TestWithParam<FeatureCase> {};

TEST_P(VideoFeatures, PaysWhatTheRulesSay) {
  const FeatureCase& c = GetParam();
  EXPECT_EQ(c.read(evaluate(c.model, c.window, c.lines, c.choice, c.randoms)), c.expected) << c.what;
}

std::string caseName(const testing::TestParamInfo<FeatureCase>& info) {
  return std::to_string(info.param.model) + "_" + std::to_string(info.index);
}

const Randoms kOnes = randomsWith({});
constexpr uint32_t S = 0x800;  // 3017's scatter

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFeatures,
    testing::Values(
        // Scatters on reels 1 and 3, reel 3's 0x400 in reel 1's row: 2 x 9 x 3.
        FeatureCase{"3003 two scatters lined up", 3003, windowOfRows({{0x200, N, 0x400, N, N}}), 9, 0, kOnes, total,
                    54},
        // With no line played, no line pays and every pay of the total bet is 0.
        FeatureCase{"3003 no lines", 3003, windowOfRows({{0x200, 0x200, 0x400, N, N}, {1, 1, 1, 1, 1}}), 0, 0, kOnes,
                    total, 0},
        FeatureCase{"3003 one scatter reel", 3003, windowOfRows({{N, N, 0x400, N, N}}), 9, 0, kOnes, total, 0},
        // Runs of 0x100 in 3013: two runs of 2 pay nothing, four pay 5 x total bet.
        FeatureCase{"3013 runs of two", 3013, windowOfRows({{0x100, 0x100, N, 0x100, 0x100}}), 5, 0, kOnes, total, 0},
        FeatureCase{"3013 run of four", 3013, windowOfRows({{N, 0x100, 0x100, 0x100, 0x100}}), 5, 0, kOnes, total,
                    25},
        // Five: only the pick-three (row 0 for a remainder 0: 35 + 60 + 105).
        FeatureCase{"3013 run of five", 3013, windowOfRows({{0x100, 0x100, 0x100, 0x100, 0x100}}), 5, 0,
                    randomsWith({{0, 10000}}), total, 200 * 5},
        FeatureCase{"3018 run of two among four", 3018, windowOfRows({{0x1000, 0x1000, N, 0x1000, 0x1000}}), 9, 0,
                    kOnes, total, 18},
        // Five 0x1 on line 1: 2500, the top award and the line bonus (remainder 0: 100).
        FeatureCase{"3021 five 0x1", 3021, windowOfRows({{1, 1, 1, 1, 1}}), 9, 0, randomsWith({{0, 37}}), total, 2600},
        FeatureCase{"3021 five 0x1 top", 3021, windowOfRows({{1, 1, 1, 1, 1}}), 9, 0, kOnes, top, 1},
        // 3005: five picks (remainder 30), bag 1 (remainder 5), only pick 0's bit set.
        FeatureCase{"3005 cleared bits pay 2", 3005, windowOfRows({{0x2, 0x2, 0x2, N, N}}), 1, 0,
                    randomsWith({{0, 30}, {1, 5}, {2, 1}, {3, 7}}), total, 75 + 2 * 4},
        FeatureCase{"2048 run of four", 2048, windowOfRows({{0x800, 0x1000, 0x2000, 0x4000, N}}), 9, 0, kOnes, total,
                    45},
        // 3002: the chosen reel's first row with 0x1, 0x2 or 0x4 picks the ladder.
        FeatureCase{"3002 reel 5 shows 0x2 before 0x4", 3002, windowOfRows({{}, {N, N, N, N, 0x2}, {N, N, N, N, 0x4}}),
                    9, 4, randomsWith({{1, 200}}), bonus, 2 * 9},
        FeatureCase{"3002 choice 3 names no reel", 3002, windowOfRows({{}, {N, N, N, N, 0x2}, {N, N, N, N, 0x4}}), 9,
                    3, randomsWith({{1, 200}}), bonus, 0},
        // 2045: both wilds reveal reels 1, 3 and 5 whatever the choice.
        FeatureCase{"2045 both wilds", 2045, windowOfRows({{N, 0x1, N, 0x1, N}, {0x8, N, 0x4, N, 0x2}}), 9, 7,
                    randomsWith({{1, 1000}, {2, 1000}, {3, 1000}}), bonus, (20 + 15 + 10) * 9},
        FeatureCase{"2045 one wild and reel 1 chosen", 2045, windowOfRows({{N, 0x1, N, N, N}, {0x8, N, 0x4, N, 0x2}}),
                    9, 0, randomsWith({{1, 1000}}), bonus, 20 * 9},
        FeatureCase{"2045 one wild and no reel", 2045, windowOfRows({{N, 0x1, N, N, N}, {0x8, N, 0x4, N, 0x2}}), 9, 1,
                    randomsWith({{1, 1000}}), bonus, 0},
        FeatureCase{"2045 0x8 wins over 0x2", 2045, windowOfRows({{0x2, 0x1, N, 0x1, N}, {}, {0x8, N, N, N, N}}), 9, 7,
                    randomsWith({{1, 1000}}), bonus, 20 * 9},
        // Groups 2 outsums group 1: prizes 1-5 only (1 each), no group bonus.
        FeatureCase{"2045 fifteen prizes", 2045, windowOfRows({{0x10, N, 0x10, N, 0x10}}), 9, 0,
                    randomsWith({{9, 99}, {10, 99}, {11, 99}, {12, 99}, {13, 99}, {19, 0}}), total, 5 * 9},
        FeatureCase{"3009 reel 3 chosen", 3009, windowOfRows({{}, {}, {N, N, 0x2, N, N}}), 9, 2,
                    randomsWith({{0, 1000}}), feature, 9},
        FeatureCase{"3009 choice 1", 3009, windowOfRows({{}, {}, {N, N, 0x2, N, N}}), 9, 1, randomsWith({{0, 1000}}),
                    feature, 0},
        // 2046: 0x400 pairs and the pair bonus.
        FeatureCase{"2046 pair 1-2", 2046, windowOfRows({{0x400, 0x400, N, 0x400, N}}), 9, 0,
                    randomsWith({{1, 100}, {3, 102}, {4, 104}}), count, 9 * 9},
        FeatureCase{"2046 three pairs", 2046, windowOfRows({{0x400, 0x400, 0x400, 0x400, N}}), 9, 0,
                    randomsWith({{1, 100}, {3, 102}, {4, 104}}), count, (10 + 9 + 8) * 9},
        FeatureCase{"2046 own symbols on reels 2-4", 2046, windowOfRows({{N, 0x800, 0x1000, 0x2000, N}}), 9, 0,
                    randomsWith({{0, 100}}), feature, 5 * 9 * 2},
        // 2049: the first qualifying line decides the count.
        FeatureCase{"2049 first line with a run", 2049,
                    windowOfRows({{0x8, 0x8, 0x8, N, N}, {0x8, 0x8, 0x8, 0x8, 0x8}}), 9, 0, randomsWith({{1, 100}}),
                    count, 50},
        FeatureCase{"2049 scatter at 99999", 2049, windowOfRows({{0x200, N, 0x200, N, 0x200}}), 9, 0,
                    randomsWith({{0, 99999}}), feature, 200 * 9},
        FeatureCase{"2050 scatter at 99999", 2050, windowOfRows({{0x8, N, 0x8, N, 0x8}}), 9, 0,
                    randomsWith({{1, 99999}}), count, 200 * 9},
        // Progressive: five 0x1 on line 9 (rows 2, 2, 0, 1, 1).
        FeatureCase{"3004 progressive line", 3004, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, progressive, 1},
        FeatureCase{"3004 progressive top", 3004, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, top, 1},
        FeatureCase{"3004 progressive line pays nothing", 3004,
                    windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}), 9, 0, kOnes, ninthLine, 0},
        FeatureCase{"3004 eight lines", 3004, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}), 8, 0,
                    kOnes, progressive, 0},
        FeatureCase{"3001 progressive line", 3001, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, progressive, 1},
        FeatureCase{"3006 progressive line", 3006, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, progressive, 1},
        // The jackpot names its line and the five cells on it.
        FeatureCase{"3001 jackpot line", 3001, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, jackpotLine, 9},
        FeatureCase{"3004 jackpot cells", 3004, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, jackpotCells, 0x1F},
        FeatureCase{"3006 jackpot cells", 3006, windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}),
                    9, 0, kOnes, jackpotCells, 0x1F},
        FeatureCase{"3004 no jackpot line on eight lines", 3004,
                    windowOfRows({{N, N, 1, N, N}, {N, N, N, 1, 1}, {1, 1, N, N, N}}), 8, 0, kOnes, jackpotLine, 0},
        // 3001: the line bonus (n = 1, multiplier 1) and the 0x4000 reels: only the line bonus.
        FeatureCase{"3001 line bonus of one pick", 3001, windowOfRows({{0x8000, 0x8000, 0x8000, N, N}}), 9, 0,
                    randomsWith({{1, 10000}, {3, 4}}), count, 1},
        FeatureCase{"3001 line bonus beats the middle reels", 3001,
                    windowOfRows({{0x8000, 0x8000, 0x8000, N, N}, {N, 0x4000, 0x4000, 0x4000, N}}), 9, 0,
                    randomsWith({{1, 10000}, {3, 4}}), bonus, 0},
        // 3004: a qualifying line plays the game the client chose, 1-3 only.
        FeatureCase{"3004 no game chosen", 3004, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 9, 0, kOnes, count, 0},
        FeatureCase{"3004 game 4", 3004, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 9, 4, kOnes, count, 0},
        FeatureCase{"3004 game 3 ends at stage 2", 3004, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 9, 3,
                    randomsWith({{2, 5}, {3, 5}}), count, 5},
        // 3006: a first factor of 5 ends the stage bonus after one stage.
        FeatureCase{"3006 stage bonus factor 5", 3006, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 9, 0,
                    randomsWith({{1, 100}, {2, 190}}), count, 2 * 5},
        FeatureCase{"3006 0x40 on reels 1 and 2", 3006, windowOfRows({{0x40, 0x40, N, N, N}}), 9, 0, kOnes, total, 0},
        // 3007: both line triggers on one line play both bonuses.
        FeatureCase{"3007 both line bonuses", 3007, windowOfRows({{0x210, 0x210, 0x210, N, N}}), 9, 0,
                    randomsWith({{0, 100}}), feature, 10},
        FeatureCase{"3007 both line bonuses, pick list", 3007, windowOfRows({{0x210, 0x210, 0x210, N, N}}), 9, 0,
                    randomsWith({{1, 120}, {3, 3}}), count, 25}),
    caseName);

// --- The cells of the wins off the lines ------------------------------------------

// Each scatter or trigger that pays or wins a feature off the lines reports
// the cells it counted, and only those. A bonus that a line starts reports
// the line's cells whose symbols started it, unless the line pays a line win
// and so is drawn already.
TEST(VideoFeatureCells, TheCellsOfScattersAndTriggersThatPaid) {
  struct Case {
    const char* what;
    uint32_t model;
    Window window;
    uint32_t choice;
    Randoms randoms;
    uint32_t cells;  // featureCells, of cellsAt((reel 1-5, row) pairs)
  };
  const Window twoWilds = windowOfRows({{N, 0x1, N, 0x1, N}, {0x8, N, 0x4, N, 0x2}});
  const Window oneWild = windowOfRows({{N, 0x1, N, N, N}, {0x8, N, 0x4, N, 0x2}});
  const Case cases[] = {
      {"2045 both wilds reveal reels 1, 3 and 5", 2045, twoWilds, 7, kOnes,
       cellsAt({{2, 0}, {4, 0}, {1, 1}, {3, 1}, {5, 1}})},
      {"2045 one wild reveals the chosen reel", 2045, oneWild, 0, kOnes, cellsAt({{2, 0}, {1, 1}})},
      {"2045 one wild and no reel chosen", 2045, oneWild, 1, kOnes, 0},
      // Reel 1 wins by 0x8 in row 2, not by the 0x2 above it; reels 3 and 5 show nothing.
      {"2045 the best symbol's cell", 2045, windowOfRows({{0x2, 0x1, N, 0x1, N}, {}, {0x8, N, N, N, N}}), 7, kOnes,
       cellsAt({{2, 0}, {4, 0}, {1, 2}})},
      {"2045 0x20 on reels 2-4", 2045, windowOfRows({{N, 0x20, 0x20, N, N}, {N, N, N, 0x20, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 1}})},
      {"2045 0x10 on reels 1, 3 and 5", 2045, windowOfRows({{0x10, N, 0x10, N, 0x10}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"2047 its own three symbols on reels 2-4", 2047, windowOfRows({{N, 0x10, 0x1000, 0x2000, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 0}})},
      {"2047 0x10 on reels 2-4 is not its three", 2047, windowOfRows({{N, 0x10, 0x10, 0x10, N}}), 0, kOnes, 0},
      {"2047 0x200 on reels 1, 3 and 5", 2047, windowOfRows({{0x200, N, 0x200, N, 0x200}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      // Reel 4's 0x400 makes no pair.
      {"2046 the 0x400 pair, not the lone reel", 2046, windowOfRows({{0x400, 0x400, N, 0x400, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}})},
      // Reel 1's own symbol is 0x200: its 0x800 is not in the run.
      {"2046 the run of own symbols", 2046, windowOfRows({{0x800, 0x800, 0x1000, 0x2000, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 0}})},
      {"2046 one own symbol and one 0x400", 2046, windowOfRows({{0x200, N, 0x400, N, N}}), 0, kOnes, 0},
      {"2046 the line's 0x20 prize", 2046, windowOfRows({{0x20, 0x20, 0x20, 0x20, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}})},
      // Line 4 (rows 1, 0, 0, 2) has three; line 1 has only reels 2 and 3.
      {"2046 three 0x20 on reels 2-4 of line 4", 2046, windowOfRows({{N, 0x20, 0x20, N, N}, {}, {N, N, N, 0x20, N}}),
       0, kOnes, cellsAt({{2, 0}, {3, 0}, {4, 2}})},
      {"2048 run of four", 2048, windowOfRows({{0x800, 0x1000, 0x2000, 0x4000, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}})},
      {"2048 run of five", 2048, windowOfRows({{0x800, 0x1000, 0x2000, 0x4000, N}, {N, N, N, N, 0x8000}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}})},
      {"2048 two runs of two", 2048, windowOfRows({{0x800, 0x800, N, 0x800, 0x800}}), 0, kOnes, 0},
      {"2049 0x200 on reels 1, 3 and 5", 2049, windowOfRows({{0x200, N, N, N, 0x200}, {N, N, 0x200, N, N}}), 0,
       kOnes, cellsAt({{1, 0}, {3, 1}, {5, 0}})},
      {"2049 0x200 on reels 1 and 3", 2049, windowOfRows({{0x200, N, 0x200, N, N}}), 0, kOnes, 0},
      {"2049 the line bonus", 2049, windowOfRows({{0x8, 0x8, 0x8, N, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      // Line 5 (rows 2, 0, 1, 0, 2) carries a run of four.
      {"2049 the line bonus of four on line 5", 2049,
       windowOfRows({{N, 0x8, N, 0x8, N}, {N, N, 0x8, N, N}, {0x8, N, N, N, N}}), 0, kOnes,
       cellsAt({{1, 2}, {2, 0}, {3, 1}, {4, 0}})},
      {"2050 both of its triggers", 2050, windowOfRows({{0x8, 0x10, 0x8, 0x10, 0x8}, {N, N, 0x10, N, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}})},
      // The pair of reels 1-2 pays; reel 4's 0x10000 is in no run.
      {"3001 the run of 0x10000", 3001, windowOfRows({{0x10000, 0x10000, N, 0x10000, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}})},
      // The reels 2-4 bonus pays, so the reels 1, 3, 5 bonus does not.
      {"3001 the middle reels only", 3001,
       windowOfRows({{0x800, 0x4000, 0x1000, 0x4000, 0x2000}, {N, N, 0x4000, N, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 1}, {4, 0}})},
      {"3001 0x3800 on reels 1, 3 and 5", 3001, windowOfRows({{0x800, N, 0x1000, N, 0x2000}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3001 the line bonus", 3001, windowOfRows({{0x8000, 0x8000, 0x8000, N, N}, {N, 0x4000, 0x4000, 0x4000, N}}),
       0, randomsWith({{1, 10000}, {3, 4}}), cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"3001 the line bonus of five", 3001, windowOfRows({{}, {}, {0x8000, 0x8000, 0x8000, 0x8000, 0x8000}}), 0,
       randomsWith({{1, 10000}, {3, 4}}), cellsAt({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}})},
      // The chosen reel's first row with 0x1, 0x2 or 0x4 chose the ladder.
      {"3002 the chosen reel's cell", 3002, windowOfRows({{}, {N, N, N, N, 0x2}, {N, N, N, N, 0x4}}), 4, kOnes,
       cellsAt({{5, 1}})},
      {"3002 choice 3 names no reel", 3002, windowOfRows({{}, {N, N, N, N, 0x2}, {N, N, N, N, 0x4}}), 3, kOnes, 0},
      {"3002 0x20, 0x40 and 0x80 on reels 2-4", 3002, windowOfRows({{N, 0x20, 0x40, 0x80, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 0}})},
      {"3002 0x10 on reels 1, 3 and 5", 3002, windowOfRows({{0x10, N, 0x10, N, 0x10}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      // Reel 1 shows two scatters: both count for it.
      {"3003 scatters on reels 1 and 3", 3003, windowOfRows({{0x200, N, 0x400, N, N}, {}, {0x400, N, N, N, N}}), 0,
       kOnes, cellsAt({{1, 0}, {1, 2}, {3, 0}})},
      {"3003 one scatter reel", 3003, windowOfRows({{N, N, 0x400, N, N}}), 0, kOnes, 0},
      {"3004 0x200 on reel 1, 0x100 on reel 5 and two 0x40", 3004,
       windowOfRows({{0x200, 0x40, N, N, 0x100}, {N, N, N, 0x40, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {4, 1}, {5, 0}})},
      {"3004 the chosen bonus game", 3004, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 3, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"3004 no bonus game chosen", 3004, windowOfRows({{0x400, 0x400, 0x400, N, N}}), 0, kOnes, 0},
      // Two runs of two: the first pays.
      {"3005 two runs of 0x200", 3005, windowOfRows({{0x200, 0x200, N, 0x200, 0x200}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}})},
      {"3005 the pick bonus", 3005, windowOfRows({{0x2, 0x2, 0x2, N, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      // Reel 4's 0x2 neither starts nor raises the bonus.
      {"3005 the pick bonus's three reels", 3005, windowOfRows({{}, {0x2, 0x2, 0x2, 0x2, N}}), 0, kOnes,
       cellsAt({{1, 1}, {2, 1}, {3, 1}})},
      {"3006 0x40 on reels 1-3", 3006, windowOfRows({{0x40, 0x40, 0x40, N, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"3006 0x40 on reels 1 and 2", 3006, windowOfRows({{0x40, 0x40, N, N, N}}), 0, kOnes, 0},
      {"3006 both line bonuses", 3006, windowOfRows({{0x200, 0x200, 0x200, 0x200, N}, {0x400, 0x400, 0x400, N, N}}),
       0, kOnes, cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}})},
      {"3007 0x1C00 on reels 2-4", 3007, windowOfRows({{N, 0x400, 0x800, 0x1000, N}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 0}})},
      {"3007 both line bonuses", 3007, windowOfRows({{0x210, 0x210, 0x210, N, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}})},
      {"3007 the line bonuses on lines 2 and 3", 3007,
       windowOfRows({{}, {0x200, 0x200, 0x200, N, N}, {0x10, 0x10, 0x10, 0x10, 0x10}}), 0, kOnes,
       cellsAt({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}})},
      {"3008 0x200 on reels 1, 3 and 5", 3008, windowOfRows({{0x200, N, 0x200, N, 0x200}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3008 the line picks", 3008, windowOfRows({{0x10, 0x10, 0x10, 0x10, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}})},
      {"3009 reel 3 chosen", 3009, windowOfRows({{}, {}, {N, N, 0x2, N, N}}), 2, kOnes, cellsAt({{3, 2}})},
      {"3009 choice 1", 3009, windowOfRows({{}, {}, {N, N, 0x2, N, N}}), 1, kOnes, 0},
      {"3009 0x4 on reels 1, 3 and 5", 3009, windowOfRows({{0x4, N, 0x4, N, 0x4}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3012 free-spin symbols on reels 1, 3 and 5", 3012, windowOfRows({{0x200, N, 0x400, N, 0x800}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3012 free-spin symbols on reels 1 and 3", 3012, windowOfRows({{0x200, N, 0x400, N, N}}), 0, kOnes, 0},
      {"3013 run of four", 3013, windowOfRows({{N, 0x100, 0x100, 0x100, 0x100}}), 0, kOnes,
       cellsAt({{2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      {"3013 runs of two", 3013, windowOfRows({{0x100, 0x100, N, 0x100, 0x100}}), 0, kOnes, 0},
      {"3015 the free-spin symbols with the twin", 3015, windowOfRows({{0x40000, N, 0x40000, N, 0x80000}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3016 run of five", 3016, windowOfRows({{0x1, 0x1, 0x1, 0x1, 0x1}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      {"3017 scatters on reels 1, 2 and 4", 3017, windowOfRows({{S, S, N, S, N}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {4, 0}})},
      {"3017 one scatter", 3017, windowOfRows({{S, N, N, N, N}}), 0, kOnes, 0},
      {"3018 the first run of two and 1 on reels 2-4", 3018, windowOfRows({{0x1000, 0x1000, N, 0x1000, 0x1000}, {N, 1, 1, 1, N}}),
       0, kOnes, cellsAt({{1, 0}, {2, 0}, {2, 1}, {3, 1}, {4, 1}})},
      {"3021 0x800 on reels 1, 3 and 5", 3021, windowOfRows({{0x800, N, 0x800, N, 0x800}}), 0, kOnes,
       cellsAt({{1, 0}, {3, 0}, {5, 0}})},
      {"3021 0x800 on two reels", 3021, windowOfRows({{0x800, N, 0x800, N, N}}), 0, kOnes, 0},
      // A line of 0x1 and 0x1000 plays the line bonus and pays nothing itself.
      {"3021 the line bonus", 3021, windowOfRows({{0x1, 0x1000, 0x1, 0x1, 0x1}}), 0, kOnes,
       cellsAt({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      // Five 0x1 play the bonus too, but the line pays them and is drawn.
      {"3021 the line bonus on a paying line", 3021, windowOfRows({{0x1, 0x1, 0x1, 0x1, 0x1}}), 0, kOnes, 0},
  };
  std::set<uint32_t> framing;
  for (const Case& c : cases) {
    const VideoModelEntry& m = *findVideoModel(c.model);
    EvaluationContext context = evaluate(c.model, c.window, uint32_t(lineCountOf(m)), c.choice, c.randoms);
    EXPECT_EQ(context.featureCells, c.cells) << c.what;
    if (c.cells != 0) framing.insert(c.model);
  }
  // Every video machine of groups 2 and 3 has a win off the lines.
  for (const VideoModelEntry& m : videoModels())
    if (m.id < 4000) {
      EXPECT_TRUE(framing.count(m.id)) << m.id;
    }
}

// --- Line pays by rules in code -------------------------------------------------

struct LineCase {
  uint32_t model;
  std::array<uint32_t, kReels> symbols;
  int line;
  uint32_t pay;
};

class VideoLinePays : public testing::TestWithParam<LineCase> {};

TEST_P(VideoLinePays, PayTheRuleThatHolds) {
  const LineCase& c = GetParam();
  LineSymbols s{};
  for (int r = 0; r < kReels; ++r) s.onReel[r] = c.symbols[r];
  EXPECT_EQ(findVideoModel(c.model)->linePay(s, c.line), c.pay) << c.model;
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoLinePays,
                         testing::Values(LineCase{3012, {0x1, 0x2, 0x1, 0x4, 0x1}, 0, 18},
                                         LineCase{3012, {0x100, 0x100, 0x2, 0x2, 0x2}, 0, 19},
                                         LineCase{3015, {0x2, 0x1, 0x1, 0x1, 0x1}, 0, 5000},
                                         LineCase{3015, {0x2, 0x1, 0x1, 0x1, 0x1}, 8, 10000},
                                         LineCase{3015, {0x10000, 0x20000, 0x10000, N, N}, 0, 20},
                                         LineCase{3017, {0x1, 0x1, 0x1, 0x1, 0x400}, 0, 200},
                                         LineCase{3017, {0x2, 0x2, 0x1, 0x2, 0x2}, 0, 1000},
                                         LineCase{2045, {0x8, 0x1, 0x8, 0x1, 0x8}, 0, 2503},
                                         LineCase{2046, {0x1, 0x1, 0x1, 0x4, 0}, 0, 200},
                                         LineCase{2046, {0x100, 0x100, 0x2, 0x8, 0}, 0, 2},
                                         // The rule lists decide (a worked example says 10 and 30).
                                         LineCase{2049, {0x2, 0x20, 0x2, 0x20, 0x4}, 0, 25},
                                         LineCase{2050, {0x2, 0x1, 0x4, 0x1, 0x4}, 0, 105},
                                         LineCase{3001, {0x1, 0x1, 0x1, 0x1, 0x1}, 8, 0},
                                         LineCase{3001, {0x1, 0x1, 0x1, 0x1, 0x1}, 7, 10000}),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return std::to_string(info.param.model) + "_" + std::to_string(info.index);
                         });

TEST(VideoLinePays, TheNinthLineOf3015PaysTenThousandAndTheTop) {
  // Line 9 of the alternate set crosses rows 2, 0, 2, 0, 2.
  Window w = windowOfRows({{N, 0x1, N, 0x1, N}, {N, N, N, N, N}, {0x2, N, 0x1, N, 0x1}});
  EvaluationContext nine = evaluate(3015, w, 9);
  EXPECT_EQ(nine.lineWins[8], 10000u);
  EXPECT_EQ(nine.topAwardHit, 1u);
  EXPECT_EQ(evaluate(3015, w, 8).lineWins[8], 0u);
}

// --- Free spins and respins -------------------------------------------------------

// Plays the extra spins of a triggering window over scripted windows.
uint32_t playScripted(uint32_t model, const Window& trigger, const std::vector<Window>& next, EvaluationContext& c,
                      int* used) {
  const VideoModelEntry& m = *findVideoModel(model);
  c = EvaluationContext{};
  c.betPerLine = 1;
  c.linesPlayed = static_cast<uint32_t>(lineCountOf(m));
  m.evaluate(trigger, kOnes, c);
  *used = 0;
  return playExtraSpins(m, trigger, c, [&](Window& w, Randoms& r) {
    if (*used >= static_cast<int>(next.size())) return false;
    w = next[(*used)++];
    r = kOnes;
    return true;
  });
}

TEST(VideoExtraSpins, A3012FreeSpinThatTriggersAgainPaysButAddsNoSpins) {
  Window trigger = windowOfRows({{0x200, N, 0x400, N, 0x800}});
  EvaluationContext c;
  int used = 0;
  uint32_t win = playScripted(3012, trigger, {trigger, trigger, trigger, trigger}, c, &used);
  EXPECT_EQ(used, 3);
  EXPECT_EQ(win, 3u * 3u * 25u);  // each free spin: 5 x total bet of 5, tripled
}

TEST(VideoExtraSpins, A3015RunStartedByTheTwinIsDoubled) {
  Window trigger = windowOfRows({{0x40000, N, 0x40000, N, 0x80000}});
  EvaluationContext c;
  int used = 0;
  Window blank = windowOfRows({});
  EXPECT_EQ(evaluate(3015, trigger).totalWin, 90u);
  uint32_t win = playScripted(3015, trigger, {blank, trigger, blank, blank, blank, blank}, c, &used);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(win, 2u * 90u);  // one free spin triggers again: 10 x 9, doubled
}

TEST(VideoExtraSpins, A3017RespinRunRestartsOnANewHeldReelAndEndsWhenAllAreHeld) {
  constexpr uint32_t S = 0x800;
  Window twoHeld = windowOfRows({{S, S, N, S, N}});
  EvaluationContext c = evaluate(3017, twoHeld);
  EXPECT_EQ(c.totalWin, 5u * 9u);
  EXPECT_EQ(c.requestBonus, 2u);
  EXPECT_EQ(c.freeSpinsWon, 3u);

  Window blank = windowOfRows({});
  int used = 0;
  // Nothing joins: four respins, each paying the two held scatters.
  uint32_t win = playScripted(3017, twoHeld, std::vector<Window>(10, blank), c, &used);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(win, 4u * 2u * 9u);

  // The second respin holds reel 3: three more; a later one fills reel 5 and pays triple.
  Window third = windowOfRows({{N, N, S, N, N}});
  Window rest = windowOfRows({{N, N, N, S, S}});
  win = playScripted(3017, twoHeld, {blank, third, blank, rest, blank}, c, &used);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(win, 2u * 9u + 5u * 9u + 5u * 9u + 3u * 50u * 9u);

  EvaluationContext all = evaluate(3017, windowOfRows({{S, S, S, S, S}}));
  EXPECT_EQ(all.totalWin, 50u * 9u);
  EXPECT_EQ(all.freeSpinsWon, 0u);
}

// --- Through the server's play ---------------------------------------------------

class VideoPlayTest : public testing::Test {
 protected:
  void SetUp() override { startMachineRandom(20261214); }
  void TearDown() override { stopMachineRandom(); }
};

// Model 3012's free spins are played on the records queued after the
// trigger, nothing debited, each paying triple; the queue stays full.
TEST_F(VideoPlayTest, FreeSpinsArePlayedOnTheNextQueuedRecords) {
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  SlotsPlayer player("spinner", &database);
  player.setCoinValue(1);
  player.setCredits(10000);
  player.createMachine(3012);
  player.refillSpinQueue(10);
  const SlotsMachine& m = *player.currentMachine;
  SpinRecord& next = player.spinQueue.front();
  for (int reel : {0, 2, 4})
    for (int stop = 0; stop < 32; ++stop)
      if (m.symbolAt(reel, stop) & 0x3FE00) next.stops[reel] = int16_t(stop);
  evaluationContext.betPerLine = 2;
  evaluationContext.linesPlayed = 5;
  player.currentMachine->evaluate(&next);
  ASSERT_EQ(evaluationContext.freeSpinsWon, 3u);
  uint32_t expected = evaluationContext.totalWin;
  for (size_t i = 1; i <= 3; ++i) {
    player.currentMachine->evaluate(&player.spinQueue[i]);
    expected += 3 * evaluationContext.totalWin;
  }
  int32_t credits = player.credits;
  int32_t args[] = {110, 0, 2, 5, 0};
  std::optional<PlayResult> result = player.play(args, 5);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  EXPECT_EQ(result->win, expected);
  EXPECT_EQ(player.credits, credits - 10 + int32_t(expected));
  EXPECT_EQ(player.spinQueue.size(), 10u);
}

}  // namespace
