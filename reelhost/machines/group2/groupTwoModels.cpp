// The classic models of group 2 (2001-2044 and the hidden variants
// 2051-2054): their rule lists, ladders and member values.

#include "classicNotation.h"
#include "classicTable.h"

namespace reelhostNS::classic {

namespace {

// Builds at compile time the pay rules, random ladders and member records of the group 2
// three-reel models, and hands them out through kGroupTwo, the one name outside the unnamed
// namespace. The data is stacked: rules go into a list, lists into a pay scheme, and the scheme's
// address into a model entry. Later layers point at earlier ones, so these constants need static
// storage and must be declared bottom up. Symbols are bits and a rule names masks, so 0x1C takes
// 0x04, 0x08 or 0x10. No spin is evaluated here, but changing a number or the order of rules
// changes a pay table.
constexpr auto P = kJackpot;

// ---------------------------------------------------------------------------
// Ladders on randoms[0]

constexpr uint32_t kA[] = {1660, 6330, 8730, 9300, 9469, 9602, 9702, 9802, 9901};
// Nearly ladder A's odds on a range of 600 in place of 10000: 1660 of 10000 and 100 of 600 both
// put about a sixth of the draws on the first step, and the last thresholds, 9901 and 594, both
// leave about 1 draw in 100 for the top step. The two are separate numbers, so retuning one leaves
// the other as it is.
constexpr uint32_t kB[] = {100, 380, 524, 558, 568, 576, 582, 588, 594};
// Shares its last four thresholds with B but leaves only 6 of 600 draws on the first step.
// Counting steps from 0, the average step is 2.4 against 1.55 on B, which makes up for the smaller
// base of 2008: 15 x (1 + 2.4) and 20 x (1 + 1.55) both come to 51.
constexpr uint32_t kC[] = {6, 146, 346, 556, 566, 576, 582, 588, 594};
// On a range of 6000, the first step takes 1912 draws and the second 5093 - 1912 = 3181, so most
// awards stay low. The average step is about 0.97, and with 2009's base of 30 the award averages
// about 59.
constexpr uint32_t kD[] = {1912, 5093, 5583, 5833, 5913, 5938, 5958, 5975, 5990};
// The second argument of a ladder must be the range its thresholds were written for, and the same
// number is repeated in the step array and in the ladder. The step arrays are named constants, not
// temporaries, because a ladder refers to its steps by address, as kLadderE below shows with its
// array and count.
constexpr auto kStepsA = thresholdSteps(10000, kA);
constexpr auto kStepsB = thresholdSteps(600, kB);
constexpr auto kStepsC = thresholdSteps(600, kC);
constexpr auto kStepsD = thresholdSteps(6000, kD);
constexpr Ladder kLadderA = ladderOf(0, 10000, kStepsA);
constexpr Ladder kLadderB = ladderOf(0, 600, kStepsB);
constexpr Ladder kLadderC = ladderOf(0, 600, kStepsC);
constexpr Ladder kLadderD = ladderOf(0, 6000, kStepsD);

// Thresholds of the pay multipliers, where step 0 leaves a pay at x1, step 1 doubles it and so on.
// The further down the pay list a ladder is used, the more it gives: the average multiplier is
// 1.02 for M1, then 1.04, 1.05, 1.10, 1.20 and 1.50 for M6. For M2, 300 draws give x2 and 50 give
// x3, so 1 + (300 + 2 x 50) / 10000 = 1.04.
constexpr uint32_t kM1[] = {9800};
constexpr uint32_t kM2[] = {9650, 9950};
constexpr uint32_t kM3[] = {9600, 9900};
constexpr uint32_t kM4[] = {9400, 9700, 9900};
constexpr uint32_t kM5[] = {8875, 9450, 9725, 9950};
constexpr uint32_t kM6[] = {7800, 8600, 9200, 9800, 9850, 9900, 9925, 9950, 9975};
constexpr auto kStepsM1 = thresholdSteps(10000, kM1);
constexpr auto kStepsM2 = thresholdSteps(10000, kM2);
constexpr auto kStepsM3 = thresholdSteps(10000, kM3);
constexpr auto kStepsM4 = thresholdSteps(10000, kM4);
constexpr auto kStepsM5 = thresholdSteps(10000, kM5);
constexpr auto kStepsM6 = thresholdSteps(10000, kM6);
constexpr Ladder M1 = ladderOf(0, 10000, kStepsM1);
constexpr Ladder M2 = ladderOf(0, 10000, kStepsM2);
constexpr Ladder M3 = ladderOf(0, 10000, kStepsM3);
constexpr Ladder M4 = ladderOf(0, 10000, kStepsM4);
constexpr Ladder M5 = ladderOf(0, 10000, kStepsM5);
constexpr Ladder M6 = ladderOf(0, 10000, kStepsM6);

// Each step holds a cumulative upper limit and a prize, so the chance of a prize is its limit less
// the one before: 30 credits take 112 - 35 = 77 draws of 1000. Limits must keep rising and the
// last must equal the range, or some draws would have no prize. The prizes average 66.03.
constexpr LadderStep kPrizesE[] = {
    {35, 20},   {112, 30},  {312, 40},  {492, 50},  {642, 60},  {772, 70},  {872, 80},  {912, 90},  {942, 100},
    {952, 110}, {962, 120}, {967, 150}, {972, 160}, {973, 180}, {974, 190}, {975, 200}, {976, 220}, {977, 240},
    {978, 260}, {979, 280}, {980, 300}, {985, 320}, {990, 340}, {995, 360}, {1000, 500}};
// The step count is written by hand here, so adding or removing a prize means changing 25 as well;
// the range of 1000 must stay equal to the last limit.
constexpr Ladder kLadderE = {0, 1000, kPrizesE, 25};
// Same form on a range of 540: 300 takes 54 draws, 350 takes 308 - 54 = 254, and 1000 only the
// last 11. The average prize is 407.5.
constexpr LadderStep kPrizesF[] = {{54, 300}, {308, 350}, {403, 400}, {469, 450}, {504, 500}, {529, 750}, {540, 1000}};
constexpr Ladder kLadderF = {0, 540, kPrizesF, 7};

using namespace notation;

// ---------------------------------------------------------------------------
// 2001

constexpr auto kRules2001 = std::to_array<Rule>({
    T(three(0x20, byCoins(5000, P))), three(0x10, byCoins(500, 1600)), three(0x08, byCoins(100, 250)),
    three(0x04, byCoins(50, 150)), three(0x1C, c(20)), three(0x02, c(20)), three(0x01, c(10)), three(0x03, c(5)),
    three(kNoBlank, c(2)),
});
// Rules are tried from the top and the first match pays, so a mask of one symbol has to stand
// before a union that contains it. Three 0x08 match their own rule here; were 0x1C moved above it,
// they would take the lower mixed pay, and kNoBlank in front would swallow nearly the whole list.
constexpr auto kLists2001 = std::to_array({listOf(kRules2001)});
// The number after the lists is the top bet, and the member table states it again for each model.
// Change both together, and give every byCoins in the rules a value for the added coin.
constexpr PayScheme kPays2001 = single(kLists2001, 2);

// 2002, 2004, 2006, 2008, 2009: one list with per-model values.
struct ExtraAwardValues {
  // When false, the jackpot rule stays in the list with a mask of 0, which has no symbol bit to
  // match. The array thus keeps its 13 entries for every model that shares it.
  bool jackpotRule;
  Pay jackpot;
  Pay sevens;
  // Marks the 0x10 rule as the top award. The models without a jackpot rule set it, since 0x10 is
  // then their best combination; 2002 and 2004 leave it false because 0x80 ranks above it.
  bool sevensTop;
  Pay bars;
  Pay anyBars;
  // The award for three 0x40 before the ladder adds to it. The same number goes to
  // extraAwardScheme, which uses it as the size of one step, so the two must agree: 20, 15 or 30
  // in both places.
  int32_t base;
  // Read while the rules are built at compile time, so it must point at a constexpr ladder and may
  // not be null.
  const Ladder* ladder;
  // The one coin count at which three 0x40 pay the award. At any other bet that rule is skipped
  // and the next one, for the same symbols, matches with a pay of 0.
  uint8_t fullBet;
};

// The seven closing rules score the reels by position: 1 for the first, 2 for the second, 3 for
// the third, pairs by their sum, and 30 for all three. Pairs must stand before single reels. A
// line of 0x01, 0x10, 0x04 fails the full set and the second-and-third pair, then matches
// first-and-third for 1 + 3 = 4; with the single rules first it would get only 3. Each reel's mask
// also takes 0x08, which fills in for the scoring symbol.
constexpr std::array<Rule, 13> extraAwardRules(const ExtraAwardValues& v) {
  uint8_t b = v.fullBet;
  Rule sevens = three(0x10, v.sevens);
  sevens.top = v.sevensTop;
  return {{
      T(three(v.jackpotRule ? 0x80 : 0, v.jackpot)),
      sevens,
      three(0x08, v.bars),
      three(0x30, v.anyBars),
      atCoins(b, b, stepBy(*v.ladder, three(0x40, fixed(v.base)))),
      three(0x40, fixed(0)),
      reels(0x09, 0x0A, 0x0C, cp(30)),
      reels(kAny, 0x0A, 0x0C, cp(5)),
      reels(0x09, kAny, 0x0C, cp(4)),
      reels(0x09, 0x0A, kAny, cp(3)),
      reels(kAny, kAny, 0x0C, cp(3)),
      reels(kAny, 0x0A, kAny, cp(2)),
      reels(0x09, kAny, kAny, cp(1)),
  }};
}

// The values are positional, in the order of ExtraAwardValues. A byCoins list has one value per
// coin: the top combination pays 5000, then 10000, and the jackpot only at the third coin.
constexpr auto kRules2002 = extraAwardRules({true, byCoins(5000, 10000, P), byCoins(500, 1000, 4000), false,
                                             byCoins(100, 200, 500), byCoins(30, 60, 100), 20, &kLadderA, 3});
constexpr auto kRules2004 =
    extraAwardRules({true, byCoins(5000, 10000, 15000, 20000, P), byCoins(500, 1000, 1500, 2000, 5000), false,
                     byCoins(100, 200, 300, 400, 1000), byCoins(30, 60, 90, 120, 200), 20, &kLadderA, 5});
// Shared by the three models without a jackpot rule: 0x80 is switched off and 0x10 becomes the top
// award. The other pays repeat those of 2002, so 2006, 2008 and 2009 differ from each other only
// in base and ladder. A change here moves all three.
constexpr ExtraAwardValues threeCoinAward(int32_t base, const Ladder* ladder) {
  return {false, fixed(0), byCoins(500, 1000, 4000), true, byCoins(100, 200, 500), byCoins(30, 60, 100), base, ladder, 3};
}
constexpr auto kRules2006 = extraAwardRules(threeCoinAward(20, &kLadderB));
constexpr auto kRules2008 = extraAwardRules(threeCoinAward(15, &kLadderC));
constexpr auto kRules2009 = extraAwardRules(threeCoinAward(30, &kLadderD));
constexpr auto kLists2002 = std::to_array({listOf(kRules2002)});
constexpr auto kLists2004 = std::to_array({listOf(kRules2004)});
constexpr auto kLists2006 = std::to_array({listOf(kRules2006)});
constexpr auto kLists2008 = std::to_array({listOf(kRules2008)});
constexpr auto kLists2009 = std::to_array({listOf(kRules2009)});
// The scheme adds base times the drawn step to the award the rule has already paid. With a base of
// 20, step 0 leaves 20 and step 3 gives 20 + 3 x 20 = 80. The list count is fixed at 1, so lists
// must point at an array of at least one entry that outlives the scheme.
constexpr PayScheme extraAwardScheme(const RuleList* lists, uint16_t maxBet, int32_t base) {
  return PayScheme{lists, 1, maxBet, LineMode::single, 5, false, 0x7, 0, Extra::addBaseTimesStep, base};
}
constexpr PayScheme kPays2002 = extraAwardScheme(kLists2002.data(), 3, 20);
constexpr PayScheme kPays2004 = extraAwardScheme(kLists2004.data(), 5, 20);
constexpr PayScheme kPays2006 = extraAwardScheme(kLists2006.data(), 3, 20);
constexpr PayScheme kPays2008 = extraAwardScheme(kLists2008.data(), 3, 15);
constexpr PayScheme kPays2009 = extraAwardScheme(kLists2009.data(), 3, 30);

// 2003: wilds 0x20 and 0x40 double per reel.
constexpr auto kRules2003 = std::to_array<Rule>({
    T(three(0x40, byCoins(5000, 10000, P))), three(0x60, byCoins(2000, 5000, 10000)),
    three(0x70, timesW(byCoins(200, 500, 1000))), three(0x68, cw(100)), three(0x64, cw(40)), three(0x7C, cw(20)),
    three(0x62, cw(20)), three(0x61, cw(10)), three(0x63, cw(5)), three(kNoBlank, cw(2)),
});
// The factor applies once for each wild reel, so two wilds make W = 2 x 2 = 4: with one 0x10 at
// three coins, the 0x70 rule pays 1000 x 4 = 4000. Lines of three wilds are caught by the first
// two rules, whose pays are plain byCoins values without W, and must stay ahead of the masks that
// include 0x60.
constexpr auto kLists2003 = std::to_array({listOf(kRules2003, Combine::first, 0, 0, wild(0x60, 2))});
constexpr PayScheme kPays2003 = single(kLists2003, 3);

// 2005 and 2015: multiplier steps.
constexpr auto kRules2005 = std::to_array<Rule>({
    T(three(0x20, byCoins(5000, P))), three(0x30, byCoins(500, 1500)), stepBy(M1, three(0x38, c(100))),
    stepBy(M2, three(0x34, c(50))), stepBy(M3, three(0x32, c(20))), stepBy(M4, three(0x31, c(10))),
    stepBy(M5, three(0x37, c(5))), stepBy(M5, n(0x30, 2, c(5))), stepBy(M6, n(0x30, 1, c(2))),
});
constexpr auto kRules2015 = std::to_array<Rule>({
    T(three(0x10, byCoins(500, 1000, 2000))), stepBy(M1, three(0x18, c(100))), stepBy(M2, three(0x14, c(50))),
    stepBy(M3, three(0x12, c(20))), stepBy(M4, three(0x11, c(10))), stepBy(M5, three(0x17, c(5))),
    stepBy(M5, n(0x10, 2, c(5))), stepBy(M6, n(0x10, 1, c(2))),
});
// No multiplier is passed here, so 0x20 and 0x10 substitute for other symbols without raising the
// pay; extra credits come only from the step ladders on the rules. The first two rules have no
// ladder and pay their listed values.
constexpr auto kLists2005 = std::to_array({listOf(kRules2005)});
constexpr auto kLists2015 = std::to_array({listOf(kRules2015)});
// Multiplies the matched pay by the step plus one, so a draw on step 0 leaves the pay unchanged
// and does not wipe it out. Unlike extraAwardScheme it needs no base.
constexpr PayScheme stepScheme(const RuleList* lists, uint16_t maxBet) {
  return PayScheme{lists, 1, maxBet, LineMode::single, 5, false, 0x7, 0, Extra::multiplyByStepPlusOne};
}
constexpr PayScheme kPays2005 = stepScheme(kLists2005.data(), 2);
constexpr PayScheme kPays2015 = stepScheme(kLists2015.data(), 3);

// 2007: wild 0x40 x5 per reel, a prize ladder at the full bet.
constexpr auto kRules2007 = std::to_array<Rule>({
    T(three(0x100, byCoins(2000, 5000, 10000))), atCoins(3, 3, three(0x30, prize(kLadderE))), three(0x30, fixed(0)),
    three(0x40, cp(1000)), three(0x80, cp(100)), three(0x48, cpw(20)), three(0x180, cp(20)), three(0x44, cpw(15)),
    three(0x42, cpw(10)), three(0x4E, cpw(5)), n(0x01, 3, cp(10)), n(0x01, 2, cp(5)), n(0x01, 1, cp(2)),
});
// Three 0x30 pay a prize from ladder E at three coins, and the zero rule behind it settles the
// same line at one or two. The wild factor grows fast: one 0x40 makes W = 5 and two make 25. Three
// 0x40 have a rule of their own ahead of the wild masks.
constexpr auto kLists2007 = std::to_array({listOf(kRules2007, Combine::first, 0, 0, wild(0x40, 5))});
constexpr PayScheme kPays2007 = single(kLists2007, 3);

// 2010: wild 0x08 x5 per reel.
constexpr auto kRules2010 = std::to_array<Rule>({
    T(three(0x08, byCoins(4000, 12500))), three(0x48, cw(60)), three(0x28, cw(60)), three(0x18, cw(50)),
    three(0x78, cw(40)), three(0x0C, cw(30)), three(0x0A, cw(20)), three(0x09, cw(10)), three(0x1F, cw(5)),
    three(0x88, cw(10)), n(0x80, 2, cw(5)), n2(0x80, 1, 0x08, 1, c(25)), n(0x80, 1, cw(2)), n(0x08, 2, c(50)),
});
constexpr auto kLists2010 = std::to_array({listOf(kRules2010, Combine::first, 0, 0, wild(0x08, 5))});
constexpr PayScheme kPays2010 = single(kLists2010, 2);

// 2011: wild 0x10 x5 per reel.
constexpr auto kRules2011 = std::to_array<Rule>({
    T(three(0x10, byCoins(1500, 4000))), three(0x18, cw(50)), three(0x14, cw(35)), three(0x12, cw(25)),
    three(0x11, cw(10)), three(0x1F, cw(5)), n(0x10, 2, c(10)), n(0x10, 1, c(2)),
});
constexpr auto kLists2011 = std::to_array({listOf(kRules2011, Combine::first, 0, 0, wild(0x10, 5))});
constexpr PayScheme kPays2011 = single(kLists2011, 2);

// 2012
constexpr auto kRules2012 = std::to_array<Rule>({
    T(reels(0x200, 0x400, 0x200, byCoins(1000, 2000, 4000))), three(0x200, byCoins(300, 600, 1000)),
    reels(0x20, 0x40, 0x20, byCoins(32, 64, 100)), three(0x01, byCoins(32, 64, 100)), reels(0x80, 0x100, 0x80, c(100)),
    three(0x80, c(80)), three(0x20, c(20)), reels(0x08, 0x10, 0x08, c(20)), three(0x08, c(10)),
    reels(0x02, 0x04, 0x02, c(10)), three(0x02, c(5)), n(0x01, 2, c(5)), n(0x01, 1, c(2)),
});
constexpr auto kLists2012 = std::to_array({listOf(kRules2012)});
constexpr PayScheme kPays2012 = single(kLists2012, 3);

// 2013 and 2053: the middle reel's high symbols pay at 2 coins, its low
// symbols at every count; the two pays add up.
constexpr auto kRules2013High = std::to_array<Rule>({
    T(reels(0x10, 0x1000, 0x10, fixed(5000))), reels(0x10, 0x100, 0x10, fixed(1000)),
    reels(0x04, 0x800, 0x04, fixed(400)), reels(0x04, 0x80, 0x04, fixed(200)), reels(0x02, 0x400, 0x02, fixed(200)),
    reels(0x02, 0x40, 0x02, fixed(100)), reels(0x01, 0x200, 0x01, fixed(40)), reels(0x01, 0x20, 0x01, fixed(20)),
    reels(0x07, 0xE00, 0x07, fixed(20)), reels(0x07, 0xE0, 0x07, fixed(10)),
});
constexpr auto kRules2013Low = std::to_array<Rule>({
    three(0x10, fixed(500)), reels(0x10, 0x08, 0x10, fixed(1000)), reels(0x04, 0x08, 0x04, fixed(200)),
    three(0x04, fixed(100)), reels(0x02, 0x08, 0x02, fixed(100)), three(0x02, fixed(50)),
    reels(0x01, 0x08, 0x01, fixed(20)), three(0x01, fixed(10)), reels(0x07, 0x08, 0x07, fixed(10)),
    three(0x07, fixed(5)),
});
// The first list is limited to two coins by its 2, 2, while the second has no such limit and adds
// its pay. A line of 0x10, 0x1000, 0x10 therefore pays 5000 at two coins and nothing at one,
// because no rule of the low list takes 0x1000 in the middle. A line of 0x10, 0x08, 0x10 pays 1000
// at either bet.
constexpr auto kLists2013 = std::to_array({listOf(kRules2013High, Combine::first, 2, 2), listOf(kRules2013Low, Combine::add)});
constexpr PayScheme kPays2013 = single(kLists2013, 2);

// 2014: ten free spins at the full bet.
constexpr auto kRules2014 = std::to_array<Rule>({
    T(reels(0x80, 0x40, 0x80, byCoins(1000, 2500, 5000))),
    atCoins(3, 3, startsFreeSpins(10, three(0x300, fixed(30)))), three(0x300, fixed(0)),
    atCoins(3, 3, startsFreeSpins(10, three(0xC00, fixed(30)))), three(0xC00, fixed(0)),
    three(0x80, cp(500)), reels(0x20, 0x10, 0x20, cp(50)), three(0x20, cp(20)), three(0x01, cp(50)),
    reels(0x08, 0x04, 0x08, cp(20)), three(0x08, cp(10)), reels(0xA8, 0x1054, 0xA8, cp(10)), three(0xA8, cp(5)),
    three(0x02, cp(5)), n(0x01, 2, cp(5)), n(0x01, 1, cp(2)),
});
// At three coins both 0x300 and 0xC00 combinations pay 30 and start the ten spins; at lower bets
// the zero rule after each one matches instead. The middle reel uses symbols of its own, which is
// why the mixed rule tests 0x1054 there and 0xA8 on the outer reels.
constexpr auto kLists2014 = std::to_array({listOf(kRules2014)});
constexpr PayScheme kPays2014 = single(kLists2014, 3);

// 2016: one more wild kind counts with each coin; W multiplies the pays.
constexpr std::array<Rule, 13> countedWildRules(uint32_t a, bool ones, bool twos) {
  // A lone 0x80 pays 5 x W beside a counted wild, else 2.
  return {{
      three(ones ? 0x01 : 0, fixed(10000)), three(twos ? 0x02 : 0, fixed(2500)), three(0x04, fixed(1600)),
      three(a, fixed(1000)), three(a | 0x08, fw(100)), three(a | 0x10, fw(30)), three(a | 0x20, fw(20)),
      three(a | 0x40, fw(10)), three(a | 0x70, fw(5)), three(a | 0x80, fw(10)), n(0x80, 2, fw(5)),
      counted(countIs(0x80, 1), countAtLeast(a, 1), fw(5)), n(0x80, 1, fixed(2)),
  }};
}
// The first argument is the union of the wilds that count at this bet, and the flags switch on the
// rules for three 0x01 and three 0x02; a false flag leaves a mask of 0. At one coin only 0x04 is
// wild, so a 0x02 on the line does not complete any combination until the second coin.
constexpr auto kRules2016One = countedWildRules(0x04, false, false);
constexpr auto kRules2016Two = countedWildRules(0x06, false, true);
constexpr auto kRules2016Three = countedWildRules(0x07, true, true);
// Masks and factors are matched by position, so 0x04 is x2, 0x02 is x5 and 0x01 is x10. At two
// coins a line of 0x02, 0x04, 0x08 matches the 0x08 rule with W = 5 x 2 = 10, and its 100 becomes
// 1000.
constexpr Multiplier kWilds2016One = {{0x04}, {2}};
constexpr Multiplier kWilds2016Two = {{0x04, 0x02}, {2, 5}};
constexpr Multiplier kWilds2016Three = {{0x04, 0x02, 0x01}, {2, 5, 10}};
constexpr auto kLists2016 = std::to_array({
    listOf(kRules2016One, Combine::first, 1, 1, kWilds2016One),
    listOf(kRules2016Two, Combine::first, 2, 2, kWilds2016Two),
    listOf(kRules2016Three, Combine::first, 3, 3, kWilds2016Three),
});
// The three lists are each tied to one coin count, so exactly one applies per bet. The closing
// 0x01 is the symbol the member table also gives as 2016's top on every reel; 2017 and 2024 repeat
// theirs, 0x04 and 0x08, in the same way.
constexpr PayScheme kPays2016 = {kLists2016.data(), 3, 3, LineMode::single, 5, false, 0x7, 0x01};

// 2017: the third coin scores the reels.
constexpr auto kRules2017 = std::to_array<Rule>({
    three(0x80, cp(1000)), three(0x40, cp(200)), three(0x20, cp(100)), three(0x60, cp(50)), three(0x10, cp(20)),
    three(0x08, cp(10)),
});
// The masks stand for 1, 2 and 3 points in that order, and all three reels must score, so totals
// run from 3 to 9. A line of 0x01, 0x02, 0x04 makes 6 and pays 100, the same as three 0x02; only
// three 0x04 reach 9 and pay 4000.
constexpr Rule score2017(int points, int32_t pay) { return counted(scoreIs(0x01, 0x02, 0x04, points), fixed(pay)); }
constexpr auto kBonus2017 = std::to_array<Rule>({
    score2017(9, 4000), score2017(8, 1000), score2017(7, 200), score2017(6, 100), score2017(5, 50), score2017(4, 10),
    score2017(3, 5),
});
constexpr auto kPair2017 = std::to_array<Rule>({n(0x60, 2, cp(5))});
// The later lists pay only when nothing has matched before them. Without that, a line of three
// 0x40 would collect the pair pay of the last list on top of its own. The score list is open at
// three coins alone, so three 0x04 pay nothing at one or two.
constexpr auto kLists2017 = std::to_array({listOf(kRules2017), listOf(kBonus2017, Combine::addUnlessMatched, 3, 3),
                                           listOf(kPair2017, Combine::addUnlessMatched)});
constexpr PayScheme kPays2017 = {kLists2017.data(), 3, 3, LineMode::single, 5, false, 0x7, 0x04};

// 2018: five lines, wild 0x20 x5 per reel.
constexpr auto kRules2018 = std::to_array<Rule>({
    onLines(0x10, T(three(0x20, fixed(25000)))), T(three(0x20, fixed(5000))), three(0x30, fw(150)),
    three(0x28, fw(100)), three(0x24, fw(60)), three(0x3C, fw(20)), three(0x22, fw(15)), three(0x21, fw(10)),
    three(0x23, fw(5)), three(kNoBlank, fw(1)),
});
// The line mask 0x10 is bit 4, the fifth line: three 0x20 pay 25000 there and 5000 on the others,
// which works only while the line-bound rule comes first. Two wilds beside a 0x08 make W = 25 and
// turn 100 into 2500.
constexpr auto kLists2018 = std::to_array({listOf(kRules2018, Combine::first, 0, 0, wild(0x20, 5))});
constexpr PayScheme kPays2018 = {kLists2018.data(), 1, 5, LineMode::lines, 5};

// 2019, 2052 and 2031: wild 0x20 x2 per reel.
constexpr auto kRules2019 = std::to_array<Rule>({
    T(three(0x20, byCoins(2000, 5000))), three(0x30, timesW(byCoins(200, 500))), three(0x28, cw(100)),
    three(0x24, cw(40)), three(0x3C, cw(20)), three(0x22, cw(20)), three(0x21, cw(10)), three(0x23, cw(5)),
    three(kNoBlank, cw(2)),
});
// 2031 and 2052 point at the scheme built on this list, so an edit changes the pays of three
// models.
constexpr auto kLists2019 = std::to_array({listOf(kRules2019, Combine::first, 0, 0, wild(0x20, 2))});
constexpr PayScheme kPays2019 = single(kLists2019, 2);

// 2020
constexpr auto kRules2020 = std::to_array<Rule>({
    T(three(0x10, byCoins(1000, 2500, 10000))), three(0x70, byCoins(200, 500, 1000)), three(0x78, c(100)),
    three(0x74, c(50)), three(0x72, c(20)), three(0x71, c(10)), three(0x77, c(5)), n(0x70, 2, c(5)),
    n(0x70, 1, c(2)),
});
constexpr auto kLists2020 = std::to_array({listOf(kRules2020)});
constexpr PayScheme kPays2020 = single(kLists2020, 3);

// 2021
constexpr uint32_t o = 0x10000038;
// Scores the reels by position as 2002 does, with pairs paying the sum of 1, 2 and 3, but a reel
// that does not score must show one of the symbols in o, not just anything. A line with 0x02 on
// the first reel fits neither 0x41 nor o there, so it matches none of the positional rules.
constexpr auto kRules2021 = std::to_array<Rule>({
    T(three(0x40, byCoins(1000, 5000))), three(0x50, byCoins(200, 1000)), three(0x48, c(50)),
    reels(0x41, 0x42, 0x44, c(20)), three(0x58, c(20)), three(0x60, c(10)), reels(o, 0x42, 0x44, c(5)),
    reels(0x41, o, 0x44, c(4)), reels(0x41, 0x42, o, c(3)), reels(o, o, 0x44, c(3)), reels(o, 0x42, o, c(2)),
    reels(0x41, o, o, c(1)),
});
constexpr auto kLists2021 = std::to_array({listOf(kRules2021)});
constexpr PayScheme kPays2021 = single(kLists2021, 2);

// 2022: three lines.
constexpr auto kRules2022 = std::to_array<Rule>({
    onLines(0x1, T(three(0x20, fixed(10000)))), onLines(0x2, T(three(0x20, fixed(20000)))),
    onLines(0x4, T(three(0x20, fixed(40000)))), three(0x10, fixed(1000)), three(0x30, fixed(300)),
    three(0x08, fixed(50)), three(0x04, fixed(30)), three(0x01, fixed(20)), three(0x02, fixed(10)),
    three(0x0E, fixed(5)), n(0x01, 2, fixed(5)), n(0x01, 1, fixed(2)),
});
// Each line has its own top pay: three 0x20 give 10000, 20000 or 40000 on the first, second or
// third line, picked by line masks 0x1, 0x2 and 0x4. The remaining rules hold on every line.
constexpr auto kLists2022 = std::to_array({listOf(kRules2022)});
constexpr PayScheme kPays2022 = {kLists2022.data(), 1, 3, LineMode::lines, 3};

// 2023
constexpr auto kRules2023 = std::to_array<Rule>({
    T(three(0x40, byCoins(0, 1000))), three(0x20, byCoins(0, 300)), three(0x10, byCoins(0, 300)),
    three(0x08, byCoins(0, 300)), three(0x78, byCoins(0, 100)), three(0x04, fixed(60)), three(0x02, fixed(40)),
    three(0x01, fixed(20)), three(0x07, fixed(10)), three(kBlank, fixed(2)),
});
// The leading 0 in a byCoins list makes a combination match but pay nothing at one coin, so the
// symbols 0x08 to 0x40 earn only at two. The other pays are the same at both bets, and three
// blanks pay 2.
constexpr auto kLists2023 = std::to_array({listOf(kRules2023)});
constexpr PayScheme kPays2023 = single(kLists2023, 2);

// 2024: a list per coin count.
constexpr auto kRules2024One = std::to_array<Rule>({
    three(0x10, fixed(100)), three(0x04, fixed(60)), three(0x02, fixed(40)), three(0x01, fixed(20)),
    three(0x80, fixed(10)), three(0x07, fixed(5)), n(0x80, 2, fixed(5)), n(0x80, 1, fixed(2)),
});
constexpr auto kRules2024Two = std::to_array<Rule>({
    n(0x60, 3, fixed(500)), three(0x70, fixed(100)), three(0x64, fixed(60)), three(0x62, fixed(40)),
    three(0x61, fixed(20)), three(0xE0, fixed(10)), three(0x67, fixed(5)), n(0x60, 2, fixed(5)), n(0x80, 2, fixed(5)),
    n(0xE0, 2, fixed(5)), n(0x60, 1, fixed(2)), n(0x80, 1, fixed(2)),
});
constexpr auto kRules2024Three = std::to_array<Rule>({
    n(0x08, 3, fixed(4000)), three(0x68, fw(500)), three(0x78, fw(100)), three(0x6C, fw(60)), three(0x6A, fw(40)),
    three(0x69, fw(20)), three(0xE8, fw(10)), three(0x6F, fw(5)), n2(0x08, 1, 0x60, 1, fixed(10)),
    n(0x60, 2, fixed(5)), n2(0x08, 1, 0x80, 1, fixed(10)), n(0x80, 2, fixed(5)), n2(0x60, 1, 0x80, 1, fixed(5)),
    n(0x60, 1, fixed(2)), n(0x80, 1, fixed(2)),
});
// Each coin brings in more symbols. The one-coin list has no rule with 0x20, 0x40 or 0x08; the
// second coin lets 0x20 and 0x40 substitute without a factor; the third adds 0x08 as a doubling
// wild. At three coins a line of 0x08, 0x20, 0x10 matches the 0x78 rule and its 100 becomes 200.
constexpr auto kLists2024 = std::to_array({listOf(kRules2024One, Combine::first, 1, 1),
                                           listOf(kRules2024Two, Combine::first, 2, 2),
                                           listOf(kRules2024Three, Combine::first, 3, 3, wild(0x08, 2))});
constexpr PayScheme kPays2024 = {kLists2024.data(), 3, 3, LineMode::single, 5, false, 0x7, 0x08};

// 2025 and 2054: five lines.
constexpr auto kRules2025 = std::to_array<Rule>({
    onLines(0x10, T(reels(0x20, 0x10, 0x08, fixed(5000)))), T(reels(0x20, 0x10, 0x08, fixed(1000))),
    three(0x20, fixed(500)), three(0x10, fixed(200)), three(0x08, fixed(150)), three(0x38, fixed(80)),
    reels(0x01, 0x02, 0x04, fixed(60)), three(0x04, fixed(50)), three(0x02, fixed(30)),
    reels(0x21, 0x12, 0x0C, fixed(25)), three(0x01, fixed(20)), three(0x07, fixed(5)), three(0x21, fixed(4)),
    three(0x12, fixed(4)), three(0x0C, fixed(4)), three(kNoBlank, fixed(2)),
});
// The top combination needs a different symbol on each reel, in order, and pays 5000 on the fifth
// line against 1000 elsewhere. The rule with 0x21, 0x12 and 0x0C accepts either symbol of a pair
// per reel, so it must follow the exact 0x01, 0x02, 0x04 rule, which pays 60 and not 25.
constexpr auto kLists2025 = std::to_array({listOf(kRules2025)});
constexpr PayScheme kPays2025 = {kLists2025.data(), 1, 5, LineMode::lines, 5};

// 2026
constexpr auto kRules2026 = std::to_array<Rule>({
    T(three(0x10, byCoins(500, 2500))), three(0x08, byCoins(100, 250)), three(0x04, byCoins(50, 150)),
    three(0x1C, c(20)), three(0x02, c(20)), three(0x01, c(10)), three(0x03, c(5)), three(kNoBlank, c(2)),
});
// Follows 2001's list without the 0x20 rule, and its 0x10 pays 2500 at two coins where 2001 pays
// 1600. The two lists are separate, so a common change has to be made twice.
constexpr auto kLists2026 = std::to_array({listOf(kRules2026)});
constexpr PayScheme kPays2026 = single(kLists2026, 2);

// 2027
constexpr auto kRules2027 = std::to_array<Rule>({
    T(three(0x20, c(800))), three(0x30, c(80)), three(0x28, c(40)), three(0x38, c(25)), n(0x20, 2, c(25)),
    three(0x24, c(20)), three(0x22, c(15)), three(0x21, c(10)), three(0x27, c(5)), n(0x20, 1, c(5)),
});
// Here 0x20 substitutes without multiplying, as no wild factor is passed; 2028 uses the same
// symbol as a doubler and therefore needs its own list.
constexpr auto kLists2027 = std::to_array({listOf(kRules2027)});
constexpr PayScheme kPays2027 = single(kLists2027, 2);

// 2028: wild 0x20 x2 per reel.
constexpr auto kRules2028 = std::to_array<Rule>({
    T(three(0x20, c(800))), three(0x30, cw(200)), three(0x28, cw(40)), three(0x24, cw(25)), three(0x22, cw(20)),
    three(0x21, cw(10)), three(0x2F, cw(4)),
});
constexpr auto kLists2028 = std::to_array({listOf(kRules2028, Combine::first, 0, 0, wild(0x20, 2))});
constexpr PayScheme kPays2028 = single(kLists2028, 2);

// 2029: wild 0x10 x3 per reel.
constexpr auto kRules2029 = std::to_array<Rule>({
    T(three(0x10, byCoins(1000, 2500))), three(0x18, cw(100)), three(0x14, cw(40)), three(0x12, cw(20)),
    three(0x11, cw(10)), three(0x17, cw(5)), n(0x10, 2, c(10)), n(0x10, 1, c(2)),
});
// With a factor of 3, one wild triples a combination and two make it 3 x 3 = 9 times as large.
constexpr auto kLists2029 = std::to_array({listOf(kRules2029, Combine::first, 0, 0, wild(0x10, 3))});
constexpr PayScheme kPays2029 = single(kLists2029, 2);

// 2030
constexpr auto kRules2030 = std::to_array<Rule>({
    T(n(0x30, 3, byCoins(1000, 2500))), three(0x38, c(100)), n(0x30, 2, c(50)), three(0x34, c(50)),
    three(0x32, c(20)), three(0x31, c(10)), three(0x37, c(5)), n(0x30, 1, c(2)),
});
constexpr auto kLists2030 = std::to_array({listOf(kRules2030)});
constexpr PayScheme kPays2030 = single(kLists2030, 2);

// 2032: three lines; the two diagonals are known too.
constexpr auto kRules2032 = std::to_array<Rule>({
    onLines(0x4, T(three(0x2000, fixed(1000)))), T(three(0x2000, fixed(500))), three(0x400, fixed(300)),
    three(0x80, fixed(200)), three(0x10, fixed(100)), three(0x2490, fixed(50)), three(0x08, fixed(50)),
    three(0x04, fixed(30)), three(0x01, fixed(20)), three(0x02, fixed(10)), three(0x0E, fixed(5)),
    n(0x01, 2, fixed(5)), n(0x01, 1, fixed(2)),
});
constexpr auto kLists2032 = std::to_array({listOf(kRules2032)});
// The top bet is three lines although five are known to the scheme, so the last two numbers differ
// on purpose from those of 2022, where both are 3.
constexpr PayScheme kPays2032 = {kLists2032.data(), 1, 3, LineMode::lines, 5};

// 2033
constexpr auto kRules2033 = std::to_array<Rule>({
    T(reels(0x10, 0x40, 0x20, byCoins(0, 2000))), reels(0x10, 0x40, 0x10, byCoins(0, 500)),
    reels(0x20, 0x40, 0x20, byCoins(0, 500)), three(0x10, byCoins(0, 250)), three(0x20, byCoins(0, 250)),
    three(0x08, byCoins(0, 100)), three(0x78, byCoins(0, 20)), reels(kAny, 0x40, kAny, byCoins(0, 6)),
    three(0x04, fixed(40)), three(0x02, fixed(20)), three(0x01, fixed(10)), three(0x07, fixed(4)),
});
// At one coin the combinations from the top down to the lone middle 0x40 pay 0, and at two that
// 0x40 alone is worth 6. It stands after the full combinations with 0x40 in the middle, which
// would otherwise drop from 2000 or 500 to 6.
constexpr auto kLists2033 = std::to_array({listOf(kRules2033)});
constexpr PayScheme kPays2033 = single(kLists2033, 2);

// 2034, 2038, 2051 and their relatives: the higher pays need the full bet.
constexpr std::array<Rule, 9> fullBetRules(Rule top, Rule second, Pay bars, Pay anyBars, uint8_t fullBet) {
  // The pays from 60 down to 2 are common to all models built here, while the first two slots and
  // the bar pays vary. A model with nothing for the second slot passes kNever, which keeps the
  // nine entries in place. The calls below pass 0 as the full bet, so the limit on bets comes from
  // zeros in their pays.
  return {{
      top, second, atCoins(fullBet, fullBet, three(0x08, bars)), three(0x18, anyBars), three(0x04, fixed(60)),
      three(0x02, fixed(40)), three(0x01, fixed(20)), three(0x07, fixed(10)), three(kBlank, fixed(2)),
  }};
}
constexpr auto kRules2034 = fullBetRules(T(three(0x10, byCoins(0, 1000))), kNever, byCoins(0, 150),
                                         byCoins(0, 100), 0);
// Pays the same credits as 2034, but the top rule applies at two coins only; at one coin three
// 0x10 fall to the second rule, which pays 0 without being a top award.
constexpr auto kRules2039 = fullBetRules(atCoins(2, 2, T(three(0x10, byCoins(0, 1000)))), three(0x10, fixed(0)),
                                         byCoins(0, 150), byCoins(0, 100), 0);
constexpr auto kRules2040 = fullBetRules(T(three(0x10, byCoins(0, 700, 1500))), kNever, c1(150), c1(100), 0);
constexpr auto kRules2041 = fullBetRules(T(three(0x10, byCoins(0, 500, 1000))), kNever, c1(150), c1(100), 0);
constexpr auto kRules2042 = fullBetRules(T(three(0x10, byCoins(0, 1199))), kNever, c1(150), c1(100), 0);
// The second slot takes three 0x08 at three coins for a prize from ladder F. It has to come before
// the bar rule, whose pays are listed for one and two coins only.
constexpr auto kRules2044 = fullBetRules(T(three(0x10, byCoins(0, 500, P))), atCoins(3, 3, three(0x08, prize(kLadderF))),
                                         byCoins(0, 150), c1(100), 0);
constexpr auto kLists2034 = std::to_array({listOf(kRules2034)});
constexpr auto kLists2039 = std::to_array({listOf(kRules2039)});
constexpr auto kLists2040 = std::to_array({listOf(kRules2040)});
constexpr auto kLists2041 = std::to_array({listOf(kRules2041)});
constexpr auto kLists2042 = std::to_array({listOf(kRules2042)});
constexpr auto kLists2044 = std::to_array({listOf(kRules2044)});
constexpr PayScheme kPays2034 = single(kLists2034, 2);
constexpr PayScheme kPays2039 = single(kLists2039, 2);
constexpr PayScheme kPays2040 = single(kLists2040, 3);
constexpr PayScheme kPays2041 = single(kLists2041, 3);
constexpr PayScheme kPays2042 = single(kLists2042, 2);
constexpr PayScheme kPays2044 = single(kLists2044, 3);

// 2035
constexpr auto kRules2035 = std::to_array<Rule>({
    T(three(0x08, c(1000))), reels(0x01, 0x02, 0x04, byCoins(100, 239)), three(0x04, c(50)), three(0x02, c(20)),
    three(0x01, c(10)), three(0x07, c(5)), n(0x08, 2, c(5)), n(0x08, 1, c(2)),
});
constexpr auto kLists2035 = std::to_array({listOf(kRules2035)});
constexpr PayScheme kPays2035 = single(kLists2035, 2);

// 2036: counts of each symbol. Two coins pay 1600 for the top combination.
constexpr auto kRules2036 = std::to_array<Rule>({
    T(n(0x08, 3, byCoins(800, 1600, 2500))), n2(0x08, 2, 0x10, 1, c(320)), n2(0x08, 2, 0x04, 1, c(160)),
    n2(0x08, 2, 0x02, 1, c(100)), n2(0x08, 1, 0x10, 2, c(160)), n2(0x08, 1, 0x04, 2, c(80)), n(0x10, 3, c(80)),
    n2(0x08, 1, 0x02, 2, c(50)), n(0x04, 3, c(40)), n2(0x08, 2, 0x01, 1, c(40)), n2(0x08, 2, 0x20, 1, c(40)),
    n(0x02, 3, c(25)), n2(0x08, 1, 0x01, 2, c(20)), n2(0x08, 1, 0x20, 2, c(20)), n(0x01, 3, c(10)),
    n2(0x08, 1, 0x07, 2, c(10)), n(0x20, 3, c(10)), n2(0x08, 1, 0x20, 1, c(10)), n(0x07, 3, c(5)),
    n(0x20, 2, c(5)), n(0x20, 1, c(2)),
});
constexpr auto kLists2036 = std::to_array({listOf(kRules2036)});
constexpr PayScheme kPays2036 = single(kLists2036, 3);

// 2037
constexpr auto kRules2037 = std::to_array<Rule>({
    T(three(0x10, byCoins(400, 5000))), three(0x08, c(50)), reels(0x01, 0x02, 0x04, c(25)), three(0x18, c(18)),
    three(0x20, c(8)), reels(kAny, 0x02, 0x04, c(5)), reels(0x01, kAny, 0x04, c(4)), reels(0x01, 0x02, kAny, c(3)),
    reels(kAny, kAny, 0x04, c(3)), reels(kAny, 0x02, kAny, c(2)), reels(0x01, kAny, kAny, c(1)),
});
// Positional scoring with kAny for the reels that miss, so unlike 2021 any symbol may stand there.
// The values are again 1, 2 and 3 by reel with pairs adding up, and the complete set pays 25.
constexpr auto kLists2037 = std::to_array({listOf(kRules2037)});
constexpr PayScheme kPays2037 = single(kLists2037, 2);

// 2043: 0x20 on the third reel doubles the combination of the first two.
constexpr auto kRules2043 = std::to_array<Rule>({
    T(reels(0x10, 0x10, 0x20, byCoins(0, 2500, 5000))), three(0x10, c1(500)), reels(0x08, 0x08, 0x20, c1(300)),
    three(0x08, c1(150)), reels(0x18, 0x18, 0x20, c1(200)), three(0x18, c1(100)), reels(0x04, 0x04, 0x20, fixed(120)),
    three(0x04, fixed(60)), reels(0x02, 0x02, 0x20, fixed(80)), three(0x02, fixed(40)),
    reels(0x01, 0x01, 0x20, fixed(40)), three(0x01, fixed(20)), reels(0x07, 0x07, 0x20, fixed(20)),
    three(0x07, fixed(10)), reels(kBlank, kBlank, 0x20, fixed(4)), three(kBlank, fixed(2)),
});
// Each pair of rules keeps the doubled version beside the plain one, such as 120 and 60 for 0x04
// or 4 and 2 for blanks. The doubling is written into the numbers, so a changed pay must be
// changed in both rules; the top combination has byCoins values of its own.
constexpr auto kLists2043 = std::to_array({listOf(kRules2043)});
constexpr PayScheme kPays2043 = single(kLists2043, 3);

// ---------------------------------------------------------------------------
// Member table

constexpr uint32_t bits(uint32_t first, uint32_t last) { return (last << 1) - first; }

constexpr LayoutShape shape(uint8_t pictures, std::array<int16_t, 3> heights, bool blankZero,
                            Buttons buttons = Buttons::shared) {
  // One flag decides both closing values of the layout, so a hidden-button member gets 64 and 41
  // together and every other member gets 3 and 2.
  bool hidden = buttons == Buttons::hidden;
  return LayoutShape{pictures, buttons, 3, heights, blankZero, int16_t(hidden ? 64 : 3), int16_t(hidden ? 41 : 2)};
}
constexpr std::array<int16_t, 3> kUsual = {76, 92, 122};
constexpr std::array<int16_t, 3> kTall = {80, 102, 128};

// Fills a record whose three reels share one total and one symbol mask; the fourth slot of each
// array is 0. More than one line switches the bet field from coins to lines. The entry keeps the
// address of pays, so pass a named constant and not a temporary. A symbol range such as bits(0x01,
// 0x20) works out as 0x40 - 0x01 = 0x3F. 2032 is written out in full because its reels have
// different totals and its symbol bits have gaps.
constexpr ModelEntry model(uint32_t id, uint16_t maxBet, uint16_t lines, const PayScheme& pays, uint16_t total,
                           uint32_t symbols, std::array<uint32_t, 3> top, LayoutShape layout,
                           Copies copies = Copies::none, bool blanks = true) {
  return ModelEntry{id,
                    3,
                    maxBet,
                    lines,
                    lines > 1 ? BetField::lines : BetField::coins,
                    &pays,
                    {total, total, total, 0},
                    {symbols, symbols, symbols, 0},
                    blanks,
                    {top[0], top[1], top[2], 0},
                    copies,
                    layout};
}

// 2001's art numbers its symbols in an order of its own.
constexpr SymbolPicture kPictures2001[] = {{kBlank, 0xFFFF}, {0x1, 8}, {0x2, 9}, {0x4, 7},
                                           {0x8, 5},         {0x10, 6}, {0x20, 10}};

// Works on a copy of the entry and returns it with the picture table attached. The span does not
// own the table, so the array must live as long as the entry.
constexpr ModelEntry withPictures(ModelEntry entry, std::span<const SymbolPicture> pictures) {
  entry.ownPictures = pictures;
  return entry;
}

// Several members share a scheme: 2038 and 2051 use that of 2034, 2031 and 2052 that of 2019, 2053
// that of 2013, and 2054 that of 2025. Copies goes with the rules: models with a step ladder use
// toStep, and 2007 and 2044, with a prize ladder, use toFeature. 2016 is the only member that
// passes false for blanks.
constexpr ModelEntry kModels[] = {
    withPictures(model(2001, 2, 1, kPays2001, 384, 0x3F, {0x20, 0x20, 0x20}, shape(12, kUsual, true)), kPictures2001),
    model(2002, 3, 1, kPays2002, 384, bits(0x01, 0x80), {0x80, 0x80, 0x80}, shape(12, kUsual, false), Copies::toStep),
    model(2003, 3, 1, kPays2003, 256, bits(0x01, 0x40), {0x40, 0x40, 0x40}, shape(12, kUsual, true)),
    model(2004, 5, 1, kPays2004, 384, bits(0x01, 0x80), {0x80, 0x80, 0x80}, shape(12, {76, 108, 122}, false),
          Copies::toStep),
    model(2005, 2, 1, kPays2005, 384, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(12, kUsual, true), Copies::toStep),
    model(2006, 3, 1, kPays2006, 72, bits(0x01, 0x40), {0x10, 0x10, 0x10}, shape(12, kUsual, false), Copies::toStep),
    model(2007, 3, 1, kPays2007, 72, bits(0x01, 0x100), {0x100, 0x100, 0x100}, shape(12, kUsual, false),
          Copies::toFeature),
    model(2008, 3, 1, kPays2008, 72, bits(0x01, 0x40), {0x10, 0x10, 0x10}, shape(12, kUsual, false), Copies::toStep),
    model(2009, 3, 1, kPays2009, 72, bits(0x01, 0x40), {0x10, 0x10, 0x10}, shape(12, {86, 112, 142}, false),
          Copies::toStep),
    model(2010, 2, 1, kPays2010, 90, bits(0x01, 0x80), {0x08, 0x08, 0x08}, shape(12, kUsual, true)),
    model(2011, 2, 1, kPays2011, 72, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2012, 3, 1, kPays2012, 96, bits(0x01, 0x400), {0x200, 0x400, 0x200}, shape(12, kUsual, false)),
    model(2013, 2, 1, kPays2013, 128, bits(0x01, 0x1000), {0x10, 0x1000, 0x10}, shape(12, kUsual, false)),
    model(2014, 3, 1, kPays2014, 256, bits(0x01, 0x1000), {0x80, 0x40, 0x80}, shape(12, kUsual, false)),
    model(2015, 3, 1, kPays2015, 64, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kUsual, true), Copies::toStep),
    model(2016, 3, 1, kPays2016, 128, bits(0x01, 0x100), {0x01, 0x01, 0x01}, shape(12, kUsual, false), Copies::none,
          false),
    model(2017, 3, 1, kPays2017, 72, bits(0x01, 0x80), {0x04, 0x04, 0x04}, shape(12, {41, 52, 66}, false)),
    model(2018, 5, 5, kPays2018, 100, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(17, {76, 96, 122}, true)),
    model(2019, 2, 1, kPays2019, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(12, kUsual, true)),
    model(2020, 3, 1, kPays2020, 72, bits(0x01, 0x40), {0x10, 0x10, 0x10}, shape(12, {88, 110, 138}, false)),
    model(2021, 2, 1, kPays2021, 128, bits(0x01, 0x40), {0x40, 0x40, 0x40}, shape(12, kUsual, true)),
    model(2022, 3, 3, kPays2022, 128, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(15, {80, 98, 128}, true)),
    model(2023, 2, 1, kPays2023, 64, bits(0x01, 0x40), {0x40, 0x40, 0x40}, shape(12, kUsual, true)),
    model(2024, 3, 1, kPays2024, 128, bits(0x01, 0x80), {0x08, 0x08, 0x08}, shape(12, kUsual, false)),
    model(2025, 5, 5, kPays2025, 64, bits(0x01, 0x20), {0x20, 0x10, 0x08}, shape(17, {76, 96, 124}, true)),
    model(2026, 2, 1, kPays2026, 64, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2027, 2, 1, kPays2027, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(12, kUsual, true)),
    model(2028, 2, 1, kPays2028, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(12, kUsual, true)),
    model(2029, 2, 1, kPays2029, 72, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2030, 2, 1, kPays2030, 72, bits(0x01, 0x20), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2031, 2, 1, kPays2019, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(12, kUsual, true)),
    ModelEntry{2032, 3, 3, 3, BetField::lines, &kPays2032, {48, 56, 50, 0},
               {0x249F, 0x249F, 0x249F, 0}, true, {0x2000, 0x2000, 0x2000, 0}, Copies::none,
               shape(15, {80, 98, 128}, true)},
    model(2033, 2, 1, kPays2033, 64, bits(0x01, 0x40), {0x10, 0x40, 0x20}, shape(12, kUsual, true)),
    model(2034, 2, 1, kPays2034, 32, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2035, 2, 1, kPays2035, 80, bits(0x01, 0x08), {0x08, 0x08, 0x08}, shape(12, kUsual, true)),
    model(2036, 3, 1, kPays2036, 72, bits(0x01, 0x20), {0x08, 0x08, 0x08}, shape(12, kUsual, true)),
    model(2037, 2, 1, kPays2037, 64, bits(0x01, 0x20), {0x10, 0x10, 0x10}, shape(12, kUsual, true)),
    model(2038, 2, 1, kPays2034, 32, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2039, 2, 1, kPays2039, 32, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2040, 3, 1, kPays2040, 64, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2041, 3, 1, kPays2041, 128, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2042, 2, 1, kPays2042, 32, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2043, 3, 1, kPays2043, 72, bits(0x01, 0x20), {0x10, 0x10, 0x10}, shape(12, kTall, true)),
    model(2044, 3, 1, kPays2044, 64, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(19, kTall, true), Copies::toFeature),
    model(2051, 2, 1, kPays2034, 32, bits(0x01, 0x10), {0x10, 0x10, 0x10}, shape(28, kTall, true, Buttons::hidden)),
    model(2052, 2, 1, kPays2019, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, shape(28, kUsual, true, Buttons::hidden)),
    model(2053, 2, 1, kPays2013, 128, bits(0x01, 0x1000), {0x10, 0x1000, 0x10},
          shape(29, kUsual, false, Buttons::hidden)),
    model(2054, 5, 5, kPays2025, 64, bits(0x01, 0x20), {0x20, 0x10, 0x08},
          shape(37, {76, 96, 124}, true, Buttons::hidden)),
};

}  // namespace

// The count is taken from the array, so a member added to kModels is included without further
// edits.
const GroupModels kGroupTwo = {kModels, static_cast<int>(std::size(kModels))};

}  // namespace reelhostNS::classic
