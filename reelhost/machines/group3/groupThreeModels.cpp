// The classic models of group 3 (3010, 3011, 3014, 3019, 3020, 3022-3046):
// their rule lists, ladders and member values.

#include "classicNotation.h"
#include "classicTable.h"

namespace reelhostNS::classic {

namespace {

using namespace notation;

// kJackpot fills three kinds of slot below: the full-bet entry of byCoins (3026 and 3028), a fixed
// pay (3044) and the last step of the prize ladders (3038 to 3040).
constexpr auto P = kJackpot;

// ---------------------------------------------------------------------------
// Models paid from the bet per line, laid out like the video models

// 3010: the top pays need the full bet.
constexpr auto kRules3010 = std::to_array<Rule>({
    T(three(0x20, byCoins(0, 0, 10000))), three(0x10, byCoins(0, 0, 1000)), three(0x08, byCoins(0, 0, 200)),
    three(0x38, byCoins(0, 0, 100)), three(0x04, cp(60)), three(0x02, cp(40)), three(0x01, cp(20)),
    three(0x07, cp(10)), three(kBlank, cp(1)),
});
// The first matching rule pays, so narrow masks stand before wide ones. 0x38 is 0x20 | 0x10 |
// 0x08; placed ahead of the rule for 0x10, it would give three 0x10 at three coins 100 instead of
// 1000.
constexpr auto kLists3010 = std::to_array({listOf(kRules3010)});
// The last argument is the highest coin count. The model table states the same number again as
// maxBet, so the two have to be changed together.
constexpr PayScheme kPays3010 = single(kLists3010, 3);

// 3011: 0x08 on the first two reels doubles each.
constexpr auto kRules3011 = std::to_array<Rule>({
    T(three(0x18, timesW(byCoins(600, 1200, 2500)))), three(0x0C, cw(80)), three(0x0A, cw(40)), three(0x09, cw(10)),
    three(0x0F, cw(5)), reels(0x08, 0x08, kAny, c(3)), reels(0x08, kAny, kAny, c(1)), reels(kAny, 0x08, kAny, c(1)),
});
constexpr auto kLists3011 = std::to_array({listOf(kRules3011, Combine::first, 0, 0, Multiplier{{0x08}, {2}, 0x3})});
constexpr PayScheme kPays3011 = single(kLists3011, 3);

// 3014: two 0x20 at the full bet draw a prize.
constexpr LadderStep kPrizes3014[] = {{6, 50}, {9, 100}, {10, 150}};
// The fields are the index of the random number, the modulus, the steps and their count. Bounds
// are cumulative and end at the modulus: of ten values, six give 50, three give 100 and one gives
// 150. The count is typed by hand and must match the array.
constexpr Ladder kLadder3014 = {0, 10, kPrizes3014, 3};
// Two 0x20 have two rules with separate coin ranges: up to two coins they take a plain pay, at
// three coins the ladder. The ranges must stay disjoint and without a gap, or one bet would lose
// its rule to the other or fall through to the rule for a single 0x20.
constexpr auto kRules3014 = std::to_array<Rule>({
    T(n(0x20, 3, c(800))), three(0x10, c(80)), three(0x08, c(40)), three(0x18, c(25)), three(0x04, c(20)),
    atCoins(0, 2, n(0x20, 2, c(15))), atCoins(3, 3, n(0x20, 2, prize(kLadder3014))), three(0x02, c(15)),
    three(0x01, c(10)), three(0x07, c(5)), n(0x20, 1, c(5)),
});
constexpr auto kLists3014 = std::to_array({listOf(kRules3014)});
constexpr PayScheme kPays3014 = single(kLists3014, 3);

// 3019: the high pays at two coins, then the low pays when nothing is won.
constexpr auto kRules3019High = std::to_array<Rule>({
    T(three(0x40, fixed(1000))), three(0x20, fixed(300)), three(0x10, fixed(300)), three(0x08, fixed(300)),
    three(0x78, fixed(100)),
});
// Shared by 3019 and 3043, so a change to a pay here changes both models.
constexpr auto kRulesLowFixed = std::to_array<Rule>({
    three(0x04, fixed(60)), three(0x02, fixed(40)), three(0x01, fixed(20)), three(0x07, fixed(10)),
    three(kBlank, fixed(2)),
});
// The first list is open at exactly two coins, the second at either bet. At one coin three 0x40
// therefore pay nothing, since none of the low masks contains 0x40.
constexpr auto kLists3019 =
    std::to_array({listOf(kRules3019High, Combine::first, 2, 2), listOf(kRulesLowFixed, Combine::addUnlessWon)});
constexpr PayScheme kPays3019 = single(kLists3019, 2);

// 3020
constexpr auto kRules3020 = std::to_array<Rule>({
    T(three(0x01, byCoins(1000, 5000, 10000))), three(0x03, byCoins(200, 500, 1000)), three(0x05, c(50)),
    reels(0x21, 0x11, 0x09, c(20)), three(0x07, c(20)), three(0x41, c(10)), reels(kAny, 0x11, 0x09, c(5)),
    reels(0x21, kAny, 0x09, c(4)), reels(0x21, 0x11, kAny, c(3)), reels(kAny, kAny, 0x09, c(3)),
    reels(kAny, 0x11, kAny, c(2)), reels(0x21, kAny, kAny, c(1)),
});
// 0x01 stands in for other symbols by being part of their masks: 0x21, 0x11 and 0x09 are 0x20,
// 0x10 and 0x08 with 0x01 added. Only one rule pays, so the two-reel rules carry the sum of their
// single-reel pays (5 = 2 + 3, 4 = 1 + 3, 3 = 1 + 2) and must come before them.
constexpr auto kLists3020 = std::to_array({listOf(kRules3020)});
constexpr PayScheme kPays3020 = single(kLists3020, 3);

// 3022
constexpr auto kRules3022 = std::to_array<Rule>({
    T(reels(0x20, 0x10, 0x08, c(400))), three(0x20, c(250)), three(0x10, c(200)), three(0x08, c(150)),
    three(0x38, c(80)), reels(0x01, 0x02, 0x04, c(60)), three(0x04, c(50)), three(0x02, c(30)),
    reels(0x21, 0x12, 0x0C, c(25)), three(0x01, c(20)), three(0x07, c(5)), three(0x0C, c(4)), three(0x21, c(4)),
    three(0x12, c(4)), three(kNoBlank, c(2)),
});
// The exact orders 0x20 0x10 0x08 and 0x01 0x02 0x04 must stay ahead of the mixed masks. The first
// also fits three(0x38), which would pay 80 in place of 400, and the second also fits three(0x07),
// which would pay 5 in place of 60.
constexpr auto kLists3022 = std::to_array({listOf(kRules3022)});
constexpr PayScheme kPays3022 = single(kLists3022, 2);

// 3023
constexpr auto kRules3023 = std::to_array<Rule>({
    T(three(0x01, byCoins(500, 1000, 2500))), three(0x02, byCoins(100, 200, 500)), three(0x04, byCoins(50, 100, 250)),
    three(0x07, c(20)), three(0x08, c(20)), three(0x10, c(10)), three(0x18, c(5)), three(kNoBlank, c(2)),
});
constexpr auto kLists3023 = std::to_array({listOf(kRules3023)});
constexpr PayScheme kPays3023 = single(kLists3023, 3);

// 3024: no blanks; a lone 0x01 pays only off the middle reel.
constexpr auto kRules3024 = std::to_array<Rule>({
    T(three(0x20, byCoins(200, 500, 1000))), three(0x10, c(50)), three(0x08, c(20)), three(0x04, c(20)),
    three(0x02, c(20)), n(0x01, 3, c(20)), reels(0x10, 0x08, 0x08, c(18)), reels(0x08, 0x08, 0x10, c(18)),
    reels(0x10, 0x04, 0x04, c(14)), reels(0x04, 0x04, 0x10, c(14)), reels(0x10, 0x02, 0x02, c(10)),
    reels(0x02, 0x02, 0x10, c(10)), n(0x01, 2, c(5)), withTests(countIs(0x01, 1), reels(kAny, ~0x01u, kAny, c(2))),
});
// The last rule needs both of its conditions: countIs demands exactly one 0x01, and ~0x01u keeps
// it off the middle reel. So 0x01 0x02 0x08 pays 2, while 0x02 0x01 0x08 pays nothing.
constexpr auto kLists3024 = std::to_array({listOf(kRules3024)});
constexpr PayScheme kPays3024 = single(kLists3024, 3);

// ---------------------------------------------------------------------------
// Models paid from the coins bet

// 3025
constexpr auto kRules3025 = std::to_array<Rule>({
    T(n(0x20, 3, byCoins(1000, 5000))), three(0x30, byCoins(100, 239)), three(0x28, c(50)), three(0x38, c(25)),
    three(0x24, c(25)), n(0x20, 2, c(25)), three(0x22, c(15)), three(0x21, c(10)), three(0x27, c(5)),
    n(0x20, 1, c(5)),
});
// 0x20 is in every mask and so completes any line. The place of the rule for two 0x20 matters:
// 0x20 0x20 0x10 has already matched 0x30 and takes 100 at one coin, but 0x20 0x20 0x02 reaches
// the pair rule and takes 25 before the 0x22 rule could give it 15.
constexpr auto kLists3025 = std::to_array({listOf(kRules3025)});
constexpr PayScheme kPays3025 = single(kLists3025, 2);

// 3026: a bonus at the full bet whenever reel 3 shows 0x10 or 0x20.
constexpr LadderStep kBonusBase3026[] = {{24, 10},  {334, 15}, {644, 20}, {847, 25},
                                         {907, 30}, {937, 40}, {967, 50}, {1000, 100}};
constexpr LadderStep kBonusChange3026[] = {{221, 4, 0},   {329, 1, 100}, {549, 2, 0},  {551, 1, 1000},
                                           {751, 1, 20},  {800, 10, 0},  {1000, 1, 10}};
// The base is drawn from random number 1 and the change from random number 0, so the two draws use
// different numbers. Of 1000 base values, 24 give 10, 310 give 15, 310 give 20, 203 give 25, 60
// give 30, 30 give 40, 30 give 50 and 33 give 100.
constexpr Ladder kBase3026 = {1, 1000, kBonusBase3026, 8};
constexpr Ladder kChange3026 = {0, 1000, kBonusChange3026, 7};
constexpr auto kBonus3026 = std::to_array<Rule>({reels(kAny, kAny, 0x30, bonus(kBase3026, kChange3026))});
// The mixed mask 0x86 is 0x80 | 0x04 | 0x02 and so has to follow the rules for three of each of
// those symbols. The fifth entry of the first rule, for five coins, is the jackpot in place of an
// amount.
constexpr auto kRules3026 = std::to_array<Rule>({
    T(three(0x80, byCoins(5000, 10000, 15000, 20000, P))), three(0x08, cp(200)), three(0x04, cp(100)),
    three(0x0C, cp(50)), three(0x02, cp(40)), three(0x86, cp(30)), three(0x01, cp(20)), three(0x03, cp(10)),
    n(0x40, 3, cp(10)), n(0x40, 2, cp(5)), n(0x40, 1, cp(2)),
});
// The bonus list is open at exactly five coins and is added to whatever the first list gave. A
// line that wins nothing still gets the bonus when reel 3 shows 0x10 or 0x20.
constexpr auto kLists3026 = std::to_array({listOf(kRules3026), listOf(kBonus3026, Combine::add, 5, 5)});
constexpr PayScheme kPays3026 = single(kLists3026, 5);

// 3027: four reels counted.
constexpr auto kRules3027High = std::to_array<Rule>({
    T(n(0x10, 4, c1(2000))), n(0x08, 4, c1(1000)), n(0x10, 3, c1(500)), n(0x08, 3, c1(150)), n(0x18, 4, c1(50)),
    n(0x18, 3, c1(25)),
});
// These rules count symbols over four reels, so one line can fit several of them. Three 0x04 with
// one 0x01 fit both the 0x04 rule for 50 and the 0x07 rule for 8; the order makes it 50.
constexpr auto kRules3027Low = std::to_array<Rule>({
    n(0x04, 4, fixed(100)), n(0x02, 4, fixed(60)), n(0x04, 3, fixed(50)), n(0x02, 3, fixed(30)), n(0x01, 4, fixed(30)),
    n(0x01, 3, fixed(10)), n(0x07, 4, fixed(8)), n(0x07, 3, fixed(4)),
});
// At one coin only the second list is open. At two or three coins it is used only if the first
// list gave nothing, so a low pay is never put on top of a high one.
constexpr auto kLists3027 =
    std::to_array({listOf(kRules3027High, Combine::first, 2, 3), listOf(kRules3027Low, Combine::addUnlessWon)});
// Written out in full instead of through single() because the position mask has to cover four
// reels: 0xF has one bit for each of them.
constexpr PayScheme kPays3027 = {kLists3027.data(), 2, 3, LineMode::single, 5, false, 0xF};

// 3028: the count of 0x01 and 0x20 draws a multiplier of the coins.
constexpr LadderStep kT1[] = {{1, 10}, {4, 9}, {9, 8}, {19, 7}, {34, 6}, {54, 5}, {94, 4}, {174, 3}, {611, 2}, {1000, 1}};
constexpr LadderStep kT2[] = {{1, 30},   {4, 24},  {10, 20}, {20, 16}, {40, 12},  {65, 10},
                              {105, 8},  {155, 6}, {407, 4}, {721, 3}, {1000, 2}};
constexpr LadderStep kT3[] = {{10, 100}, {30, 80},  {70, 75},  {120, 64}, {210, 50},  {280, 40},
                              {540, 32}, {741, 25}, {791, 20}, {901, 15}, {984, 10}, {1000, 5}};
// One ladder for each count of 0x01 and 0x20: T1 for one, T2 for two, T3 for three. In T1 the
// values 174 to 610 give 2 and 611 to 999 give 1, so 826 of 1000 draws end on the two lowest
// steps.
constexpr Ladder kLadderT1 = {0, 1000, kT1, 10};
constexpr Ladder kLadderT2 = {0, 1000, kT2, 11};
constexpr Ladder kLadderT3 = {0, 1000, kT3, 12};
// The ladder for three is placed after the rule for three 0x20, so a pure 0x20 line takes its coin
// pay and any other mix of 0x01 and 0x20 draws. Likewise 0x20 0x20 0x10 matches 0x30 first and
// never reaches the ladder for two.
constexpr auto kRules3028 = std::to_array<Rule>({
    T(three(0x40, byCoins(1000, 2000, P))), three(0x20, byCoins(200, 400, 1000)), three(0x30, c(50)),
    n(0x21, 3, prizePerCoin(kLadderT3)), three(0x28, c(25)), three(0x38, c(20)), three(0x22, c(10)),
    three(0x24, c(5)), n(0x21, 2, prizePerCoin(kLadderT2)), n(0x21, 1, prizePerCoin(kLadderT1)),
});
constexpr auto kLists3028 = std::to_array({listOf(kRules3028)});
constexpr PayScheme kPays3028 = single(kLists3028, 3);

// 3029, 3030, 3031: a fourth reel that changes the win at the full bet.
constexpr auto kRulesBonusReel = std::to_array<Rule>({
    T(three(0x10, cp(500))), three(0x08, cp(100)), three(0x04, cp(50)), three(0x1C, cp(20)), three(0x02, cp(20)),
    three(0x01, cp(10)), three(0x03, cp(5)), three(0x1F, cp(2)),
});
// One list serves 3029, 3030 and 3031, which differ only in their modifiers. The rule for three
// 0x10 must remain first, because the modifiers marked afterFirstRule depend on its position.
constexpr auto kListsBonusReel = std::to_array({listOf(kRulesBonusReel)});
constexpr LadderStep kSteps3029[] = {{32, 1}, {58, 2}, {78, 3}, {90, 4}, {100, 5}};
constexpr LadderStep kSteps3030[] = {{72, 2}, {91, 3}, {100, 4}};
constexpr LadderStep kSteps3031[] = {{64, 2}, {94, 3}, {100, 4}};
// These ladders give a step, not a prize, and the win is multiplied by the step plus one. For
// 3029, 32 of 100 values give step 1 and so double the win, while the last ten give step 5 and
// multiply it by six.
constexpr Ladder kLadder3029 = {0, 100, kSteps3029, 5};
constexpr Ladder kLadder3030 = {0, 100, kSteps3030, 3};
constexpr Ladder kLadder3031 = {0, 100, kSteps3031, 3};
constexpr Modifier kReel3029[] = {
    {0x400, ModifierOp::multiply, 10}, {0x200, ModifierOp::multiply, 5}, {0x100, ModifierOp::multiply, 2},
    {0x40, ModifierOp::add, 100},      {0x20, ModifierOp::add, 10},      {0x80, ModifierOp::step, 0, &kLadder3029},
};
// Each entry ties one symbol of reel 4 to one operation, and the six masks together are the bits
// of kBonusReel. The 0x400 and 0x80 entries have a case of their own for a win from the first
// rule, which 3029 does not have at all.
constexpr Modifier kReel3030[] = {
    {0x400, ModifierOp::multiply, 9, nullptr, ModifierCase::afterFirstRule, 0, 10000},
    {0x200, ModifierOp::multiply, 6},
    {0x100, ModifierOp::multiply, 3},
    {0x40, ModifierOp::add, 300},
    {0x20, ModifierOp::add, 10},
    {0x80, ModifierOp::step, 0, &kLadder3030, ModifierCase::afterFirstRule, 0, 2000},
};
constexpr Modifier kReel3031[] = {
    {0x400, ModifierOp::multiply, 25}, {0x200, ModifierOp::multiply, 10}, {0x100, ModifierOp::multiply, 5},
    {0x40, ModifierOp::add, 500},      {0x20, ModifierOp::add, 10},
    {0x80, ModifierOp::step, 0, &kLadder3031, ModifierCase::afterFirstRule, 0, 2000},
};
// Only a bare pointer is passed, so the array size is lost and modifierCount is fixed at 6. Every
// array given here must hold six entries; a shorter one would be read past its end. The Extra
// setting is what turns the drawn step into a factor.
constexpr PayScheme bonusReelScheme(const Modifier* modifiers) {
  PayScheme s{kListsBonusReel.data(), 1, 3};
  s.extra = Extra::multiplyByStepPlusOne;
  s.modifiers = modifiers;
  s.modifierCount = 6;
  s.stepClearsTop = true;
  return s;
}
constexpr PayScheme kPays3029 = bonusReelScheme(kReel3029);
constexpr PayScheme kPays3030 = bonusReelScheme(kReel3030);
constexpr PayScheme kPays3031 = bonusReelScheme(kReel3031);

// 3032: reel 1 marks the rows of reels 2-4 that pay; 0x40 doubles each.
constexpr Rule xyz(uint32_t m, Pay pay) { return reels4(kAny, m, m, m, pay); }
// 0x40 is contained in each of the masks and so completes any line on reels 2 to 4. In the 0x60
// rule at one coin, 0x40 0x40 0x20 gives 200 x 2 x 2 = 800.
constexpr auto kRules3032 = std::to_array<Rule>({
    T(n(0x40, 3, byCoins(2000, 5000))), xyz(0x60, timesW(byCoins(200, 500))), xyz(0x50, cw(100)), xyz(0x48, cw(40)),
    xyz(0x78, cw(20)), xyz(0x44, cw(20)), xyz(0x42, cw(10)), xyz(0x46, cw(5)), xyz(kNoBlank, cw(2)),
});
constexpr auto kLists3032 = std::to_array({listOf(kRules3032, Combine::first, 0, 0, Multiplier{{0x40}, {2}, 0xE})});
// Both position masks of this model, here and in the multiplier, are 0xE, which is reels 2, 3 and
// 4. Bit 0 is left out so that the marker reel is neither counted nor multiplied.
constexpr PayScheme markedRows3032() {
  PayScheme s{kLists3032.data(), 1, 2, LineMode::markedRows};
  s.countPositions = 0xE;
  s.marker = 0x01;
  return s;
}
constexpr PayScheme kPays3032 = markedRows3032();

// 3033 and 3034 (one pay function), 3035: middle-reel symbols.
constexpr auto kRules3033 = std::to_array<Rule>({
    T(reels(0x10, 0x200, 0x10, byCoins(2000, 5000))), three(0x10, c(500)), reels(0x08, 0x100, 0x08, c(50)),
    n(0x01, 3, c(50)), three(0x08, c(20)), reels(0x04, 0x80, 0x04, c(20)), three(0x04, c(10)),
    reels(0x02, 0x20, 0x02, c(10)), reels(0x1C, 0x3C0, 0x1C, c(10)), three(0x1C, c(5)), three(0x02, c(5)),
    n(0x01, 2, c(5)), n(0x01, 1, c(2)),
});
// The bits from 0x20 upwards stand only in middle-reel masks. A matching set such as 0x10 0x200
// 0x10 has to come before the mixed rule 0x1C 0x3C0 0x1C, which it also fits and which pays 10.
constexpr auto kLists3033 = std::to_array({listOf(kRules3033)});
constexpr PayScheme kPays3033 = single(kLists3033, 2);
// Same plan as 3033, but with one more outer symbol: 0x20 is an outer symbol here, so the
// middle-reel symbols start at 0x40 and end at 0x400.
constexpr auto kRules3035 = std::to_array<Rule>({
    T(reels(0x20, 0x400, 0x20, byCoins(1000, 2400))), three(0x20, byCoins(200, 500)), reels(0x10, 0x200, 0x10, c(80)),
    three(0x10, c(50)), reels(0x08, 0x100, 0x08, c(32)), n(0x01, 3, c(32)), three(0x08, c(20)),
    reels(0x04, 0x80, 0x04, c(20)), three(0x04, c(10)), reels(0x02, 0x40, 0x02, c(10)),
    reels(0x1C, 0x380, 0x1C, c(10)), three(0x1C, c(5)), three(0x02, c(5)), n(0x01, 2, c(5)), n(0x01, 1, c(2)),
});
constexpr auto kLists3035 = std::to_array({listOf(kRules3035)});
constexpr PayScheme kPays3035 = single(kLists3035, 2);

// 3036: five lines; the middle symbol multiplies.
constexpr auto kRules3036 = std::to_array<Rule>({
    onLines(0x10, T(reels(0x20, 0x100, 0x20, fixed(4000)))), T(reels(0x20, 0x1E0, 0x20, fw(400))),
    reels(0x10, 0x1D0, 0x10, fw(200)), reels(0x30, 0x1F0, 0x30, fw(100)), reels(0x08, 0x1C8, 0x08, fw(40)),
    reels(0x04, 0x1C4, 0x04, fw(30)), reels(0x02, 0x1C2, 0x02, fw(20)), reels(0x01, 0x1C1, 0x01, fw(10)),
    reels(0x0E, 0x1CE, 0x0E, fw(5)), reels(kAny, 0x100, kAny, fixed(5)), reels(kAny, 0x80, kAny, fixed(3)),
    reels(kAny, 0x40, kAny, fixed(2)),
});
// 0x1C0 is the three multiplying symbols together, and the masks 0x1E0 to 0x1C1 add one ordinary
// symbol to it. On the line with bit 0x10, 0x20 0x100 0x20 takes the fixed 4000; on the other
// lines it falls to the next rule and gives 400 x 5 = 2000. The position mask 0x2 is the middle
// reel alone.
constexpr auto kLists3036 =
    std::to_array({listOf(kRules3036, Combine::first, 0, 0, Multiplier{{0x100, 0x80, 0x40}, {5, 3, 2}, 0x2})});
constexpr PayScheme kPays3036 = {kLists3036.data(), 1, 5, LineMode::lines, 5, true};

// 3037 and 3041: a die at the full bet when reel 3 shows 0x20.
constexpr LadderStep kDie[] = {{2, 50}, {4, 75}, {6, 100}};
// The six values of the die fall in pairs: 0 and 1 give 50, 2 and 3 give 75, 4 and 5 give 100.
constexpr Ladder kLadderDie = {0, 6, kDie, 3};
constexpr auto kRules3037 = std::to_array<Rule>({
    T(three(0x10, byCoins(200, 500, 1000))), three(0x08, c(50)), three(0x04, c(30)), three(0x02, c(20)),
    n(0x01, 3, c(10)), three(0x0E, c(5)), n(0x01, 2, cp(5)), n(0x01, 1, cp(2)),
});
constexpr auto kDie3037 = std::to_array<Rule>({reels(kAny, kAny, 0x20, prize(kLadderDie))});
// The die is a list of its own with Combine::add so that it comes on top of a line win and also
// pays on a line that won nothing. It is open at exactly three coins.
constexpr auto kLists3037 = std::to_array({listOf(kRules3037), listOf(kDie3037, Combine::add, 3, 3)});
constexpr PayScheme kPays3037 = single(kLists3037, 3);

// 3038, 3039, 3040: a prize ladder at the full bet, topped by the jackpot.
constexpr LadderStep prizeStep(uint32_t bound, int32_t prize) { return {bound, prize}; }
// The bounds are running totals out of ten million, so the chance of a prize is the distance to
// the bound before it. The jackpot takes 10,000,000 - 9,999,971 = 29 values and the 10000 prize
// takes 200. Moving one bound changes two neighbouring prizes.
constexpr LadderStep kPrizes3038[] = {
    prizeStep(49'139, 20),        prizeStep(1'127'378, 40),  prizeStep(3'567'989, 60),
    prizeStep(6'078'560, 80),     prizeStep(9'716'359, 100), prizeStep(9'949'760, 250),
    prizeStep(9'999'771, 1000),   prizeStep(9'999'971, 10000), prizeStep(10'000'000, P)};
// The low end differs from 3038: the prize of 20 takes only 50 values here, and the jackpot takes
// 42 instead of 29.
constexpr LadderStep kPrizes3039[] = {
    prizeStep(50, 20),            prizeStep(409'189, 40),    prizeStep(2'899'758, 60),
    prizeStep(5'799'758, 80),     prizeStep(9'391'758, 100), prizeStep(9'899'758, 250),
    prizeStep(9'999'758, 1000),   prizeStep(9'999'958, 10000), prizeStep(10'000'000, P)};
constexpr LadderStep kPrizes3040[] = {
    prizeStep(39'338, 20),        prizeStep(1'107'585, 40),  prizeStep(3'559'197, 60),
    prizeStep(6'241'718, 80),     prizeStep(9'687'359, 100), prizeStep(9'949'760, 250),
    prizeStep(9'999'771, 1000),   prizeStep(9'999'971, 10000), prizeStep(10'000'000, P)};
constexpr Ladder kLadder3038 = {0, 10'000'000, kPrizes3038, 9};
constexpr Ladder kLadder3039 = {0, 10'000'000, kPrizes3039, 9};
constexpr Ladder kLadder3040 = {0, 10'000'000, kPrizes3040, 9};

// The 0x80 ladder rule is open only at three coins. With fewer coins three 0x80 pass on to the
// 0x180 rule, which also takes lines that mix 0x80 with the wild 0x100, so it must stay behind the
// ladder rule.
constexpr auto kRules3038 = std::to_array<Rule>({
    T(n(0x100, 3, byCoins(1000, 2000, 5000))), three(0x140, cpw(100)), three(0x120, cpw(75)), three(0x110, cpw(50)),
    three(0x170, cpw(40)), three(0x108, cpw(30)), three(0x104, cpw(20)), three(0x102, cpw(10)),
    three(0x101, cpw(10)), atCoins(3, 3, T(three(0x80, prize(kLadder3038)))), three(0x180, cpw(10)),
    three(0x11E, cpw(5)), n(0x100, 2, cp(5)), n(0x101, 2, cpw(5)), n(0x100, 1, cp(2)), n(0x101, 1, cp(2)),
});
// The wild has two halves: the masks let 0x100 complete a line, and wild(0x100, 5) multiplies the
// pay. Both must name the same bit. One 0x100 in the 0x140 rule turns 100 into 500 per coin.
constexpr auto kLists3038 = std::to_array({listOf(kRules3038, Combine::first, 0, 0, wild(0x100, 5))});
constexpr PayScheme kPays3038 = single(kLists3038, 3);

// Three 0x40 pay only through the ladder at three coins, since no other mask here contains 0x40.
// 0x08 is a wild by mask only, without a multiplier, and the two-reel rules again pay the sum of
// their single-reel pays.
constexpr auto kRules3039 = std::to_array<Rule>({
    atCoins(3, 3, T(three(0x40, prize(kLadder3039)))), three(0x10, cp(500)), three(0x08, cp(100)),
    three(0x30, cp(30)), reels(0x09, 0x0A, 0x0C, cp(30)), reels(kAny, 0x0A, 0x0C, cp(5)),
    reels(0x09, kAny, 0x0C, cp(4)), reels(0x09, 0x0A, kAny, cp(3)), reels(kAny, kAny, 0x0C, cp(3)),
    reels(kAny, 0x0A, kAny, cp(2)), reels(0x09, kAny, kAny, cp(1)),
});
constexpr auto kLists3039 = std::to_array({listOf(kRules3039)});
constexpr PayScheme kPays3039 = single(kLists3039, 3);

// Built like 3038 with 0x20 as the wild and 0x40 as the ladder symbol. Three 0x40 below three
// coins, or mixed with 0x20, go to the 0x60 rule behind the ladder.
constexpr auto kRules3040 = std::to_array<Rule>({
    T(n(0x20, 3, byCoins(800, 1600, 4000))), three(0x30, cpw(80)), three(0x28, cpw(40)), three(0x24, cpw(25)),
    three(0x22, cpw(10)), three(0x21, cpw(10)), atCoins(3, 3, T(three(0x40, prize(kLadder3040)))),
    three(0x60, cpw(10)), three(0x2E, cpw(5)), n(0x20, 2, cp(5)), n(0x21, 2, cpw(5)), n(0x20, 1, cp(2)),
    n(0x21, 1, cp(2)),
});
constexpr auto kLists3040 = std::to_array({listOf(kRules3040, Combine::first, 0, 0, wild(0x20, 2))});
constexpr PayScheme kPays3040 = single(kLists3040, 3);

// 3042: wild 0x08 doubles; two of them pay at least 25 per coin.
constexpr auto kRules3042 = std::to_array<Rule>({
    T(n(0x08, 3, byCoins(500, 1000, 2000))), three(0x28, cw(100)), three(0x18, cw(50)), three(0x38, cw(25)),
    three(0x0C, cw(20)), three(0x0A, cw(15)), three(0x09, cw(10)), three(0x0F, cw(5)), n(0x08, 1, c(2)),
});
// This floor matters when two 0x08 stand beside a blank: no three-reel mask matches then, and only
// the rule for a single 0x08, with its base of 2, could pay.
constexpr auto kRaise3042 = std::to_array<Rule>({n(0x08, 2, c(25))});
constexpr auto kLists3042 = std::to_array(
    {listOf(kRules3042, Combine::first, 0, 0, wild(0x08, 2)), listOf(kRaise3042, Combine::raise)});
constexpr PayScheme kPays3042 = single(kLists3042, 3);

// 3043: three lists, the later ones only while nothing is won.
constexpr auto kRules3043Top = std::to_array<Rule>({
    T(n(0x20, 3, fixed(2000))), three(0x10, fixed(1000)), n(0x20, 2, fixed(100)), n(0x20, 1, fixed(10)),
});
// At two coins three 0x10 pay 500 from here. At three coins the top list has already paid them
// 1000, and addUnlessWon keeps the 500 from being added to it.
constexpr auto kRules3043Bars = std::to_array<Rule>({
    three(0x10, fixed(500)), three(0x08, fixed(150)), three(0x18, fixed(100)),
});
constexpr auto kLists3043 = std::to_array({listOf(kRules3043Top, Combine::first, 3, 3),
                                           listOf(kRules3043Bars, Combine::addUnlessWon, 2, 3),
                                           listOf(kRulesLowFixed, Combine::addUnlessWon)});
constexpr PayScheme kPays3043 = single(kLists3043, 3);

// 3044: the jackpot at three coins, half pays at two.
constexpr auto kRules3044Three = std::to_array<Rule>({
    T(three(0x40, fixed(P))), three(0x60, fixed(1600)), three(0x10, fixed(300)), three(0x50, fixed(200)),
    three(0x18, fixed(150)), three(0x78, fixed(100)),
});
// Apart from the first pay, each amount is half of its partner in the three-coin list, for example
// 1600 and 800. Nothing in the code ties the two lists together, so a change to one has to be
// repeated in the other.
constexpr auto kRules3044Two = std::to_array<Rule>({
    three(0x40, fixed(1000)), three(0x60, fixed(800)), three(0x10, fixed(150)), three(0x50, fixed(100)),
    three(0x18, fixed(75)), three(0x78, fixed(50)),
});
constexpr auto kRules3044Low = std::to_array<Rule>({
    three(0x04, fixed(60)), three(0x02, fixed(40)), three(0x01, fixed(20)), three(0x07, fixed(10)),
    three(0x10000028, fixed(2)),
});
// The first two lists are open at three coins and at two coins, so they never both apply. At one
// coin only the low list is left.
constexpr auto kLists3044 = std::to_array({listOf(kRules3044Three, Combine::first, 3, 3),
                                           listOf(kRules3044Two, Combine::first, 2, 2),
                                           listOf(kRules3044Low, Combine::addUnlessWon)});
constexpr PayScheme kPays3044 = single(kLists3044, 3);

// 3045: the line and two pairs, their pays added.
constexpr auto kLine3045 = std::to_array<Rule>({
    T(three(0x40, fixed(3600))), three(0x60, fixed(800)), three(0x50, fixed(300)), three(0x70, fixed(150)),
    three(0x08, fixed(60)), three(0x04, fixed(50)), three(0x02, fixed(40)), three(0x0E, fixed(10)),
    n(0x01, 3, fixed(20)), n(0x01, 2, fixed(10)), n(0x01, 1, fixed(2)),
});
// Builds the rules for one pair of reels, given by their index from 0, and leaves the third reel
// open with kAny. The rules for a single 0x01 come last: a pair of 0x01 also fits them and would
// otherwise pay 1 instead of 5.
constexpr std::array<Rule, 11> pairRules(int left, int right) {
  auto pair = [&](uint32_t m, int32_t pay) {
    Rule r = reels(kAny, kAny, kAny, fixed(pay));
    r.masks[left] = r.masks[right] = m;
    return r;
  };
  Rule leftOne = reels(kAny, kAny, kAny, fixed(1));
  leftOne.masks[left] = 0x01;
  Rule rightOne = reels(kAny, kAny, kAny, fixed(1));
  rightOne.masks[right] = 0x01;
  return {{pair(0x40, 200), pair(0x60, 100), pair(0x50, 50), pair(0x70, 25), pair(0x08, 20), pair(0x04, 15),
           pair(0x02, 10), pair(0x0E, 5), pair(0x01, 5), leftOne, rightOne}};
}
constexpr auto kRightPair3045 = pairRules(1, 2);
constexpr auto kLeftPair3045 = pairRules(0, 1);
// One coin opens the left pair, two add the right pair and three add the line. All three lists are
// added, so three 0x40 at three coins give 3600 + 200 + 200 = 4000. A 0x01 on the middle reel
// alone gives 2 + 1 + 1 = 4, as it belongs to both pairs.
constexpr auto kLists3045 = std::to_array({listOf(kLine3045, Combine::add, 3, 3),
                                           listOf(kRightPair3045, Combine::add, 2, 3),
                                           listOf(kLeftPair3045, Combine::add)});
constexpr PayScheme kPays3045 = single(kLists3045, 3);

// 3046: multiplier steps from randoms[0] mod 400.
constexpr uint32_t kS2[] = {392};
// Each threshold starts a new step, and steps count from 0. Here 0 to 385 is step 0 and leaves the
// win as it is, 386 to 397 doubles it, and 398 and 399 triple it. Thresholds must rise and stay
// below 400.
constexpr uint32_t kS3[] = {386, 398};
constexpr uint32_t kS4[] = {384, 396};
constexpr uint32_t kS5[] = {376, 388, 396};
constexpr uint32_t kS6[] = {355, 378, 389, 398};
// Nine thresholds give steps 0 to 9. The last value, 399, therefore multiplies the win by ten, one
// draw in 400.
constexpr uint32_t kS7[] = {312, 344, 368, 392, 394, 396, 397, 398, 399};
constexpr auto kSteps2 = thresholdSteps(400, kS2);
constexpr auto kSteps3 = thresholdSteps(400, kS3);
constexpr auto kSteps4 = thresholdSteps(400, kS4);
constexpr auto kSteps5 = thresholdSteps(400, kS5);
constexpr auto kSteps6 = thresholdSteps(400, kS6);
constexpr auto kSteps7 = thresholdSteps(400, kS7);
constexpr Ladder kStep2 = ladderOf(0, 400, kSteps2);
constexpr Ladder kStep3 = ladderOf(0, 400, kSteps3);
constexpr Ladder kStep4 = ladderOf(0, 400, kSteps4);
constexpr Ladder kStep5 = ladderOf(0, 400, kSteps5);
constexpr Ladder kStep6 = ladderOf(0, 400, kSteps6);
constexpr Ladder kStep7 = ladderOf(0, 400, kSteps7);
constexpr auto kRules3046 = std::to_array<Rule>({
    T(n(0x10, 3, byCoins(500, 1000, 2000))), stepBy(kStep2, three(0x18, c(100))), stepBy(kStep3, three(0x14, c(50))),
    stepBy(kStep4, three(0x12, c(20))), stepBy(kStep5, three(0x11, c(10))), stepBy(kStep6, three(0x17, c(5))),
    stepBy(kStep6, n(0x10, 2, c(5))), stepBy(kStep7, n(0x10, 1, c(2))),
});
constexpr auto kLists3046 = std::to_array({listOf(kRules3046)});
// The rules only note a step through stepBy; this Extra setting makes the win step plus one times
// as large. The first rule has no stepBy and so draws no step.
constexpr PayScheme stepScheme3046() {
  PayScheme s{kLists3046.data(), 1, 3};
  s.extra = Extra::multiplyByStepPlusOne;
  return s;
}
constexpr PayScheme kPays3046 = stepScheme3046();

// ---------------------------------------------------------------------------
// Member table

constexpr uint32_t bits(uint32_t first, uint32_t last) { return (last << 1) - first; }
constexpr std::array<int16_t, 3> kUsual = {76, 92, 122};
constexpr std::array<int16_t, 3> kSmall = {44, 54, 70};
// One more than half of kUsual in each place (76 / 2 + 1 = 39). Used by 3032 and 3036, the two
// models that pay on more than one row or line.
constexpr std::array<int16_t, 3> kHalf = {39, 47, 62};

// Laid out like the video models: own buttons, reels 29/41, tall windows.
constexpr LayoutShape videoLike(uint8_t pictures, uint8_t numbers, std::array<int16_t, 3> heights) {
  return LayoutShape{pictures, Buttons::own, numbers, heights, false, 29, 41, Windows::tall, true};
}
constexpr LayoutShape classicShape(uint8_t pictures, std::array<int16_t, 3> heights, bool blankZero,
                                   uint8_t numbers = 3) {
  return LayoutShape{pictures, Buttons::shared, numbers, heights, blankZero, 3, 2};
}
constexpr LayoutShape fourReels(int16_t index, std::array<int16_t, 3> heights, bool blankZero) {
  return LayoutShape{12, Buttons::shared, 3, heights, blankZero, 1, index, Windows::narrow};
}

// For three equal reels and one line; the fourth slot of each array is 0 because there is no
// fourth reel. The entry keeps the address of pays, so the scheme must be an object that lives as
// long as the table, not a temporary.
constexpr ModelEntry model(uint32_t id, uint16_t maxBet, BetField bet, const PayScheme& pays, uint16_t total,
                           uint32_t symbols, std::array<uint32_t, 3> top, LayoutShape layout,
                           Copies copies = Copies::none, bool blanks = true) {
  return ModelEntry{id,  3,     maxBet, 1,      bet, &pays, {total, total, total, 0}, {symbols, symbols, symbols, 0},
                    blanks, {top[0], top[1], top[2], 0}, copies, layout};
}
// For reels of different length, such as the 128 stops of reel 3 in 3037 and 3041. Bet field and
// blanks are fixed here; a model that needs others has to use model() or a full entry.
constexpr ModelEntry model3(uint32_t id, uint16_t maxBet, const PayScheme& pays, std::array<uint16_t, 3> totals,
                            uint32_t symbols, std::array<uint32_t, 3> top, LayoutShape layout,
                            Copies copies = Copies::none) {
  return ModelEntry{id,   3,    maxBet, 1, BetField::coins, &pays, {totals[0], totals[1], totals[2], 0},
                    {symbols, symbols, symbols, 0}, true, {top[0], top[1], top[2], 0}, copies, layout};
}

constexpr BetField kPerLine = BetField::betPerLine;
constexpr BetField kCoins = BetField::coins;
constexpr uint32_t kBonusReel = 0x400 | 0x200 | 0x100 | 0x80 | 0x40 | 0x20;

// The Copies value goes with the pay scheme: models that draw a prize or bonus copy it to the
// feature, those that draw a step copy it to the step, and models without a ladder have none. A
// rule list that gains a ladder needs its row here changed as well. Rows with four reels, and 3036
// with its five lines, are written in full.
constexpr ModelEntry kModels[] = {
    model(3010, 3, kPerLine, kPays3010, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, videoLike(14, 3, kSmall)),
    model(3011, 3, kPerLine, kPays3011, 64, bits(0x01, 0x10), {0x08, 0x08, 0x10}, videoLike(14, 3, kSmall)),
    model(3014, 3, kPerLine, kPays3014, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, videoLike(17, 6, kSmall),
          Copies::toFeature),
    model(3019, 2, kPerLine, kPays3019, 64, bits(0x01, 0x40), {0x40, 0x40, 0x40}, videoLike(14, 3, kSmall)),
    model(3020, 3, kPerLine, kPays3020, 128, bits(0x01, 0x40), {0x01, 0x01, 0x01}, videoLike(14, 3, kSmall)),
    model(3022, 2, kPerLine, kPays3022, 64, bits(0x01, 0x20), {0x20, 0x10, 0x08}, videoLike(14, 3, {94, 116, 148})),
    model(3023, 3, kPerLine, kPays3023, 48, bits(0x01, 0x10), {0x01, 0x01, 0x01}, videoLike(14, 3, kSmall)),
    model(3024, 3, kPerLine, kPays3024, 50, bits(0x01, 0x20), {0x20, 0x20, 0x20}, videoLike(14, 3, {88, 108, 140}),
          Copies::none, false),
    model(3025, 2, kCoins, kPays3025, 64, bits(0x01, 0x20), {0x20, 0x20, 0x20}, classicShape(12, kUsual, true)),
    model(3026, 5, kCoins, kPays3026, 384, bits(0x01, 0x80), {0x80, 0x80, 0x80}, classicShape(21, kUsual, false, 4),
          Copies::toFeatureAndCount),
    ModelEntry{3027, 4, 3, 1, kCoins, &kPays3027, {50, 50, 50, 50}, {0x1F, 0x1F, 0x1F, 0x1F}, true,
               {0x10, 0x10, 0x10, 0x10}, Copies::none, fourReels(10, kUsual, true)},
    model(3028, 3, kCoins, kPays3028, 100, bits(0x01, 0x40), {0x40, 0x40, 0x40}, classicShape(12, kUsual, true),
          Copies::toFeature),
    ModelEntry{3029, 4, 3, 1, kCoins, &kPays3029, {64, 64, 64, 1000}, {0x1F, 0x1F, 0x1F, kBonusReel}, true,
               {0x10, 0x10, 0x10, 0x400}, Copies::toStep, fourReels(16, kUsual, true)},
    ModelEntry{3030, 4, 3, 1, kCoins, &kPays3030, {64, 64, 64, 1000}, {0x1F, 0x1F, 0x1F, kBonusReel}, true,
               {0x10, 0x10, 0x10, 0x400}, Copies::toStep, fourReels(16, kUsual, true)},
    ModelEntry{3031, 4, 3, 1, kCoins, &kPays3031, {64, 64, 64, 1000}, {0x1F, 0x1F, 0x1F, kBonusReel}, true,
               {0x10, 0x10, 0x10, 0x400}, Copies::toStep, fourReels(16, kUsual, true)},
    ModelEntry{3032, 4, 2, 1, kCoins, &kPays3032, {72, 192, 192, 192}, {0x01, 0x7E, 0x7E, 0x7E}, true,
               {kAny, 0x40, 0x40, 0x40}, Copies::none, fourReels(12, kHalf, false)},
    model(3033, 2, kCoins, kPays3033, 64, bits(0x01, 0x200), {0x10, 0x200, 0x10}, classicShape(12, kUsual, false)),
    model(3034, 2, kCoins, kPays3033, 64, bits(0x01, 0x200), {0x10, 0x200, 0x10}, classicShape(12, kUsual, false)),
    model(3035, 2, kCoins, kPays3035, 96, bits(0x01, 0x400), {0x20, 0x400, 0x20}, classicShape(12, kUsual, false)),
    ModelEntry{3036, 3, 5, 5, BetField::coins, &kPays3036, {150, 116, 150, 0}, {0x3F, 0x1FF, 0x3F, 0}, true,
               {0x80000020, 0x100, 0x40000020, 0}, Copies::none, classicShape(17, kHalf, false)},
    model3(3037, 3, kPays3037, {64, 64, 128}, bits(0x01, 0x20), {0x10, 0x10, 0x10}, classicShape(18, kUsual, true),
           Copies::toFeature),
    model(3038, 3, kCoins, kPays3038, 256, bits(0x01, 0x100), {0x100, 0x100, 0x100}, classicShape(36, kUsual, true),
          Copies::toFeature),
    model(3039, 3, kCoins, kPays3039, 256, bits(0x01, 0x40), {0x10, 0x10, 0x10}, classicShape(36, kUsual, false),
          Copies::toFeature),
    model(3040, 3, kCoins, kPays3040, 256, bits(0x01, 0x40), {0x20, 0x20, 0x20}, classicShape(36, kUsual, true),
          Copies::toFeature),
    model3(3041, 3, kPays3037, {64, 64, 128}, bits(0x01, 0x20), {0x10, 0x10, 0x10}, classicShape(18, kUsual, true),
           Copies::toFeature),
    model(3042, 3, kCoins, kPays3042, 96, bits(0x01, 0x20), {0x08, 0x08, 0x08}, classicShape(12, kUsual, true)),
    model(3043, 3, kCoins, kPays3043, 70, bits(0x01, 0x20), {0x20, 0x20, 0x20}, classicShape(12, kUsual, true)),
    model(3044, 3, kCoins, kPays3044, 72, bits(0x01, 0x40), {0x40, 0x40, 0x40}, classicShape(12, kUsual, false)),
    model(3045, 3, kCoins, kPays3045, 144, bits(0x01, 0x40), {0x40, 0x40, 0x40}, classicShape(12, kUsual, true)),
    model(3046, 3, kCoins, kPays3046, 64, bits(0x01, 0x10), {0x10, 0x10, 0x10}, classicShape(12, kUsual, true),
          Copies::toStep),
};

}  // namespace

// The count comes from the array itself, so a new row needs no other change here. Only this object
// is visible outside; the table it points to has static storage and stays valid for the whole run.
const GroupModels kGroupThree = {kModels, static_cast<int>(std::size(kModels))};

}  // namespace reelhostNS::classic
