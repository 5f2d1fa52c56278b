/*
 * Checks the pay functions of the group one models against small windows with known results. Four
 * of the tests build windows with a helper, list them in a table with a model id, a coin count and
 * the expected result, and pass each row to one checking function, which finds the pay function by
 * id and compares credits and top award flag. Of the other two, one asks which ids have a pay
 * function, and one compares the reels that pay and the rows their symbols came from.
 */
#include <gtest/gtest.h>

#include <array>

#include "groupOnePays.h"

using namespace reelhostNS::groupOne;

namespace {

// Shares no bit with the symbols used in the tables below. A blank can still pay: three of them
// give 1 credit on 1004.
constexpr uint32_t B = 0x10000000;  // blank

// A window: the stop row, the row above (stop - 1) and the row below
// (stop + 1), each reel 0, 1, 2; rows not given are blank.
struct Rows {
  uint32_t a, b, c;
};
Window window(Rows stopRow, Rows above = {B, B, B}, Rows below = {B, B, B}) {
  Window w{};
  // This order fixes the row indexes: 0 is the stop row, 1 the row above, 2 the row below, not top
  // to bottom. Swapping the last two would turn a move up into a move down.
  Rows rows[3] = {stopRow, above, below};
  for (int row = 0; row < 3; ++row) {
    w.rows[row][0] = rows[row].a;
    w.rows[row][1] = rows[row].b;
    w.rows[row][2] = rows[row].c;
  }
  return w;
}

// One table row. The credits are the total for the coins given, not a pay per coin: two 0x20 and a
// 0x1 on 1001 give 200 for one coin and 500 for two.
struct Case {
  const char* what;
  uint32_t model;
  Window window;
  uint32_t coins;
  uint32_t credits;
  // Checked apart from the credits because the size of a win doesn't settle it: 4860 on 1040 is no
  // top award, 500 on 8110 is one.
  bool top;
};

void check(const Case& c) {
  PayBody body = payBodyFor(c.model);
  // A fatal failure returns from check only, so an id without a pay function fails its own case
  // before the call through null, and the caller's loop goes on.
  ASSERT_NE(body, nullptr) << c.what;
  Win win = body(c.window, c.coins);
  EXPECT_EQ(win.credits, c.credits) << c.what << " (model " << c.model << ", " << c.coins << " coins)";
  EXPECT_EQ(win.topAward, c.top) << c.what << " (model " << c.model << ", " << c.coins << " coins)";
}

}  // namespace

// Covers symbols that move onto the line from a neighbouring row, and wilds. Models can read one
// window differently: 0x8, 0x8, 0x10 gives 5 credits on 1001 but 2 on 1024, where only the 0x10
// counts.
TEST(GroupOnePays, MovingSymbolsAndWildsOfTheFirstSet) {
  Window tensBelow = window({B, B, B}, {B, B, B}, {0x10, 0x10, 0x10});
  Window wildsAndSeven = window({0x20, 0x20, 0x1});
  Window threeWilds = window({0x20, 0x20, 0x20});
  Window eightsAndTen = window({0x8, 0x8, 0x10});
  // Reel 0: blank on the line, 0x8 below it and 0x4 above it.
  Window arrowsOnReel0 = window({B, 0x2, 0x2}, {0x4, B, B}, {0x8, B, B});
  Window twoWildsOfKinds = window({0x400, 0x400, B});
  // Reel 0 has a symbol on both sides of its blank, so the result depends on which neighbour is
  // tried first; the expected 40 credits are for the row below going first.
  Window arrowsOf1017 = window({B, 0x400, 0x400}, {0x20, B, B}, {0x1000, B, B});
  for (const Case& c : {
           Case{"three 0x10 moved up", 1001, tensBelow, 2, 50, false},
           Case{"wilds complete three 0x1", 1001, wildsAndSeven, 1, 200, false},
           Case{"wilds complete three 0x1", 1001, wildsAndSeven, 2, 500, false},
           Case{"top award at one coin", 1003, threeWilds, 1, 12000, true},
           Case{"top award at five coins", 1003, threeWilds, 5, 12000, true},
           Case{"one 0x10 only", 1024, eightsAndTen, 1, 2, false},
           Case{"mixed symbols", 1001, eightsAndTen, 1, 5, false},
           Case{"row below first: 0x8 moves in as 0x2", 1005, arrowsOnReel0, 1, 10, false},
           Case{"neither arrow moves", 1015, arrowsOnReel0, 1, 0, false},
           Case{"two wilds and a blank", 1005, twoWildsOfKinds, 2, 0, false},
           Case{"two wilds and a blank", 1021, window({0x40, 0x40, B}), 1, 5, false},
           Case{"row below before row above", 1017, arrowsOf1017, 1, 40, false},
           Case{"three 0x4", 1018, window({0x4, 0x4, 0x4}), 1, 250, false},
           Case{"three 0x4", 1018, window({0x4, 0x4, 0x4}), 2, 500, false},
           Case{"three 0x4", 1018, window({0x4, 0x4, 0x4}), 3, 1000, false},
           Case{"three 0x4", 1017, window({0x4, 0x4, 0x4}), 2, 500, false},
           Case{"ordered sevens with two wilds", 1021, window({0x2, 0x40, 0x40}), 1, 1200, false},
           Case{"a wild that pays nothing", 1021, window({0x40, B, B}), 1, 2, false},
           Case{"three wilds", 1021, window({0x40, 0x40, 0x40}), 3, 10000, true},
       })
    check(c);
}

// On 1043 the coins decide which rows are read: three wilds in the row above give 2000 at two
// coins and nothing at one. With no coin, even three wilds on the stop row give 0.
TEST(GroupOnePays, RuleListsOfTheSecondSet) {
  for (const Case& c : {
           Case{"three blanks", 1004, window({B, B, B}), 1, 1, false},
           Case{"two wilds and a blank", 1004, window({B, 0x40, 0x40}), 1, 5, false},
           Case{"wild completes the ordered sevens", 1004, window({0x40, 0x4, 0x1}), 1, 239, false},
           Case{"wilds of both kinds", 1011, window({0x40, 0x80, 0x40}), 2, 800, false},
           Case{"three 0x80", 1011, window({0x80, 0x80, 0x80}), 2, 5000, true},
           Case{"one doubling wild", 1013, window({0x10, 0x4, 0x8}), 1, 10, false},
           Case{"two wilds and a blank", 1013, window({0x10, 0x10, B}), 3, 0, false},
           Case{"two wilds and a blank", 1016, window({0x1, 0x1, B}), 2, 50, false},
           Case{"a lone count symbol", 1016, window({0x40, B, B}), 1, 2, false},
           Case{"look-alike wilds", 1019, window({0x20, 0x400, 0x400}), 1, 5, false},
           Case{"wilds", 1019, window({0x20, 0x10, 0x10}), 1, 5, false},
           Case{"one wild", 1020, window({0x10, 0x2, 0x20}), 1, 2, false},
           Case{"one look-alike wild", 1020, window({0x400, 0x80, 0x20}), 1, 2, false},
           Case{"three 0x9 as look-alikes", 1020, window({0x8, 0x200, 0x400}), 3, 150, false},
           Case{"three wilds on line 2", 1043, window({B, B, B}, {0x20, 0x20, 0x20}), 2, 2000, true},
           Case{"line 2 not played", 1043, window({B, B, B}, {0x20, 0x20, 0x20}), 1, 0, false},
           Case{"no coin, no line", 1043, window({0x20, 0x20, 0x20}), 0, 0, false},
           Case{"three wilds on all lines", 1044,
                window({0x20, 0x20, 0x20}, {0x20, 0x20, 0x20}, {0x20, 0x20, 0x20}), 3, 13000, true},
       })
    check(c);
}

// Pays needn't grow evenly with the bet, so one bet's figure can't be derived from another's. On
// 1032 three 0x2 give 1199 for one coin and 2400 for two, which is 2 more than double.
TEST(GroupOnePays, ClassicBodiesOfTheSecondHalf) {
  for (const Case& c : {
           Case{"two wilds and a blank", 1028, window({0x40, 0x40, B}), 2, 10, false},
           Case{"one wild with 0x1 and 0x8", 1028, window({0x40, 0x1, 0x8}), 1, 2, false},
           Case{"three blanks", 1028, window({B, B, B}), 3, 3, false},
           Case{"three wilds", 1028, window({0x40, 0x40, 0x40}), 3, 4000, true},
           Case{"two wilds complete three 0x2", 1028, window({0x40, 0x40, 0x2}), 1, 800, false},
           Case{"one wild completes mixed sevens", 1028, window({0x40, 0x1, 0x4}), 1, 100, false},
           Case{"two wilds and a blank", 1037, window({0x1, 0x1, B}), 1, 0, false},
           Case{"wild beside one count symbol", 1037, window({0x1, 0x20, B}), 1, 50, false},
           Case{"two nine-fold wilds", 1040, window({0x20, 0x20, 0x1}), 1, 4860, false},
           Case{"three 0x10, one coin", 1033, window({0x10, 0x10, 0x10}), 1, 0, false},
           Case{"three 0x8, one coin", 1033, window({0x8, 0x8, 0x8}), 1, 100, false},
           Case{"three 0x8, two coins", 1033, window({0x8, 0x8, 0x8}), 2, 100, false},
           Case{"three 0x10, two coins", 1034, window({0x10, 0x10, 0x10}), 2, 500, false},
           Case{"three 0x10, three coins", 1034, window({0x10, 0x10, 0x10}), 3, 1000, true},
           Case{"three 0x2, one coin", 1032, window({0x2, 0x2, 0x2}), 1, 1199, false},
           Case{"three 0x2, two coins", 1032, window({0x2, 0x2, 0x2}), 2, 2400, false},
           Case{"sevens out of order", 1032, window({0x1, 0x4, 0x2}), 1, 80, false},
           Case{"0x40 on reel 3", 1035, window({0x8, B, 0x40}), 2, 4, false},
           Case{"doubling 0x10 on reel 3", 1035, window({0x2, 0x2, 0x10}), 1, 20, false},
           Case{"0x20 on reel 3", 1035, window({0x1, 0x1, 0x20}), 1, 250, false},
           Case{"top award of 1036", 1036, window({0x1, 0x1, 0x10}), 3, 2500, true},
           Case{"wild reels next to the line", 1041, window({B, B, B}, {0x10, B, 0x10}, {B, 0x10, B}), 1, 200, false},
           Case{"wild reels next to the line", 1041, window({B, B, B}, {0x10, B, 0x10}, {B, 0x10, B}), 3, 1000, false},
           Case{"0x10 on the line", 1041, window({0x10, 0x10, 0x10}), 2, 2500, true},
           // Line 5 reads below, stop, above; lines 1 to 4 each hold one wild (2 credits).
           Case{"line 5 played", 1049, window({B, 0x10, B}, {B, B, 0x10}, {0x10, B, B}), 5, 6008, true},
           Case{"line 5 not played", 1049, window({B, 0x10, B}, {B, B, 0x10}, {0x10, B, B}), 4, 8, false},
           Case{"top combination on line 2", 1045, window({B, B, B}, {0x2, 0x4, 0x1}), 2, 4801, true},
           Case{"top combination on line 1", 1045, window({0x2, 0x4, 0x1}), 1, 2400, true},
       })
    check(c);
}

// Models that agree at one bet can part at another, so top awards are checked at several. Three
// 0x10 give 500 on 8110 and 1000 on 1042 for one coin, but 5000 on both for five. On 9001 four
// coins give 4000, and the fifth lifts it to 12000.
TEST(GroupOnePays, SharedBodiesAndReskins) {
  for (const Case& c : {
           Case{"two wilds and a blank", 1014, window({0x20, 0x20, B}), 1, 0, false},
           Case{"doubled count symbols", 1014, window({0x10, 0x20, B}), 1, 10, false},
           Case{"one wild alone", 1012, window({0x40, B, B}), 1, 0, false},
           Case{"two wilds and a blank", 1012, window({0x40, 0x40, B}), 1, 25, false},
           Case{"wild beside a count symbol", 1012, window({0x20, 0x40, B}), 1, 25, false},
           Case{"two wilds", 8104, window({0x10, 0x400, B}), 1, 5, false},
           Case{"two look-alike wilds", 8104, window({0x20, 0x400, 0x400}), 1, 5, false},
           Case{"wilds apart", 8104, window({0x400, 0x20, 0x400}), 1, 5, false},
           Case{"one wild", 8104, window({0x10, 0x2, 0x20}), 1, 2, false},
           Case{"sevens and look-alikes", 8104, window({0x1, 0x400, 0x40}), 1, 100, false},
           Case{"0x10 above the line", 1025, window({B, B, B}, {0x10, 0x10, 0x10}), 1, 25, false},
           Case{"0x10 below the line", 1025, window({B, B, B}, {B, B, B}, {0x10, 0x10, 0x10}), 1, 0, false},
           Case{"top award, four coins", 9001, window({0x20, 0x20, 0x20}), 4, 4000, true},
           Case{"top award, five coins", 9001, window({0x20, 0x20, 0x20}), 5, 12000, true},
           Case{"top combination, two coins", 1031, window({0x2, 0x4, 0x1}), 2, 0, false},
           Case{"top combination, three coins", 1031, window({0x2, 0x4, 0x1}), 3, 10000, true},
           Case{"two 0x2, one coin", 1031, window({0x2, 0x2, 0x4}), 1, 5, false},
           Case{"two 0x2, two coins", 1031, window({0x2, 0x2, 0x4}), 2, 50, false},
           Case{"three blanks", 1031, window({B, B, B}), 3, 2, false},
           // Line 9 reads above, stop, above; lines 2, 4 and 5 then hold two wilds (10 each).
           Case{"line 9", 1050, window({B, 0x10, B}, {0x10, B, 0x10}), 9, 5030, true},
           Case{"line 8", 1050, window({B, 0x10, B}, {B, B, B}, {0x10, B, 0x10}), 9, 2030, true},
           Case{"row below, three lines", 1048, window({B, B, B}, {B, B, B}, {0x1, 0x1, 0x1}), 3, 6000, true},
           Case{"row below not played", 1048, window({B, B, B}, {B, B, B}, {0x1, 0x1, 0x1}), 2, 0, false},
           Case{"top award of 8110", 8110, window({0x10, 0x10, 0x10}), 1, 500, true},
           Case{"top award of 1042", 1042, window({0x10, 0x10, 0x10}), 1, 1000, true},
           Case{"top award of 8110", 8110, window({0x10, 0x10, 0x10}), 5, 5000, true},
           Case{"top award of 1042", 1042, window({0x10, 0x10, 0x10}), 5, 5000, true},
           Case{"top award of 9001", 9001, window({0x20, 0x20, 0x20}), 1, 1000, true},
           Case{"top award of 1003", 1003, window({0x20, 0x20, 0x20}), 1, 12000, true},
       })
    check(c);
}

TEST(GroupOnePays, EveryModelHasABody) {
  for (uint32_t id = 1001; id <= 1050; ++id) EXPECT_NE(payBodyFor(id), nullptr) << id;
  for (uint32_t id : {8101u, 8105u, 8110u, 9001u, 9006u}) EXPECT_NE(payBodyFor(id), nullptr) << id;
  // An id outside the group must give null, not some default function; check() relies on that to
  // catch a wrong model id.
  EXPECT_EQ(payBodyFor(2001), nullptr);
}

// The cells a classic line's pay stands on, and the rows the moves read.
TEST(GroupOnePays, PayingCellsAndMovedRows) {
  struct CellCase {
    const char* what;
    uint32_t model;
    Window window;
    // Bit n stands for reel n, so 0b100 is reel 2 alone and 0b111 the whole line.
    uint8_t reels;
    // For each reel, 1 means the row below moved up, -1 the row above moved down, and 0 that the
    // reel stayed.
    std::array<int8_t, 3> moved;
  };
  for (const CellCase& c : {
           // Only the 0x10 moved up on reel 2 pays. The no-win case below has the same stop row
           // without that 0x10 and expects no reels, so the 0x4 in the middle adds nothing.
           CellCase{"a 0x10 moved up beside two blanks", 1001, window({B, 0x4, B}, {B, B, B}, {B, B, 0x10}), 0b100,
                    {0, 0, 1}},
           CellCase{"three 0x10 moved up", 1001, window({B, B, B}, {B, B, B}, {0x10, 0x10, 0x10}), 0b111, {1, 1, 1}},
           CellCase{"wilds complete three 0x1", 1001, window({0x20, 0x20, 0x1}), 0b111, {0, 0, 0}},
           CellCase{"moved down on 1024", 1024, window({B, B, B}, {0x10, B, B}), 0b001, {-1, 0, 0}},
           CellCase{"no win frames nothing", 1001, window({B, 0x4, B}), 0, {0, 0, 0}},
           CellCase{"three of a kind", 1004, window({0x8, 0x8, 0x8}), 0b111, {0, 0, 0}},
       }) {
    PayBody body = payBodyFor(c.model);
    ASSERT_NE(body, nullptr) << c.what;
    EXPECT_EQ(payingReels(body, c.window, 1), c.reels) << c.what;
    Win win = body(c.window, 1);
    // The extra parentheses keep the commas inside the braces and template arguments from
    // splitting the macro's arguments.
    EXPECT_EQ((std::array<int8_t, 3>{win.movedRows[0], win.movedRows[1], win.movedRows[2]}), c.moved) << c.what;
  }
}
