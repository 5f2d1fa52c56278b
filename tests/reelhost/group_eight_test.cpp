// The group 8 video machines: the three line scans, the twenty-five-line
// set, the half-word random stream, each built member's line bonuses and
// features on the cases their rules single out, the bonus commands and whose
// they are, the free spins the server counts for the client, the model
// objects (strips, presets, layout) and the return table.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <string>

#include "groupEightMachines.h"
#include "groupEightReturns.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "qMemory.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"

using namespace reelhostNS;
using namespace reelhostNS::groupEight;

namespace {

constexpr uint32_t kAny = 0xFFFFFFFF;

const MemberSpec& member(uint32_t id) {
  const MemberSpec* m = findMember(id);
  EXPECT_NE(m, nullptr) << id;
  return *m;
}

LineSymbols symbols(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) { return LineSymbols{{a, b, c, d, e}}; }

// A window whose reels 1, 3, 5 show `odd` and reels 2, 4 `even` in every
// row (so that no line of two kinds pays), with the given cells set.
struct Cell {
  int row, reel;
  uint32_t value;
};
Window windowWith(uint32_t odd, uint32_t even, std::initializer_list<Cell> cells) {
  Window w{};
  for (auto& row : w.cells)
    for (int reel = 0; reel < 5; ++reel) row[reel] = reel % 2 == 0 ? odd : even;
  for (const Cell& c : cells) w.cells[c.row][c.reel] = c.value;
  return w;
}
Window windowWith(uint32_t fill, std::initializer_list<Cell> cells) { return windowWith(fill, fill, cells); }

// Random values with the given leading entries, the others large and odd.
Randoms randomsWith(std::initializer_list<uint32_t> leading) {
  Randoms r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = 1000003u * uint32_t(i + 7);
  size_t i = 0;
  for (uint32_t v : leading) r[i++] = v;
  return r;
}

// A spin with no choices and the total it must pay.
struct WinCase {
  const char* what;
  uint32_t id;
  Window window;
  Bet bet;
  Randoms randoms;
  uint32_t totalWin;
};

template <size_t N>
void expectTotalWins(const WinCase (&cases)[N]) {
  for (const WinCase& c : cases)
    EXPECT_EQ(evaluateSpin(member(c.id), c.window, c.bet, c.randoms, {}).totalWin, c.totalWin) << c.what;
}

// Random values given as 16-bit halves, low half first, the rest 0.
Randoms randomsFromHalves(std::initializer_list<uint16_t> halves) {
  Randoms r{};
  int i = 0;
  for (uint16_t h : halves) {
    r[size_t(i / 2)] |= uint32_t(h) << (i % 2 == 0 ? 0 : 16);
    ++i;
  }
  return r;
}

// --- Scans ---

TEST(GroupEightScans, FirstMatchInEachDirection) {
  const CodedPayRow rows[] = {
      {{0x1, 0x1, 0x1, 0x1, kAny}, 100, 4},   // row 1: four of 0x1 from the left
      {{0x1, 0x1, 0x1, kAny, kAny}, 30, 3},   // row 2: three of 0x1
      {{0x2, 0x2, kAny, kAny, kAny}, 5, 2},   // row 3: two of 0x2
  };
  struct Case {
    const char* what;
    Scan scan;
    LineSymbols line;
    uint32_t pay;
    uint32_t code;
  };
  const Case cases[] = {
      {"left to right, the first row decides", Scan::leftToRight, symbols(1, 1, 1, 1, 2), 100, 4},
      {"both ways, a left match keeps its code", Scan::bothWaysFirst, symbols(1, 1, 1, 1, 2), 100, 4},
      {"a reversed match records code + 5", Scan::bothWaysFirst, symbols(2, 1, 1, 1, 1), 100, 9},
      {"left to right never reads reversed", Scan::leftToRight, symbols(2, 1, 1, 1, 1), 0, 0},
      // Row 2 reversed (reels 5-3) is tried before row 3 left to right.
      {"an earlier row reversed beats a later row", Scan::bothWaysFirst, symbols(2, 2, 1, 1, 1), 30, 8},
      {"the same line scanned left only", Scan::leftToRight, symbols(2, 2, 1, 1, 1), 5, 2},
      {"a later row when the earlier fail both ways", Scan::bothWaysFirst, symbols(1, 1, 1, 2, 2), 30, 3},
      {"no match", Scan::bothWaysFirst, symbols(1, 2, 1, 2, 1), 0, 0},
  };
  for (const Case& c : cases) {
    LineMatch match = firstMatch(rows, c.scan, c.line);
    EXPECT_EQ(match.row ? match.row->pay : 0u, c.pay) << c.what;
    EXPECT_EQ(match.code(), c.code) << c.what;
  }
  // The separate reversed scan takes its own first row.
  EXPECT_EQ(firstReversedMatch(rows, symbols(2, 2, 1, 1, 1)).row, &rows[1]);
  EXPECT_EQ(firstReversedMatch(rows, symbols(2, 2, 1, 1, 1)).code(), 8u);
  EXPECT_EQ(firstMatch(rows, Scan::bothWaysBoth, symbols(2, 1, 1, 1, 1)).row, nullptr);  // left only
  EXPECT_EQ(firstMatch(rows, Scan::bothWaysBoth, symbols(2, 2, 1, 1, 1)).row, &rows[2]);
}

TEST(GroupEightLines, TheTwentyFiveLineSet) {
  std::span<const Payline> lines = member(8030).lines;
  ASSERT_EQ(lines.size(), 25u);
  const Payline last = lines[24];
  EXPECT_EQ(std::vector<int>(last.rows, last.rows + 5), (std::vector<int>{2, 1, 1, 1, 2}));
  const Payline eighth = lines[7];
  EXPECT_EQ(std::vector<int>(eighth.rows, eighth.rows + 5), (std::vector<int>{1, 1, 0, 2, 2}));
  // One line played: only line 1 (row 0) is scanned. A five of 0x8 on row 1
  // pays nothing then, and 300 on line 2.
  Window w = windowWith(0x1000, {{1, 0, 0x8}, {1, 1, 0x8}, {1, 2, 0x8}, {1, 3, 0x8}, {1, 4, 0x8}});
  Randoms r = randomsWith({});
  EXPECT_EQ(evaluateSpin(member(8030), w, Bet{1, 1}, r, {}).totalWin, 0u);
  EXPECT_EQ(evaluateSpin(member(8030), w, Bet{2, 1}, r, {}).lineWins[1], 300u);
}

TEST(GroupEightLines, LinesBeyondTheSetAreNeverRead) {
  Window w = windowWith(0x8, {});
  SpinResult all = evaluateSpin(member(8030), w, Bet{25, 1}, randomsWith({}), {});
  SpinResult more = evaluateSpin(member(8030), w, Bet{40, 1}, randomsWith({}), {});
  EXPECT_EQ(all.totalWin, 25u * 300);
  EXPECT_EQ(more.totalWin, all.totalWin);
}

// --- Random stream and feature tests ---

TEST(GroupEightRandoms, TheHalfWordStreamAndItsEnd) {
  Randoms r{};
  r[0] = 0x00070003;
  r[1] = 0x000B0005;
  HalfRandomStream stream(r);
  EXPECT_EQ(stream.next(0), 0u);  // below 1: no draw
  EXPECT_EQ(stream.used(), 0);
  EXPECT_EQ(stream.next(100), 3u);  // low half of randoms[0]
  EXPECT_EQ(stream.next(100), 7u);  // its high half
  EXPECT_EQ(stream.next(4), 1u);    // 5 % 4
  EXPECT_EQ(stream.next(100), 11u);
  while (stream.used() < HalfRandomStream::kHalves) stream.next(7);
  // Past the fortieth half every draw is 0, however many follow.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(stream.next(5), 0u);
  EXPECT_EQ(stream.used(), HalfRandomStream::kHalves);
}

TEST(GroupEightRandoms, LineRunsAndExactValues) {
  struct Case {
    LineSymbols line;
    uint32_t value;
    int run;
  };
  const Case cases[] = {
      {symbols(16, 16, 16, 1, 16), 16, 3},   {symbols(16, 16, 16, 16, 16), 16, 5},
      {symbols(1, 16, 16, 16, 16), 16, 4},   {symbols(16, 16, 1, 16, 16), 16, 0},
      {symbols(17, 16, 16, 16, 1), 16, 0},  // a symbol carrying more bits is not the value
      {symbols(1, 1, 16, 16, 16), 16, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(lineRun(c.line, c.value), c.run);
  Window w = windowWith(1, {{0, 0, 4}, {2, 0, 4}, {1, 3, 4}, {0, 4, 5}});
  EXPECT_EQ(cellCount(w, 4), 3);
  EXPECT_EQ(reelsShowing(w, 4), 2);
}

// --- Members ---

// Member features on the cases their rules single out. Fill symbols are
// ones no row of the member pays in the arrangement used.
TEST(GroupEightMembers, FeaturesOnTheirCases) {
  struct Case {
    const char* what;
    uint32_t id;
    Window window;
    Bet bet;
    Randoms randoms;
    BonusChoices choices;
    uint32_t totalWin;
  };
  BonusChoices nine;
  nine.bonusChoice = 9;
  BonusChoices three;
  three.bonusChoice = 3;
  // 8023: the value 2 on exactly three reels, randoms[0] % 4 = 3: 50 x TB.
  Window scatter8023 = windowWith(0x10000000, {{0, 0, 2}, {1, 2, 2}, {2, 4, 2}});
  // 8024: four cells of 4 and three of 8: the second award (c4 is not 3).
  Window cells8024 = windowWith(0x2000, {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}, {0, 3, 4}, {1, 0, 8}, {2, 1, 8}, {1, 4, 8}});
  Window three8024 = windowWith(0x2000, {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}});
  // 8027: three reels show 64; f = randoms[0] % 5 + 3.
  Window scatter8027 = windowWith(0x2, 0x4, {{1, 0, 64}, {1, 2, 64}, {1, 4, 64}});
  // 8027: row 19 (reels 3-5 of 0x80) left to right on line 1 only.
  Window bonus8027 = windowWith(0x2, 0x4, {{0, 0, 0x4}, {0, 1, 0x8}, {0, 2, 0x80}, {0, 3, 0x80}, {0, 4, 0x80}});
  Window reversed8027 = windowWith(0x2, 0x4, {{0, 0, 0x80}, {0, 1, 0x80}, {0, 2, 0x80}, {0, 3, 0x8}, {0, 4, 0x4}});
  // 8028: the value 8 on three reels; randoms[1] % 10 = 8 doubles.
  Window scatter8028 = windowWith(0x2, 0x10, {{0, 1, 8}, {2, 2, 8}, {0, 3, 8}});
  Window bonus8028 = windowWith(0x2, 0x10, {{0, 0, 0x4}, {0, 1, 0x4}, {0, 2, 0x4}, {0, 3, 0x10}});
  // 8021: 0x2 from reel 1 starts the staged picks on line 1 (and line 2).
  Window bonus8021 = windowWith(0x10, 0x20, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}});
  Window twice8021 = windowWith(0x10, 0x20, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}, {1, 0, 0x2}, {1, 1, 0x2}, {1, 2, 0x2}});
  // Stage 0 only (n = 0) with 1 % 3 + 1 = 2 picks: entry 4 (worth 0) is
  // drawn again, then entries 3 and 1: 25 + 5. The second line goes on from
  // there: n = 0, one pick, entry 2: 10.
  Randoms staged = randomsFromHalves({0, 1, 4, 3, 1, 0, 0, 2});
  // 8021: 4 on reel 1 and 8 on reel 5 (its row pays nothing): the prize.
  Window prize8021 = windowWith(0x10, 0x20, {{0, 0, 4}, {0, 4, 8}});
  // 8029: three of 0x4, 0x2, 0x800 and 0x200 on line 1.
  auto line8029 = [](uint32_t symbol) {
    return windowWith(0x10, 0x20, {{0, 0, symbol}, {0, 1, symbol}, {0, 2, symbol}});
  };
  // picks 5 % 5 + 3 = 3; the key is symbol 2; slots 1, 3 and 8 take the key,
  // then list place 0 (worth 1) goes to slot 2: (100 + 1 + 100) x 2 keys.
  Randoms match8029 = randomsWith({5, 2, 0, 2, 7, 0, 1});
  const Case cases[] = {
      {"8021 stage 0 with a redraw", 8021, bonus8021, {1, 3}, staged, {}, 30 * 3},
      {"8021 two lines go on along the stream", 8021, twice8021, {2, 1}, staged, {}, 30 + 10},
      {"8021 prize, top bound", 8021, prize8021, {25, 1}, randomsWith({29}), {}, 15 * 25},
      {"8021 prize", 8021, prize8021, {25, 2}, randomsWith({5}), {}, 4 * 50},
      {"8021 prize needs reel 5", 8021, windowWith(0x10, 0x20, {{0, 0, 4}}), {25, 1}, randomsWith({29}), {}, 0},
      {"8029 match game, two keys", 8029, line8029(0x4), {1, 2}, match8029, {}, 402 * 2},
      // T[2 % 15] = 15, x (5 % 3 + 1).
      {"8029 value table", 8029, line8029(0x2), {1, 2}, match8029, {}, 45 * 2},
      {"8029 small guess missed", 8029, line8029(0x800), {1, 2}, match8029, {}, 1 * 2},
      {"8029 small guess hit", 8029, line8029(0x200), {1, 2}, match8029, {}, 3 * 2},
      {"8023 scatter", 8023, scatter8023, {25, 2}, randomsWith({7}), {}, 50 * 50},
      {"8024 second award", 8024, cells8024, {25, 1}, randomsWith({0, 8}), {}, 10 * 25},
      {"8024 three of 4", 8024, three8024, {25, 1}, randomsWith({4, 8}), {}, 10 * 25},
      {"8027 choice above f pays none", 8027, scatter8027, {25, 1}, randomsWith({4}), nine, 0},
      {"8027 three picks", 8027, scatter8027, {25, 1}, randomsWith({4, 10, 17}), three, (5 + 2 + 9) * 25},
      // x = 70 >= 50, randoms[1] % 100 = 80: value 25, x 60 on line 1.
      {"8027 line bonus", 8027, bonus8027, {1, 2}, randomsWith({70, 80}), {}, 25 * 60 * 2},
      {"8027 row 19 reversed pays 0", 8027, reversed8027, {1, 2}, randomsWith({70, 80}), {}, 0},
      // a = (27 % 6) x 4 + 20 = 32, doubled.
      {"8028 scatter doubled", 8028, scatter8028, {25, 1}, randomsWith({27, 18}), {}, 64 * 25},
      {"8028 scatter", 8028, scatter8028, {25, 1}, randomsWith({27, 17}), {}, 32 * 25},
      // Three of 0x4 on line 1: 0 + 5 x (randoms[0] % 5 + 1) x bet.
      {"8028 line bonus", 8028, bonus8028, {1, 3}, randomsWith({13}), {}, 5 * 4 * 3},
  };
  for (const Case& c : cases) {
    SpinResult spin = evaluateSpin(member(c.id), c.window, c.bet, c.randoms, c.choices);
    EXPECT_EQ(spin.totalWin, c.totalWin) << c.what;
  }
}

TEST(GroupEightMembers, Model8030SixteenGameAndFreeSpinRuns) {
  const MemberSpec& m = member(8030);
  // Lines 1 and 2 (rows 0 and 1) both show a run of 16 from the left.
  Window twice = windowWith(0x1, 0x2, {{0, 0, 16}, {0, 1, 16}, {0, 2, 16}, {1, 0, 16}, {1, 1, 16}, {1, 2, 16}});
  Randoms r = randomsWith({0x00020003, 0x00010004, 0x00090006});
  SpinResult spin = evaluateSpin(m, twice, Bet{2, 1}, r, {});
  // k = 3 % 4 + 1 = 4 steps: v = 0 + 2 % 5, 0 + 4 % 8, 3 + 1 % 6, 6 + 6 % 4.
  uint32_t value = (10 * 2 + 50) + (10 * 4 + 50) + (10 * 4 + 50) + (10 * 8 + 50);
  EXPECT_EQ(spin.lineWins[0], value);
  EXPECT_EQ(spin.lineWins[1], value);  // drawn once, paid on every such line
  // A run of 512 on line 1 draws first: the game then starts a half later.
  Window after512 = windowWith(0x1, 0x2, {{0, 0, 512}, {0, 1, 512}, {0, 2, 512}, {1, 0, 16}, {1, 1, 16}, {1, 2, 16}});
  SpinResult moved = evaluateSpin(m, after512, Bet{2, 1}, r, {});
  EXPECT_EQ(moved.lineWins[0], 0u);
  EXPECT_EQ(moved.freeSpinsWon, 5u + 3 % 5);
  // k = 2 % 4 + 1 = 3 steps: v = 4 % 5, 1 % 8, 3 + 6 % 6.
  EXPECT_EQ(moved.lineWins[1], (10 * 4 + 50) + (10 * 1 + 50) + (10 * 3 + 50));
  // The 50 of each step is credits: at five a line only the 10 x v part grows.
  EXPECT_EQ(evaluateSpin(m, twice, Bet{1, 5}, r, {}).lineWins[0], 5 * (20 + 40 + 40 + 80) + 4 * 50);
}

TEST(GroupEightMembers, Model8001DigitsReadTheDigitsOfAnEarlierLine) {
  // Lines 1 and 2 both show three of 0x400 from reel 1.
  Window w = windowWith(0x2, 0x4, {{0, 0, 0x400}, {0, 1, 0x400}, {0, 2, 0x400}, {1, 0, 0x400}, {1, 1, 0x400}, {1, 2, 0x400}});
  // d0 = 2 (20 % 30 < 29), d1 = 2 (9 % 12 < 11), d2 = 5: 225. The second
  // line reads 2, 2, 5: d0 = 1, d1 = 0, d2 = 5: 105.
  SpinResult spin = evaluateSpin(member(8001), w, Bet{2, 2}, randomsWith({20, 9, 1}), {});
  EXPECT_EQ(spin.lineWins[0], 225u * 2);
  EXPECT_EQ(spin.lineWins[1], 105u * 2);
}

TEST(GroupEightMembers, Model8001PickGameWithADud) {
  // Count 3 (0 % 10), a dud (0 % 100 < 17) at pick 1 (1 % 9, and 1 + 1 < 3):
  // picks 0 and 2 pay, pick 1 pays 0, three more follow.
  Randoms r = randomsWith({0, 0, 0, 0, 0, 1, 0, 5, 7, 2, 27, 57, 0, 0});
  EXPECT_EQ(pickGame8001(r), 1u + 0 + 3 + 2 + 20 + 8);
  EXPECT_EQ(r[3], 3u);  // the count and the values replace the randoms
  EXPECT_EQ(r[7], 0u);
  EXPECT_EQ(r[10], 20u);
  // The bonus of 32 with a between 60 and 79 plays the pick game again on
  // those values and pays that as its own award; the first game's award is
  // paid once as well. Second game: count 4 (3 % 10), the same dud, picks
  // worth 1, 0, 2, 2, 5, 3, 1, 1.
  Window w = windowWith(0x2, 0x4, {{0, 0, 64}, {0, 2, 64}, {0, 4, 64}, {2, 2, 32}, {2, 3, 32}, {2, 4, 32}});
  Randoms both = randomsWith({0, 0, 0, 0, 0, 1, 0, 5, 7, 2, 27, 57, 0, 0});
  both[18] = 60;
  EXPECT_EQ(evaluateSpin(member(8001), w, Bet{9, 1}, both, {}).totalWin, (34u + 15) * 9);
  both[18] = 44;  // 10 x TB
  EXPECT_EQ(evaluateSpin(member(8001), w, Bet{9, 1}, both, {}).totalWin, 34u * 9 + 10 * 9);
}

TEST(GroupEightMembers, Model8002ClimbAndItsMultiplier) {
  // Every word 0x100017: no block stops the climb; cells 1, 2, 1 per step.
  Randoms r{};
  r.fill(0x100017);
  r[2] = 849;  // n = 3: M = 0, no step paid three times
  Randoms zero = r;
  EXPECT_EQ(climb8002(zero, 3, 1), 360u);
  EXPECT_EQ(zero[2], 0u);
  EXPECT_EQ(zero[4], 2u);  // the cells replace the randoms
  r[2] = 850;  // M = 2: step 1 three times
  EXPECT_EQ(climb8002(r, 3, 2), 440u * 2);
}

TEST(GroupEightMembers, NineLineScattersAndPicks) {
  // 8002: line 1 offers the (3, 4) prizes, line 2 the (2, 3) ones; only the
  // last line's are paid: index (2 % 6) / 2 = 1 of 120, 60, 30.
  Window picks8002 = windowWith(0x2, 0x4, {{0, 0, 0x8}, {0, 1, 0x8}, {0, 2, 0x100}, {0, 3, 0x8}, {1, 0, 0x4},
                                           {1, 1, 0x4}, {1, 2, 0x100}, {1, 3, 0x2}});
  Window scatter8002 = windowWith(0x2, 0x4, {{1, 0, 512}, {1, 1, 512}, {0, 3, 512}, {2, 4, 512}});
  Window gap8003 = windowWith(0x4, 0x8, {{0, 0, 512}, {0, 1, 512}, {0, 3, 512}, {0, 4, 512}});
  Window run8003 = windowWith(0x4, 0x8, {{0, 0, 512}, {1, 1, 512}, {2, 2, 512}, {0, 4, 512}});
  Window pick8003 = windowWith(0x4, 0x8, {{0, 0, 256}, {1, 1, 256}, {2, 2, 256}});
  const WinCase cases[] = {
      {"8002 the last line's prize pick", 8002, picks8002, {2, 2}, randomsWith({2}), 60 * 2},
      {"8002 scatter on four reels", 8002, scatter8002, {9, 2}, randomsWith({}), 15 * 18},
      {"8003 512 on reels 1, 2, 4, 5: no run", 8003, gap8003, {9, 2}, randomsWith({}), 0},
      {"8003 run of three", 8003, run8003, {9, 2}, randomsWith({}), 2 * 18},
      // k = 0, 100 % 285 -> (1, 1): small(25) = 3, large(56) = 40.
      {"8003 pick bonus", 8003, pick8003, {9, 2}, randomsWith({0, 100, 25, 56}), 43 * 18},
  };
  expectTotalWins(cases);
}

TEST(GroupEightMembers, Model8004TreeBonusBoards) {
  struct Case {
    const char* what;
    uint32_t n;
    Randoms randoms;
    uint32_t value;
  };
  // randoms[3] % 100 picks the prize row (and its third of the board),
  // randoms[4] the board, randoms[5] the tile; randoms[6] and [7] a second stage.
  const Case cases[] = {
      // Board 0 of n = 3 (7,2,4 7,2,1 7,2,2), row 1 (40), tile 2 = 2: the end.
      {"v = 2 pays only stage 1", 3, randomsWith({0, 0, 0, 0, 0, 1}), 40},
      // Tile 3 = 4 opens group 4: tiles 7 and 2 pay rows 1 and 2 (40 + 50).
      {"v = 4 opens its group", 3, randomsWith({0, 0, 0, 0, 0, 2}), 40 + 40 + 50},
      // Row 4 (75, group 4) names the middle third; tile 6 = 1 picks again:
      // row 1 (40), tile 3 = 4 opens group 4.
      {"pick again", 3, randomsWith({0, 0, 0, 50, 0, 2, 0, 2}), 75 + 40 + 40 + 50},
      // Board 2 (7,6,4 7,2,1 7,7,2): tile 2 = 6 opens group 6 (rows 7-9).
      {"group 6 from stage 1", 3, randomsWith({0, 0, 0, 0, 7, 1}), 40 + 120 + 130 + 150},
      // Tile 3 = 4 opens group 4, whose 6 opens group 6 in turn.
      {"a group opens another", 3, randomsWith({0, 0, 0, 0, 7, 2}), 40 + 40 + 50 + 120 + 130 + 150},
      // n = 5, board 0 (7,3,4 7,3,1 7,3,3), row 9 (1750, group 9), tile 9 = 3.
      {"five from the left", 5, randomsWith({0, 0, 0, 99, 0, 2}), 1750},
  };
  for (const Case& c : cases) {
    Randoms r = c.randoms;
    EXPECT_EQ(treeBonus8004(r, c.n), c.value) << c.what;
  }
  // The groups and tiles replace the values they were drawn from.
  Randoms r = randomsWith({0, 0, 0, 50, 0, 2, 0, 2});
  treeBonus8004(r, 3);
  EXPECT_EQ(r[3], 4u);
  EXPECT_EQ(r[5], 1u);
  EXPECT_EQ(r[6], 1u);
  EXPECT_EQ(r[7], 4u);
}

TEST(GroupEightMembers, Model8004And8005LinesScattersAndFreeSpins) {
  struct Case {
    const char* what;
    uint32_t id;
    Window window;
    Bet bet;
    Randoms randoms;
    int32_t freeSpinWord;
    uint32_t totalWin, freeSpinsWon;
    // The cells that paid off the lines, bit 3 x reel + row.
    uint16_t featureCells = 0;
  };
  // 8004: row 2 (0x400, 0x800, 0x1000) on lines 1 and 2: digits 2, 6, 5 once.
  Window digits = windowWith(0x2, 0x4, {{0, 0, 0x400}, {0, 1, 0x800}, {0, 2, 0x1000},
                                        {1, 0, 0x400}, {1, 1, 0x800}, {1, 2, 0x1000}});
  Window tree = windowWith(0x2, 0x4, {{0, 0, 0x200}, {0, 1, 0x80}, {0, 2, 0x200}});
  Window scatter3 = windowWith(0x2, 0x4, {{0, 0, 0x100}, {2, 2, 0x80}, {1, 4, 0x100}});
  Window scatter4 = windowWith(0x2, 0x4, {{0, 0, 0x100}, {2, 1, 0x80}, {1, 3, 0x100}, {1, 4, 0x180}});
  // 8005 windows whose reels carry 0x400 or 0x800 in every row: their
  // 0x1C00 entry counts five reels and pays nothing.
  Window twoOfTop = windowWith(0x400, 0x800, {{1, 0, 0x1}, {2, 1, 0x1}});
  Window trigger = windowWith(0x2, 0x4, {{0, 0, 0x1}, {0, 1, 0x1}, {0, 2, 0x400}, {0, 3, 0x800}, {0, 4, 0x1000}});
  Window kind2 = windowWith(0x20, 0x40, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}});
  Window kind4 = windowWith(0x20, 0x40, {{0, 0, 0x8}, {0, 1, 0x8}, {0, 2, 0x8}});
  const Case cases[] = {
      {"8004 digits once a spin", 8004, digits, {9, 2}, randomsWith({5, 2, 0}), 0, 265 * 2, 0},
      // Three of 0x200/0x80 from the left, n = 3, v = 2: 40 x bet per line.
      {"8004 tree bonus", 8004, tree, {1, 3}, randomsWith({0, 0, 0, 0, 0, 1}), 0, 40 * 3, 0},
      {"8004 scatter on three reels", 8004, scatter3, {9, 2}, randomsWith({}), 0, 2 * 18, 5, 1 << 0 | 1 << 8 | 1 << 13},
      {"8004 scatter on four reels", 8004, scatter4, {9, 2}, randomsWith({}), 0, 10 * 18, 5,
       1 << 0 | 1 << 5 | 1 << 10 | 1 << 13},
      {"8004 a free spin plays the same rules", 8004, scatter3, {9, 2}, randomsWith({}), 1, 2 * 18, 5,
       1 << 0 | 1 << 8 | 1 << 13},
      {"8005 free spin: 0x1 on two reels", 8005, twoOfTop, {9, 3}, randomsWith({}), 1, 5 * 3, 0},
      {"8005 free spin scans no line", 8005, kind2, {1, 3}, randomsWith({}), 1, (40 + 10) * 3, 0},
      // Two of 0x1 (5) on the trigger line pay 1 instead and earn free spins.
      {"8005 trigger line", 8005, trigger, {1, 3}, randomsWith({}), 0, 1 * 3, 5},
      // randoms[0] % 13 = 9: m = 2, kind 2's three (160) paid three times.
      {"8005 kind 2 multiplied", 8005, kind2, {1, 3}, randomsWith({9}), 0, 160 * 3 * 3, 0},
      {"8005 kind 4 not multiplied", 8005, kind4, {1, 3}, randomsWith({9}), 0, 90 * 3, 0},
  };
  for (const Case& c : cases) {
    SpinResult spin = evaluateSpin(member(c.id), c.window, c.bet, c.randoms, {}, c.freeSpinWord);
    EXPECT_EQ(spin.totalWin, c.totalWin) << c.what;
    EXPECT_EQ(spin.freeSpinsWon, c.freeSpinsWon) << c.what;
    EXPECT_EQ(spin.featureCells, c.featureCells) << c.what;
  }
}

// The cells that paid or won a feature off the lines, of (row, reel) pairs,
// bit 3 x reel + row.
uint16_t cellBits(std::initializer_list<std::pair<int, int>> rowsAndReels) {
  uint16_t bits = 0;
  for (auto [row, reel] : rowsAndReels) bits = uint16_t(bits | 1u << (3 * reel + row));
  return bits;
}

TEST(GroupEightMembers, TheCellsOfScattersAndTriggersThatPaid) {
  struct Case {
    const char* what;
    uint32_t id;
    std::initializer_list<Cell> cells;  // over a window of no member's symbol
    Bet bet;
    Randoms randoms;
    uint16_t featureCells;
  };
  BonusChoices three;
  three.bonusChoice = 3;
  const Case cases[] = {
      {"8001 64 on reels 1, 3, 5 and 32 on reels 3-5", 8001, {{0, 0, 64}, {1, 2, 64}, {2, 4, 64}, {0, 1, 64},
       {2, 2, 32}, {0, 3, 32}, {1, 4, 32}, {1, 1, 32}}, {9, 1}, randomsWith({0, 0, 0, 0, 0, 1, 0, 5, 7, 2, 27, 57}),
       cellBits({{0, 0}, {1, 2}, {2, 4}, {2, 2}, {0, 3}, {1, 4}})},
      {"8001 64 needs reel 5", 8001, {{0, 0, 64}, {1, 2, 64}}, {9, 1}, randomsWith({}), 0},
      {"8002 512 on three reels", 8002, {{1, 0, 512}, {1, 1, 512}, {2, 4, 512}}, {9, 1}, randomsWith({}),
       cellBits({{1, 0}, {1, 1}, {2, 4}})},
      {"8002 512 on two reels", 8002, {{1, 0, 512}, {2, 0, 512}, {2, 4, 512}}, {9, 1}, randomsWith({}), 0},
      {"8003 the first run of 512, not reel 5", 8003, {{0, 0, 512}, {1, 1, 512}, {2, 2, 512}, {0, 4, 512}}, {9, 2},
       randomsWith({}), cellBits({{0, 0}, {1, 1}, {2, 2}})},
      {"8003 512 with a gap: no run", 8003, {{0, 0, 512}, {0, 1, 512}, {0, 3, 512}, {0, 4, 512}}, {9, 2},
       randomsWith({}), 0},
      {"8003 256 on reels 1-3, not reel 4", 8003, {{0, 0, 256}, {1, 1, 256}, {2, 2, 256}, {2, 3, 256}}, {9, 2},
       randomsWith({0, 100, 25, 56}), cellBits({{0, 0}, {1, 1}, {2, 2}})},
      {"8006 two cells of 2048", 8006, {{1, 2, 2048}, {0, 4, 2048}}, {25, 1}, randomsWith({}),
       cellBits({{1, 2}, {0, 4}})},
      {"8006 one cell of 2048", 8006, {{1, 2, 2048}}, {25, 1}, randomsWith({}), 0},
      {"8007 16 on reels 1 and 5, not reel 3", 8007, {{2, 0, 16}, {0, 2, 16}, {1, 4, 16}}, {1, 2},
       randomsWith({5, 100}), cellBits({{2, 0}, {1, 4}})},
      {"8007 16 needs reel 5", 8007, {{2, 0, 16}, {0, 2, 16}}, {1, 2}, randomsWith({5, 100}), 0},
      {"8010 four cells of 1024", 8010, {{0, 0, 1024}, {1, 0, 1024}, {2, 3, 1024}, {1, 4, 1024}}, {25, 1},
       randomsWith({}), cellBits({{0, 0}, {1, 0}, {2, 3}, {1, 4}})},
      {"8010 three cells of 1024", 8010, {{0, 0, 1024}, {1, 0, 1024}, {2, 3, 1024}}, {25, 1}, randomsWith({}), 0},
      {"8011 4096 on reels 1, 3 and 5, not reel 2", 8011, {{0, 0, 4096}, {1, 1, 4096}, {1, 2, 4096}, {2, 4, 4096}},
       {25, 1}, randomsWith({}), cellBits({{0, 0}, {1, 2}, {2, 4}})},
      {"8011 four cells of 1", 8011, {{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {0, 3, 1}}, {25, 1}, randomsWith({}),
       cellBits({{0, 0}, {1, 1}, {2, 1}, {0, 3}})},
      {"8011 three cells of 1", 8011, {{0, 0, 1}, {1, 1, 1}, {0, 3, 1}}, {25, 1}, randomsWith({}), 0},
      {"8013 1 on reels 1, 3 and 5, not reel 2", 8013, {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 4, 1}},
       {25, 1}, randomsWith({3, 13}), cellBits({{0, 0}, {1, 2}, {2, 2}, {2, 4}})},
      {"8013 1 needs reel 5", 8013, {{0, 0, 1}, {1, 2, 1}}, {25, 1}, randomsWith({3, 13}), 0},
      // 1024 on reels 1-4 pays n = 4; the run of three 2048 does not.
      {"8014 three cells of 256", 8014, {{0, 0, 256}, {2, 0, 256}, {1, 3, 256}}, {25, 1}, randomsWith({}),
       cellBits({{0, 0}, {2, 0}, {1, 3}})},
      {"8014 two cells of 256", 8014, {{0, 0, 256}, {1, 3, 256}}, {25, 1}, randomsWith({}), 0},
      {"8016 the run of four", 8016, {{0, 0, 1024}, {1, 1, 1024}, {2, 2, 1024}, {0, 3, 1024}, {1, 0, 2048},
       {2, 1, 2048}, {0, 2, 2048}}, {5, 1}, randomsWith({}), cellBits({{0, 0}, {1, 1}, {2, 2}, {0, 3}})},
      {"8016 two runs of three", 8016, {{0, 1, 512}, {0, 2, 512}, {0, 3, 512}, {1, 2, 2048}, {1, 3, 2048},
       {1, 4, 2048}}, {5, 1}, randomsWith({}), cellBits({{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {1, 4}})},
      {"8016 a run of two", 8016, {{0, 1, 512}, {0, 2, 512}}, {5, 1}, randomsWith({}), 0},
      // 25 credits bet count one unit, which 4096 on reels 1 and 5 pays.
      {"8016 4096 pays the meter", 8016, {{0, 0, 4096}, {2, 2, 4096}, {1, 4, 4096}}, {5, 5}, randomsWith({}),
       cellBits({{0, 0}, {1, 4}})},
      {"8016 4096 with an empty meter", 8016, {{0, 0, 4096}, {1, 4, 4096}}, {1, 1}, randomsWith({}), 0},
      {"8017 128 on three reels, 1024 on two", 8017, {{0, 0, 128}, {1, 1, 128}, {2, 2, 128}, {0, 3, 1024},
       {1, 4, 1024}}, {9, 1}, randomsWith({}), cellBits({{0, 0}, {1, 1}, {2, 2}})},
      {"8017 both scatters", 8017, {{0, 0, 128}, {1, 1, 128}, {2, 2, 128}, {0, 1, 1024}, {0, 3, 1024},
       {1, 4, 1024}}, {9, 1}, randomsWith({}), cellBits({{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 3}, {1, 4}})},
      {"8018 1024 on three reels", 8018, {{0, 0, 1024}, {2, 1, 1024}, {1, 4, 1024}}, {9, 1}, randomsWith({}),
       cellBits({{0, 0}, {2, 1}, {1, 4}})},
      {"8018 1024 on two reels", 8018, {{0, 0, 1024}, {2, 0, 1024}, {1, 4, 1024}}, {9, 1}, randomsWith({}), 0},
      {"8019 4 on three reels", 8019, {{1, 0, 4}, {1, 2, 4}, {2, 2, 4}, {1, 3, 4}}, {9, 1}, randomsWith({}),
       cellBits({{1, 0}, {1, 2}, {2, 2}, {1, 3}})},
      {"8022 three cells of 0x4", 8022, {{0, 0, 0x4}, {0, 1, 0x4}, {2, 1, 0x4}}, {25, 1}, randomsWith({}),
       cellBits({{0, 0}, {0, 1}, {2, 1}})},
      {"8022 two cells of 0x4", 8022, {{0, 0, 0x4}, {2, 1, 0x4}}, {25, 1}, randomsWith({}), 0},
      {"8023 2 on three reels", 8023, {{0, 0, 2}, {1, 2, 2}, {2, 4, 2}}, {25, 1}, randomsWith({7}),
       cellBits({{0, 0}, {1, 2}, {2, 4}})},
      {"8023 2 on two reels", 8023, {{0, 0, 2}, {2, 0, 2}, {2, 4, 2}}, {25, 1}, randomsWith({7}), 0},
      // Four cells of 4 and three of 8: the 8s pay.
      {"8024 three cells of 8", 8024, {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}, {0, 3, 4}, {1, 0, 8}, {2, 1, 8}, {1, 4, 8}},
       {25, 1}, randomsWith({0, 8}), cellBits({{1, 0}, {2, 1}, {1, 4}})},
      {"8024 three cells of 4", 8024, {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}}, {25, 1}, randomsWith({4, 8}),
       cellBits({{0, 0}, {1, 1}, {2, 2}})},
      {"8026 4096 on three reels", 8026, {{0, 0, 4096}, {0, 2, 4096}, {2, 4, 4096}}, {25, 1}, randomsWith({5}),
       cellBits({{0, 0}, {0, 2}, {2, 4}})},
      {"8027 64 on three reels", 8027, {{1, 0, 64}, {1, 2, 64}, {1, 4, 64}}, {25, 1}, randomsWith({4, 10, 17}),
       cellBits({{1, 0}, {1, 2}, {1, 4}})},
      {"8028 8 on three reels", 8028, {{0, 1, 8}, {2, 2, 8}, {0, 3, 8}}, {25, 1}, randomsWith({27, 17}),
       cellBits({{0, 1}, {2, 2}, {0, 3}})},
      {"8028 8 on two reels", 8028, {{0, 1, 8}, {2, 1, 8}, {0, 3, 8}}, {25, 1}, randomsWith({27, 17}), 0},
      {"8021 4 on reel 1 and 8 on reel 5, not the other way", 8021, {{0, 0, 4}, {1, 0, 8}, {0, 4, 8}, {2, 4, 4}},
       {25, 1}, randomsWith({5}), cellBits({{0, 0}, {0, 4}})},
      {"8021 4 needs 8 on reel 5", 8021, {{0, 0, 4}, {2, 4, 4}}, {25, 1}, randomsWith({5}), 0},
      // A line that pays nothing itself is not drawn: its symbols that
      // started free spins or a bonus paid after the lines are shown.
      {"8008 a run of 64 on line 1 starts a bonus paid after the lines", 8008, {{0, 0, 64}, {0, 1, 64}, {0, 2, 64}},
       {1, 1}, randomsWith({}), cellBits({{0, 0}, {0, 1}, {0, 2}})},
      {"8008 a run of 8 and one of 16 on lines 1 and 2", 8008, {{0, 0, 8}, {0, 1, 8}, {0, 2, 8}, {1, 2, 16},
       {1, 3, 16}, {1, 4, 16}}, {2, 1}, randomsWith({}), cellBits({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}})},
      {"8008 two of 64 start nothing", 8008, {{0, 0, 64}, {0, 1, 64}}, {1, 1}, randomsWith({}), 0},
      {"8008 a run on a line not played", 8008, {{1, 0, 64}, {1, 1, 64}, {1, 2, 64}}, {1, 1}, randomsWith({}), 0},
      {"8010 a stretch of 2048 in the middle of line 1 earns free spins", 8010,
       {{0, 1, 2048}, {0, 2, 2048}, {0, 3, 2048}}, {1, 1}, randomsWith({}), cellBits({{0, 1}, {0, 2}, {0, 3}})},
      {"8012 a run of 1024 from reel 5 earns free spins", 8012, {{0, 2, 1024}, {0, 3, 1024}, {0, 4, 1024}}, {1, 1},
       randomsWith({}), cellBits({{0, 2}, {0, 3}, {0, 4}})},
      {"8015 a run of four 512 earns free spins", 8015, {{0, 0, 512}, {0, 1, 512}, {0, 2, 512}, {0, 3, 512}},
       {1, 1}, randomsWith({}), cellBits({{0, 0}, {0, 1}, {0, 2}, {0, 3}})},
      {"8030 a run of 512 on line 4, rows 2, 0, 1 of reels 3-5", 8030, {{2, 2, 512}, {0, 3, 512}, {1, 4, 512}},
       {4, 1}, randomsWith({}), cellBits({{2, 2}, {0, 3}, {1, 4}})},
      {"8030 the 16 game pays on its line", 8030, {{1, 0, 16}, {1, 1, 16}, {1, 2, 16}}, {2, 1}, randomsWith({}), 0},
  };
  for (const Case& c : cases) {
    BonusChoices choices = c.id == 8027 ? three : BonusChoices{};
    SpinResult spin = evaluateSpin(member(c.id), windowWith(0x10000000, c.cells), c.bet, c.randoms, choices);
    EXPECT_EQ(spin.featureCells, c.featureCells) << c.what;
  }
}

// A line whose win a member pays for the symbols that started its bonus
// (in place of the row's pay or beside it) names their reels as paying, so
// the drawn line frames them.
TEST(GroupEightMembers, ALinePaidForTheSymbolsThatStartedItsBonusNamesTheirReels) {
  struct Case {
    const char* what;
    uint32_t id;
    Window window;
    uint8_t lineReels;  // line 1's
  };
  const Case cases[] = {
      {"8005 the trigger on reels 3-5, not the two of 0x1", 8005,
       windowWith(0x2, 0x4, {{0, 0, 0x1}, {0, 1, 0x1}, {0, 2, 0x400}, {0, 3, 0x800}, {0, 4, 0x1000}}), 0b11100},
      {"8012 a run of 1 plays its game", 8012, windowWith(0x10000000, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}), 0b00111},
      {"8012 a run of four 2", 8012, windowWith(0x10000000, {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 2}}), 0b11110},
      {"8015 1024 on reels 1, 3 and 5", 8015, windowWith(0x10000000, {{0, 0, 1024}, {0, 2, 1024}, {0, 4, 1024}}),
       0b10101},
      {"8015 a run of 2048 from reel 5", 8015, windowWith(0x10000000, {{0, 2, 2048}, {0, 3, 2048}, {0, 4, 2048}}),
       0b11100},
      {"8030 a run of 16 plays its game", 8030, windowWith(0x10000000, {{0, 0, 16}, {0, 1, 16}, {0, 2, 16}}), 0b00111},
  };
  for (const Case& c : cases) {
    SpinResult spin = evaluateSpin(member(c.id), c.window, Bet{1, 1}, randomsWith({}), {});
    EXPECT_NE(spin.lineWins[0], 0u) << c.what;
    EXPECT_EQ(spin.lineReels[0], c.lineReels) << c.what;
    EXPECT_EQ(spin.featureCells, 0) << c.what;
  }
}

TEST(GroupEightMembers, Model8006And8007ScattersAndLineBonus) {
  Window one2048 = windowWith(0x1, {{1, 2, 2048}});
  Window two2048 = windowWith(0x1, {{1, 2, 2048}, {0, 4, 2048}});
  Window three2048 = windowWith(0x1, {{1, 2, 2048}, {0, 4, 2048}, {2, 0, 2048}});
  // 8007: 0x8 on reels 1-3 of rows 0 and 1 (lines 1 and 2), on reels 3-5 of
  // row 0, or on reels 1 and 2 only.
  Window left8 = windowWith(0x2, 0x4, {{0, 0, 0x8}, {0, 1, 0x8}, {0, 2, 0x8}, {1, 0, 0x8}, {1, 1, 0x8}, {1, 2, 0x8}});
  Window right8 = windowWith(0x2, 0x4, {{0, 2, 0x8}, {0, 3, 0x8}, {0, 4, 0x8}});
  // Reels 1 and 2 carry 0x8, reels 3-5 show 0x4: three of 0x4 reversed.
  Window short8 = windowWith(0x2, 0x4, {{0, 0, 0x8}, {0, 1, 0x8}, {0, 2, 0x4}, {0, 3, 0x4}, {0, 4, 0x4}});
  Window rows8 = windowWith(0x2, 0x4, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}});
  Window scatter16 = windowWith(0x2, 0x4, {{2, 0, 16}, {1, 4, 16}});
  // Two picks: (10 % 39 + 1) + (20 % 39 + 1) = 32.
  Randoms picks = randomsWith({0, 10, 20});
  const WinCase cases[] = {
      {"8006 one cell of 2048 pays nothing", 8006, one2048, {25, 1}, randomsWith({}), 0},
      {"8006 two cells pay 500 credits", 8006, two2048, {25, 1}, randomsWith({}), 500},
      {"8006 at any bet", 8006, two2048, {1, 10}, randomsWith({}), 500},
      {"8006 three cells", 8006, three2048, {3, 2}, randomsWith({}), 750},
      {"8007 two lines, the same bonus", 8007, left8, {2, 3}, picks, 32 * 3 * 2},
      {"8007 reels 3-5", 8007, right8, {1, 3}, picks, 32 * 3},
      {"8007 reels 1 and 2 only: scanned", 8007, short8, {1, 3}, picks, 10 * 3},
      {"8007 a row in its place", 8007, rows8, {1, 3}, picks, 5 * 3},
      // c = 0: ((100 % 97 + 48) / 16) = 3.
      {"8007 scatter with c = 0", 8007, scatter16, {1, 2}, randomsWith({5, 100}), 3 * 2},
      // c = 4: four steps of 160 / 16 = 10, w = 176 % 177 + 48 = 224: (14 + 40) x 5.
      {"8007 scatter with c = 4", 8007, scatter16, {1, 2}, randomsWith({4, 0, 0, 0, 0, 176}), 270 * 2},
      {"8007 scatter needs reel 5", 8007, windowWith(0x2, 0x4, {{2, 0, 16}}), {1, 2}, randomsWith({5, 100}), 0},
  };
  expectTotalWins(cases);
}

TEST(GroupEightMembers, Model8020MultiplierAndPickBonus) {
  struct Case {
    const char* what;
    Window window;
    Randoms randoms;
    uint32_t totalWin;
  };
  // Line 1 only, at 3 a line.
  auto line = [](uint32_t a, uint32_t b, uint32_t c) {
    return windowWith(0x1, {{0, 0, a}, {0, 1, b}, {0, 2, c}});
  };
  const Case cases[] = {
      // Three of 0x40 (30) with the wild on reel 3 under 64: 12 % 15 -> x 3.
      {"multiplier x 3", line(0x40, 0x40, 0x8), randomsWith({12}), 30 * 3 * 3},
      {"multiplier x 2", line(0x40, 0x40, 0x8), randomsWith({9}), 30 * 2 * 3},
      {"multiplier x 5", line(0x40, 0x40, 0x8), randomsWith({14}), 30 * 5 * 3},
      {"reel 3 not the wild", line(0x40, 0x40, 0x40), randomsWith({14}), 30 * 3},
      // The wild on reel 1 is not one of 64-1024.
      {"reel 1 the wild", line(0x8, 0x40, 0x8), randomsWith({14}), 30 * 3},
      {"0x20 is not one of 64-1024", line(0x20, 0x20, 0x8), randomsWith({14}), 25 * 3},
      // Three 0x2: c = 8, no bonus of 100, no multiplier, y = 1: one choice V[3].
      {"one choice", line(0x2, 0x2, 0x2), randomsWith({1, 1, 1, 3}), 100 * 3},
      // One 0x4: c = 7; randoms[1] % 10 = 0 draws the multiplier by randoms[2]
      // (index 4: x 2), and the choice reads on from randoms[3]: V[0].
      {"a multiplier drawn", line(0x2, 0x4, 0x2), randomsWith({1, 10, 4, 1, 0}), 250 * 2 * 3},
      // Three 0x4: c = 5, bonus 100, index 0 -> x 8; y = 0: z = 4 -> a = 1,
      // b = 2 + 2 % 3 = 4: (200 + 80 + 100) x 8.
      {"two choices with every extra", line(0x4, 0x4, 0x4), randomsWith({5, 0, 5, 4, 2}), 380 * 8 * 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluateSpin(member(8020), c.window, {1, 3}, c.randoms, {}).totalWin, c.totalWin) << c.what;
  // Every pair of two choices is reachable and b stays inside the choices.
  for (uint32_t fours = 0; fours <= 3; ++fours) {
    uint32_t choices = 8 - fours;
    for (uint32_t z = 0; z < (choices - 1) * choices / 2; ++z)
      for (uint32_t skip = 0; skip < choices; ++skip) {
        uint32_t value = pickBonus8020(randomsWith({1, fours == 3 ? 4u : 1u, 5, z, skip}), fours);
        EXPECT_GE(value, (30u + 50u) * (fours == 3 ? 2u : 1u));
        EXPECT_LE(value, (250u + 200u) * (fours == 3 ? 2u : 1u));
      }
  }
}

TEST(GroupEightMembers, Model8008RunsAndOccurrencesBeyondTheCopiedValues) {
  // Lines 1-4 each show a left run of three 64s: occurrences 0, 1, 2 and
  // then 0 again (the copied values serve three), beside the table.
  Window w = windowWith(0x1, {{0, 0, 64}, {0, 1, 64}, {0, 2, 64}, {1, 0, 64}, {1, 1, 64}, {1, 2, 64},
                              {2, 0, 64}, {2, 1, 64}, {2, 2, 64}});
  Randoms r = randomsWith({});
  uint32_t expected = 2 * runOf64For8008(r, 0, 3) + runOf64For8008(r, 1, 3) + runOf64For8008(r, 2, 3);
  EXPECT_EQ(evaluateSpin(member(8008), w, Bet{4, 2}, r, {}).totalWin, expected * 2);
  // The run of 8 at k = 1 draws m = randoms[5] % 4 (1 for 0) prizes from randoms[5] on.
  Randoms eights = randomsWith({0, 0, 0, 0, 0, 2, 8});
  EXPECT_EQ(runOf8For8008(eights, 1), 100u + 1500);
  // The run of 16 by randoms[0] % 81.
  for (auto [x, prize] : {std::pair{26u, 100u}, {50, 200}, {65, 500}, {80, 2500}})
    EXPECT_EQ(runOf16For8008(randomsWith({x})), prize);
}

TEST(GroupEightMembers, Model8010RunsAnywhereAndTheTopBetCombination) {
  const MemberSpec& m = member(8010);
  // A run of 2048 anywhere pays nothing and earns free spins, even where
  // the row (two wilds from reel 1) would pay.
  Window run2048 = windowWith(0x2, {{0, 0, 0x200}, {0, 1, 0x200}, {0, 2, 2048}, {0, 3, 2048}, {0, 4, 2048}});
  SpinResult spin = evaluateSpin(m, run2048, Bet{1, 3}, randomsWith({}), {});
  EXPECT_EQ(spin.totalWin, 0u);
  EXPECT_EQ(spin.rowPay, 10u * 3);
  EXPECT_EQ(spin.freeSpinsWon, 5u);
  Window middle2048 = windowWith(0x2, {{0, 1, 2048}, {0, 2, 2048}, {0, 3, 2048}});
  EXPECT_EQ(evaluateSpin(m, middle2048, Bet{1, 3}, randomsWith({}), {}).freeSpinsWon, 5u);
  // Runs of 32 on lines 1-3 (reels 2-4, 1-3 and 3-5): occurrences 0, 1 and
  // 2, each (randoms[k] % 21 + 10) x length.
  Window runs32 = windowWith(0x2, {{0, 1, 32}, {0, 2, 32}, {0, 3, 32}, {1, 0, 32}, {1, 1, 32}, {1, 2, 32},
                                   {2, 2, 32}, {2, 3, 32}, {2, 4, 32}});
  Randoms r = randomsWith({5, 6, 7});
  SpinResult runs = evaluateSpin(m, runs32, Bet{3, 2}, r, {});
  EXPECT_EQ(runs.lineWins[0], 15u * 3 * 2);
  EXPECT_EQ(runs.lineWins[1], 16u * 3 * 2);
  EXPECT_EQ(runs.lineWins[2], 17u * 3 * 2);
  // The runs of 1 count their own occurrences: line 1 reads randoms[0].
  Window run1 = windowWith(0x2, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
  EXPECT_EQ(evaluateSpin(m, run1, Bet{1, 1}, randomsWith({19}), {}).totalWin, runOf1For8010(19));
  struct Case {
    uint32_t x, pay;
  };
  // a by x % 500, b the sum of the first a + 1 steps, times x % 9 + 2.
  for (Case c : {Case{500, 690 * 7}, {19, 90 * 3}, {199, 40 * 3}, {399, 15 * 5}, {400, 5 * 6}, {999, 5 * 2}})
    EXPECT_EQ(runOf1For8010(c.x), c.pay) << c.x;
  // Five of 0x10 (reel 1 carries it) earn 7500 more at ten a line only.
  Window five = windowWith(0x2, {{0, 0, 0x10}, {0, 1, 0x10}, {0, 2, 0x10}, {0, 3, 0x200}, {0, 4, 0x10}});
  EXPECT_EQ(evaluateSpin(m, five, Bet{1, 10}, r, {}).totalWin, 400u * 10 + 7500);
  EXPECT_EQ(evaluateSpin(m, five, Bet{1, 9}, r, {}).totalWin, 400u * 9);
  Window wildFirst = windowWith(0x2, {{0, 0, 0x200}, {0, 1, 0x10}, {0, 2, 0x10}, {0, 3, 0x10}, {0, 4, 0x10}});
  EXPECT_EQ(evaluateSpin(m, wildFirst, Bet{1, 10}, r, {}).totalWin, 400u * 10);
  // Four cells of 1024 pay 4 x 50 x TB; three pay nothing.
  Window scatter = windowWith(0x2, {{0, 0, 1024}, {1, 1, 1024}, {2, 2, 1024}, {0, 4, 1024}});
  EXPECT_EQ(evaluateSpin(m, scatter, Bet{25, 2}, r, {}).totalWin, 4u * 50 * 50);
  Window three = windowWith(0x2, {{0, 0, 1024}, {1, 1, 1024}, {2, 2, 1024}});
  EXPECT_EQ(evaluateSpin(m, three, Bet{25, 2}, r, {}).totalWin, 0u);
}

TEST(GroupEightMembers, Model8010FreeSpinsCountOtherSymbols) {
  const MemberSpec& m = member(8010);
  struct Case {
    const char* what;
    uint32_t symbol;
    int32_t word;
    uint32_t totalWin;
    bool freeSpinForm;
  };
  // Line 1 shows five of the symbol at two a line.
  const Case cases[] = {
      {"2048 in a paid spin", 2048, 0, 0, false},
      {"2048 counts as 8", 2048, 1, 300 * 2, true},
      {"32 counts as 4", 32, 3, 200 * 2, true},
      {"1 counts as 16", 1, 1, 400 * 2, true},
      {"a negative word plays the ordinary spin", 2048, -1, 0, false},
  };
  for (const Case& c : cases) {
    Window w = windowWith(0x2, {{0, 0, c.symbol}, {0, 1, c.symbol}, {0, 2, c.symbol}, {0, 3, c.symbol}, {0, 4, c.symbol}});
    SpinResult spin = evaluateSpin(m, w, Bet{1, 2}, randomsWith({}), {}, c.word);
    EXPECT_EQ(spin.totalWin, c.totalWin) << c.what;
    EXPECT_EQ(spin.freeSpinForm, c.freeSpinForm) << c.what;
    EXPECT_EQ(spin.freeSpinsWon, c.symbol == 2048 && !c.freeSpinForm ? 5u : 0u) << c.what;
  }
}

TEST(GroupEightMembers, Model8011BonusesAndItsBoundedDivision) {
  const MemberSpec& m = member(8011);
  EXPECT_EQ(m.rowsFor(false).size(), 66u);
  EXPECT_EQ(m.rowsFor(true).size(), 76u);
  // The bonus of 0x400 divides by 11 - bet per line, and from ten a line on
  // as at ten: never by zero or less.
  struct Case {
    uint32_t perLine, x, credits;
  };
  for (Case c : {Case{10, 98, 99}, {10, 99, 1}, {1, 98, 10}, {5, 50, 9}, {0, 98, 9}, {11, 98, 99}, {250, 98, 99},
                 {0xFFFFFFFF, 98, 99}})
    EXPECT_EQ(bonusOf400For8011(c.x, c.perLine), c.credits) << c.perLine << " " << c.x;
  // Line 1: 0x400 on reels 1-3 pays randoms[1] % 99 + 1 credits at ten a
  // line instead of its row; line 2: 0x8 on reels 3-5 (occurrence 1) pays
  // (randoms[2] % 9 + 2) x bet per line.
  Window w = windowWith(0x10000000, {{0, 0, 0x400}, {0, 1, 0x400}, {0, 2, 0x400}, {1, 2, 0x8}, {1, 3, 0x8}, {1, 4, 0x8}});
  Randoms r = randomsWith({3, 150, 13});
  SpinResult spin = evaluateSpin(m, w, Bet{2, 10}, r, {});
  EXPECT_EQ(spin.lineWins[0], 150u % 99 + 1);
  EXPECT_EQ(spin.lineWins[1], (13u % 9 + 2) * 10);
  // In a free spin every matched line pays its row and nothing else.
  SpinResult free = evaluateSpin(m, w, Bet{2, 10}, r, {}, 1);
  EXPECT_EQ(free.lineWins[0], 20u * 10);
  EXPECT_EQ(free.lineWins[1], 10u * 10);
  // 0x400, wild, 0x400 matches only the free spins' own rows.
  Window wild = windowWith(0x10000000, {{0, 0, 0x400}, {0, 1, 0x800}, {0, 2, 0x400}});
  EXPECT_EQ(evaluateSpin(m, wild, Bet{1, 1}, r, {}).totalWin, 0u);
  EXPECT_EQ(evaluateSpin(m, wild, Bet{1, 1}, r, {}, 1).totalWin, 20u);
  // 4096 on reels 1, 3 and 5 earns free spins and pays nothing; in a free
  // spin 4096 counts as 0x100000, whose rows pay.
  Window trigger = windowWith(0x10000000, 0x2, {{0, 0, 4096}, {1, 2, 4096}, {2, 4, 4096}});
  SpinResult earned = evaluateSpin(m, trigger, Bet{25, 1}, r, {});
  EXPECT_EQ(earned.totalWin, 0u);
  EXPECT_EQ(earned.freeSpinsWon, 5u);
  EXPECT_EQ(evaluateSpin(m, trigger, Bet{25, 1}, r, {}, 1).freeSpinsWon, 0u);
  Window five4096 = windowWith(0x10000000, {{0, 0, 4096}, {0, 1, 4096}, {0, 2, 4096}, {0, 3, 4096}, {0, 4, 4096}});
  EXPECT_EQ(evaluateSpin(m, five4096, Bet{1, 2}, r, {}, 1).totalWin, 2000u * 2);
  // Four cells of 1 pay 4, 7 or 10 x TB by randoms[0] % 10; not in free spins.
  Window ones = windowWith(0x10000000, {{0, 0, 1}, {1, 1, 1}, {2, 3, 1}, {0, 4, 1}});
  for (auto [x, times] : {std::pair{4u, 4u}, {7, 7}, {9, 10}})
    EXPECT_EQ(evaluateSpin(m, ones, Bet{25, 1}, randomsWith({x}), {}).totalWin, times * 25) << x;
  EXPECT_EQ(evaluateSpin(m, ones, Bet{25, 1}, randomsWith({9}), {}, 1).totalWin, 0u);
}

TEST(GroupEightMembers, OccurrencesBeyondTheCopiedValuesReadThemAgain) {
  // Reels 1-3 show the symbol in every row, so all 25 lines start the bonus:
  // line n is occurrence n and reads the values of n modulo those copied.
  struct Case {
    uint32_t id, symbol, copied, firstIndex, perLine;
    uint32_t (*value)(uint32_t x);
  };
  const Case cases[] = {
      {8010, 32, 3, 0, 2, [](uint32_t x) { return runOf32For8010(x, 3); }},
      {8011, 0x8, 6, 1, 2, [](uint32_t x) { return x % 9 + 2; }},
  };
  Randoms r = randomsWith({3, 5, 7, 11, 13, 17, 19, 23});
  for (const Case& c : cases) {
    const MemberSpec& m = member(c.id);
    Window w = windowWith(m.fillerSymbol, {});
    for (auto& row : w.cells) row[0] = row[1] = row[2] = c.symbol;
    SpinResult spin = evaluateSpin(m, w, Bet{25, c.perLine}, r, {});
    uint32_t expected = 0;
    for (uint32_t n = 0; n < 25; ++n) expected += c.value(r[c.firstIndex + n % c.copied]) * c.perLine;
    EXPECT_EQ(spin.totalWin, expected) << c.id;
  }
}

TEST(GroupEightMembers, Model8014GamesAndTheTopBetCombination) {
  const MemberSpec& m = member(8014);
  // The 64 game: count (randoms[0] & 0x3FF) % 3 + 4 of the six 7-bit values
  // of randoms[1] and randoms[2] (f x 98 / 127 + 1).
  uint32_t fields = 127u | (0u << 7) | (127u << 14);
  EXPECT_EQ(game64For8014(randomsWith({2, fields, 0})), 99u + 1 + 99 + 1 + 1 + 1);
  EXPECT_EQ(game64For8014(randomsWith({0x400, fields, 0})), 99u + 1 + 99 + 1);
  // The 128 game: x = (randoms[0] & 0x7FFF) % 1000 sets the count; every
  // five values the five bits from bit 15 add 100 when a multiple of 5.
  Randoms zeros{};
  EXPECT_EQ(game128For8014(zeros), 19u + 3 * 100);               // x = 0: count 19
  Randoms oneExtraOff = zeros;
  oneExtraOff[0] = 1u << 15;
  EXPECT_EQ(game128For8014(oneExtraOff), 19u + 2 * 100);
  Randoms top = zeros;
  top[0] = 999;  // count 1
  top[1] = 127;
  EXPECT_EQ(game128For8014(top), 99u);
  top[0] = 24;  // reaches the bound 4: count 15, three extras
  EXPECT_EQ(game128For8014(top), 99u + 14 + 300);
  // 64 on reels 1, 3 and 5 of lines 1 and 2: the game drawn once, paid on both.
  Window games = windowWith(0x2, {{0, 0, 64}, {0, 2, 64}, {0, 4, 64}, {1, 0, 64}, {1, 2, 64}, {1, 4, 64}});
  Randoms r = randomsWith({2, fields, 0});
  SpinResult spin = evaluateSpin(m, games, Bet{2, 3}, r, {});
  EXPECT_EQ(spin.lineWins[0], game64For8014(r) * 3);
  EXPECT_EQ(spin.lineWins[1], game64For8014(r) * 3);
  Window game128 = windowWith(0x2, {{0, 0, 128}, {0, 2, 128}, {0, 4, 128}});
  EXPECT_EQ(evaluateSpin(m, game128, Bet{1, 3}, r, {}).totalWin, game128For8014(r) * 3);
  // Five from reel 1 whose reel 1 carries 0x1 earn 10000 more at ten a line only.
  Window five = windowWith(0x2, {{0, 0, 0x1}, {0, 1, 0x200}, {0, 2, 0x1}, {0, 3, 0x1}, {0, 4, 0x1}});
  EXPECT_EQ(evaluateSpin(m, five, Bet{1, 10}, r, {}).totalWin, 1000u * 10 + 10000);
  EXPECT_EQ(evaluateSpin(m, five, Bet{1, 5}, r, {}).totalWin, 1000u * 5);
  // Three cells of 256 pay (randoms[0] % 9 + 2) x TB; two pay nothing.
  Window scatter = windowWith(0x2, {{0, 0, 256}, {1, 2, 256}, {2, 3, 256}});
  EXPECT_EQ(evaluateSpin(m, scatter, Bet{25, 1}, randomsWith({8}), {}).totalWin, 10u * 25);
  Window two = windowWith(0x2, {{0, 0, 256}, {1, 2, 256}});
  EXPECT_EQ(evaluateSpin(m, two, Bet{25, 1}, randomsWith({8}), {}).totalWin, 0u);
}

TEST(GroupEightMembers, Model8012TheTriggerDrawShiftsTheGame) {
  // Line 1 is a run of 1024 (a trigger that draws first), line 2 a run of 1.
  Window w = windowWith(0x200, {{0, 0, 1024}, {0, 1, 1024}, {0, 2, 1024}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}});
  Randoms r = randomsWith({0x00030005, 0x00020001, 0x00040007, 0x00010006});
  SpinResult spin = evaluateSpin(member(8012), w, Bet{2, 3}, r, {});
  HalfRandomStream stream(r);
  uint32_t draw = stream.next(7);
  EXPECT_EQ(spin.freeSpinsWon, 5 + draw);
  EXPECT_EQ(spin.lineWins[0], 0u);
  EXPECT_EQ(spin.lineWins[1], runOf1Game8012(stream) * 3);
  // Without the trigger the game starts at the first half.
  Window alone = windowWith(0x200, {{1, 0, 1}, {1, 1, 1}, {1, 2, 1}});
  HalfRandomStream fresh(r);
  EXPECT_EQ(evaluateSpin(member(8012), alone, Bet{2, 3}, r, {}).lineWins[1], runOf1Game8012(fresh) * 3);
  // Each pass adds 1-3 to every open entry, so the game pays at least 25.
  Randoms zeros{};
  HalfRandomStream spent(zeros);
  EXPECT_EQ(runOf1Game8012(spent), 25u);
}

TEST(GroupEightMembers, Model8013OccurrencesOfEitherKind) {
  // Line 1 pays three 0x2 (a free-spin trigger, occurrence 0), line 2 three
  // 0x40 (occurrence 1: randoms[1] % 9 + 2 added).
  Window w = windowWith(0x200, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}, {1, 0, 0x40}, {1, 1, 0x40}, {1, 2, 0x40}});
  SpinResult spin = evaluateSpin(member(8013), w, Bet{2, 1}, randomsWith({0, 13}), {});
  EXPECT_EQ(spin.lineWins[0], 3u);
  EXPECT_EQ(spin.lineWins[1], 15u + 13 % 9 + 2);
  EXPECT_EQ(spin.freeSpinsWon, 5u);
  // 1 on reels 1, 3 and 5: c = 1 pick scoring 9 (13 % 13 = 0): 225 x TB.
  Window picks = windowWith(0x200, {{0, 0, 1}, {1, 2, 1}, {2, 4, 1}});
  EXPECT_EQ(evaluateSpin(member(8013), picks, Bet{25, 1}, randomsWith({3, 13}), {}).totalWin, 225u * 25);
}

TEST(GroupEightMembers, Model8015PathAndLineBonuses) {
  struct Case {
    std::initializer_list<uint32_t> randoms;
    uint32_t value;
  };
  const Case cases[] = {
      {{0, 4}, 100},                 // (2, 3)
      {{1, 2, 1, 0}, 210},           // (1, 2), A: 2 to C, C: ends
      {{1, 3, 2, 2, 1, 1}, 490},     // (1, 1, 2), A: 1 to B, B: 1, d odd: 2 to C, C: 2; 340 + 150
      {{1, 3, 3, 0}, 130},           // (1, 1, 2), A: 1 to B, B: 0 ends
  };
  for (const Case& c : cases) EXPECT_EQ(path8015(randomsWith(c.randoms)), c.value);
  // 1024 on reels 1, 3 and 5 of line 1 adds b0 + b1 + b2.
  Window w = windowWith(0x1, {{0, 0, 1024}, {0, 2, 1024}, {0, 4, 1024}});
  EXPECT_EQ(evaluateSpin(member(8015), w, Bet{1, 2}, randomsWith({33, 34, 35}), {}).totalWin, (1u + 2 + 3) * 2);
}

TEST(GroupEightMembers, Model8016ScatterRunsAndTheMeter) {
  const MemberSpec& m = member(8016);
  constexpr uint32_t kIdle = 0x2000;  // no symbol of 8016's
  struct Pick {
    uint32_t n, x, value;
  };
  // x % 10000 against the running weights of n.
  for (Pick p : {Pick{3, 0, 5}, {3, 2358, 5}, {3, 2359, 10}, {3, 19999, 125}, {4, 3, 20}, {4, 4, 25}, {4, 6668, 50},
                 {5, 4, 25}, {5, 5, 50}, {5, 5002, 125}})
    EXPECT_EQ(scatterPick8016(p.n, p.x), p.value) << p.n << " " << p.x;
  // Runs of adjacent reels showing 2048, 1024 or 512 (row 1), at TB 5.
  auto run = [](uint32_t value, int first, int last) {
    Window w = windowWith(kIdle, {});
    for (int reel = first; reel <= last; ++reel) w.cells[1][reel] = value;
    return w;
  };
  struct Case {
    const char* what;
    Window window;
    uint32_t totalWin;
  };
  Randoms r = randomsWith({4});  // pick(3) 5, pick(4) 25, pick(5) 25
  const Case cases[] = {
      {"a run of four 2048s alone", run(2048, 0, 3), 0},
      {"a run of three 2048s", run(2048, 1, 3), (3 + 5) * 5},
      {"a run of four 1024s", run(1024, 0, 3), (25 + 25) * 5},
      {"a run of five 1024s", run(1024, 0, 4), 0},
      {"a run of five 512s", run(512, 0, 4), (100 + 25) * 5},
      {"512 on reels 1, 2, 4, 5", windowWith(kIdle, {{1, 0, 512}, {1, 1, 512}, {1, 3, 512}, {1, 4, 512}}), 0},
      // The top symbol 0x1 (with the wild) pays four from reel 5 on line 1.
      {"four 0x1 from the right", windowWith(kIdle, {{0, 0, 0x2}, {0, 1, 0x1}, {0, 2, 0x1}, {0, 3, 0x1}, {0, 4, 0x1}}),
       500},
      {"five 0x1", windowWith(kIdle, {{0, 0, 4096}, {0, 1, 0x1}, {0, 2, 0x1}, {0, 3, 0x1}, {0, 4, 0x1}}), 3000},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluateSpin(m, c.window, Bet{5, 1}, r, {}).totalWin, c.totalWin) << c.what;

  // At TB 25 every spin adds a unit; the fiftieth pays 50 credits.
  PlayerState meter;
  Window blank = windowWith(kIdle, {});
  for (int spin = 1; spin < 50; ++spin) EXPECT_EQ(evaluateSpin(m, blank, Bet{5, 5}, r, {}, 0, &meter).totalWin, 0u);
  EXPECT_EQ(meter.bonusMeterCount, 49u);
  SpinResult fiftieth = evaluateSpin(m, blank, Bet{5, 5}, r, {}, 0, &meter);
  EXPECT_EQ(fiftieth.totalWin, 50u);
  EXPECT_EQ(meter.bonusMeterCount, 0u);
  EXPECT_EQ(meter.bonusMeterCredits, 0u);
  // At TB 10 the credits carry over; 4096 on reels 1 and 5 pays the units
  // (the wild alone on reel 1 pays its row on line 1 besides).
  PlayerState carried{20, 7};
  Window wilds = windowWith(kIdle, {{0, 0, 4096}, {0, 4, 4096}});
  SpinResult paid = evaluateSpin(m, wilds, Bet{5, 2}, r, {}, 0, &carried);
  EXPECT_EQ(paid.totalWin, 2u * 2 + 8);
  EXPECT_EQ(carried.bonusMeterCount, 0u);
  EXPECT_EQ(carried.bonusMeterCredits, 5u);
}

TEST(GroupEightMembers, Model8017BoxesAndScatters) {
  struct Box {
    const char* what;
    std::initializer_list<uint32_t> randoms;
    uint32_t n, value;
  };
  const Box boxes[] = {
      // Four picks (21, 21, 32, 13 at n = 3); x = 1 takes the first back.
      {"the first pick taken back", {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 3, 50 + 150 + 60},
      // w = 3 adds 30 from n = 4: picks 21, 21, 32, 33.
      {"n = 4", {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 4, 80 + 225 + 300},
      // Taken boxes move to the next free one: 8 (6), 9 (6), 0 (1); x = 10 is no pick.
      {"taken boxes move on", {0, 8, 18, 28, 3, 4, 5, 6, 7, 1, 2, 9}, 3, 10 + 20 + 50 + 60},
  };
  for (const Box& b : boxes) EXPECT_EQ(boxBonus8017(randomsWith(b.randoms), b.n), b.value) << b.what;
  struct Scatter {
    int n;
    uint32_t r0, r1, base;
  };
  for (Scatter s : {Scatter{3, 1, 0, 3}, {3, 2, 3, 5}, {3, 2, 14, 10}, {3, 2, 15, 12}, {4, 1, 0, 5}, {4, 2, 9, 10},
                    {4, 2, 16, 12}, {4, 2, 17, 15}, {5, 2, 0, 15}, {5, 3, 1, 30}, {5, 3, 9, 40}, {5, 3, 10, 50}})
    EXPECT_EQ(scatterOf128For8017(randomsWith({s.r0, s.r1}), s.n), s.base) << s.n << " " << s.r0 << " " << s.r1;
  // c + the steps drawn: (3 + 2 + 3 + 5) at n = 3, (5 + 15 + 20 + 0 + 40 + 10) at n = 5.
  EXPECT_EQ(scatterOf1024For8017(randomsWith({0, 0, 2, 5}), 3), 13u);
  EXPECT_EQ(scatterOf1024For8017(randomsWith({5, 0, 2, 4, 5, 7}), 5), 90u);
  // Three of 0x800 from reel 1 on line 1 pay the box bonus; 128 on three
  // reels adds its scatter.
  const MemberSpec& m = member(8017);
  Randoms r = randomsWith({0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  Window w = windowWith(0x1, {{0, 0, 0x800}, {0, 1, 0x800}, {0, 2, 0x800}, {2, 1, 128}, {2, 3, 128}, {2, 4, 128}});
  SpinResult spin = evaluateSpin(m, w, Bet{1, 2}, r, {});
  EXPECT_EQ(spin.lineWins[0], 260u * 2);
  EXPECT_EQ(spin.totalWin, 260u * 2 + 3 * 2);
}

TEST(GroupEightMembers, Model8018MultipliersAndPath) {
  struct Path {
    std::initializer_list<uint32_t> randoms;
    uint32_t value;
  };
  const Path paths[] = {
      {{0, 0, 8, 2, 1}, 10},                        // level 2 ends at once
      {{0, 0, 0, 0, 2, 2}, 2 + 12},                 // level 3 ends
      {{0, 0, 0, 1, 1, 1, 1, 0, 1, 3}, 2 + 15 + 20 + 24 + 50},
      {{0, 0, 0, 2, 8, 0, 0, 1}, 2 + 0 + 16},       // level 2 goes on with nothing
  };
  for (const Path& p : paths) EXPECT_EQ(path8018(randomsWith(p.randoms)), p.value);
  const MemberSpec& m = member(8018);
  struct Case {
    const char* what;
    uint32_t line[5];
    uint32_t win;
  };
  // randoms[0] % 2 + 2 = 3, randoms[1] % 2 + 2 = 2.
  const Case cases[] = {
      {"512 on reel 2", {64, 512, 64, 0x1, 0x1}, 20 * 3},
      {"512 on reels 2 and 4", {64, 512, 64, 512, 0x1}, 100 * 3 * 2},
      {"512 on reel 4 of four", {64, 64, 64, 512, 0x1}, 100 * 2},
      {"a kind below 8 is not multiplied", {2, 512, 2, 512, 0x1}, 20},
      {"the wild itself is not multiplied", {512, 512, 512, 0x1, 0x1}, 200},
  };
  Randoms r = randomsWith({1, 0});
  for (const Case& c : cases) {
    Window w = windowWith(0x1, {});
    for (int reel = 0; reel < 5; ++reel) w.cells[0][reel] = c.line[reel];
    EXPECT_EQ(evaluateSpin(m, w, Bet{1, 1}, r, {}).totalWin, c.win) << c.what;
  }
  // 1024 on three reels plays the path (x TB).
  Window path = windowWith(0x1, {{0, 0, 1024}, {1, 2, 1024}, {2, 4, 1024}});
  Randoms pathRandoms = randomsWith({0, 0, 8, 2, 1});
  EXPECT_EQ(evaluateSpin(m, path, Bet{9, 2}, pathRandoms, {}).totalWin, 10u * 18);
}

TEST(GroupEightMembers, InteractiveBonusesPayTheStoredChoices) {
  // 8022: six picks of 60 pay 360 a line on every line with three 0x2,
  // left to right (line 1) or reversed (line 2).
  BonusChoices picks;
  picks.pickSum = 360;
  picks.pickCount = 6;
  Window pickLines = windowWith(0x1, {{0, 0, 0x2}, {0, 1, 0x2}, {0, 2, 0x2}, {1, 2, 0x2}, {1, 3, 0x2}, {1, 4, 0x2}});
  SpinResult spin = evaluateSpin(member(8022), pickLines, Bet{2, 3}, randomsWith({}), picks);
  EXPECT_EQ(spin.lineWins[0], 360u * 3);
  EXPECT_EQ(spin.lineWins[1], 360u * 3);
  // 8022's multiplier: two steps, the second (i = 2) the special one: 1 x 5, then + 5.
  EXPECT_EQ(multiplier8022(randomsWith({0, 2, 0, 4}), 25), 10u * 25);

  // 8025: slots 5, 0, 4 with slot 0's limit 5 (2 % 3 + 3) pay slot 0 only;
  // above its limit, nothing.
  uint32_t slots[7] = {5, 0, 4};
  EXPECT_EQ(slotBonus8025(randomsWith({2}), slots), 5u);
  slots[0] = 6;
  EXPECT_EQ(slotBonus8025(randomsWith({2}), slots), 0u);
  // The bag: n = 2, out = 100, 1, 50, 20; out[3] counts only when randoms[7] % 6 = 0.
  EXPECT_EQ(lineBonus8025(randomsWith({0, 6, 0, 4, 3, 0, 0, 6})), (100u + 20) * 2);
  EXPECT_EQ(lineBonus8025(randomsWith({0, 6, 0, 4, 3, 0, 0, 1})), 100u * 2);

  // 8026: slots 35, 36, 10 pay 35; a 0 pays nothing and does not stop them.
  int32_t prizes[8] = {35, 36, 10};
  EXPECT_EQ(prizeSlots8026(prizes), 35u);
  const int32_t zeroFirst[8] = {0, 20, 10, -1, 35};
  EXPECT_EQ(prizeSlots8026(zeroFirst), 30u);
  // m = 3 % 4 + 1 = 4, s = 1 + 2 + 3 + 0 + 1 = 7: f = (11 - 7) x 10.
  EXPECT_EQ(lineBonus8026(randomsWith({3, 1, 2, 3, 4})), 4u * 40);
}

TEST(GroupEightMembers, Model8025PaysItsSlotBonusOnEveryLineThatMakesItDue) {
  // 0x8 on reels 1 and 5 of row 0: seven of the 25 lines start and end
  // there (1, 6, 7, 10, 11, 20, 21), each paying 2 and the slot bonus.
  Window w = windowWith(0x1, {{0, 0, 0x8}, {0, 4, 0x8}});
  Randoms r = randomsWith({2, 0, 0, 0, 0, 0, 0});  // limits 5, 3, 2, 2, 2, 1, 1
  BonusChoices atLimits;
  const uint32_t slots[7] = {5, 3, 2, 2, 2, 1, 1};
  std::copy(std::begin(slots), std::end(slots), atLimits.pickSlots);
  uint32_t slotBonus = 5 * 1 + 3 * 2 + 2 * 5 + 2 * 10 + 2 * 20 + 50 + 100;
  ASSERT_EQ(slotBonus8025(r, slots), slotBonus);
  struct Case {
    uint32_t lines, due;
  };
  for (Case c : {Case{1, 1}, Case{5, 1}, Case{25, 7}}) {
    SpinResult spin = evaluateSpin(member(8025), w, Bet{c.lines, 3}, r, atLimits);
    EXPECT_EQ(spin.bonusWin, slotBonus * c.due * 3) << c.lines;
    EXPECT_EQ(spin.totalWin, (2 + slotBonus) * c.due * 3) << c.lines;
    EXPECT_EQ(spin.unitsPaid, c.due);
    EXPECT_EQ(spin.unitsByLine, c.due);
  }
  // Without choices the lines pay their 2 alone.
  EXPECT_EQ(evaluateSpin(member(8025), w, Bet{25, 1}, r, {}).totalWin, 2u * 7);
  // The return tables take the slot bonus at its mean at the best choices.
  double sum = 0;
  constexpr int kRecords = 20000;
  std::mt19937 engine(8025);
  for (int i = 0; i < kRecords; ++i) {
    Randoms any{};
    for (uint32_t& value : any) value = 1 + engine() % 0x7FFFFFFE;
    sum += slotBonus8025(any, bestChoices(member(8025), any).pickSlots);
  }
  EXPECT_NEAR(sum / kRecords, meanBestSlotBonus8025(), 5.0);
  EXPECT_DOUBLE_EQ(meanBestSlotBonus8025(), 417.0);
}

TEST(GroupEightMembers, Model8026PrizeSlotsOnceAndTheLineBonusOnEveryLine) {
  BonusChoices prizes;
  std::fill(std::begin(prizes.prizeSlots), std::end(prizes.prizeSlots), 35);
  // Three 0x800 from the left on rows 0 and 1 (lines 1 and 2, among
  // others): the prize slots are paid once.
  Window slots = windowWith(0x1, {{0, 0, 0x800}, {0, 1, 0x800}, {0, 2, 0x800}, {1, 0, 0x800}, {1, 1, 0x800},
                                  {1, 2, 0x800}});
  SpinResult spin = evaluateSpin(member(8026), slots, Bet{25, 2}, randomsWith({}), prizes);
  EXPECT_EQ(spin.bonusWin, 8u * 35 * 2);
  EXPECT_EQ(spin.totalWin, spin.bonusWin);
  // Three 0x400 reversed on row 0 and on row 1: each such line is paid the
  // same line bonus (m = 4, s = 7: 4 x 40).
  Window bonus = windowWith(0x1, {{0, 4, 0x400}, {0, 3, 0x400}, {0, 2, 0x400}, {1, 4, 0x400}, {1, 3, 0x400},
                                  {1, 2, 0x400}});
  spin = evaluateSpin(member(8026), bonus, Bet{2, 3}, randomsWith({3, 1, 2, 3, 4}), prizes);
  EXPECT_EQ(spin.lineWins[0], 160u * 3);
  EXPECT_EQ(spin.lineWins[1], 160u * 3);
  EXPECT_EQ(spin.bonusWin, 0u);
  // The scatter: 4096 on four reels pays (4 - randoms[0] % 4) x 10 x TB.
  Window scatter = windowWith(0x1, {{0, 0, 4096}, {1, 1, 4096}, {2, 3, 4096}, {0, 4, 4096}});
  EXPECT_EQ(evaluateSpin(member(8026), scatter, Bet{25, 1}, randomsWith({5}), {}).totalWin, 3u * 10 * 25);
}

TEST(GroupEightMembers, Model8019LadderOnItsCases) {
  struct Case {
    const char* what;
    std::vector<uint32_t> randoms;
    std::vector<uint32_t> choices;
    uint32_t paid;  // x M x bet per line
  };
  const Case cases[] = {
      // Kind 6: the first climb always succeeds (pot 30), the second fails
      // at 80 and pays the pot, a try under rung 1's 22 adds 500 and pays.
      {"climb, climb, try", {19, 99, 80, 5}, {131, 131, 132}, 30 + 530},
      // Kind 0: three misses, then a try pays prize[0][3] without drawing,
      // so the climbs after it read randoms[4] and randoms[5].
      {"a try after three misses", {0, 50, 50, 50, 0, 90}, {132, 132, 132, 132, 131, 131}, 50 + 80},
      // Kind 3: four climbs reach the top rung; a climb from there fails and
      // pays the pot; a try there has rung 3's chance of 65.
      {"the top rung, try hits", {9, 0, 0, 0, 0, 0, 64}, {131, 131, 131, 131, 131, 132}, 120 + 370},
      {"the top rung, try misses", {9, 0, 0, 0, 0, 0, 65}, {131, 131, 131, 131, 131, 132}, 120},
      // Eight climbs from the top draw no further than randoms[8].
      {"eight climbs", {9, 0, 0, 0, 0, 0, 0, 0, 0}, {131, 131, 131, 131, 131, 131, 131, 131}, 4 * 120},
      {"no choices", {19}, {}, 0},
  };
  for (const Case& c : cases) {
    Randoms r = randomsWith({});
    std::copy(c.randoms.begin(), c.randoms.end(), r.begin());
    EXPECT_EQ(ladder8019(r, c.choices), c.paid) << c.what;
  }

  // The best eight choices pay as much as any list of eight.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Randoms r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = seed * 2654435761u + uint32_t(i) * 40503u;
    uint32_t best[8];
    uint32_t bestPaid = bestLadder8019(r, best);
    EXPECT_EQ(ladder8019(r, best), bestPaid);
    for (uint32_t bits = 0; bits < 256; ++bits) {
      uint32_t list[8];
      for (int i = 0; i < 8; ++i) list[i] = bits >> i & 1 ? 132 : 131;
      EXPECT_LE(ladder8019(r, list), bestPaid) << seed << " " << bits;
    }
  }
}

TEST(GroupEightMembers, Model8019BothScansAndTheLadderMultiplier) {
  constexpr uint32_t W = 0x4000;
  struct Case {
    const char* what;
    std::array<uint32_t, 5> line;
    uint32_t pays;        // x bet per line
    uint32_t multiplier;  // M
  };
  const Case cases[] = {
      {"four from the left and three from the right", {0x400, 0x400, W, W, 0x200}, 200 + 30, 0},
      {"five from the left suppresses the reversed scan", {W, W, W, W, W}, 4000, 0},
      {"three bonus symbols each way", {0x2000, 0x2000, W, 0x800, 0x800}, 4 + 4, 2},
      {"three bonus symbols reversed", {0x1, 0x1, 0x1000, 0x1000, 0x1000}, 4, 1},
      {"four bonus symbols set M to 2", {0x2000, 0x2000, 0x2000, 0x2000, 0x1}, 4, 2},
      {"five bonus symbols", {0x800, 0x800, 0x800, 0x800, 0x800}, 4, 2},
  };
  for (const Case& c : cases) {
    Window w = windowWith(0x1, {{0, 0, c.line[0]}, {0, 1, c.line[1]}, {0, 2, c.line[2]}, {0, 3, c.line[3]},
                                {0, 4, c.line[4]}});
    BonusChoices climb;
    climb.ladderChoices[0] = 131;
    climb.ladderChoices[1] = 131;
    climb.ladderChoiceCount = 2;
    // Kind 6: the first climb succeeds, the second fails at 99 and pays 30.
    SpinResult spin = evaluateSpin(member(8019), w, Bet{1, 3}, randomsWith({19, 0, 99}), climb);
    EXPECT_EQ(spin.lineWins[0], c.pays * 3) << c.what;
    EXPECT_EQ(spin.featureCount, c.multiplier) << c.what;
    // A ladder without M ignores the stored choices.
    EXPECT_EQ(spin.bonusWin, 30 * c.multiplier * 3) << c.what;
    EXPECT_EQ(spin.totalWin, spin.lineWins[0] + spin.bonusWin) << c.what;
  }
  // The scatter: reels showing 4 on three reels; a = 1 (5), b = (1 + 2) % 3
  // = 0 (2), doubled up when randoms[2] % 3 = 0.
  Window scatter = windowWith(0x1, {{1, 0, 0x4}, {2, 2, 0x4}, {0, 4, 0x4}});
  EXPECT_EQ(evaluateSpin(member(8019), scatter, Bet{9, 2}, randomsWith({1, 1, 1}), {}).totalWin, 5u * 18);
  EXPECT_EQ(evaluateSpin(member(8019), scatter, Bet{9, 2}, randomsWith({1, 1, 3}), {}).totalWin, 5u * 2 * 18);
  Window two = windowWith(0x1, {{1, 0, 0x4}, {2, 0, 0x4}, {0, 4, 0x4}});
  EXPECT_EQ(evaluateSpin(member(8019), two, Bet{9, 2}, randomsWith({1, 1, 1}), {}).totalWin, 0u);
}

// --- Bonus commands ---

TEST(GroupEightCommands, LimitsOfEveryCommand) {
  struct Step {
    uint32_t id;
    std::vector<int32_t> words;
  };
  BonusChoices c;
  auto send = [&](uint32_t id, std::vector<int32_t> words) {
    applyBonusCommand(id, words.data(), int(words.size()), c);
  };
  // 8022: six picks of 60 and a seventh refused; index 0 or 19 and value 61 refused.
  send(8022, {135});
  for (int i = 1; i <= 7; ++i) send(8022, {136, i, 60});
  EXPECT_EQ(c.pickSum, 360u);
  EXPECT_EQ(c.pickCount, 6);
  send(8022, {135});
  for (std::vector<int32_t> refused : {std::vector<int32_t>{136, 0, 5}, {136, 19, 5}, {136, 3, 61}, {136, 3, -1}})
    send(8022, refused);
  EXPECT_EQ(c.pickSum, 0u);
  EXPECT_EQ(c.pickCount, 0);
  // 8025 and 8026: slots outside the table change nothing.
  send(8025, {134, 6, 3});
  send(8025, {134, 7, 9});
  send(8025, {134, -1, 9});
  EXPECT_EQ(c.pickSlots[6], 3u);
  send(8026, {138, 7, 35});
  send(8026, {138, 8, 35});
  EXPECT_EQ(c.prizeSlots[7], 35);
  send(8026, {137});
  EXPECT_EQ(c.prizeSlots[7], 0);
  // 8019: a ninth choice starts the list again with a count of 1.
  send(8019, {130});
  for (int i = 0; i < 8; ++i) send(8019, {131});
  send(8019, {132});
  EXPECT_EQ(c.ladderChoiceCount, 1);
  EXPECT_EQ(c.ladderChoices[0], 132u);
  // A code reaches only its own member.
  send(8027, {136, 3, 10});
  send(8023, {139, 5});
  EXPECT_EQ(c.pickCount, 0);
  EXPECT_EQ(c.bonusChoice, 0);
  send(8027, {139, 5});
  EXPECT_EQ(c.bonusChoice, 5);
  send(8027, {});  // no words at all
}

// --- Model objects and play through the server ---

class GroupEightModelTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachineRandom(8023); }
  void TearDown() override { stopMachineRandom(); }
  static std::unique_ptr<SlotsMachine> machine(uint32_t id) { return std::unique_ptr<SlotsMachine>(newMachine(id)); }
  // Stops whose stop row (row 0) shows the symbols (0 for any).
  static SpinRecord recordShowing(const SlotsMachine& m, std::array<uint32_t, 5> shown) {
    SpinRecord record{};
    for (int reel = 0; reel < 5; ++reel)
      for (uint32_t s = 0; s < m.reelLengths[reel] && shown[reel] != 0; ++s)
        if (m.symbolAt(reel, int(s)) == shown[reel]) {
          record.stops[reel] = int16_t(s);
          break;
        }
    return record;
  }
};

TEST_F(GroupEightModelTest, TablesAndStripsHaveTheMemberShape) {
  struct Shape {
    uint32_t id;
    size_t rows;
    uint32_t top;
    uint32_t symbolsBelow;  // every symbol bit of the strips is below this, or the named extra
    uint32_t extra;
  };
  const Shape shapes[] = {{8001, 40, 5000, 0x800, 0},
                          {8002, 47, 5000, 0x800, 0},
                          {8003, 24, 3000, 0x400, 0},
                          {8004, 30, 5000, 0x2000, 0},
                          {8005, 33, 1000, 0x2000, 0},
                          {8006, 22, 10000, 0x1000, 0},
                          {8007, 25, 2500, 0x800, 0},
                          {8008, 21, 1000, 0x800, 0},
                          {8009, 21, 480, 0x1000, 0},
                          {8010, 24, 7500, 0x1000, 0},
                          {8011, 76, 4000, 0x4000, 0x10000000},
                          {8012, 24, 400, 0x1000, 0},
                          {8013, 27, 1000, 0x800, 0},
                          {8014, 21, 10000, 0x400, 0},
                          {8015, 27, 2500, 0x2000, 0},
                          {8016, 49, 3000, 0x2000, 0},
                          {8017, 46, 5000, 0x1000, 0},
                          {8018, 29, 10000, 0x800, 0},
                          {8019, 41, 4000, 0x8000, 0},
                          {8020, 34, 5000, 0x800, 0},
                          {8021, 28, 1000, 0x1000, 0},
                          {8022, 31, 1000, 0x2000, 0},
                          {8023, 36, 6666, 0x4000, 0x10000000},
                          {8024, 34, 1000, 0x8000, 0},
                          {8025, 28, 1000, 0x800, 0},
                          {8026, 33, 1024, 0x2000, 0},
                          {8027, 34, 8000, 0x2000, 0},
                          {8028, 41, 2000, 0x2000, 0},
                          {8029, 36, 1000, 0x2000, 0},
                          {8030, 25, 30000, 0x800, 0}};
  for (const Shape& s : shapes) {
    const MemberSpec& spec = member(s.id);
    EXPECT_EQ(spec.pays.size(), s.rows) << s.id;
    uint32_t top = 0;
    for (const CodedPayRow& row : spec.pays) top = std::max(top, row.pay);
    EXPECT_EQ(top, s.top) << s.id;
    auto m = machine(s.id);
    ASSERT_EQ(m->machineId, s.id);
    EXPECT_EQ(m->lineCount, spec.lines.size());
    EXPECT_EQ(m->maxBet, spec.lines.size() * (spec.lines.size() == 25 ? 10 : 5));
    EXPECT_EQ(m->presetRows, 100u);
    EXPECT_EQ(m->stripStride, *std::max_element(spec.lengths, spec.lengths + 5));
    for (int reel = 0; reel < 5; ++reel) {
      const ReelStop* strip = m->strips + reel * m->stripStride;
      for (uint32_t stop = 0; stop < m->stripStride; ++stop) {
        bool onReel = stop < spec.lengths[reel];
        EXPECT_EQ(strip[stop].weight, onReel ? 1 : 0) << s.id << " reel " << reel << " stop " << stop;
        EXPECT_EQ(strip[stop].cumulativeWeight, onReel ? stop + 1 : spec.lengths[reel]) << s.id;
        if (onReel) {
          EXPECT_TRUE(strip[stop].symbolBits < s.symbolsBelow || strip[stop].symbolBits == s.extra) << s.id;
        }
      }
    }
  }
  EXPECT_EQ(machine(8031)->machineId, 1001u) << "an id without a model falls back";
}

TEST_F(GroupEightModelTest, EveryPresetRowLandsItsCategory) {
  for (const MemberSpec& spec : members()) {
    auto m = machine(spec.id);
    uint32_t top = 0;
    for (const CodedPayRow& row : spec.pays) top = std::max(top, row.pay);
    for (int row = 0; row < 100; ++row) {
      int category = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      for (int i = 0; i < 3; ++i) {
        m = machine(spec.id);  // a new player's model: no meter carried over
        SpinRecord record{};
        for (auto& r : record.randoms) r = int32_t(machineRandom->rand(0x7FFFFFFE) + 1);
        m->forcePresetRow(row, &record);
        evaluationContext.linesPlayed = 1;
        evaluationContext.betPerLine = 1;
        m->evaluate(&record);
        uint32_t win = evaluationContext.totalWin;
        int landed = win >= top ? 1 : win >= 50 ? 2 : win >= 10 ? 3 : win > 0 ? 4 : 0;
        EXPECT_EQ(landed, category) << spec.id << " row " << row << " win " << win;
      }
    }
  }
}

// The symbol picture table has one entry per symbol kind (model 8010's
// thirteen, the blank listed first; 8011's sixteen, the 0x100000 its free
// spins show in place of the star included), and every stop of the layout
// shows the picture of its kind.
TEST_F(GroupEightModelTest, EveryKindHasItsPictureAnd8010ThirteenEntries) {
  struct Entries {
    uint32_t id;
    size_t count;
  };
  for (const Entries& e : {Entries{8001, 11}, Entries{8010, 13}, Entries{8011, 16}, Entries{8014, 10},
                           Entries{8016, 13}}) {
    auto m = machine(e.id);
    auto& model = static_cast<GroupEightModel&>(*m);
    const std::vector<SymbolPicture>& table = model.symbolPictures();
    EXPECT_EQ(table.size(), e.count) << e.id;
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < layout->reels[r].stopCount; ++k) {
        const ReelStopLayout& stop = layout->reels[r].stopEntries[k];
        EXPECT_NE(uint16_t(stop.picture), 0xFFFF) << e.id << " reel " << r << " stop " << k;
        EXPECT_EQ(uint16_t(stop.picture), pictureForSymbol(uint32_t(stop.symbolBits), table.data(), int(table.size())));
      }
    freeMachineLayout(layout);
  }
}

TEST_F(GroupEightModelTest, LayoutsCarryTheMemberValues) {
  // The values of the two presentation frames: 8001-8005 and the others.
  struct Frame {
    int16_t buttons, texts, word2, word3, word8, maxCoins, lines, depth, widthMiddle, heightMiddle, stopMiddle;
  };
  constexpr Frame kNine{24, 3, 63, 4, 3, 5, 9, 8, 90, 240, 80};
  constexpr Frame kNineWide{24, 3, 63, 4, 3, 5, 9, 8, 91, 240, 80};  // 8005
  constexpr Frame kTwentyFive{26, 2, 9, 3, 6, 10, 25, 20, 126, 345, 115};
  constexpr Frame kLaterNine{26, 3, 9, 3, 6, 5, 9, 8, 122, 308, 100};  // 8016-8020
  constexpr Frame kTall{24, 2, 9, 3, 6, 10, 25, 20, 98, 297, 99};    // 8008, 8009, 8015
  constexpr Frame kShort{24, 2, 9, 3, 6, 10, 25, 20, 98, 288, 96};   // 8011-8014
  constexpr Frame kLateNine{26, 3, 9, 3, 6, 5, 9, 8, 122, 308, 100};  // 8016-8020
  constexpr Frame kShortFour{24, 4, 9, 3, 6, 10, 25, 20, 98, 288, 96};
  constexpr Frame kShortThree{24, 3, 9, 3, 6, 10, 25, 20, 98, 288, 96};  // 8007
  struct Shown {
    uint32_t id;
    int16_t pictures, numbers, kind, index;
    Frame frame;
  };
  const Shown shown[] = {
      {8001, 67, 5, 60, 266, kNine},       {8002, 65, 5, 60, 266, kNine},       {8003, 66, 5, 60, 266, kNine},
      {8004, 68, 5, 60, 266, kNine},       {8005, 70, 5, 60, 266, kNineWide},
      {8022, 184, 7, 0, -1, kTwentyFive},  
      {8006, 163, 9, 0, -1, kShort},       {8007, 138, 10, 0, 266, kShortThree},
      {8020, 78, 7, 66, 298, kLateNine},
      {8008, 163, 7, 0, -1, kTall},        {8009, 163, 8, 0, -1, kTall},        {8012, 163, 9, 0, -1, kShort},
      {8013, 163, 7, 0, -1, kShortFour},   {8015, 163, 7, 0, -1, kTall},        {8019, 79, 7, 66, 298, kLaterNine},
      {8021, 180, 7, 0, -1, kTwentyFive},  {8023, 182, 7, 1, 13, kTwentyFive},  {8024, 183, 7, 0, -1, kTwentyFive},
      {8025, 180, 7, 0, -1, kTwentyFive},  {8026, 184, 7, 0, -1, kTwentyFive},
      {8027, 180, 7, 1, 9, kTwentyFive},   {8028, 181, 7, 0, -1, kTwentyFive},  {8029, 185, 7, 0, -1, kTwentyFive},
      {8030, 186, 8, 0, -1, kTwentyFive}};
  for (const Shown& s : shown) {
    const Frame& f = s.frame;
    auto m = machine(s.id);
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->countA, s.pictures) << s.id;
    EXPECT_EQ(layout->countB, f.buttons);
    EXPECT_EQ(layout->countC, f.texts);
    EXPECT_EQ(layout->countD, s.numbers);
    EXPECT_EQ(layout->machineId, int16_t(s.id));
    EXPECT_EQ(layout->layoutWord0, 0);
    EXPECT_EQ(layout->layoutWord1, 2000);
    EXPECT_EQ(layout->layoutWord2, f.word2);
    EXPECT_EQ(layout->layoutWord3, f.word3);
    EXPECT_EQ(layout->layoutWord7, f.word2);
    EXPECT_EQ(layout->layoutWord8, f.word8);
    EXPECT_EQ(layout->countE, 0);
    EXPECT_EQ(layout->maxCoinsPerLine, f.maxCoins);
    EXPECT_EQ(layout->layoutLineCount, f.lines);
    // The attendant's messages are the last text element.
    EXPECT_NE(std::string(layout->listC[layout->countC - 1].format).find("Waiting for Attendant"), std::string::npos);
    for (int r = 0; r < 5; ++r) {
      const ReelLayout& reel = layout->reels[r];
      EXPECT_EQ(reel.head.kind, s.kind);
      EXPECT_EQ(reel.head.index, s.index);
      EXPECT_EQ(reel.head.elementId, 110 + r);
      EXPECT_EQ(reel.head.depth, f.depth);
      EXPECT_EQ(reel.head.flags, 128);
      EXPECT_EQ(reel.widthMiddle, f.widthMiddle);
      EXPECT_EQ(reel.heightMiddle, f.heightMiddle);
      ASSERT_EQ(reel.stopCount, int16_t(m->reelLengths[r]));
      for (int k = 0; k < reel.stopCount; ++k) {
        EXPECT_EQ(reel.stopEntries[k].heightMiddle, f.stopMiddle);
        EXPECT_EQ(uint32_t(reel.stopEntries[k].symbolBits), m->symbolAt(r, k));
      }
    }
    freeMachineLayout(layout);
  }
}

TEST_F(GroupEightModelTest, EvaluateWritesTheRulesResultAndUsesTheChoicesOnce) {
  for (const MemberSpec& spec : members()) {
    auto m = machine(spec.id);
    PlayerState state;  // what the model keeps for its player, followed alongside
    for (int i = 0; i < 200; ++i) {
      SpinRecord* record = m->spin(false, nullptr);
      ASSERT_NE(record, nullptr);
      Bet bet{1 + uint32_t(i) % 25, 1 + uint32_t(i) % 3};
      evaluationContext.linesPlayed = bet.lines;
      evaluationContext.betPerLine = bet.perLine;
      evaluationContext.featureFlag = 0;
      int32_t choice[] = {139, 8};
      m->handleBonusRequest(choice, 2);
      Randoms randoms{};
      for (int k = 0; k < kRandoms; ++k) randoms[k] = uint32_t(record->randoms[k]);
      BonusChoices sent;
      if (spec.id == 8027) sent.bonusChoice = 8;
      uint32_t lengths[5];
      std::copy(spec.lengths, spec.lengths + 5, lengths);
      Window window = video::windowOf(m->strips, m->stripStride, lengths, record->stops);
      m->evaluate(record);
      EXPECT_EQ(evaluationContext.totalWin, evaluateSpin(spec, window, bet, randoms, sent, 0, &state).totalWin)
          << spec.id;
      // The same record again, without new choices, is paid as without any.
      m->evaluate(record);
      EXPECT_EQ(evaluationContext.totalWin, evaluateSpin(spec, window, bet, randoms, {}, 0, &state).totalWin)
          << spec.id;
      auto& model = static_cast<GroupEightModel&>(*m);
      EXPECT_EQ(model.state().bonusMeterCount, state.bonusMeterCount) << spec.id;
      EXPECT_EQ(model.state().bonusMeterCredits, state.bonusMeterCredits) << spec.id;
      qSh::qMemory::free(record);
    }
  }
}

TEST_F(GroupEightModelTest, Model8019PaysTheLadderFromThePlayersCommandsOnce) {
  auto m = machine(8019);
  SpinRecord record = recordShowing(*m, {0x2000, 0x2000, 0x2000, 0, 0});
  // Kind 6: the first climb always succeeds, the second fails at 99 and pays 30.
  const int32_t randoms[] = {19, 0, 99};
  std::copy(std::begin(randoms), std::end(randoms), record.randoms);
  evaluationContext.linesPlayed = 1;
  evaluationContext.betPerLine = 4;
  for (int32_t code : {130, 131, 131}) m->handleBonusRequest(&code, 1);
  m->evaluate(&record);
  ASSERT_GE(evaluationContext.featureCount, 1u);
  EXPECT_EQ(evaluationContext.bonusWin, 30 * evaluationContext.featureCount * 4);
  EXPECT_EQ(evaluationContext.totalWin, evaluationContext.lineWins[0] + evaluationContext.bonusWin);
  // The same record again without new commands: the ladder has no choices.
  m->evaluate(&record);
  EXPECT_EQ(evaluationContext.bonusWin, 0u);
}

TEST_F(GroupEightModelTest, Model8004FreeSpinsReadTheSecondReelSet) {
  auto m = machine(8004);
  const MemberData* data = findMemberData(8004);
  ASSERT_NE(data->freeSpinStrips, nullptr);
  uint32_t lengths[5];
  std::copy(m->reelLengths, m->reelLengths + 5, lengths);
  // The second set carries more of 0x400, 0x800 and 0x1000 on reels 1-3.
  const uint32_t kMore[3] = {0x400, 0x800, 0x1000};
  for (int reel = 0; reel < 3; ++reel) {
    int main = 0, second = 0;
    for (uint32_t s = 0; s < lengths[reel]; ++s) {
      main += m->strips[reel * m->stripStride + s].symbolBits == kMore[reel];
      second += data->freeSpinStrips[reel * m->stripStride + s].symbolBits == kMore[reel];
    }
    EXPECT_GT(second, main) << reel;
  }
  for (int i = 0; i < 20; ++i) {
    SpinRecord* record = m->spin(false, nullptr);
    ASSERT_NE(record, nullptr);
    evaluationContext.linesPlayed = 9;
    evaluationContext.betPerLine = 1;
    for (uint32_t flag : {0u, 1u}) {
      evaluationContext.featureFlag = flag;
      m->evaluate(record);
      Window expected = video::windowOf(flag ? data->freeSpinStrips : m->strips, m->stripStride, lengths, record->stops);
      for (int row = 0; row < 3; ++row)
        for (int reel = 0; reel < 5; ++reel)
          EXPECT_EQ(evaluationContext.symbolGrid[row][reel], expected.cells[row][reel]) << flag;
    }
    qSh::qMemory::free(record);
  }
  evaluationContext.featureFlag = 0;
}

// 8006's scatter pays two cells of 2048 in credits whatever the bet, so the
// strips hold 2048 to one stop of one reel: the window never shows two.
TEST_F(GroupEightModelTest, Model8006StripsNeverShowTwoCellsOf2048) {
  auto m = machine(8006);
  int stops = 0, reels = 0;
  for (int reel = 0; reel < 5; ++reel) {
    int onReel = 0;
    for (uint32_t s = 0; s < m->reelLengths[reel]; ++s) onReel += m->symbolAt(reel, int(s)) == 2048;
    stops += onReel;
    reels += onReel > 0;
  }
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(reels, 1);
}

class GroupEightPlayTest : public GroupEightModelTest {
 protected:
  void SetUp() override {
    GroupEightModelTest::SetUp();
    database = std::make_unique<PlayerDatabaseFile>(folder.file("vantrelslots.db"));
    player = std::make_unique<SlotsPlayer>("spinner", database.get());
    player->setCoinValue(1);
    player->setCredits(100000);
  }
  std::optional<PlayResult> play(SlotsPlayer& who, int32_t betPerLine, int32_t lines, int32_t word4 = 0) {
    int32_t args[] = {110, 0, betPerLine, lines, word4};
    return who.play(args, 5);
  }
  TestFolder folder;
  std::unique_ptr<PlayerDatabaseFile> database;
  std::unique_ptr<SlotsPlayer> player;
};

TEST_F(GroupEightPlayTest, AFreeSpinWordPlaysOnlyWhatWasEarned) {
  player->createMachine(8030);
  player->refillSpinQueue(10);
  const SlotsMachine& m = *player->currentMachine;
  // Unearned: word 4 is an ordinary paid play.
  int32_t credits = player->credits;
  std::optional<PlayResult> paid = play(*player, 2, 25, 1);
  ASSERT_TRUE(paid);
  EXPECT_FALSE(paid->freeSpin);
  EXPECT_EQ(player->credits, credits - 50 + int32_t(paid->win));
  EXPECT_EQ(player->earnedFreeSpins.count(8030), 0u);

  // A run of 512 on line 1 earns five plus its draw (other lines may add).
  player->spinQueue.front() = recordShowing(m, {512, 512, 512, 0, 0});
  uint32_t draw = uint32_t(player->spinQueue.front().randoms[0]) & 0xFFFF;
  ASSERT_TRUE(play(*player, 2, 25));
  uint32_t earned = player->earnedFreeSpins.count(8030);
  ASSERT_GE(earned, 5 + draw % 5);

  // Each free spin debits nothing, plays at the bet that earned it whatever
  // the client sends, and takes one earned spin; then the word is ignored.
  while (player->earnedFreeSpins.count(8030) > 0) {
    uint32_t left = player->earnedFreeSpins.count(8030);
    int64_t bankroll = player->bankroll;
    std::optional<PlayResult> free = play(*player, 10, 1, -3);
    ASSERT_TRUE(free);
    EXPECT_TRUE(free->freeSpin);
    EXPECT_EQ(evaluationContext.betPerLine, 2u);
    EXPECT_EQ(evaluationContext.linesPlayed, 25u);
    EXPECT_EQ(evaluationContext.featureFlag, uint32_t(-3));
    EXPECT_EQ(player->bankroll - bankroll, int64_t(free->win));
    EXPECT_EQ(player->earnedFreeSpins.count(8030), left - 1 + evaluationContext.freeSpinsWon);
  }
  credits = player->credits;
  std::optional<PlayResult> after = play(*player, 1, 25, 1);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->freeSpin);
  EXPECT_EQ(player->credits, credits - 25 + int32_t(after->win));

  // A model whose client does not play free spins ignores the word.
  player->createMachine(8027);
  player->refillSpinQueue(10);
  credits = player->credits;
  std::optional<PlayResult> other = play(*player, 1, 25, 1);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->freeSpin);
  EXPECT_EQ(player->credits, credits - 25 + int32_t(other->win));
}

TEST_F(GroupEightPlayTest, EarnedSpinsAndChoicesBelongToTheirPlayer) {
  SlotsPlayer other("other", database.get());
  other.setCoinValue(1);
  other.setCredits(100000);
  player->earnedFreeSpins.add(8030, {1, 5}, 3);
  for (SlotsPlayer* who : {player.get(), &other}) {
    who->createMachine(8030);
    who->refillSpinQueue(10);
  }
  // The other player's free-spin word is an ordinary paid play.
  int32_t credits = other.credits;
  std::optional<PlayResult> result = play(other, 1, 25, 1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->freeSpin);
  EXPECT_EQ(other.credits, credits - 25 + int32_t(result->win));
  EXPECT_EQ(player->earnedFreeSpins.count(8030), 3u);
  // Selecting another model and coming back keeps them.
  player->createMachine(8023);
  player->createMachine(8030);
  player->refillSpinQueue(10);
  EXPECT_EQ(player->earnedFreeSpins.count(8030), 3u);

  // 8027's choice of one player is not the other's.
  player->createMachine(8027);
  other.createMachine(8027);
  int32_t words[] = {139, 5};
  player->currentMachine->handleBonusRequest(words, 2);
  other.createMachine(8027);  // the other's selection leaves it alone
  auto& mine = static_cast<GroupEightModel&>(*player->currentMachine);
  auto& theirs = static_cast<GroupEightModel&>(*other.currentMachine);
  EXPECT_EQ(mine.choices().bonusChoice, 5);
  EXPECT_EQ(theirs.choices().bonusChoice, 0);
}

TEST_F(GroupEightPlayTest, The8010FreeSpinWordsSignChoosesItsForm) {
  player->earnedFreeSpins.add(8010, {2, 1}, 2);  // earned at two a line on one line
  player->createMachine(8010);
  player->refillSpinQueue(10);
  const SlotsMachine& m = *player->currentMachine;
  // The next record shows 2048 on every reel of line 1.
  auto show2048 = [&] {
    for (int reel = 0; reel < 5; ++reel)
      for (uint32_t s = 0; s < m.reelLengths[reel]; ++s)
        if (m.symbolAt(reel, int(s)) == 2048) player->spinQueue.front().stops[reel] = int16_t(s);
  };
  int32_t credits = player->credits;
  // A negative word: not debited, the ordinary spin (the run pays nothing
  // and earns five more).
  show2048();
  std::optional<PlayResult> negative = play(*player, 3, 25, -1);
  ASSERT_TRUE(negative);
  EXPECT_TRUE(negative->freeSpin);
  EXPECT_EQ(negative->win, 0u);
  EXPECT_EQ(player->credits, credits);
  EXPECT_EQ(player->earnedFreeSpins.count(8010), 2u - 1 + 5);
  // A positive word: 2048 counts as 8, five of them pay 300 a credit.
  show2048();
  std::optional<PlayResult> positive = play(*player, 3, 25, 1);
  ASSERT_TRUE(positive);
  EXPECT_TRUE(positive->freeSpin);
  EXPECT_EQ(positive->win, 300u * 2);
  EXPECT_EQ(player->credits, credits + 600);
  EXPECT_EQ(player->earnedFreeSpins.count(8010), 5u);
}

TEST_F(GroupEightPlayTest, The8016MeterIsItsPlayersOwn) {
  SlotsPlayer other("other", database.get());
  other.setCoinValue(1);
  other.setCredits(100000);
  for (SlotsPlayer* who : {player.get(), &other}) {
    who->createMachine(8016);
    who->refillSpinQueue(10);
  }
  auto meterOf = [](SlotsPlayer& who) { return static_cast<GroupEightModel&>(*who.currentMachine).state(); };
  // Three spins at 25 credits: a unit each unless 4096 on reels 1 and 5 paid it out.
  for (int spin = 0; spin < 3; ++spin) ASSERT_TRUE(play(*player, 5, 5));
  PlayerState mine = meterOf(*player);
  EXPECT_EQ(mine.bonusMeterCredits, 0u);
  EXPECT_EQ(meterOf(other).bonusMeterCount, 0u);
  // The other player's spins and selections leave it alone.
  ASSERT_TRUE(play(other, 5, 5));
  other.createMachine(8016);
  EXPECT_EQ(meterOf(*player).bonusMeterCount, mine.bonusMeterCount);
  ASSERT_TRUE(play(*player, 1, 5));
  EXPECT_EQ(meterOf(*player).bonusMeterCredits, 5u);
  // The player's own selection starts it afresh.
  player->createMachine(8016);
  EXPECT_EQ(meterOf(*player).bonusMeterCount, 0u);
  EXPECT_EQ(meterOf(*player).bonusMeterCredits, 0u);
}

// --- Returns ---

TEST(GroupEightReturns, TheTableHoldsEveryMemberInTheBand) {
  std::ifstream in(RETURN_TABLE_PATH);
  std::string line;
  while (std::getline(in, line) && line.rfind("model  lines", 0) != 0) {
  }
  ASSERT_TRUE(in) << "no simulated section in " << RETURN_TABLE_PATH;
  // Every line count from one to all, once.
  std::map<uint32_t, std::set<uint32_t>> rows;
  while (std::getline(in, line)) {
    uint32_t id, lines;
    double rtp, hit, halfWidth;
    if (std::sscanf(line.c_str(), "%u %u %lf %lf +-%lf", &id, &lines, &rtp, &hit, &halfWidth) != 5 || !findMember(id))
      continue;
    EXPECT_TRUE(rows[id].insert(lines).second) << line;
    EXPECT_GE(rtp - halfWidth, 0.88) << line;
    EXPECT_LE(rtp + halfWidth, 0.98) << line;
    EXPECT_LE(halfWidth, 0.005) << line;
    EXPECT_TRUE(lines >= 1 && lines <= findMember(id)->lines.size()) << line;
  }
  for (const MemberSpec& spec : members()) EXPECT_EQ(rows[spec.id].size(), spec.lines.size()) << spec.id;
}

// 8010 and 8014 pay a five-symbol combination more at ten credits a line, a
// bet a client may choose: the recorded returns (at one credit a line) plus
// that extra, exact from the strips, stay in the band.
TEST(GroupEightReturns, TheTopBetCombinationsKeepTheBand) {
  struct TopBet {
    uint32_t id, symbol, extraCredits;
  };
  for (TopBet t : {TopBet{8010, 0x10, 7500}, {8014, 0x1, 10000}}) {
    const MemberSpec& spec = member(t.id);
    const MemberData* data = findMemberData(t.id);
    ASSERT_NE(data, nullptr);
    // Reel 1 shows the symbol, reels 2-5 the symbol or the wild.
    double chance = 1;
    for (int reel = 0; reel < 5; ++reel) {
      int hits = 0;
      for (int s = 0; s < spec.lengths[reel]; ++s) {
        uint32_t symbol = data->strips[reel * spec.stride + s].symbolBits;
        hits += symbol == t.symbol || (reel > 0 && symbol == spec.wild);
      }
      chance *= double(hits) / spec.lengths[reel];
    }
    double extra = chance * t.extraCredits / 10;  // per credit on the line
    std::ifstream in(RETURN_TABLE_PATH);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
      uint32_t id, lines;
      double rtp, hit, halfWidth;
      if (std::sscanf(line.c_str(), "%u %u %lf %lf +-%lf", &id, &lines, &rtp, &hit, &halfWidth) != 5 || id != t.id)
        continue;
      ++rows;
      EXPECT_LE(rtp + halfWidth + extra, 0.98) << line << " plus " << extra;
    }
    EXPECT_EQ(rows, int(spec.lines.size())) << t.id << ": a row at every line count";
    EXPECT_GT(extra, 0) << t.id;
  }
}

}  // namespace
