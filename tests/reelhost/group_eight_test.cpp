// The group 8 video machines: the three line scans, the twenty-five-line
// set, the half-word random stream, each built member's line bonuses and
// features on the cases their rules single out, the bonus commands and whose
// they are, the free spins the server counts for the client, the model
// objects (strips, presets, layout) and the return table.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "groupEightMachines.h"
#include "groupEightReturns.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "qMemory.h"
#include "slotsPlayer.h"
#include "testFolder.h"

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
  struct Case {
    const char* what;
    uint32_t id;
    Window window;
    Bet bet;
    Randoms randoms;
    uint32_t totalWin;
  };
  // 8002: line 1 offers the (3, 4) prizes, line 2 the (2, 3) ones; only the
  // last line's are paid: index (2 % 6) / 2 = 1 of 120, 60, 30.
  Window picks8002 = windowWith(0x2, 0x4, {{0, 0, 0x8}, {0, 1, 0x8}, {0, 2, 0x100}, {0, 3, 0x8}, {1, 0, 0x4},
                                           {1, 1, 0x4}, {1, 2, 0x100}, {1, 3, 0x2}});
  Window scatter8002 = windowWith(0x2, 0x4, {{1, 0, 512}, {1, 1, 512}, {0, 3, 512}, {2, 4, 512}});
  Window gap8003 = windowWith(0x4, 0x8, {{0, 0, 512}, {0, 1, 512}, {0, 3, 512}, {0, 4, 512}});
  Window run8003 = windowWith(0x4, 0x8, {{0, 0, 512}, {1, 1, 512}, {2, 2, 512}, {0, 4, 512}});
  Window pick8003 = windowWith(0x4, 0x8, {{0, 0, 256}, {1, 1, 256}, {2, 2, 256}});
  const Case cases[] = {
      {"8002 the last line's prize pick", 8002, picks8002, {2, 2}, randomsWith({2}), 60 * 2},
      {"8002 scatter on four reels", 8002, scatter8002, {9, 2}, randomsWith({}), 15 * 18},
      {"8003 512 on reels 1, 2, 4, 5: no run", 8003, gap8003, {9, 2}, randomsWith({}), 0},
      {"8003 run of three", 8003, run8003, {9, 2}, randomsWith({}), 2 * 18},
      // k = 0, 100 % 285 -> (1, 1): small(25) = 3, large(56) = 40.
      {"8003 pick bonus", 8003, pick8003, {9, 2}, randomsWith({0, 100, 25, 56}), 43 * 18},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluateSpin(member(c.id), c.window, c.bet, c.randoms, {}).totalWin, c.totalWin) << c.what;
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

  // 8025's rules (the member is not in the catalogue yet): slots 5, 0, 4
  // with slot 0's limit 5 (2 % 3 + 3) pay slot 0 only; above its limit, nothing.
  uint32_t slots[7] = {5, 0, 4};
  EXPECT_EQ(slotBonus8025(randomsWith({2}), slots), 5u);
  slots[0] = 6;
  EXPECT_EQ(slotBonus8025(randomsWith({2}), slots), 0u);
  // The bag: n = 2, out = 100, 1, 50, 20; out[3] counts only when randoms[7] % 6 = 0.
  EXPECT_EQ(lineBonus8025(randomsWith({0, 6, 0, 4, 3, 0, 0, 6})), (100u + 20) * 2);
  EXPECT_EQ(lineBonus8025(randomsWith({0, 6, 0, 4, 3, 0, 0, 1})), 100u * 2);

  // 8026's rules (the member is not in the catalogue yet): slots 35, 36, 10
  // pay 35; a 0 pays nothing and does not stop them.
  int32_t prizes[8] = {35, 36, 10};
  EXPECT_EQ(prizeSlots8026(prizes), 35u);
  const int32_t zeroFirst[8] = {0, 20, 10, -1, 35};
  EXPECT_EQ(prizeSlots8026(zeroFirst), 30u);
  // m = 3 % 4 + 1 = 4, s = 1 + 2 + 3 + 0 + 1 = 7: f = (11 - 7) x 10.
  EXPECT_EQ(lineBonus8026(randomsWith({3, 1, 2, 3, 4})), 4u * 40);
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
                          {8008, 21, 1000, 0x800, 0},
                          {8009, 21, 480, 0x1000, 0},
                          {8012, 24, 400, 0x1000, 0},
                          {8013, 27, 1000, 0x800, 0},
                          {8015, 27, 2500, 0x2000, 0},
                          {8021, 28, 1000, 0x1000, 0},
                          {8022, 31, 1000, 0x2000, 0},
                          {8023, 36, 6666, 0x4000, 0x10000000},
                          {8024, 34, 1000, 0x8000, 0},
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
    EXPECT_EQ(m->maxBet, spec.lines.size() == 25 ? 250 : 45);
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
  EXPECT_EQ(machine(8020)->machineId, 1001u) << "a member not built yet falls back";
}

TEST_F(GroupEightModelTest, EveryPresetRowLandsItsCategory) {
  for (const MemberSpec& spec : members()) {
    auto m = machine(spec.id);
    uint32_t top = 0;
    for (const CodedPayRow& row : spec.pays) top = std::max(top, row.pay);
    for (int row = 0; row < 100; ++row) {
      int category = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      for (int i = 0; i < 3; ++i) {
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

TEST_F(GroupEightModelTest, LayoutsCarryTheMemberValues) {
  // The values of the two presentation frames: 8001-8005 and the others.
  struct Frame {
    int16_t buttons, texts, word2, word3, word8, maxCoins, lines, depth, widthMiddle, heightMiddle, stopMiddle;
  };
  constexpr Frame kNine{24, 3, 63, 4, 3, 5, 9, 8, 90, 240, 80};
  constexpr Frame kTwentyFive{26, 2, 9, 3, 6, 10, 25, 20, 126, 345, 115};
  constexpr Frame kTall{24, 2, 9, 3, 6, 10, 25, 20, 98, 297, 99};    // 8008, 8009, 8015
  constexpr Frame kShort{24, 2, 9, 3, 6, 10, 25, 20, 98, 288, 96};   // 8011-8014
  constexpr Frame kShortFour{24, 4, 9, 3, 6, 10, 25, 20, 98, 288, 96};
  struct Shown {
    uint32_t id;
    int16_t pictures, numbers, kind, index;
    Frame frame;
  };
  const Shown shown[] = {
      {8001, 67, 5, 60, 266, kNine},       {8002, 65, 5, 60, 266, kNine},       {8003, 66, 5, 60, 266, kNine},
      {8022, 184, 7, 0, -1, kTwentyFive},  
      {8008, 163, 7, 0, -1, kTall},        {8009, 163, 8, 0, -1, kTall},        {8012, 163, 9, 0, -1, kShort},
      {8013, 163, 7, 0, -1, kShortFour},   {8015, 163, 7, 0, -1, kTall},        {8021, 180, 7, 0, -1, kTwentyFive},  {8023, 182, 7, 1, 13, kTwentyFive},  {8024, 183, 7, 0, -1, kTwentyFive},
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
      EXPECT_EQ(evaluationContext.totalWin, evaluateSpin(spec, window, bet, randoms, sent).totalWin) << spec.id;
      // The same record again, without new choices, is paid as without any.
      m->evaluate(record);
      EXPECT_EQ(evaluationContext.totalWin, evaluateSpin(spec, window, bet, randoms, {}).totalWin) << spec.id;
      qSh::qMemory::free(record);
    }
  }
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

// --- Returns ---

TEST(GroupEightReturns, TheTableHoldsEveryMemberInTheBand) {
  std::ifstream in(RETURN_TABLE_PATH);
  std::string line;
  while (std::getline(in, line) && line.rfind("model  lines", 0) != 0) {
  }
  ASSERT_TRUE(in) << "no simulated section in " << RETURN_TABLE_PATH;
  std::map<uint32_t, int> rows;
  while (std::getline(in, line)) {
    uint32_t id, lines;
    double rtp, hit, halfWidth;
    if (std::sscanf(line.c_str(), "%u %u %lf %lf +-%lf", &id, &lines, &rtp, &hit, &halfWidth) != 5 || !findMember(id))
      continue;
    ++rows[id];
    EXPECT_GE(rtp - halfWidth, 0.88) << line;
    EXPECT_LE(rtp + halfWidth, 0.98) << line;
    EXPECT_LE(halfWidth, 0.005) << line;
    EXPECT_TRUE(lines == 1 || lines == findMember(id)->lines.size()) << line;
  }
  for (const MemberSpec& spec : members()) EXPECT_EQ(rows[spec.id], 2) << spec.id;
}

}  // namespace
