// The progressive video machines of group 3 (3001, 3004, 3006): five 0x1 on
// the ninth line win the progressive meter in place of the line's pay;
// each adds line bonuses, scatter pays and further bonuses. The jackpot
// amount itself is the class's (meter and clock).

#include <algorithm>
#include <numeric>

#include "videoFeatures.h"
#include "videoLineBonuses.h"
#include "videoProgressive.h"

namespace reelhostNS::video {

namespace {

// Pays one spin of three five-reel models whose ninth line can win a progressive meter. Each
// evaluation pays the lines first, then takes back the ninth line's credits if it shows the top
// combination, and then adds scatter and bonus wins to the same context. That order matters
// because the ninth line's win must already be in totalWin before it can be subtracted. Bonus
// sizes come from cumulative tables read with fixed positions of the random values. The line pay
// functions price a single line and give 0 for the top combination on index 8, which keeps them in
// step with the evaluations.
constexpr int kProgressiveLine = 8;

// Takes the ninth line's win back when it shows the progressive
// combination; topAwardHit stays as the line set it. `hits` answers the
// reels whose cells make the combination, 0 when the line has none.
void progressiveLine(const Window& w, EvaluationContext& c, uint8_t (*hits)(const LineSymbols&)) {
  // Cleared before the early returns, so a spin with fewer than nine lines or without the
  // combination leaves no hit from an earlier evaluation.
  c.progressiveHit = 0;
  c.progressiveLine = -1;
  if (c.linesPlayed <= kProgressiveLine) return;
  uint8_t reels = hits(lineSymbols(w, lineSet(LineSetId::standardNine)[kProgressiveLine]));
  if (reels == 0) return;
  c.progressiveHit = 1;
  c.progressiveLine = kProgressiveLine;
  c.linePayingReels[kProgressiveLine] = reels;
  // Subtract before zeroing: once lineWins is 0 the amount to take back is lost and totalWin would
  // keep the credits as well as the meter.
  c.totalWin -= c.lineWins[kProgressiveLine];
  c.lineWins[kProgressiveLine] = 0;
}

constexpr uint8_t kAllReels = (1u << kReels) - 1;

// The reels of a top row's cells, when the line pays it.
uint8_t topReels(LinePay const& pay, uint32_t top) {
  if (pay.pay != top) return 0;
  // A reel mask of 0 would read as "no hit" in progressiveLine, so a top pay without a mask is
  // reported as all five reels.
  return pay.reels != 0 ? pay.reels : kAllReels;
}

// --- Model 3001 ---------------------------------------------------------------

uint8_t fiveOnes(const LineSymbols& s) {
  // Tests the bit rather than equality, so a symbol word such as 0x80000001 still counts as 0x1.
  bool all = std::all_of(std::begin(s.onReel), std::end(s.onReel), [](uint32_t v) { return (v & 0x1) != 0; });
  return all ? kAllReels : 0;
}

// Pairs of cumulative key and count n. A draw of 3000 lies between 2000 and 3684 and gives n = 2.
// The largest n, 17, means 16 picks, which is exactly the size of a bag in kBags3001; a larger
// count would overrun it.
constexpr int16_t kPickCount3001[] = {2000, 1, 3684, 2,  5088, 3,  6244, 4,  7183, 5,  7934, 6,
                                      8524, 7, 8978, 8,  9319, 9,  9567, 10, 9740, 11, 9856, 12,
                                      9928, 13, 9969, 14, 9990, 15, 9998, 16, 10000, 17};
constexpr int16_t kMiddleCount3001[] = {2500, 1, 4545, 2, 6181, 3, 7454, 4, 8409, 5,
                                        9091, 6, 9546, 7, 9819, 8, 9955, 9, 10000, 10};
constexpr int16_t kOuterPrize3001[] = {1,    1,  2,    2,  1202, 3,  3402, 4,  4872, 5,  6222, 6,  7222, 7,
                                       8222, 8,  9222, 9,  9522, 10, 9622, 12, 9722, 14, 9792, 16, 9855, 18,
                                       9911, 20, 9941, 25, 9961, 30, 9966, 35, 9971, 40, 9976, 50, 9981, 60,
                                       9984, 70, 9987, 80, 9990, 90, 10000, 100};
constexpr uint32_t kBags3001[3][16] = {{2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 15, 20, 25, 40, 50},
                                       {2, 3, 4, 5, 6, 9, 10, 10, 15, 15, 20, 25, 30, 40, 45, 50},
                                       {2, 3, 4, 5, 10, 10, 15, 15, 20, 25, 30, 35, 40, 45, 50, 50}};
// Nine values for at most nine picks, since kMiddleCount3001 ends at n = 10.
constexpr uint32_t kMiddleBag3001[9] = {2, 2, 2, 3, 3, 4, 4, 5, 10};

// The sum of n - 1 picks from the bag (pick j with randoms[4 + j]), or 1
// when n is 1.
uint32_t picksOf(std::span<const uint32_t> bag, int n, const Randoms& r) {
  // The picks start at random value 4 because values 0 to 3 choose counts, prizes and multipliers.
  // Sixteen picks read values 4 to 19.
  return n <= 1 ? 1 : pickFromBag(bag, n - 1, std::span(r.values).subspan(4));
}

}  // namespace

void evaluate3001(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3001, LineSetId::standardNine, 0x8000);
  // The three feature fields hold raw draws while the lines are evaluated. Each is replaced by 0
  // or a win further down, before it is added to totalWin.
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  c.bonusWin = r.values[2];
  LineTrigger trigger = evaluateLines(rules, w, c);
  progressiveLine(w, c, fiveOnes);
  // The raw draw has to go here, because a nonzero featureCount blocks the two bonuses below.
  c.featureCount = 0;
  if (trigger.line) {
    constexpr uint32_t kMultipliers[4] = {1, 2, 3, 5};
    // With size 1, a draw of 3000 gives n = 2, so one pick from the first bag. If it is 5,
    // values[3] % 4 is 2 and the line bet is 2, the bonus is 5 x 3 x 2 = 30.
    int n = weightedRow(kPickCount3001, 2, r.values[1] % 10000)[1];
    c.featureCount = picksOf(kBags3001[trigger.size - 1], n, r) * kMultipliers[r.values[3] % 4] * c.betPerLine;
  }
  constexpr uint32_t kRunPays[kReels + 1] = {0, 0, 2, 5, 25, 200};
  FeatureWin run = scatterRunWin(w, 0x10000, kRunPays, totalBet(c));
  c.totalWin += run.win;
  // At most one of the three bonuses pays, in this order.
  c.bonusWin = 0;
  // The mask 0b01110 means reels 2 to 4. A paid line bonus skips this check, and its cells then
  // stay unmarked too.
  uint16_t middle = c.featureCount == 0 ? reelSetCells(w, 0x4000, 0b01110) : 0;
  if (middle) {
    int n = weightedRow(kMiddleCount3001, 2, r.values[2] % 10000)[1];
    // Reuses values[3], which also picks the line bonus multiplier; the two cannot clash because
    // only one of these bonuses pays in a spin.
    c.bonusWin = picksOf(kMiddleBag3001, n, r) * (r.values[3] % 3 + 1) * totalBet(c);
  }
  c.featureValue = 0;
  uint16_t outer = c.featureCount == 0 && c.bonusWin == 0 ? reelSetCells(w, 0x3800, 0b10101) : 0;
  if (outer)
    c.featureValue = static_cast<uint32_t>(weightedRow(kOuterPrize3001, 2, r.values[0] % 10000)[1]) * totalBet(c);
  c.totalWin += c.featureCount + c.bonusWin + c.featureValue;
  c.featureCells = run.cells | middle | outer | lineBonusCells(c, rules.lines, trigger);
}

uint32_t linePayOf3001(const LineSymbols& line, int n) {
  static const LineRules rules = tableRules(3001, LineSetId::standardNine);
  return n == kProgressiveLine && fiveOnes(line) ? 0 : payLine(rules, line).pay;
}

// --- Model 3004 ---------------------------------------------------------------

namespace {

uint8_t topOf3004(const LineSymbols& s) {
  static const LineRules rules = tableRules(3004, LineSetId::standardNine);
  // The combination is recognised by its pay of 5000, so a change of that amount in the pay table
  // must be made here and in linePayOf3004 as well.
  return topReels(payLine(rules, s), 5000);
}

constexpr int16_t kEndPrize3004[] = {10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60, 7, 70, 8, 80, 9,
                                     90, 10, 95, 15, 96, 20, 97, 25, 98, 45, 99, 75, 100, 100};
constexpr LadderStep kGame1[] = {{5, 25},   {15, 50},  {25, 75},  {50, 125}, {70, 150},
                                 {95, 170}, {96, 450}, {97, 680}, {98, 800}, {99, 900}};

uint32_t bonusGame3004(uint32_t game, const Randoms& r) {
  switch (game) {
    // A draw of 97 is below 98 and pays 800; a draw of 99 passes every step and pays the final
    // 1000.
    case 1: return ladderPrize(kGame1, 1000, r.values[1] % 100);
    case 2: {
      constexpr uint32_t kPrizes[5] = {399, 200, 100, 50, 30};
      return kPrizes[r.values[1] % 5];
    }
    case 3: {
      // Each stage after the second is played only when the one before paid.
      constexpr uint32_t kStages[4][5] = {{5, 10, 15, 20, 25}, {0, 20, 30, 40, 50}, {0, 0, 40, 65, 90}, {0, 0, 0, 100, 210}};
      uint32_t one = kStages[0][r.values[2] % 5];
      uint32_t two = kStages[1][r.values[3] % 5];
      uint32_t three = two ? kStages[2][r.values[4] % 5] : 0;
      uint32_t four = three ? kStages[3][r.values[5] % 5] : 0;
      uint32_t sum = one + two + three + four;
      // A paying fourth stage doubles the whole sum. Index 3 in every stage gives 20 + 40 + 65 +
      // 100 = 225, paid as 450, while index 2 gives 15 + 30 + 40 + 0 = 85, not doubled.
      return four ? 2 * sum : sum;
    }
    default: return 0;
  }
}

}  // namespace

void evaluate3004(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3004, LineSetId::standardNine, 0x400);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  LineTrigger trigger = evaluateLines(rules, w, c);
  progressiveLine(w, c, topOf3004);
  uint16_t ends = reelSetCells(w, {0x200, 0, 0, 0, 0x100});
  c.featureValue = ends ? static_cast<uint32_t>(weightedRow(kEndPrize3004, 2, r.values[0] % 100)[1]) * totalBet(c) : 0;
  constexpr uint32_t kCountPays[kReels + 1] = {0, 0, 2, 5, 20, 100};
  FeatureWin scatter = scatterCountWin(w, 0x40, kCountPays, totalBet(c));
  c.bonusWin = scatter.win;
  constexpr uint32_t kSizeMultipliers[4] = {0, 1, 2, 4};
  // Game 2 with values[1] % 5 equal to 1 gives 200; a trigger of size 3 multiplies by 4, and a
  // line bet of 2 makes it 1600. A requestBonus outside 1 to 3 gives 0.
  c.featureCount = trigger.line ? bonusGame3004(c.requestBonus, r) * kSizeMultipliers[trigger.size] * c.betPerLine : 0;
  // The line starts a game only when the player chose one.
  c.featureCells = ends | scatter.cells | (c.featureCount != 0 ? lineBonusCells(c, rules.lines, trigger) : 0);
  c.totalWin += c.bonusWin + c.featureCount + c.featureValue;
}

uint32_t linePayOf3004(const LineSymbols& line, int n) {
  static const LineRules rules = tableRules(3004, LineSetId::standardNine);
  uint32_t pay = payLine(rules, line).pay;
  return n == kProgressiveLine && pay == 5000 ? 0 : pay;
}

// --- Model 3006 ---------------------------------------------------------------

namespace {

uint8_t topOf3006(const LineSymbols& s) {
  static const LineRules rules = tableRules(3006, LineSetId::standardNine);
  return topReels(payLine(rules, s), 10000);
}

constexpr int16_t kStagePrize[3][20] = {
    {11, 2, 22, 3, 33, 4, 44, 5, 55, 6, 66, 7, 77, 8, 88, 9, 100, 10, 0, 0},
    {11, 5, 22, 6, 33, 8, 45, 9, 57, 12, 68, 15, 78, 20, 86, 25, 93, 30, 100, 40},
    {22, 10, 35, 12, 51, 15, 67, 20, 78, 25, 88, 30, 95, 35, 98, 40, 99, 45, 100, 50},
};
// The first prize table has nine rows and a zero pair as fill. These counts cut the fill off, so
// they must change with the tables.
constexpr int kStagePrizeRows[3] = {9, 10, 10};
constexpr int16_t kStageFactor[3][20] = {
    {45, 2, 90, 3, 91, 5, 92, 6, 93, 7, 94, 8, 96, 9, 98, 10, 100, 11, 0, 0},
    {25, 2, 50, 3, 59, 5, 68, 6, 77, 7, 86, 8, 94, 9, 98, 10, 100, 11, 0, 0},
    {25, 4, 47, 5, 69, 6, 83, 8, 93, 10, 96, 13, 97, 15, 98, 18, 99, 20, 100, 26},
};
constexpr int kStageFactorRows[3] = {9, 9, 10};

uint32_t stageBonus3006(int size, const Randoms& r, uint32_t betPerLine) {
  constexpr uint32_t kSizeMultipliers[4] = {0, 1, 2, 4};
  uint32_t sum = 0;
  for (int k = 0; k < 3; ++k) {
    std::span<const int16_t> prizes(kStagePrize[k], 2 * kStagePrizeRows[k]);
    std::span<const int16_t> factors(kStageFactor[k], 2 * kStageFactorRows[k]);
    // Stage k reads values 2k + 1 and 2k + 2, leaving value 0 to the line picks.
    uint32_t prize = static_cast<uint32_t>(weightedRow(prizes, 2, r.values[2 * k + 1] % 100)[1]) * betPerLine *
                     kSizeMultipliers[size];
    uint32_t factor = static_cast<uint32_t>(weightedRow(factors, 2, r.values[2 * k + 2] % 100)[1]);
    sum += prize * factor;
    // A factor of 2 or 3 opens the next stage. With line bet 2 and size 2, prize 5 becomes 20,
    // times 3 is 60; then prize 12 becomes 48, times 5 is 240, and play stops at 300.
    if (factor != 2 && factor != 3) break;
  }
  return sum;
}

}  // namespace

void evaluate3006(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3006, LineSetId::standardNine, 0x200);
  c.featureValue = r.values[0];
  LineTrigger a = evaluateLines(rules, w, c);
  // The second trigger symbol is searched separately, so both line bonuses can pay in the same
  // spin.
  LineTrigger b = firstLineTrigger(w, rules.lines, c.linesPlayed, 0x400);
  progressiveLine(w, c, topOf3006);
  c.featureValue = a.line ? linePicksSum(a.size + 2, r.values[0] % 300) * c.betPerLine : 0;
  c.featureCount = b.line ? stageBonus3006(b.size, r, c.betPerLine) : 0;
  constexpr uint32_t kRunPays[kReels + 1] = {0, 0, 0, 2, 25, 100};
  FeatureWin run = scatterRunWin(w, 0x40, kRunPays, totalBet(c));
  c.totalWin += run.win;
  c.featureCells = run.cells | lineBonusCells(c, rules.lines, a) | lineBonusCells(c, rules.lines, b);
  c.totalWin += c.featureCount + c.featureValue;
}

uint32_t linePayOf3006(const LineSymbols& line, int n) {
  static const LineRules rules = tableRules(3006, LineSetId::standardNine);
  uint32_t pay = payLine(rules, line).pay;
  return n == kProgressiveLine && pay == 10000 ? 0 : pay;
}

}  // namespace reelhostNS::video
