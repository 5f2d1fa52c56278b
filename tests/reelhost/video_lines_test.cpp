// The video line frame: the window, the line sets, the first-match scan and
// its variants, and the feature building blocks, on the cases that decide
// their results.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "videoLines.h"

using namespace reelhostNS;
using namespace reelhostNS::video;

namespace {

// In a pay row this leaves the reel open: whatever it shows matches.
constexpr uint32_t A = kAnySymbol;

// Reels of four stops whose symbol is 1 << (reel * 4 + stop), so every cell
// names its reel and stop.
class FourStopMachine : public SlotsMachine {
 public:
  FourStopMachine() {
    for (int reel = 0; reel < kReels; ++reel)
      for (int stop = 0; stop < 4; ++stop) stops_[reel * 4 + stop] = {1u << (reel * 4 + stop), 1, uint16_t(stop + 1)};
    // The base class is given pointers into this object's own arrays, so a copy of the machine
    // would still read the strips of the one it was copied from.
    strips = stops_.data();
    reelCount = kReels;
    reelLengths = lengths_.data();
    stripStride = 4;
  }
  MachineLayout* buildLayout(uint32_t) override { return nullptr; }
  void evaluate(const SpinRecord*) override {}

 private:
  std::array<ReelStop, kReels * 4> stops_{};
  std::array<uint32_t, kReels> lengths_{4, 4, 4, 4, 4};
};

uint32_t cellOf(int reel, int stop) { return 1u << (reel * 4 + stop); }

// A window whose every cell is `fill`, with the rows of one line set.
Window windowOnLine(const Payline& line, std::array<uint32_t, kReels> symbols, uint32_t fill = 0x80000) {
  // Every cell is filled before the line's five are set. The default fill shares no bit with the
  // symbols in the pay rows of these tests, so the cells around the line match open reels and
  // nothing else.
  Window w{};
  for (auto& row : w.cells)
    for (uint32_t& cell : row) cell = fill;
  for (int reel = 0; reel < kReels; ++reel) w.cells[line.rows[reel]][reel] = symbols[reel];
  return w;
}

EvaluationContext contextFor(uint32_t betPerLine, uint32_t lines) {
  EvaluationContext c{};
  c.betPerLine = betPerLine;
  c.linesPlayed = lines;
  c.totalWin = 12345;  // stale values the evaluation must overwrite
  c.topAwardHit = 1;
  // Lies past the ninth line, so an evaluation that cleared just the lines it plays would leave it
  // and spoil the sum of the line wins.
  c.lineWins[14] = 99;
  return c;
}

}  // namespace

TEST(VideoWindow, RowsWrapAroundTheReel) {
  FourStopMachine machine;
  SpinRecord record{};
  const int16_t stops[kReels] = {0, 3, 1, -1, 5};  // -1 and 5 wrap to 3 and 1
  std::copy(std::begin(stops), std::end(stops), record.stops);
  Window w = windowOf(machine, record);
  const int shown[kReels] = {0, 3, 1, 3, 1};
  for (int reel = 0; reel < kReels; ++reel) {
    // Row 0 is the stop itself, row 1 the stop before it and row 2 the stop after it. Adding 3
    // modulo 4 steps back one without going below zero: stop 0 shows stops 0, 3 and 1 in rows 0, 1
    // and 2.
    EXPECT_EQ(w.cells[0][reel], cellOf(reel, shown[reel])) << reel;
    EXPECT_EQ(w.cells[1][reel], cellOf(reel, (shown[reel] + 3) % 4)) << reel;
    EXPECT_EQ(w.cells[2][reel], cellOf(reel, (shown[reel] + 1) % 4)) << reel;
  }
  // The four-reel window leaves the fifth reel empty.
  Window four = windowOf(machine, record, 4);
  EXPECT_EQ(four.cells[0][4] | four.cells[1][4] | four.cells[2][4], 0u);
}

TEST(VideoLineSets, ShapesAndSharedLines) {
  struct Case {
    LineSetId id;
    size_t lines;
    int reels;
  };
  auto standard = lineSet(LineSetId::standardNine);
  for (Case c : {Case{LineSetId::standardNine, 9, 5}, Case{LineSetId::five, 5, 5},
                 Case{LineSetId::alternateNine, 9, 5}, Case{LineSetId::zigZagNine, 9, 5},
                 Case{LineSetId::fourReel, 9, 4}}) {
    auto set = lineSet(c.id);
    ASSERT_EQ(set.size(), c.lines);
    // Lines are compared on the reels of their machine alone, so two four-reel lines that differed
    // just in the fifth row would count as one line paid twice.
    std::set<std::vector<int>> distinct;
    for (const Payline& line : set) {
      std::vector<int> rows;
      for (int reel = 0; reel < c.reels; ++reel) {
        EXPECT_GE(line.rows[reel], 0);
        EXPECT_LE(line.rows[reel], 2);
        rows.push_back(line.rows[reel]);
      }
      distinct.insert(rows);
    }
    EXPECT_EQ(distinct.size(), c.lines) << "a line set pays no line twice";
    if (c.id == LineSetId::fourReel) continue;
    for (int n = 0; n < 5; ++n)
      EXPECT_TRUE(std::equal(set[n].rows, set[n].rows + 5, standard[n].rows)) << "line " << n + 1;
  }
}

TEST(VideoLineScan, FirstMatchingRowPays) {
  // Order decides the pay, not size. Five 0x4 fit both of the first two rows and pay 200, not 230;
  // three 0x2 fit the 500 row and the 0x6 row below it and pay 500. A mask of several bits takes
  // any of its symbols, so 2, 4, 2 falls through to the 20.
  const LinePayRow rows[] = {
      {{0x4, 0x4, 0x4, 0x4, A}, 200},  // four from the left
      {{A, A, 0x4, 0x4, 0x4}, 30},     // three from the right
      {{0x2, 0x2, 0x2, A, A}, 500},    // listed after a lower row: pays only when first to match
      {{0x6, 0x6, 0x6, A, A}, 20},
      {{0x8, 0x8, 0x8, 0x8, 0x8}, 1000},
  };
  // The second value is the pay that counts as the top award: the 1000 row reports it and the 500
  // row does not.
  LinePayTable table{rows, 1000};
  struct Case {
    const char* what;
    LineSymbols line;
    uint32_t pay;
    bool top;
  };
  for (const Case& c : {
           Case{"four from the left and three from the right: the first row only", {{4, 4, 4, 4, 4}}, 200, false},
           Case{"three from the right", {{1, 1, 4, 4, 4}}, 30, false},
           Case{"three of 0x2", {{2, 2, 2, 1, 1}}, 500, false},
           Case{"the mixed row", {{2, 4, 2, 1, 1}}, 20, false},
           Case{"the top row", {{8, 8, 8, 8, 8}}, 1000, true},
           Case{"no row", {{1, 2, 4, 8, 1}}, 0, false},
       }) {
    LinePay pay = scanPayTable(table, c.line);
    EXPECT_EQ(pay.pay, c.pay) << c.what;
    EXPECT_EQ(pay.top, c.top) << c.what;
  }
  // Only the reels of the machine are compared.
  const LinePayRow fourReel[] = {{{0x1, 0x1, 0x1, 0x1, 0x1}, 7}};
  // The row asks for 0x1 on all five reels and the line has 0 on the last. Compared over four
  // reels it pays 7, over five it fails.
  EXPECT_EQ(scanPayTable({fourReel, 0}, {{1, 1, 1, 1, 0}}, 4).pay, 7u);
  EXPECT_EQ(scanPayTable({fourReel, 0}, {{1, 1, 1, 1, 0}}, 5).pay, 0u);
}

TEST(VideoLineLoop, PaysTheLinesPlayed) {
  const LinePayRow rows[] = {{{0x1, 0x1, 0x1, A, A}, 10}, {{0x2, 0x2, 0x2, 0x2, 0x2}, 500}};
  LineRules rules;
  rules.lines = lineSet(LineSetId::standardNine);
  rules.first = {rows, 500};
  auto lines = lineSet(LineSetId::standardNine);
  struct Case {
    const char* what;
    int line;  // 1-9, the line that carries the symbols
    std::array<uint32_t, kReels> symbols;
    uint32_t betPerLine, linesPlayed;
    uint32_t total;
    uint32_t top;
  };
  for (const Case& c : {
           Case{"no line played", 1, {1, 1, 1, 4, 4}, 5, 0, 0, 0},
           Case{"line 9 unplayed at eight lines", 9, {1, 1, 1, 4, 4}, 5, 8, 0, 0},
           Case{"line 9 at nine lines", 9, {1, 1, 1, 4, 4}, 5, 9, 50, 0},
           Case{"more lines than the set plays the set", 9, {1, 1, 1, 4, 4}, 5, 40, 50, 0},
           Case{"top award", 4, {2, 2, 2, 2, 2}, 3, 9, 1500, 1},
       }) {
    EvaluationContext context = contextFor(c.betPerLine, c.linesPlayed);
    Window w = windowOnLine(lines[c.line - 1], c.symbols);
    evaluateLines(rules, w, context);
    EXPECT_EQ(context.totalWin, c.total) << c.what;
    EXPECT_EQ(context.topAwardHit, c.top) << c.what;
    // Adds up every entry, including those past the nine lines, so a win on a wrong line or a
    // stale entry shows up here.
    uint32_t sum = 0;
    for (uint32_t win : context.lineWins) sum += win;
    EXPECT_EQ(sum, c.total) << c.what;
    if (c.total) {
      EXPECT_EQ(context.lineWins[c.line - 1], c.total) << c.what;
    }
  }
}

TEST(VideoLineLoop, SecondTableAndEndPairAddToTheFirst) {
  // The wild 0x1 stands on reels 2 and 4 only.
  const LinePayRow first[] = {{{0x8, 0x9, 0x8, A, A}, 30}};
  // 0x41 lets the wild stand in for 0x40 on reel 4, as 0x9 does for 0x8 on reel 2 in the first
  // table. Each table pays its own first match, and the two pays add up.
  const LinePayRow second[] = {{{A, A, A, 0x41, 0x40}, 4}, {{A, A, A, A, 0x8}, 1}};
  LineRules rules;
  rules.lines = lineSet(LineSetId::standardNine);
  rules.first = {first, 2500};
  rules.second = {second, 0};
  auto line1 = lineSet(LineSetId::standardNine)[0];
  struct Case {
    const char* what;
    std::array<uint32_t, kReels> symbols;
    bool endPair;
    uint32_t win;
  };
  // Two credits on one line double the sum: 8, 1, 8, 1, 8 with the end pair gives 3 + 30 + 1 = 34
  // and wins 68. The pair compares the outer reels alone, so it pays even when neither table
  // matches.
  for (const Case& c : {
           Case{"left part by the first table, right part by the second", {8, 1, 8, 1, 0x40}, false, 2 * (30 + 4)},
           Case{"only the second table", {8, 1, 0x40, 1, 0x40}, false, 2 * 4},
           Case{"first and second", {8, 1, 8, 1, 8}, false, 2 * (30 + 1)},
           Case{"end pair of 0x8 adds 3", {8, 1, 8, 1, 8}, true, 2 * (3 + 30 + 1)},
           Case{"end pair of 0x4 adds 2", {4, 2, 2, 2, 4}, true, 2 * 2},
           Case{"end pair of 0x2 adds 1", {2, 4, 4, 4, 2}, true, 2 * 1},
           Case{"ends differ: no end pair", {2, 4, 4, 4, 8}, true, 2 * 1},
       }) {
    rules.endPair = c.endPair;
    EvaluationContext context = contextFor(2, 1);
    evaluateLines(rules, windowOnLine(line1, c.symbols), context);
    EXPECT_EQ(context.totalWin, c.win) << c.what;
    // The 30 is short of the first table's 2500. The second table's top pay is 0, which must not
    // turn a line that it pays nothing on into a top award.
    EXPECT_EQ(context.topAwardHit, 0u) << c.what;
  }
}

TEST(VideoLineLoop, FirstLineOnTheBonusMaskStartsTheLineBonus) {
  LineRules rules;
  rules.lines = lineSet(LineSetId::standardNine);
  rules.bonusMask = 0x20;
  auto lines = lineSet(LineSetId::standardNine);
  struct Case {
    const char* what;
    std::array<uint32_t, kReels> symbols;
    uint32_t linesPlayed;
    // The line counts from 1, and 0 for both values means that no bonus started.
    LineTrigger trigger;
  };
  // The symbols lie on line 8 (1,1,0,2,2); every other cell shows 0x1.
  for (const Case& c : {
           // The run has to begin at the left and cover three reels, and the size is its length
           // less two. Four reels with the mask but a gap on reel 3 start nothing.
           Case{"three, size 1", {0x20, 0x20, 0x20, 1, 1}, 9, {8, 1}},
           Case{"four, size 2", {0x20, 0x20, 0x20, 0x20, 1}, 9, {8, 2}},
           Case{"five, size 3", {0x20, 0x20, 0x20, 0x20, 0x20}, 9, {8, 3}},
           Case{"reel 3 without the mask", {0x20, 0x20, 1, 0x20, 0x20}, 9, {0, 0}},
           Case{"line not played", {0x20, 0x20, 0x20, 0x20, 0x20}, 7, {0, 0}},
       }) {
    EvaluationContext context = contextFor(1, c.linesPlayed);
    LineTrigger t = evaluateLines(rules, windowOnLine(lines[7], c.symbols, 0x1), context);
    EXPECT_EQ(t.line, c.trigger.line) << c.what;
    EXPECT_EQ(t.size, c.trigger.size) << c.what;
  }
  // Two lines qualify: the first in line order starts it.
  Window both = windowOnLine(lines[7], {0x20, 0x20, 0x20, 1, 1}, 0x1);
  for (int reel = 0; reel < kReels; ++reel) both.cells[0][reel] = 0x20;
  EvaluationContext context = contextFor(1, 9);
  LineTrigger t = evaluateLines(rules, both, context);
  EXPECT_EQ(t.line, 1);
  EXPECT_EQ(t.size, 3);
}

TEST(VideoLineLoop, RuleInCodeReplacesTheTables) {
  LineRules rules;
  rules.lines = lineSet(LineSetId::fourReel);
  rules.reels = 4;
  // With a rule set, no pay table is needed: it returns the pay for one credit and whether the
  // line is the top award. Here reels 1 and 4 both show 0x4, so the line pays 7 x 3 = 21 and is a
  // top award too.
  rules.rule = [](const LineSymbols& line) {
    return LinePay{line.onReel[0] == line.onReel[3] ? 7u : 0u, line.onReel[0] == 0x4};
  };
  EvaluationContext context = contextFor(3, 1);
  evaluateLines(rules, windowOnLine(lineSet(LineSetId::fourReel)[0], {4, 1, 1, 4, 0}), context);
  EXPECT_EQ(context.totalWin, 21u);
  EXPECT_EQ(context.topAwardHit, 1u);
}

TEST(VideoFeatureBlocks, ScatterCountsRunsAndReelSets) {
  // Puts the scatter in a single row and leaves every other cell 0, so the same reels can be tried
  // in each row; counts and runs must not depend on the row.
  auto windowShowing = [](unsigned reelBits, int row) {
    Window w{};
    for (int reel = 0; reel < kReels; ++reel)
      if (reelBits & (1u << reel)) w.cells[row][reel] = 0x100;
    return w;
  };
  struct Case {
    unsigned reels;  // bit i: reel i shows the scatter
    int count, run;
    unsigned runReels;  // the longest run, the leftmost of equal ones
  };
  // Bit 0 is the leftmost reel, so the literals read from right to left. 0b11011 has two runs of
  // two and the left one, 0b00011, is named; in 0b11101 the longer run on reels 2 to 4 beats the
  // single reel 0.
  for (Case c : {Case{0b00000, 0, 0, 0}, Case{0b10101, 3, 1, 0b00001}, Case{0b11011, 4, 2, 0b00011},
                 Case{0b01110, 3, 3, 0b01110}, Case{0b11111, 5, 5, 0b11111}, Case{0b10000, 1, 1, 0b10000},
                 Case{0b11101, 4, 3, 0b11100}}) {
    for (int row = 0; row < kRows; ++row) {
      Window w = windowShowing(c.reels, row);
      EXPECT_EQ(scatterCount(w, 0x100), c.count) << c.reels;
      EXPECT_EQ(scatterRun(w, 0x100), c.run) << c.reels;
      EXPECT_EQ(showingReels(w, 0x100), c.reels);
      // The last argument here is a number of reels, whereas cellsCarrying and cellsShowing take a
      // set of reel bits in that place.
      EXPECT_EQ(showingReels(w, 0x100, 2), c.reels & 0b11) << "the first two reels";
      EXPECT_EQ(longestRun(c.reels), c.runReels) << c.reels;
      uint16_t cells = 0, runCells = 0;
      for (int reel = 0; reel < kReels; ++reel) {
        // Three bits for each reel, its rows in order: reel 2, row 1 is bit 7.
        if (c.reels >> reel & 1) cells |= uint16_t(1u << (3 * reel + row));
        if (c.runReels >> reel & 1) runCells |= uint16_t(1u << (3 * reel + row));
      }
      EXPECT_EQ(cellsCarrying(w, 0x300), cells) << c.reels;
      EXPECT_EQ(cellsCarrying(w, 0x100, c.runReels), runCells) << c.reels;
      EXPECT_EQ(cellsCarrying(w, 0x200), 0) << c.reels;
      // Asking for exactly the reels that show the scatter holds even when there are none, so an
      // empty set of reels counts as shown.
      EXPECT_EQ(showsOnReels(w, 0x100, c.reels), true) << c.reels;
      EXPECT_EQ(showsOnReels(w, 0x100, 0b01110), (c.reels & 0b01110) == 0b01110) << c.reels;
      EXPECT_EQ(rowShowing(w, 4, 0x100), (c.reels & 0b10000) ? row : -1) << c.reels;
    }
  }
  Window two{};
  two.cells[2][0] = 0x100;
  two.cells[1][0] = 0x300;
  // One shared bit is enough for rowShowing, so the 0x300 in row 1 is found before the exact 0x100
  // in row 2.
  EXPECT_EQ(rowShowing(two, 0, 0x100), 1) << "the first row that shows the mask";
  // A shared bit carries the mask; only a cell equal to the value shows it.
  EXPECT_EQ(cellsCarrying(two, 0x100), cellBit(0, 1) | cellBit(0, 2));
  EXPECT_EQ(cellsShowing(two, 0x100), cellBit(0, 2));
  two.cells[0][4] = 0x100;
  EXPECT_EQ(cellsShowing(two, 0x100, 0b10000), cellBit(4, 0)) << "reel 4 only";
  // A V line's cells on the reels that started a bonus, its own rows each.
  Payline vee{{1, 0, 2, 0, 1}};
  // The line supplies the row and the bit set the reels: reels 0, 1 and 2 take rows 1, 0 and 2.
  EXPECT_EQ(lineCells(vee, 0b00111), cellBit(0, 1) | cellBit(1, 0) | cellBit(2, 2));
  EXPECT_EQ(lineCells(vee, 0b10000), cellBit(4, 1));
  EXPECT_EQ(lineCells(vee, 0), 0);
}

TEST(VideoFeatureBlocks, LaddersWeightedRowsBagsAndReelChoice) {
  // Each step holds for values below its bound: 60 still earns 2, 61 moves on to 3, and from 121
  // up no step is left and the given 15 is paid.
  const LadderStep ladder[] = {{61, 2}, {121, 3}};
  for (auto [x, value] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {60, 2}, {61, 3}, {120, 3}, {121, 15}, {99999, 15}})
    EXPECT_EQ(ladderPrize(ladder, 15, x), value) << x;

  // Keys 10, 40, 100 of a table of range 100: 10 %, 30 %, 60 %.
  const int16_t rows[] = {10, 1, 40, 2, 100, 3};
  // The keys are running weights and the first one above the draw wins, so 9 takes the first row
  // and 10 the second. Index 1 is the value next to the key.
  for (auto [x, value] : std::vector<std::pair<uint32_t, int16_t>>{{0, 1}, {9, 1}, {10, 2}, {39, 2}, {40, 3}, {99, 3}})
    EXPECT_EQ(weightedRow(rows, 2, x)[1], value) << x;

  const uint32_t bag[] = {1, 10, 100, 1000};
  // Index 1 (10), then the bag is {1, 1000, 100}: index 2 % 3 (100), then
  // {1, 1000}: index 5 % 2 (1000).
  const uint32_t randoms[] = {5, 2, 5, 7};
  EXPECT_EQ(pickFromBag(bag, 3, std::span(randoms).first(3)), 1110u);
  // The fourth pick is 7 % 1 = 0 and takes the 1 that is left. Asking for nine stops there too, so
  // four random values are enough.
  EXPECT_EQ(pickFromBag(bag, 4, randoms), 1111u) << "every value once";
  EXPECT_EQ(pickFromBag(bag, 9, randoms), 1111u) << "never more picks than the bag holds";
  EXPECT_EQ(pickFromBag(bag, 0, randoms), 0u);

  for (auto [choice, reel] : std::vector<std::pair<uint32_t, int>>{{0, 0}, {2, 2}, {4, 4}, {1, -1}, {3, -1}, {5, -1}, {0xFFFFFFFF, -1}})
    EXPECT_EQ(chosenReelIndex(choice), reel) << choice;
}

TEST(VideoLineLoop, NamesTheReelsWhoseCellsPaid) {
  // Rows as the machines write them: open reels take any symbol, a reel may
  // take a union of symbols ("any bar"); the first row that matches pays.
  const LinePayRow first[] = {{{0x8, 0x8, 0x8, 0x8, 0x8}, 500},
                              {{0x8, 0x8, 0x8, A, A}, 20},
                              {{0x70, 0x70, 0x70, 0x70, 0x70}, 40},
                              {{A, A, 0x2, 0x2, 0x2}, 5},
                              {{0x1, A, A, A, A}, 2}};
  const LinePayRow second[] = {{{A, A, A, A, 0x100}, 1}};
  auto line = lineSet(LineSetId::standardNine)[6];
  struct Case {
    const char* what;
    std::array<uint32_t, kReels> symbols;
    bool endPair;
    uint32_t reels;  // bit r: reel r's cell paid
  };
  // A reel is named when the matching row asks something of it. The any-bar row names all five,
  // since a union of symbols is still a demand, while open reels are left out. Reels from the
  // second table and the end pair are added to those of the first: 0x1 on reel 0 and 0x100 on reel
  // 4 give 0b10001.
  for (const Case& c : {
           Case{"five of a kind", {8, 8, 8, 8, 8}, false, 0b11111},
           Case{"three from the left, two open reels", {8, 8, 8, 0x2, 0x40}, false, 0b00111},
           Case{"any bar over five reels", {0x10, 0x20, 0x40, 0x10, 0x20}, false, 0b11111},
           Case{"three from the right", {0x40, 8, 0x2, 0x2, 0x2}, false, 0b11100},
           Case{"one on the first reel", {0x1, 0x40, 0x2, 0x80, 0x20}, false, 0b00001},
           Case{"first table and the second's last reel", {0x1, 0x40, 0x2, 0x80, 0x100}, false, 0b10001},
           Case{"end pair alone", {0x4, 0x80, 0x80, 0x80, 0x4}, true, 0b10001},
           Case{"no win names no reel", {0x4, 0x80, 0x80, 0x80, 0x4}, false, 0},
       }) {
    LineRules rules;
    rules.lines = lineSet(LineSetId::standardNine);
    rules.first = {first, 500};
    rules.second = {second, 0};
    rules.endPair = c.endPair;
    EvaluationContext context = contextFor(1, 9);
    evaluateLines(rules, windowOnLine(line, c.symbols), context);
    EXPECT_EQ(context.linePayingReels[6], c.reels) << c.what;
    // A line names reels exactly when it wins something.
    EXPECT_EQ(context.lineWins[6] != 0, c.reels != 0) << c.what;
  }
}
