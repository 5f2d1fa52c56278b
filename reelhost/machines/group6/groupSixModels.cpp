// The classic models of group 6 (6001-6006): their rule lists, ladders, the
// modifier reel of 6002, the prize wheel of 6006 and their member values.

#include "classicNotation.h"
#include "classicTable.h"

namespace reelhostNS::classic {

namespace {

using namespace notation;

constexpr auto P = kJackpot;

// 6001: three lines, three coins each; the coin's rate group picks the pay.
constexpr auto kRules6001 = std::to_array<Rule>({
    T(n(0x01, 3, byCoins(2000, 3000, 15000))), three(0x03, timesW(byCoins(300, 300, 400))), three(0x05, fw(200)),
    three(0x09, fw(100)), three(0x0F, fw(25)), three(0x11, fw(20)), three(0x21, fw(10)), three(0x31, fw(5)),
    three(0x3F, fw(2)),
});
// The masks overlap: 0x3F holds the bits of every row above it. Under Combine::first the narrow
// masks have to stay ahead, or the pay of 2 would hide the better rows.
constexpr auto kLists6001 = std::to_array({listOf(kRules6001, Combine::first, 0, 0, wild(0x01, 2))});
constexpr PayScheme kPays6001 = {kLists6001.data(), 1, 9, LineMode::coinLines, 3};

// 6002: special symbols of the middle reel and a fourth reel that changes the win.
constexpr auto kBase6002 = std::to_array<Rule>({
    three(0x20, fixed(200)), three(0x30, fixed(200)), three(0x28, fixed(50)), three(0x38, fixed(25)),
    three(0x24, fixed(30)), three(0x22, fixed(20)), three(0x21, fixed(10)), three(0x27, fixed(4)),
});
// The middle-reel masks use bits from 0x40 up only, which the outer reels' mask 0x3F in the member
// table leaves out. Each pay is a multiple of the base row with the same outer symbols: five times
// in the first two rows (200 becomes 1000), double in the rest (50 becomes 100).
constexpr auto kSpecial6002 = std::to_array<Rule>({
    reels(0x20, 0x1000, 0x20, fixed(1000)), reels(0x30, 0x1800, 0x30, fixed(1000)),
    reels(0x28, 0x1200, 0x28, fixed(100)), reels(0x38, 0x1E00, 0x38, fixed(50)), reels(0x24, 0x1000, 0x24, fixed(60)),
    reels(0x22, 0x1100, 0x22, fixed(40)), reels(0x21, 0x1040, 0x21, fixed(20)), reels(0x27, 0x11C0, 0x27, fixed(8)),
});
constexpr auto kLists6002 =
    std::to_array({listOf(kBase6002), listOf(kSpecial6002, Combine::addUnlessWon, 2, 3)});
constexpr LadderStep kSteps6002[] = {{1, 1}, {4, 2}, {7, 3}, {10, 4}};
constexpr Ladder kLadder6002 = {0, 10, kSteps6002, 4};
// One entry for each of the seven bits in the fourth reel's mask 0x17E000 in the member table; a
// symbol added there needs an entry here and a higher modifierCount.
constexpr Modifier kReel6002[] = {
    {0x10000, ModifierOp::multiply, 10}, {0x8000, ModifierOp::multiply, 4}, {0x4000, ModifierOp::multiply, 2},
    {0x100000, ModifierOp::add, 500},    {0x20000, ModifierOp::add, 50},    {0x2000, ModifierOp::add, 10},
    {0x40000, ModifierOp::step, 0, &kLadder6002, ModifierCase::whenWinIs, 1000, 3000},
};
// No rule of this model is wrapped in T(); topAbove sets a bound on the win instead. A pay of 1000
// times ten is 10000 and passes 9999; times four it is 4000 and does not.
constexpr PayScheme scheme6002() {
  PayScheme s{kLists6002.data(), 2, 3};
  s.extra = Extra::multiplyByStepPlusOne;
  s.modifiers = kReel6002;
  s.modifierCount = 7;
  s.topAbove = 9999;
  return s;
}
constexpr PayScheme kPays6002 = scheme6002();

// 6003: five lines, wild 0x01 x10 per reel.
constexpr auto kRules6003 = std::to_array<Rule>({
    onLines(0x10, T(n(0x01, 3, fixed(50000)))), T(n(0x01, 3, fixed(10000))), three(0x03, fw(50)), three(0x05, fw(40)),
    three(0x07, fw(30)), three(0x09, fw(30)), three(0x11, fw(20)), three(0x21, fw(10)), three(0x41, fw(10)),
    three(0x39, fw(5)), n(0x40, 2, fixed(5)), n2(0x40, 1, 0x01, 1, fixed(50)), n(0x40, 1, fixed(2)),
});
// Order matters under Combine::first. The 50000 row tests line bit 0x10 and has to precede the
// 10000 row for the same three symbols. One 0x40 with one 0x01 pays 50, the pair's 5 times the
// wild's 10, and must be found before the row that pays 2 for a single 0x40.
constexpr auto kLists6003 = std::to_array({listOf(kRules6003, Combine::first, 0, 0, wild(0x01, 10))});
constexpr PayScheme kPays6003 = {kLists6003.data(), 1, 5, LineMode::lines, 5, true};

// 6004: symbol classes scored.
constexpr CountTest A(int n) { return scoreIs(0x43, 0x04, 0, n); }
constexpr CountTest Astar(int n) { return countIs(0x01, n); }
constexpr CountTest Bc(int n) { return scoreIs(0x58, 0x20, 0, n); }
constexpr CountTest Bstar(int n) { return countIs(0x08, n); }
// The first mask scores one a reel and the second two: the member entry's symbols 0x04, 0x01, 0x04
// give an A score of 2 + 1 + 2 = 5. The middle reel's mask 0x79B holds none of the two-point bits,
// so 5 is the highest score. These two masks together cover the symbols of both A and Bc.
constexpr CountTest AB(int n) { return scoreIs(0x1B, 0x64, 0, n); }
constexpr CountTest ABstar(int n) { return countIs(0x09, n); }
constexpr CountTest X(int n) { return countIs(0x400, n); }
// Each AB row stands below the A and Bc rows of the same score, since symbols that make an A or Bc
// score count for AB as well. Rows that also ask for a star symbol precede the plain score.
constexpr auto kRules6004 = std::to_array<Rule>({
    T(counted(A(5), Astar(1), byCoins(2000, 4000, 10000))), counted(A(5), c(1000)), counted(Bc(5), Bstar(1), c(1000)),
    counted(Bc(5), c(500)), counted(AB(5), ABstar(1), c(500)), counted(AB(5), c(300)),
    counted(Astar(3), byCoins(200, 400, 1000)), counted(Bstar(3), c(100)), counted(A(4), c(100)),
    counted(ABstar(3), c(50)), counted(Bc(4), c(50)), counted(A(3), c(40)), three(0x80, c(40)), counted(AB(4), c(30)),
    counted(Bc(3), c(20)), three(0x100, c(20)), counted(AB(3), c(10)), three(0x200, c(10)), counted(X(3), c(10)),
    three(0x380, c(5)), counted(X(2), c(5)), counted(X(1), c(2)),
});
constexpr auto kLists6004 = std::to_array({listOf(kRules6004)});
constexpr PayScheme kPays6004 = single(kLists6004, 3);

// 6005: five lines.
constexpr auto kRules6005 = std::to_array<Rule>({
    onLines(0x10, T(n(0x01, 3, fixed(5000)))), T(n(0x01, 3, fixed(800))), three(0x03, fixed(80)),
    three(0x05, fixed(40)), three(0x07, fixed(25)), n(0x01, 2, fixed(25)), three(0x09, fixed(20)),
    three(0x11, fixed(15)), three(0x21, fixed(10)), three(0x39, fixed(5)), n(0x01, 1, fixed(5)),
});
constexpr auto kLists6005 = std::to_array({listOf(kRules6005)});
constexpr PayScheme kPays6005 = {kLists6005.data(), 1, 5, LineMode::lines, 5, true};

// 6006: progressive; the wheel symbol on reel 3 turns a 22-segment wheel.
constexpr Wheel kWheel6006 = {0, 1, {10, 25, 40, 100, 10, 50, 20, 15, 20, 200, 10,
                                     50, 20, 50, 30, 40, 20, 100, 10, 40, 15, 30}};
// The symbols 0x01, 0x02, 0x04 in order also fit the six rows with kAny that name one or two of
// them, so the cp(30) row has to come first. Symbol 0x80 on reel 3 has two rows with separate coin
// ranges: a plain pay up to two coins, the wheel at three.
constexpr auto kRules6006 = std::to_array<Rule>({
    T(three(0x40, byCoins(5000, 10000, P))), three(0x20, cp(500)), three(0x10, cp(100)), three(0x30, cp(50)),
    reels(0x01, 0x02, 0x04, cp(30)), three(0x08, cp(25)), reels(kAny, 0x02, 0x04, cp(5)),
    reels(0x01, kAny, 0x04, cp(4)), atCoins(0, 2, reels(kAny, kAny, 0x80, cp(10))),
    atCoins(3, 3, reels(kAny, kAny, 0x80, wheelPrize(kWheel6006))), reels(0x01, 0x02, kAny, cp(3)),
    reels(kAny, kAny, 0x04, cp(3)), reels(kAny, 0x02, kAny, cp(2)), reels(0x01, kAny, kAny, cp(1)),
});
constexpr auto kLists6006 = std::to_array({listOf(kRules6006)});
constexpr PayScheme kPays6006 = single(kLists6006, 3);

// ---------------------------------------------------------------------------
// Member table

constexpr LayoutShape shape(uint8_t pictures, std::array<int16_t, 3> heights, bool blankZero,
                            Buttons buttons = Buttons::groupSix) {
  // Fixes the values that five of the six models share; 6002 writes its LayoutShape out in full
  // because its fourth reel needs others.
  return LayoutShape{pictures, buttons, 3, heights, blankZero, 3, 2};
}
constexpr std::array<int16_t, 3> kLow = {38, 48, 62};
constexpr uint32_t kLine5 = 0x01;  // three 0x01 on line 5: reel 1 at stop + 1, reel 3 at stop - 1

// The groups of four hold one value per reel, so the fourth is 0 except in 6002. The coin and line
// numbers near the start of a row repeat those in the model's pay scheme and have to change with
// them.
constexpr ModelEntry kModels[] = {
    {6001, 3, 9, 3, BetField::coins, &kPays6001, {128, 128, 128, 0}, {0x3F, 0x3F, 0x3F, 0}, true,
     {0x01, 0x01, 0x01, 0}, Copies::none, shape(15, kLow, false)},
    {6002, 4, 3, 1, BetField::coins, &kPays6002, {50, 100, 50, 1000}, {0x3F, 0x1FFF, 0x3F, 0x17E000}, true,
     {0x20, 0x1000, 0x20, 0x10000}, Copies::toDraws,
     LayoutShape{12, Buttons::groupSix, 3, {76, 92, 120}, false, 50, 22, Windows::narrow, false, 23}},
    {6003, 3, 5, 5, BetField::coins, &kPays6003, {256, 256, 256, 0}, {0x7F, 0x7F, 0x7F, 0}, true,
     {0x80000000 | kLine5, kLine5, 0x40000000 | kLine5, 0}, Copies::none, shape(17, kLow, false)},
    {6004, 3, 3, 1, BetField::coins, &kPays6004, {192, 192, 192, 0}, {0x7FF, 0x79B, 0x7FF, 0}, true,
     {0x04, 0x01, 0x04, 0}, Copies::none, shape(12, {74, 94, 120}, false)},
    {6005, 3, 5, 5, BetField::coins, &kPays6005, {64, 70, 70, 0}, {0x3F, 0x3F, 0x3F, 0}, true,
     {0x80000000 | kLine5, kLine5, 0x40000000 | kLine5, 0}, Copies::none, shape(17, kLow, false)},
    {6006, 3, 3, 1, BetField::coins, &kPays6006, {256, 320, 400, 0}, {0xFF, 0xFF, 0xFF, 0}, true,
     {0x40, 0x40, 0x40, 0}, Copies::toDraws, shape(24, {76, 92, 122}, true, Buttons::shared)},
};

}  // namespace

const GroupModels kGroupSix = {kModels, static_cast<int>(std::size(kModels))};

}  // namespace reelhostNS::classic
