// The video machines of groups 2 and 3: their objects, presets and layouts,
// the evaluations on the windows that decide their features, and the free
// spins and respins that a play runs after its triggering evaluation.

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "machineFactory.h"
#include "videoData.h"
#include "videoModelTable.h"

using namespace reelhostNS;
using namespace reelhostNS::video;

namespace {

constexpr uint32_t kNothing = 0x100000;  // a symbol that pays nothing

Window windowOfRows(std::initializer_list<std::array<uint32_t, kReels>> rows) {
  Window w{};
  for (auto& row : w.cells)
    for (uint32_t& cell : row) cell = kNothing;
  int r = 0;
  for (const auto& row : rows) {
    for (int reel = 0; reel < kReels; ++reel) w.cells[r][reel] = row[reel];
    ++r;
  }
  return w;
}

EvaluationContext evaluate(uint32_t model, const Window& w, uint32_t lines = 9, uint32_t choice = 0,
                           Randoms randoms = {}) {
  EvaluationContext c{};
  c.betPerLine = 1;
  c.linesPlayed = lines;
  c.reelChoice = c.requestBonus = choice;
  findVideoModel(model)->evaluate(w, randoms, c);
  return c;
}

Randoms randomsWith(std::initializer_list<std::pair<int, uint32_t>> values) {
  Randoms r{};
  for (uint32_t& v : r.values) v = 1;
  for (auto [k, v] : values) r.values[k] = v;
  return r;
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
        EXPECT_EQ(std::popcount(s.symbolBits), 1) << m.id;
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
  Randoms randoms;
  uint32_t totalWin;
  uint32_t featureValue = 0;
};

class VideoFeatures : public testing::TestWithParam<FeatureCase> {};

TEST_P(VideoFeatures, PaysWhatTheRulesSay) {
  const FeatureCase& c = GetParam();
  EvaluationContext out = evaluate(c.model, c.window, c.lines, 0, c.randoms);
  EXPECT_EQ(out.totalWin, c.totalWin) << c.what;
  EXPECT_EQ(out.featureValue, c.featureValue) << c.what;
}

const Randoms kOnes = randomsWith({});

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFeatures,
    testing::Values(
        // Scatters on reels 1 and 3, reel 3's 0x400 in reel 1's row: 2 x 9 x 3.
        FeatureCase{"3003 two scatters lined up", 3003, windowOfRows({{0x200, N, 0x400, N, N}}), 9, kOnes, 54},
        FeatureCase{"3003 one scatter reel", 3003, windowOfRows({{N, N, 0x400, N, N}}), 9, kOnes, 0},
        // Runs of 0x100 in 3013: two runs of 2 pay nothing, four pay 5 x total bet.
        FeatureCase{"3013 runs of two", 3013, windowOfRows({{0x100, 0x100, N, 0x100, 0x100}}), 5, kOnes, 0},
        FeatureCase{"3013 run of four", 3013, windowOfRows({{N, 0x100, 0x100, 0x100, 0x100}}), 5, kOnes, 25},
        // Five: only the pick-three (row 0 for a remainder 0: 35 + 60 + 105).
        FeatureCase{"3013 run of five", 3013, windowOfRows({{0x100, 0x100, 0x100, 0x100, 0x100}}), 5,
                    randomsWith({{0, 10000}}), 200 * 5, 200 * 5},
        FeatureCase{"3018 run of two among four", 3018, windowOfRows({{0x1000, 0x1000, N, 0x1000, 0x1000}}), 9,
                    kOnes, 18},
        // Five 0x1 on line 1: 2500 and the line bonus (remainder 0: 100).
        FeatureCase{"3021 five 0x1", 3021, windowOfRows({{1, 1, 1, 1, 1}}), 9, randomsWith({{0, 37}}), 2600, 100},
        // 3005: five picks (remainder 30), bag 1 (remainder 5), only pick 0's bit set.
        FeatureCase{"3005 cleared bits pay 2", 3005, windowOfRows({{0x2, 0x2, 0x2, N, N}}), 1,
                    randomsWith({{0, 30}, {1, 5}, {2, 1}, {3, 7}}), 75 + 2 * 4, 75 + 2 * 4},
        // 2048: a run of four mixed scatters pays 5 x total bet.
        FeatureCase{"2048 run of four", 2048, windowOfRows({{0x800, 0x1000, 0x2000, 0x4000, N}}), 9, kOnes, 45}));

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
                                         LineCase{3017, {0x2, 0x2, 0x1, 0x2, 0x2}, 0, 1000}));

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

}  // namespace
