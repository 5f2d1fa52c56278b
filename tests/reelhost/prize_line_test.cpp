// Model 7003: its line pays, prize line and scatter total on the cases its
// rules single out, both reel sets (spacing of the special symbols, what
// set 1 can show), the preset rows, the reel-set switch through the player
// and the return table.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "groupSevenMachines.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "prizeLineRules.h"
#include "qMemory.h"
#include "seededModelRun.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::prizeLine;

namespace {

// A window whose line 1 (the stop row) shows `line` and whose other cells
// show kinds that no neighbouring reel shares (so only line 1 can pay),
// with `extra` cells set after that.
struct Cell {
  // Both are counted from 0, and row 0 is the stop row.
  int row, reel;
  uint32_t symbol;
};
// Extra cells are written last, so they replace fillers and may also replace a cell of the stop
// row.
video::Window windowWith(std::array<uint32_t, 4> line, std::initializer_list<Cell> extra = {}) {
  video::Window w{};
  for (int reel = 0; reel < kReels; ++reel) {
    // Row 1 reads 0x8, 0x20, 0x8, 0x20 and row 2 reads 0x10, 0x40, 0x10, 0x40. A line that leaves
    // the stop row therefore cannot gather a run from fillers alone.
    w.cells[1][reel] = reel % 2 == 0 ? 0x8 : 0x20;
    w.cells[2][reel] = reel % 2 == 0 ? 0x10 : 0x40;
  }
  for (int reel = 0; reel < kReels; ++reel) w.cells[0][reel] = line[reel];
  for (const Cell& c : extra) w.cells[c.row][c.reel] = c.symbol;
  return w;
}

TEST(PrizeLineRules, LinePaysPrizeAndScatterTotal) {
  struct Case {
    const char* what;
    video::Window window;
    uint32_t lines, betPerLine, draw;
    uint32_t lineWin;
    bool prizeLine;
    uint32_t prize, scatterWin;
  };
  // The wins scale differently. Line pays and the prize grow with the bet per line: three 0x2 pay
  // 50 x 3 = 150. The wrapped draw 43 acts as 43 - 40 = 3. Scatters grow with the total bet: 1 + 2
  // + 5 = 8 times 5 lines x 2 gives 80.
  const Case cases[] = {
      {"four prize symbols, draw 13 at 2 a line: prize 35 x 2, the line adds nothing itself",
       windowWith({0x400, 0x400, 0x400, 0x400}), 1, 2, 13, 0, true, 70, 0},
      {"the prize draw wraps by 40", windowWith({0x400, 0x400, 0x400, 0x400}), 1, 1, 43, 0, true, 500, 0},
      {"0x2 0x2 0x2 wild pays row 1: the wild does not complete 0x2", windowWith({0x2, 0x2, 0x2, 0x1}), 1, 3, 0,
       150, false, 0, 0},
      {"four wilds pay the top row", windowWith({0x1, 0x1, 0x1, 0x1}), 1, 1, 0, 5000, false, 0, 0},
      {"wilds complete 0x4", windowWith({0x1, 0x4, 0x1, 0x4}), 1, 1, 0, 500, false, 0, 0},
      {"two wilds then 0x2 pay row 21", windowWith({0x1, 0x1, 0x2, 0x8}), 1, 1, 0, 3, false, 0, 0},
      {"no prize line, no win", windowWith({0x80, 0x100, 0x80, 0x100}), 25, 1, 13, 0, false, 0, 0},
      {"no line played: no prize even with four prize symbols", windowWith({0x400, 0x400, 0x400, 0x400}), 0, 1,
       13, 0, false, 0, 0},
      {"each scatter cell counts 1, 2 or 5 times the total bet",
       windowWith({0x80, 0x100, 0x80, 0x100}, {{1, 0, 0x800}, {2, 1, 0x1000}, {1, 3, 0x2000}}), 5, 2, 0, 0, false, 0,
       8 * 10},
  };
  for (const Case& c : cases) {
    SpinResult r = evaluateSpin(c.window, c.lines, c.betPerLine, c.draw);
    EXPECT_EQ(r.lineWin, c.lineWin) << c.what;
    EXPECT_EQ(r.prizeLine, c.prizeLine) << c.what;
    EXPECT_EQ(r.prize, c.prize) << c.what;
    EXPECT_EQ(r.scatterWin, c.scatterWin) << c.what;
    // The total is the plain sum of the three parts, so a prize line must not also be counted as a
    // line win.
    EXPECT_EQ(r.totalWin, c.lineWin + c.prize + c.scatterWin) << c.what;
  }
  // Lines past the 25 of the set are never read.
  video::Window wilds = windowWith({0x1, 0x1, 0x1, 0x1});
  EXPECT_EQ(evaluateSpin(wilds, 40, 1, 0).totalWin, evaluateSpin(wilds, 25, 1, 0).totalWin);
}

// Every scatter cell pays: the scatter cells are the cells the scatter
// total stands on; the prize line is a line's and shows none.
TEST(PrizeLineRules, TheCellsOfThePaidScatters) {
  struct Case {
    const char* what;
    video::Window window;
    uint32_t lines;
    uint32_t featureCells;
  };
  using videoWindows::cellsAt;
  // The two notations differ: a `Cell` is row, then reel from 0, while `cellsAt` takes reel from
  // 1, then row. The scatter set as {2, 1} is expected as {2, 2}, and the one set as {0, 2} as {3,
  // 0}.
  const video::Window scatters =
      windowWith({0x80, 0x100, 0x80, 0x100}, {{1, 0, 0x800}, {2, 1, 0x1000}, {1, 3, 0x2000}, {0, 2, 0x2000}});
  const Case cases[] = {
      {"each of the three scatters", scatters, 5, cellsAt({{1, 1}, {2, 2}, {4, 1}, {3, 0}})},
      {"a lone scatter", windowWith({0x80, 0x100, 0x80, 0x100}, {{2, 1, 0x800}}), 25, cellsAt({{2, 2}})},
      {"the prize line", windowWith({0x400, 0x400, 0x400, 0x400}), 1, 0},
      {"no scatter", windowWith({0x80, 0x100, 0x80, 0x100}), 25, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluateSpin(c.window, c.lines, 2, 13).featureCells, c.featureCells) << c.what;
}

// --- The model object ---

// A record of the machine's current set whose stop row shows the symbols
// (0 leaves the reel at stop 0).
SpinRecord recordShowing(const SlotsMachine& m, std::array<uint32_t, 4> symbols) {
  // Takes the first matching stop of each strip in the set selected at the time of the call, so
  // select the set first. The random values stay 0 unless the caller fills them in.
  SpinRecord record{};
  for (int reel = 0; reel < kReels; ++reel) {
    if (symbols[reel] == 0) continue;
    int stop = 0;
    while (stop < int(m.reelLengths[reel]) && m.symbolAt(reel, stop) != symbols[reel]) ++stop;
    // EXPECT is used because ASSERT cannot return from a function with a result. When the symbol
    // is missing, the record keeps a stop equal to the reel length, one past the last.
    EXPECT_LT(stop, int(m.reelLengths[reel])) << "reel " << reel << " lacks " << std::hex << symbols[reel];
    record.stops[reel] = int16_t(stop);
  }
  return record;
}

// Walks every stop of both sets. Symbols are single bits, which lets the test gather the kinds
// seen on a reel by OR and check them against masks.
TEST(PrizeLineModel, BothReelSetsKeepTheirShapeWeightsAndSpacing) {
  mchN7003 m;
  EXPECT_EQ(m.reelSetCount(), 2);
  // The last reel of set 0 has 45 stops although the stride is 48. Loops must therefore use the
  // reel's own length and use the stride only to find where its strip begins.
  const uint32_t lengths[2][4] = {{48, 48, 48, 45}, {50, 50, 50, 50}};
  for (int set = 0; set < 2; ++set) {
    m.selectReelSet(set);
    ASSERT_EQ(m.stripStride, set == 0 ? 48u : 50u);
    for (int reel = 0; reel < kReels; ++reel) {
      ASSERT_EQ(m.reelLengths[reel], lengths[set][reel]);
      const ReelStop* strip = m.strips + reel * m.stripStride;
      int length = int(m.reelLengths[reel]);
      uint32_t running = 0, kinds = 0;
      for (int s = 0; s < length; ++s) {
        running += strip[s].weight;
        // The cumulative weight includes the stop's own weight: weights 3, 3, 1 give 3, 6, 7.
        EXPECT_EQ(strip[s].cumulativeWeight, running) << set << "/" << reel << "/" << s;
        uint32_t here = strip[s].symbolBits;
        kinds |= here;
        EXPECT_EQ(std::popcount(here), 1) << set << "/" << reel << "/" << s;
        bool nearScatter = false;
        // The stop itself and both neighbours count. At the ends of the strip this asks `symbolAt`
        // for stops -1 and `length`.
        for (int d = -1; d <= 1; ++d)
          nearScatter |= (m.symbolAt(reel, s + d) & (kScatterSmall | kScatterMiddle | kScatterLarge)) != 0;
        // On set 0 a scatter and the stops beside it weigh 1 and all others 3, which makes them
        // three times less likely than the rest in a weighted draw. Set 1 is flat.
        EXPECT_EQ(strip[s].weight, set == 1 ? 1 : nearScatter ? 1 : 3) << set << "/" << reel << "/" << s;
        // No prize symbol or scatter within three neighbouring stops of another.
        if (here & kSpecialSymbols) {
          // Looking forward is enough, because any pair that stands too close is met from its
          // earlier stop.
          for (int d = 1; d < 3; ++d) EXPECT_EQ(m.symbolAt(reel, s + d) & kSpecialSymbols, 0u) << reel << "/" << s;
        }
      }
      // The low ten bits are the line kinds, 0x1 to 0x200; the special symbols lie above them.
      EXPECT_EQ(kinds & 0x3FF, 0x3FFu) << "every line kind on set " << set << " reel " << reel;
      if (set == 1) {
        EXPECT_EQ(kinds & kSpecialSymbols, 0u) << "set 1 reel " << reel;
      }
    }
  }
  m.selectReelSet(7);  // no such set: nothing changes
  EXPECT_EQ(m.stripStride, 50u);
}

TEST(PrizeLineModel, EvaluateWritesThePrizeFlagScatterTotalAndGrid) {
  mchN7003 m;
  // The context is shared and outlives each call, so the bet and the line count must be set before
  // `evaluate`, and results must be read before the next spin overwrites them.
  EvaluationContext& context = evaluationContext;
  SpinRecord prize = recordShowing(m, {kPrizeSymbol, kPrizeSymbol, kPrizeSymbol, kPrizeSymbol});
  // The first random value is the prize draw: 13 selects 35, and at 2 a line that makes the 70
  // expected below.
  prize.randoms[0] = 13;
  context.linesPlayed = 1;
  context.betPerLine = 2;
  context.totalWin = 0;
  m.evaluate(&prize);
  EXPECT_EQ(context.featureValue, 1u);
  EXPECT_EQ(context.bonusWin, 70u);
  // `featureCount` carries the scatter total. It is added rather than assumed to be 0, because the
  // other two rows show whatever the strips hold there.
  EXPECT_EQ(context.totalWin, 70u + context.featureCount);
  for (int reel = 0; reel < kReels; ++reel) EXPECT_EQ(context.symbolGrid[0][reel], kPrizeSymbol);

  SpinRecord plain = recordShowing(m, {0x8, 0x10, 0x20, 0x40});
  context.totalWin = 0;
  m.evaluate(&plain);
  // The previous evaluation left 1 here, so this passes only if `evaluate` writes the flag for a
  // plain spin too.
  EXPECT_EQ(context.featureValue, 0u);
  EXPECT_EQ(context.topAwardHit, 0u);
}

// Sorts a win at one line and a bet of 1: 5000 and up is 1, 50 to 4999 is 2, 10 to 49 is 3, 1 to 9
// is 4, and no win is 0. A prize of 35 falls in 3, one of 500 in 2.
int categoryOf(uint32_t win) {
  if (win >= 5000) return 1;
  if (win >= 50) return 2;
  if (win >= 10) return 3;
  return win > 0 ? 4 : 0;
}

TEST(PrizeLineModel, EveryPresetRowLandsItsCategoryOnBothSets) {
  startMachineRandom(2718);
  mchN7003 m;
  ASSERT_EQ(m.presetRows, 100u);
  EvaluationContext& context = evaluationContext;
  for (int set = 0; set < 2; ++set) {
    m.selectReelSet(set);
    for (int row = 0; row < 100; ++row) {
      // Row 0 is alone in category 1; the other 99 rows split into three blocks of 33, starting at
      // rows 1, 34 and 67.
      int expected = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      // Each row is repeated while the random generator runs on, so a landing that depends on the
      // draw is checked more than once.
      for (int k = 0; k < 20; ++k) {
        SpinRecord record{};
        m.forcePresetRow(row, &record);
        // One line at a bet of 1 keeps the total in the units `categoryOf` expects. Any scatter
        // win is part of that total and could push a row into another category.
        context.linesPlayed = 1;
        context.betPerLine = 1;
        context.totalWin = 0;
        m.evaluate(&record);
        ASSERT_EQ(categoryOf(context.totalWin), expected) << "set " << set << " row " << row;
      }
    }
  }
  stopMachineRandom();
}

TEST(PrizeLineModel, LayoutShowsReelSetZeroWhateverSetIsSelected) {
  startMachineRandom(5);
  mchN7003 m;
  m.selectReelSet(1);
  MachineLayout* layout = m.buildLayout(0);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->machineId, 7003);
  EXPECT_EQ(layout->countA, 123);
  EXPECT_EQ(layout->countB, 24);
  EXPECT_EQ(layout->layoutWord3, -1);
  EXPECT_EQ(layout->countD, 9);
  EXPECT_EQ(layout->countE, 0);
  EXPECT_EQ(layout->maxCoinsPerLine, 10);
  EXPECT_EQ(layout->layoutLineCount, 25);
  ASSERT_EQ(layout->reelCount, 4);
  // These are the lengths of set 0, although set 1, with 50 stops on every reel, is selected.
  const int16_t lengths[] = {48, 48, 48, 45};
  for (int reel = 0; reel < 4; ++reel) {
    const ReelLayout& r = layout->reels[reel];
    EXPECT_EQ(r.head.kind, 0);
    EXPECT_EQ(r.head.index, -1);
    EXPECT_EQ(r.head.elementId, 110 + reel);
    EXPECT_EQ(r.widthSmall, 85);
    EXPECT_EQ(r.heightLarge, 345);
    ASSERT_EQ(r.stopCount, lengths[reel]);
    for (int s = 0; s < r.stopCount; ++s) {
      uint32_t symbol = uint32_t(r.stopEntries[s].symbolBits);
      // The picture number follows the symbol's bit position: 0x8 is bit 3 and gives 36, 0x400 is
      // bit 10 and gives 43. This needs exactly one bit set in each stop.
      EXPECT_EQ(r.stopEntries[s].picture, 33 + std::countr_zero(symbol));
      EXPECT_EQ(r.stopEntries[s].heightMiddle, 89);
    }
  }
  // The layout belongs to the caller and is released with its own function.
  freeMachineLayout(layout);
  stopMachineRandom();
}

// --- Through the player ---

class PrizeLinePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startMachineRandom(99);
    database = std::make_unique<PlayerDatabaseFile>(folder.file("vantrelslots.db"));
    player = std::make_unique<SlotsPlayer>("spinner", database.get());
    // The coin value comes first because the bankroll must cover the credits. The starting
    // 2,500,000 cents cover only 25,000 credits at 100 cents, so 100,000 would be refused; at 1
    // cent they fit.
    player->setCoinValue(1);
    player->setCredits(100000);
    // The machine has to exist before the queue is filled, since the queued stops are drawn from
    // its strips.
    player->createMachine(7003);
    player->refillSpinQueue(10);
  }
  void TearDown() override {
    // The player goes first: it holds a plain pointer to the database and may still save through
    // it while being destroyed.
    player.reset();
    stopMachineRandom();
  }
  // The bet per line comes before the line count in the arguments. A refused bet gives an empty
  // result.
  std::optional<PlayResult> play(int32_t betPerLine, int32_t lines) {
    int32_t args[] = {110, 0, betPerLine, lines};
    return player->play(args, 4);
  }
  // What the reel-set command does: the set, then a fresh queue.
  void switchToSet(int set) {
    // The set must change before the refill. The records queued in `SetUp` were drawn from the
    // strips of set 0, and their stops would show other symbols on set 1.
    player->currentMachine->selectReelSet(set);
    player->reelSet = set;
    player->refillSpinQueue(10);
  }
  TestFolder folder;
  std::unique_ptr<PlayerDatabaseFile> database;
  std::unique_ptr<SlotsPlayer> player;
};

TEST_F(PrizeLinePlayTest, ReelSetOneDrawsStopsWithinFiftyAndNeverAPrizeOrScatter) {
  switchToSet(1);
  // With 10 records queued, 300 spins also check those added during play. They cost 7,500 credits
  // at most, so the 100,000 at hand cannot run out and cause a refusal.
  for (int spin = 0; spin < 300; ++spin) {
    // Copied before the play, which takes this record off the queue.
    SpinRecord next = player->spinQueue.front();
    ASSERT_TRUE(play(1, 25));
    for (int reel = 0; reel < kReels; ++reel) {
      EXPECT_GE(next.stops[reel], 0);
      EXPECT_LT(next.stops[reel], 50);
      for (int row = 0; row < 3; ++row) EXPECT_EQ(evaluationContext.symbolGrid[row][reel] & kSpecialSymbols, 0u);
    }
    EXPECT_EQ(evaluationContext.featureValue, 0u);
    EXPECT_EQ(evaluationContext.featureCount, 0u);
  }
}

TEST_F(PrizeLinePlayTest, BetsBeyondTheLinesOrTheMaximumAreRefusedBeforeAnything) {
  struct Bet {
    int32_t betPerLine, lines;
    bool accepted;
  };
  // The first bet sits exactly on both limits, 10 a line and 25 lines. The next two each pass one
  // limit by 1, and the last two test zero lines and a zero bet.
  for (Bet b : {Bet{10, 25, true}, Bet{11, 25, false}, Bet{1, 26, false}, Bet{1, 0, false}, Bet{0, 5, false}}) {
    int32_t credits = player->credits;
    int32_t first = player->spinQueue.front().sequence;
    std::optional<PlayResult> result = play(b.betPerLine, b.lines);
    EXPECT_EQ(result.has_value(), b.accepted) << b.betPerLine << "x" << b.lines;
    if (result)
      EXPECT_EQ(player->credits, credits - b.betPerLine * b.lines + int32_t(result->win));
    else {
      EXPECT_EQ(player->credits, credits);
      // The same record still being in front shows that a refused bet uses up no spin.
      EXPECT_EQ(player->spinQueue.front().sequence, first);
    }
  }
}

// --- Returns ---

struct ReturnRow {
  int set, lines;
  double ret, hit;
};

// Rows of other models are skipped, and so are lines that do not begin with five readable numbers.
// A file that cannot be opened gives an empty list, which the caller's size check reports.
std::vector<ReturnRow> recordedReturns() {
  std::ifstream in(GROUP_SEVEN_RETURNS_PATH);
  std::vector<ReturnRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    uint32_t model;
    ReturnRow row;
    if (fields >> model >> row.set >> row.lines >> row.ret >> row.hit && model == kMachineId) rows.push_back(row);
  }
  return rows;
}

TEST(PrizeLineReturns, TheTableHoldsBothSetsInTheBandAndSeededPlaysAgree) {
  std::vector<ReturnRow> rows = recordedReturns();
  ASSERT_EQ(rows.size(), 2u * kLines);  // both sets at every line count
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are ordered by set, then by line count: index 30 is set 1 (30 / 25) with 6 lines (30 %
    // 25 + 1).
    EXPECT_EQ(rows[i].set, int(i / kLines));
    EXPECT_EQ(rows[i].lines, int(i % kLines + 1));
  }
  startMachineRandom(31337);
  mchN7003 m;
  for (const ReturnRow& row : rows) {
    EXPECT_GE(row.ret, 0.88);
    EXPECT_LE(row.ret, 0.98);
    // Only the full line count is played, once per set; the other rows are checked for order and
    // band alone.
    if (row.lines != kLines) continue;
    // A seeded run through the model object: its mean lies within a wide
    // interval of the exact figure (the table itself is re-derived by
    // reelgen --check).
    m.selectReelSet(row.set);
    SeededRun run = seededRun(m, kLines, 40000);
    EXPECT_NEAR(run.mean, row.ret, 4 * run.spread) << "set " << row.set;
    EXPECT_NEAR(run.hitRate, row.hit, 0.015) << "set " << row.set;
  }
  stopMachineRandom();
}

}  // namespace
