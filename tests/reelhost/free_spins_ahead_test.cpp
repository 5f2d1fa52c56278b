// Model 7002: its pay tables against the table of kinds, the pick and the
// scatter passes on the cases its rules single out, the records drawn ahead
// (free-spin records follow a trigger, also across an emptied queue), the
// free-spin run inside a play (extension, the compounding multiplier and its
// bound), the strips' spacing rules, the presets, the layout and the return
// table.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "freeSpinsAheadRules.h"
#include "groupSevenMachines.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "qMemory.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::freeSpinsAhead;

namespace {

// Stands in the expected pay rows for a reel whose symbol does not matter, as in a two-of-a-kind
// row with A on the last three reels.
constexpr uint32_t A = video::kAnySymbol;

// A window of kinds that pay nothing on any line (no two neighbouring reels
// share a kind, no wild), with `cells` set after that.
struct Cell {
  int row, reel;
  uint32_t symbol;
};
// Even reels draw from 0x4, 0x8 and 0x10 and odd reels from 0x20, 0x40 and 0x80. The two sets
// share no bit, so a line of any shape meets a different kind on its second reel and cannot pay.
video::Window quietWindow(std::initializer_list<Cell> cells = {}) {
  video::Window w{};
  const uint32_t even[3] = {0x4, 0x8, 0x10}, odd[3] = {0x20, 0x40, 0x80};
  for (int row = 0; row < 3; ++row)
    for (int reel = 0; reel < kReels; ++reel) w.cells[row][reel] = reel % 2 ? odd[row] : even[row];
  // The given cells are written last and replace the quiet kinds. They are {row, reel}, both from
  // 0; a later entry for the same cell wins.
  for (const Cell& c : cells) w.cells[c.row][c.reel] = c.symbol;
  return w;
}

// Puts the five symbols on the top row and leaves the other two rows quiet, so the totals expected
// below come from a single winning line.
video::Window lineWindow(std::array<uint32_t, 5> line) {
  video::Window w = quietWindow();
  for (int reel = 0; reel < kReels; ++reel) w.cells[0][reel] = line[reel];
  return w;
}

TEST(FreeSpinsAheadTables, RowsFollowTheTableOfKindsInTheirOrder) {
  const auto& base = basePayTable();
  const auto& free = freeSpinPayTable();
  ASSERT_EQ(base.size(), 70u);
  ASSERT_EQ(free.size(), 66u);
  // A row matches only when all five masks and the pay agree, so a row that has moved in the table
  // fails at its index.
  auto same = [](const LinePayRow& row, std::array<uint32_t, 5> masks, uint32_t pay) {
    for (int r = 0; r < 5; ++r)
      if (row.mask[r] != masks[r]) return false;
    return row.pay == pay;
  };
  struct Row {
    const std::vector<LinePayRow>* table;
    size_t index;
    std::array<uint32_t, 5> masks;
    uint32_t pay;
  };
  const Row rows[] = {
      {&base, 0, {1, 1, 1, 1, 1}, 10000},  {&base, 3, {1, 1, A, A, A}, 5},      {&base, 4, {2, 2, 2, 2, 2}, 5000},
      {&base, 13, {2, 2, 2, 2, A}, 500},   {&base, 14, {0x40, 0x40, 0x40, 0x40, 0x40}, 150},
      {&base, 42, {2, 2, 2, A, A}, 50},    {&base, 69, {0x802, 0x802, A, A, A}, 4},
      {&free, 0, {2, 2, 2, 2, 2}, 15000},  {&free, 21, {2, 2, 2, 2, A}, 1500},  {&free, 65, {0x802, 0x802, A, A, A}, 12},
  };
  for (const Row& r : rows) EXPECT_TRUE(same((*r.table)[r.index], r.masks, r.pay)) << r.index;
  // The free-spin table holds no row of kind 1, every pay three times a base row's.
  for (const LinePayRow& row : free) {
    EXPECT_NE(row.mask[0], 0x1u);
    bool found = false;
    // The free-spin rows are searched for by mask, not by position, because the two tables are
    // ordered differently: {2, 2, 2, 2, A} is row 13 in the base table and row 21 in the free one.
    // Its pay goes from 500 to 1500.
    for (const LinePayRow& b : base) found |= std::equal(b.mask, b.mask + 5, row.mask) && b.pay * 3 == row.pay;
    EXPECT_TRUE(found) << std::hex << row.mask[0] << " " << std::dec << row.pay;
  }
}

TEST(FreeSpinsAheadRules, TheNamedCases) {
  struct Case {
    const char* what;
    video::Window window;
    bool freeSpin;
    uint32_t draw;
    uint32_t totalWin, featureValue, featureCount, scatterWin, multiplier;
  };
  // Five lines at 2 each, the line count first. Line pays are multiplied by the 2 and scatter pays
  // by the total of 10, so a line pay of 500 gives 1000 and a scatter pay of 240 gives 2400. In
  // the first two cases the earliest matching row decides, not the richest: the free spin pays 900
  // a coin although the table also holds a 1500 row for four wilds.
  const Bet bet{5, 2};  // total 10
  const Case cases[] = {
      {"four wilds then 0x40 in the base game: the four-row of kind 2 comes first",
       lineWindow({2, 2, 2, 2, 0x40}), false, 0, 500 * 2, 0, 0, 0, 1},
      {"the same line in a free spin: the five-row of kind 42", lineWindow({2, 2, 2, 2, 0x40}), true, 0, 900 * 2, 0,
       0, 0, 1},
      {"three free-spin scatters in the base game: fifteen spins, the scatter pay is not added",
       quietWindow({{1, 0, kFreeSpinScatter}, {0, 2, kFreeSpinScatter}, {2, 4, kFreeSpinScatter}}), false, 0, 0, 0,
       15, 2 * 10, 1},
      {"three free-spin scatters in a free spin: fifteen more and the scatter pay",
       quietWindow({{1, 0, kFreeSpinScatter}, {0, 2, kFreeSpinScatter}, {2, 4, kFreeSpinScatter}}), true, 0, 6 * 10, 0,
       15, 6 * 10, 1},
      {"pick symbols on reels 0, 2, 4 with draw 7: entry 7 is 6, the scatter passes are skipped",
       quietWindow({{0, 0, kPickSymbol}, {1, 2, kPickSymbol}, {2, 4, kPickSymbol}, {0, 1, kBonusScatter},
                    {0, 3, kBonusScatter}, {1, 1, kFreeSpinScatter}}),
       false, 7, 6 * 10, 6 * 10, 0, 0, 1},
      {"the pick draw wraps by 75", quietWindow({{0, 0, kPickSymbol}, {1, 2, kPickSymbol}, {2, 4, kPickSymbol}}), false,
       75 + 7, 60, 60, 0, 0, 1},
      {"two pick symbols start nothing", quietWindow({{0, 0, kPickSymbol}, {1, 2, kPickSymbol}}), false, 7, 0, 0, 0, 0,
       1},
      {"three bonus scatters pay 2 x the total bet",
       quietWindow({{0, 0, kBonusScatter}, {1, 1, kBonusScatter}, {2, 2, kBonusScatter}}), false, 0, 20, 0, 0, 0, 1},
      {"five bonus scatters in a free spin pay 240 x",
       quietWindow({{0, 0, kBonusScatter}, {1, 1, kBonusScatter}, {2, 2, kBonusScatter}, {0, 3, kBonusScatter},
                    {0, 4, kBonusScatter}}),
       true, 0, 2400, 0, 0, 0, 1},
      {"a bonus scatter miss adds nothing, whatever the free-spin scatter found",
       quietWindow({{0, 0, kBonusScatter}, {1, 1, kBonusScatter}, {1, 0, kFreeSpinScatter}, {0, 2, kFreeSpinScatter},
                    {2, 4, kFreeSpinScatter}}),
       false, 0, 0, 0, 15, 20, 1},
      {"the multiplier on the middle reel of a free spin", quietWindow({{2, 2, kMultiplierSymbol}}), true, 0, 0, 0, 0,
       0, 2},
      {"the multiplier off the middle reel does nothing", quietWindow({{2, 1, kMultiplierSymbol}}), true, 0, 0, 0, 0, 0,
       1},
  };
  for (const Case& c : cases) {
    // Only the base game takes the draw, since the pick belongs to it; the draw written in a
    // free-spin case has no effect.
    SpinResult r = c.freeSpin ? evaluateFreeSpin(c.window, bet) : evaluateBaseSpin(c.window, bet, c.draw);
    EXPECT_EQ(r.totalWin, c.totalWin) << c.what;
    EXPECT_EQ(r.featureValue, c.featureValue) << c.what;
    EXPECT_EQ(r.featureCount, c.featureCount) << c.what;
    // The free-spin scatter pay is reported here even when it is not paid out: in the base game
    // three such scatters give 20 here and leave totalWin at 0. Bonus scatter pay goes the other
    // way, into totalWin with this field at 0.
    EXPECT_EQ(r.scatterWin, c.scatterWin) << c.what;
    EXPECT_EQ(r.multiplier, c.multiplier) << c.what;
  }
}

// The cells a win off the lines stands on: the pick symbols that started
// the pick, the free-spin scatters that won free spins, the bonus scatters
// that paid; none for scatters too few to count.
TEST(FreeSpinsAheadRules, TheCellsOfThePickAndTheScattersThatPaid) {
  struct Case {
    const char* what;
    video::Window window;
    bool freeSpin;
    // The expected cells use cellsAt's order, which is reel from 1 and then row from 0, the
    // reverse of the {row, reel} given to quietWindow. The pick symbol placed at {1, 2} is
    // therefore expected at {3, 1}. When both scatter passes count, the mask is the union of their
    // cells.
    uint32_t featureCells;
  };
  using videoWindows::cellsAt;
  const Case cases[] = {
      {"the pick, whose scatter passes are skipped",
       quietWindow({{0, 0, kPickSymbol}, {1, 2, kPickSymbol}, {2, 4, kPickSymbol}, {0, 1, kBonusScatter},
                    {0, 3, kBonusScatter}, {1, 1, kFreeSpinScatter}, {2, 3, kFreeSpinScatter}, {1, 4, kFreeSpinScatter}}),
       false, cellsAt({{1, 0}, {3, 1}, {5, 2}})},
      {"two pick symbols", quietWindow({{0, 0, kPickSymbol}, {1, 2, kPickSymbol}}), false, 0},
      {"three free-spin scatters win free spins, two bonus scatters pay nothing",
       quietWindow({{1, 0, kFreeSpinScatter}, {0, 2, kFreeSpinScatter}, {2, 4, kFreeSpinScatter}, {0, 1, kBonusScatter},
                    {0, 3, kBonusScatter}}),
       false, cellsAt({{1, 1}, {3, 0}, {5, 2}})},
      {"two free-spin scatters", quietWindow({{1, 0, kFreeSpinScatter}, {0, 2, kFreeSpinScatter}}), false, 0},
      {"three bonus scatters pay", quietWindow({{0, 0, kBonusScatter}, {1, 1, kBonusScatter}, {2, 2, kBonusScatter}}),
       false, cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"a free spin's scatters and both passes",
       quietWindow({{0, 0, kBonusScatter}, {1, 1, kBonusScatter}, {2, 2, kBonusScatter}, {2, 0, kFreeSpinScatter},
                    {0, 1, kFreeSpinScatter}, {0, 3, kFreeSpinScatter}}),
       true, cellsAt({{1, 0}, {2, 1}, {3, 2}, {1, 2}, {2, 0}, {4, 0}})},
  };
  for (const Case& c : cases) {
    // Every base case gets draw 7; the draw sets what the pick pays, while this test looks only at
    // the cells.
    SpinResult r = c.freeSpin ? evaluateFreeSpin(c.window, Bet{5, 2}) : evaluateBaseSpin(c.window, Bet{5, 2}, 7);
    EXPECT_EQ(r.featureCells, c.featureCells) << c.what;
  }
}

TEST(FreeSpinsAheadRules, TheRunSumCompoundsAndNeverOverflows) {
  EXPECT_EQ(compoundRunWin(100, 20, 1), 120u);
  // The spin's win is added first and the whole sum is then multiplied: (100 + 20) * 2 = 240, not
  // 100 + 20 * 2 = 140.
  EXPECT_EQ(compoundRunWin(100, 20, 2), 240u);
  uint32_t sum = 1000;
  // Without a bound the sum would go 1000, 8,002,000, 24,004,000 and so on, passing 32 bits at the
  // tenth step. Forty steps show that it stays on the bound once it is there.
  for (int spin = 0; spin < 40; ++spin) sum = compoundRunWin(sum, 4'000'000, 2);
  EXPECT_EQ(sum, kMostRunWin);
  // Here the addition alone exceeds 32 bits before any doubling, so the bound must hold for the
  // sum as well as for the product.
  EXPECT_EQ(compoundRunWin(0xFFFFFFFF, 0xFFFFFFFF, 2), kMostRunWin);
}

// --- Strips ---

const ReelStop& stopOf(const ReelStop* strips, int reel, int stop) {
  // The length is signed so that the remainder of a negative stop can be corrected: on a reel of
  // 30 stops, stop -1 gives -1 + 30 = 29, the last stop. The spacing checks rely on this to see
  // across the strip's ends.
  int length = int(kReelLengths[reel]);
  return strips[reel * kStride + ((stop % length) + length) % length];
}

TEST(FreeSpinsAheadStrips, WeightsAndSpacingRules) {
  for (const ReelStop* strips : {kBaseStrips, kFreeSpinStrips}) {
    bool freeSpins = strips == kFreeSpinStrips;
    for (int reel = 0; reel < kReels; ++reel) {
      int length = int(kReelLengths[reel]);
      uint32_t running = 0;
      int multipliers = 0;
      for (int s = 0; s < length; ++s) {
        const ReelStop& stop = strips[reel * kStride + s];
        running += stop.weight;
        // The running sum includes the stop's own weight, so the last stop of a reel holds the
        // reel's total.
        EXPECT_EQ(stop.cumulativeWeight, running);
        bool nearMultiplier = false;
        for (int d = -1; d <= 1; ++d) nearMultiplier |= stopOf(strips, reel, s + d).symbolBits == kMultiplierSymbol;
        // Weight 10 appears only on the middle free-spin reel, and there the multiplier and its
        // two neighbours keep weight 1. This makes the multiplier rare among the stops drawn by
        // weight.
        EXPECT_EQ(stop.weight, freeSpins && reel == 2 && !nearMultiplier ? 10 : 1) << reel << "/" << s;
        multipliers += stop.symbolBits == kMultiplierSymbol;
        if (stop.symbolBits == kPickSymbol) {
          EXPECT_TRUE(!freeSpins && reel % 2 == 0) << reel << "/" << s;
        }
        // No two special symbols within three neighbouring stops, so no
        // window shows the pick symbol with the free-spin scatter.
        if (stop.symbolBits & kSpecialSymbols) {
          // Looking two stops ahead is enough, because the loop visits each stop and the wrap
          // joins the end of the strip to its start.
          for (int d = 1; d < 3; ++d) EXPECT_EQ(stopOf(strips, reel, s + d).symbolBits & kSpecialSymbols, 0u) << reel;
        }
      }
      EXPECT_EQ(multipliers, freeSpins && reel == 2 ? 1 : 0) << reel;
      if (freeSpins && reel == 2) {
        // Three stops of weight 1 around the single multiplier and 33 stops of weight 10 make 3 +
        // 330 = 333, which fixes this reel at 36 stops.
        EXPECT_EQ(running, 333u);
      }
    }
  }
}

// --- The model object and the play ---

// A record whose stop row on `strips` shows the symbols (0 leaves stop 0).
SpinRecord recordShowing(const ReelStop* strips, std::array<uint32_t, 5> symbols) {
  SpinRecord record{};
  for (int reel = 0; reel < kReels; ++reel) {
    if (symbols[reel] == 0) continue;
    int stop = 0;
    while (stop < int(kReelLengths[reel]) && strips[reel * kStride + stop].symbolBits != symbols[reel]) ++stop;
    // A symbol missing from the reel fails here without ending the test, since a fatal assertion
    // cannot be used in a function that returns a value.
    EXPECT_LT(stop, int(kReelLengths[reel])) << reel;
    record.stops[reel] = int16_t(stop);
  }
  return record;
}

// The same stops show different symbols on the two sets of strips, so the caller must pass the set
// the record was drawn for.
video::Window windowOn(const ReelStop* strips, const SpinRecord& record) {
  return video::windowOf(strips, kStride, kReelLengths, record.stops);
}

class FreeSpinsAheadPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed comes before anything is drawn, so the queue filled at the end of the set-up is the
    // same on every run. The machine is created before that refill because model() and the queue
    // both depend on it.
    startMachineRandom(77);
    database = std::make_unique<PlayerDatabaseFile>(folder.file("vantrelslots.db"));
    player = std::make_unique<SlotsPlayer>("spinner", database.get());
    player->setCoinValue(1);
    player->setCredits(1000000);
    player->createMachine(kMachineId);
    player->refillSpinQueue(60);
  }
  void TearDown() override {
    // The player goes before the random source is stopped and while the database it points to
    // still exists.
    player.reset();
    stopMachineRandom();
  }
  // The cast holds only while the player sits at the machine that SetUp created; a test that
  // changes machine must not use it.
  mchN7002& model() { return static_cast<mchN7002&>(*player->currentMachine); }
  std::optional<PlayResult> play(int32_t betPerLine, int32_t lines) {
    // The bet per line comes before the line count here, while Bet takes the line count first;
    // play(2, 25) matches Bet{25, 2}.
    int32_t args[] = {110, 0, betPerLine, lines};
    return player->play(args, 4);
  }
  // Draws records until one starts free spins; returns how many were drawn.
  int drawUntilTrigger() {
    // The trigger is recognised by the count the draw leaves in the model, not by the record,
    // which is freed at once. A return of 0 means that 99,999 draws brought none.
    for (int drawn = 1; drawn < 100000; ++drawn) {
      SpinRecord* record = model().spin(false, nullptr);
      bool starts = model().freeSpinCount != 0;
      qSh::qMemory::free(record);
      if (starts) return drawn;
    }
    return 0;
  }
  TestFolder folder;
  std::unique_ptr<PlayerDatabaseFile> database;
  std::unique_ptr<SlotsPlayer> player;
};

TEST_F(FreeSpinsAheadPlayTest, FifteenFreeSpinRecordsFollowATriggerAndSurviveAnEmptiedQueue) {
  ASSERT_GT(drawUntilTrigger(), 0);
  EXPECT_EQ(model().freeSpinCount, 15u);
  // The next fifteen are free-spin records: their stops follow the free
  // strips' weights, so the middle reel lands mostly on heavy stops.
  player->spinQueue.clear();  // an emptied queue does not reset the count
  for (int i = 0; i < 15; ++i) {
    uint32_t before = model().freeSpinCount;
    SpinRecord* record = model().spin(false, nullptr);
    ASSERT_NE(record, nullptr);
    bool extends = startsFreeSpins(windowOn(kFreeSpinStrips, *record));
    // Each record drawn uses up one free spin, and one that shows the scatters again adds fifteen:
    // from 15 the count goes to 14, or to 29.
    EXPECT_EQ(model().freeSpinCount, before - 1 + (extends ? 15 : 0));
    qSh::qMemory::free(record);
    if (extends) break;
  }
}

TEST_F(FreeSpinsAheadPlayTest, ThePlayRunsExactlyTheQueuedFreeSpinsAndCompoundsTheWholeSum) {
  SlotsMachine& m = model();
  // The play's record starts the run; the next fifteen are free spins, the
  // tenth of which shows the multiplier; none extends the run.
  SpinRecord start = recordShowing(kBaseStrips, {kFreeSpinScatter, kFreeSpinScatter, kFreeSpinScatter, 0, 0});
  ASSERT_TRUE(startsFreeSpins(windowOn(kBaseStrips, start)));
  std::vector<SpinRecord> spins;
  for (int i = 0; i < 15; ++i) {
    // Index 9 is the tenth spin. It shows the multiplier on the middle reel and leaves reel 1 at
    // stop 0; the other spins show a fixed row without it.
    SpinRecord r = recordShowing(kFreeSpinStrips, {0x800, i == 9 ? 0u : 0x400u, i == 9 ? kMultiplierSymbol : 0x8u, 0, 0});
    ASSERT_FALSE(startsFreeSpins(windowOn(kFreeSpinStrips, r)));
    spins.push_back(r);
  }
  player->spinQueue.clear();
  player->spinQueue.push_back(start);
  for (const SpinRecord& r : spins) player->spinQueue.push_back(r);
  for (int i = 0; i < 10; ++i) player->spinQueue.push_back(SpinRecord{});

  Bet bet{25, 2};
  uint32_t expected = evaluateBaseSpin(windowOn(kBaseStrips, start), bet, 0).totalWin;
  for (const SpinRecord& r : spins) {
    SpinResult free = evaluateFreeSpin(windowOn(kFreeSpinStrips, r), bet);
    // The sum starts from the base win and order matters: the tenth spin doubles everything won so
    // far, including the base win, while the five spins after it are added undoubled.
    expected = compoundRunWin(expected, free.totalWin, free.multiplier);
  }
  int32_t credits = player->credits;
  size_t queued = player->spinQueue.size();
  std::optional<PlayResult> result = play(2, 25);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  EXPECT_EQ(result->win, expected);
  EXPECT_GT(result->win, 0u);
  // The stake of 25 * 2 = 50 is taken once; the fifteen free spins cost nothing.
  EXPECT_EQ(player->credits, credits - 50 + int32_t(result->win));
  EXPECT_EQ(player->spinQueue.size(), queued);  // sixteen taken, sixteen drawn
  EXPECT_EQ(m.machineId, kMachineId);
}

TEST_F(FreeSpinsAheadPlayTest, AFreeSpinWithThreeScattersExtendsTheRunByFifteen) {
  SpinRecord start = recordShowing(kBaseStrips, {kFreeSpinScatter, kFreeSpinScatter, kFreeSpinScatter, 0, 0});
  SpinRecord extend = recordShowing(kFreeSpinStrips, {kFreeSpinScatter, kFreeSpinScatter, kFreeSpinScatter, 0, 0});
  SpinRecord plain = recordShowing(kFreeSpinStrips, {0x800, 0x400, 0x8, 0, 0});
  ASSERT_TRUE(startsFreeSpins(windowOn(kFreeSpinStrips, extend)));
  player->spinQueue.clear();
  player->spinQueue.push_back(start);
  player->spinQueue.push_back(extend);
  // The run needs 29 of these after the extending record, so forty leave some over and the run
  // must end by its count, not because the queue is empty.
  for (int i = 0; i < 40; ++i) player->spinQueue.push_back(plain);
  std::vector<SpinRecord> taken;
  DrawnFreeSpins run;
  EvaluationContext& context = evaluationContext;
  context.linesPlayed = 25;
  context.betPerLine = 1;
  // The context is shared by all evaluations, so the total left by an earlier one is cleared
  // first.
  context.totalWin = 0;
  // The trigger is evaluated before the run starts, because playDrawnFreeSpins is handed no spin
  // count of its own.
  model().evaluate(&player->spinQueue.front());
  player->spinQueue.pop_front();
  ASSERT_EQ(context.featureCount, 15u);
  // The run pulls its records through this callback, which hands them over in queue order and
  // returns false once none is left.
  run = playDrawnFreeSpins(model(), [&](SpinRecord& next) {
    if (player->spinQueue.empty()) return false;
    next = player->spinQueue.front();
    player->spinQueue.pop_front();
    return true;
  });
  EXPECT_TRUE(run.played);
  EXPECT_EQ(run.spins, 30u);  // fifteen, one of which adds fifteen more
}

TEST_F(FreeSpinsAheadPlayTest, PresetRowsLandTheirCategories) {
  mchN7002& m = model();
  ASSERT_EQ(m.presetRows, 100u);
  for (int r = 0; r < 5; ++r) {
    // The preset table is flat with five masks to a row, so entries 0 to 4 are row 0 and entries 5
    // to 9 are row 1.
    EXPECT_EQ(m.presetTable[r], 0x1u);
    EXPECT_EQ(m.presetTable[5 + r], 0x2u);
  }
  EvaluationContext& context = evaluationContext;
  for (int row = 0; row < 100; ++row) {
    // Row 0 stands alone in category 1; rows 1 to 33, 34 to 66 and 67 to 99 give 33 rows to each
    // of the other three.
    int expected = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
    for (int k = 0; k < 10; ++k) {
      SpinRecord record{};
      m.forcePresetRow(row, &record);
      context.linesPlayed = 1;
      context.betPerLine = 1;
      context.totalWin = 0;
      m.evaluate(&record);
      uint32_t win = context.totalWin;
      // With one line at 1 the win equals the table's pay, so the category can be read from it:
      // row 1, five of kind 0x2, pays 5000 and falls in category 2, from 50 up to 9999.
      int got = win >= 10000 ? 1 : win >= 50 ? 2 : win >= 10 ? 3 : win > 0 ? 4 : 0;
      ASSERT_EQ(got, expected) << "row " << row;
      EXPECT_EQ(context.featureCount, 0u) << "row " << row;
    }
  }
}

TEST_F(FreeSpinsAheadPlayTest, LayoutCarriesTheBaseStrips) {
  MachineLayout* layout = model().buildLayout(0);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->machineId, 7002);
  EXPECT_EQ(layout->layoutWord2, 9);
  EXPECT_EQ(layout->countA, 119);
  EXPECT_EQ(layout->layoutWord3, 3);
  EXPECT_EQ(layout->countD, 11);
  EXPECT_EQ(layout->layoutWord7, 9);
  EXPECT_EQ(layout->countE, 0);
  EXPECT_EQ(layout->maxCoinsPerLine, 10);
  EXPECT_EQ(layout->layoutLineCount, 25);
  EXPECT_EQ(layout->layoutWord8, 6);
  ASSERT_EQ(layout->reelCount, 5);
  for (int reel = 0; reel < 5; ++reel) {
    const ReelLayout& r = layout->reels[reel];
    EXPECT_EQ(r.head.kind, 1);
    EXPECT_EQ(r.head.index, 513);
    EXPECT_EQ(r.widthMiddle, 98);
    ASSERT_EQ(r.stopCount, int16_t(kReelLengths[reel]));
    for (int s = 0; s < r.stopCount; ++s) {
      uint32_t symbol = uint32_t(r.stopEntries[s].symbolBits);
      // Ordinary symbols take picture 81 plus the position of their bit, so 0x1 gives 81 and 0x8
      // gives 84. The two scatters have pictures outside that sequence and must be tested first.
      int picture = symbol == kFreeSpinScatter ? 122 : symbol == kBonusScatter ? 123 : 81 + std::countr_zero(symbol);
      EXPECT_EQ(r.stopEntries[s].picture, picture) << std::hex << symbol;
    }
  }
  freeMachineLayout(layout);
}

// --- Returns ---

TEST_F(FreeSpinsAheadPlayTest, TheTableHoldsEveryLineCountInTheBandAndSeededPlaysAgree) {
  std::ifstream in(GROUP_SEVEN_RETURNS_PATH);
  std::string line;
  int rows = 0;
  double recorded = 0, interval = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    uint32_t model, lines;
    double ret, hit;
    std::string width;
    // Lines that do not parse, such as headings, and rows of other models are passed over.
    if (!(fields >> model >> lines >> ret >> hit >> width) || model != kMachineId) continue;
    // Comparing with the running count requires the line counts to be 1, 2, 3 and so on in order,
    // without a gap or a duplicate.
    EXPECT_EQ(lines, uint32_t(++rows));
    // The width field starts with two characters that are not part of the number.
    double w = std::stod(width.substr(2));
    // The whole interval has to lie inside the band, not just its middle: 0.882 with a width of
    // 0.004 would fail, as it reaches down to 0.878.
    EXPECT_GE(ret - w, 0.88);
    EXPECT_LE(ret + w, 0.98);
    EXPECT_LE(w, 0.005);
    if (lines == 25) recorded = ret, interval = w;
  }
  // A file that cannot be opened gives no rows and fails here instead of passing unchecked.
  ASSERT_EQ(rows, kLines);  // every line count
  // Plays through the player (runs included) at 25 lines: the mean lies
  // within a wide interval of the recorded figure.
  constexpr int kPlays = 20000;
  double paid = 0, squares = 0;
  // At 25 credits a play, 20,000 plays stake 500,000, so the 1,000,000 credits from the set-up
  // last even if nothing is won.
  for (int i = 0; i < kPlays; ++i) {
    std::optional<PlayResult> result = play(1, 25);
    ASSERT_TRUE(result);
    double win = result->win / 25.0;
    paid += win;
    squares += win * win;
  }
  double mean = paid / kPlays;
  // This is the standard error of the mean: the variance of one play's return, divided by the
  // number of plays, under the root.
  double spread = std::sqrt((squares / kPlays - mean * mean) / kPlays);
  // The recorded figure has an uncertainty of its own, so its interval is added to four standard
  // errors of the simulated mean.
  EXPECT_NEAR(mean, recorded, 4 * spread + interval);
}

}  // namespace
