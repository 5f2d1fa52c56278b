// The reel-choice video machines: 3002, 2045 and 2047 (a prize revealed on
// the reel the player chose, a three-reel bonus and fifteen prizes with a
// group bonus) and 3009 (a prize on the chosen reel and a scatter bonus).
// The player's choice travels in word 4 of the play request; a value other
// than 0, 2 or 4 names no reel.

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

#include "videoFeatures.h"
#include "videoReelChoice.h"

namespace reelhostNS::video {

namespace {

// --- The fifteen prizes and their group bonus -----------------------------

constexpr LadderStep kGroupBonus[] = {{1, 100}, {2, 75}, {4, 60}, {6, 50}, {9, 40},
                                     {12, 30}, {22, 25}, {42, 20}, {70, 15}};

struct FifteenPrizes {
  std::span<const LadderStep> ladder;
  uint32_t finalValue;
  uint32_t modulus;
  int firstDraw;  // randoms[firstDraw .. firstDraw + 14], then the group bonus draw
};

// Sets featureCount (1 while the prizes are valid) and returns the prizes
// 1-5 plus the group bonus: prizes 6-15 only decide the group bonus.
uint32_t fifteenPrizes(bool triggered, const FifteenPrizes& f, const Randoms& r, EvaluationContext& c) {
  c.featureCount = triggered ? 1 : 0;
  if (!triggered) return 0;
  uint32_t prizes[15];
  for (int i = 0; i < 15; ++i)
    prizes[i] = ladderPrize(f.ladder, f.finalValue, r.values[f.firstDraw + i] % f.modulus) * totalBet(c);
  uint32_t groups[3];
  for (int g = 0; g < 3; ++g) groups[g] = std::accumulate(prizes + 5 * g, prizes + 5 * g + 5, 0u);
  uint32_t group = groups[0] >= groups[1] && groups[0] >= groups[2]
                       ? ladderPrize(kGroupBonus, 10, r.values[f.firstDraw + 15] % 100) * totalBet(c)
                       : 0;
  return groups[0] + group;
}

// --- Model 3002 -------------------------------------------------------------

constexpr LadderStep kChoice3002[3][5] = {
    {{21, 1}, {61, 2}, {121, 3}, {161, 4}, {197, 5}},
    {{61, 2}, {121, 3}, {161, 4}, {197, 5}, {199, 10}},
    {{61, 3}, {121, 4}, {161, 5}, {197, 10}, {199, 15}},
};
constexpr uint32_t kChoiceTop3002[3] = {10, 15, 20};

constexpr int16_t kThreeReel3002[] = {2,   1,  32,  2,  142, 3,  262, 4,  382, 5,  502, 6,  622, 7,
                                      742, 8,  828, 9,  878, 10, 918, 12, 948, 14, 958, 16, 968, 18,
                                      978, 20, 983, 25, 988, 30, 991, 35, 993, 40, 995, 50, 996, 60,
                                      997, 70, 998, 80, 999, 90, 1000, 100};

constexpr LadderStep kPrizes3002[] = {{40, 1}, {80, 2}, {120, 3}, {160, 4}, {185, 5},
                                     {190, 6}, {196, 8}, {198, 10}, {199, 15}};

// The prize and the cell whose symbol chose its ladder.
FeatureWin reelChoicePrize3002(const Window& w, const Randoms& r, const EvaluationContext& c) {
  int reel = chosenReelIndex(c.reelChoice);
  if (reel < 0) return {};
  int row = rowShowing(w, reel, 0x7);
  if (row < 0) return {};
  int symbol = std::countr_zero(w.cells[row][reel] & 0x7);
  return {ladderPrize(kChoice3002[symbol], kChoiceTop3002[symbol], r.values[1] % 200) * totalBet(c),
          cellBit(reel, row)};
}


// --- Models 2045 and 2047 ---------------------------------------------------

constexpr LadderStep kLadderA[] = {{15, 20}, {40, 10}, {70, 8}, {150, 6}, {575, 4}};
constexpr LadderStep kLadderB[] = {{20, 15}, {50, 8}, {110, 5}, {250, 4}, {600, 3}};
constexpr LadderStep kLadderC[] = {{20, 10}, {60, 7}, {140, 4}, {270, 3}, {600, 2}};

constexpr LadderStep kPrizes2045[] = {{30, 1}, {58, 2}, {78, 3}, {88, 4}, {91, 5},
                                     {94, 6}, {96, 7}, {98, 8}, {99, 9}};
constexpr LadderStep kPrizes2047[] = {{1, 10}, {2, 9}, {4, 8}, {6, 7}, {9, 6},
                                     {12, 5}, {22, 4}, {42, 3}, {70, 2}};

// A revealed reel wins by its best symbol, found in its first row showing
// it: 0x8 (ladder A on randoms[1]), then 0x4 (B, randoms[2]), then 0x2 (C,
// randoms[3]). The win per total bet and the cell that won it.
struct RevealedSymbol {
  uint32_t symbol;
  std::span<const LadderStep> ladder;
  uint32_t finalValue;
  int draw;
};
constexpr RevealedSymbol kRevealed[] = {{0x8, kLadderA, 3, 1}, {0x4, kLadderB, 2, 2}, {0x2, kLadderC, 1, 3}};

FeatureWin revealedReelWin(const Window& w, int reel, const Randoms& r) {
  for (const RevealedSymbol& best : kRevealed)
    if (int row = rowShowing(w, reel, best.symbol); row >= 0)
      return {ladderPrize(best.ladder, best.finalValue, r.values[best.draw] % 1000), cellBit(reel, row)};
  return {};
}

// The reel wins and their cells, with the wilds that revealed the reels.
FeatureWin reelChoicePrize2045(const Window& w, const Randoms& r, const EvaluationContext& c) {
  constexpr uint32_t kWild = 0x1;
  constexpr unsigned kWildReels = 0b01010;
  int wilds = std::popcount(showingReels(w, kWild) & kWildReels);
  FeatureWin sum;
  auto reveal = [&](int reel) {
    FeatureWin won = revealedReelWin(w, reel, r);
    sum.win += won.win;
    sum.cells |= won.cells;
  };
  if (wilds == 2) {
    for (int reel : {0, 2, 4}) reveal(reel);
  } else if (wilds == 1 && chosenReelIndex(c.reelChoice) >= 0) {
    reveal(chosenReelIndex(c.reelChoice));
  }
  if (sum.win == 0) return {};
  return {sum.win * totalBet(c), uint16_t(sum.cells | cellsCarrying(w, kWild, kWildReels))};
}

struct EndPairModel {
  uint32_t model;
  ReelMasks threeReel;  // the symbols reels 2, 3 and 4 show (none on reels 1 and 5)
  uint32_t fifteenSymbol;
  FifteenPrizes prizes;
};

void evaluateEndPairModel(const Window& w, const Randoms& r, EvaluationContext& c, const EndPairModel& m) {
  static const LineRules rules2045 = tableRules(2045, LineSetId::standardNine, 0, true);
  static const LineRules rules2047 = tableRules(2047, LineSetId::standardNine, 0, true);
  c.featureValue = r.values[0];
  c.bonusWin = r.values[1];
  evaluateLines(m.model == 2045 ? rules2045 : rules2047, w, c);
  FeatureWin reels = reelChoicePrize2045(w, r, c);
  c.bonusWin = reels.win;
  uint16_t threeReel = reelSetCells(w, m.threeReel);
  c.featureValue = threeReel ? threeReelLadder(r.values[0] % 1000) * totalBet(c) : 0;
  uint16_t fifteen = reelSetCells(w, m.fifteenSymbol, 0b10101);
  uint32_t prizes = fifteenPrizes(fifteen != 0, m.prizes, r, c);
  c.totalWin += c.bonusWin + c.featureValue + prizes;
  c.featureCells = reels.cells | threeReel | fifteen;
}

// --- Model 3009 -------------------------------------------------------------

constexpr LadderStep kChoice3009[] = {{150, 1}, {410, 2}, {685, 3}, {835, 4}, {985, 5}, {995, 10}};


}  // namespace

uint32_t threeReelLadder(uint32_t x) {
  static constexpr LadderStep kSteps[] = {
      {5, 25},    {10, 24},  {15, 23},  {20, 22},  {25, 21},  {30, 20},  {40, 19},  {50, 18},
      {60, 17},   {80, 16},  {100, 15}, {120, 14}, {140, 13}, {160, 12}, {180, 11}, {210, 10},
      {240, 9},   {270, 8},  {330, 7},  {440, 6},  {620, 5},  {800, 4},  {980, 3},  {990, 2}};
  return ladderPrize(kSteps, 1, x);
}

std::span<const int16_t> scatterBonus3009() {
  // 69 rows of a key, n (2-19), the total, a multiplier and n values; the
  // first two rows and the last are fixed, the rows between grow in n
  // and in total as their keys rise.
  static const std::vector<int16_t> table = [] {
    constexpr int kRows = 69;
    constexpr int16_t kMultipliers[] = {1, 1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 5, 1, 1, 2, 1, 10};
    std::vector<int16_t> rows;
    auto add = [&](int16_t key, int16_t multiplier, std::vector<int16_t> values) {
      int16_t sum = static_cast<int16_t>(std::accumulate(values.begin(), values.end(), 0));
      rows.insert(rows.end(), {key, static_cast<int16_t>(values.size()), static_cast<int16_t>(sum * multiplier),
                               multiplier});
      values.resize(kScatterBonusStride - 4, 0);
      rows.insert(rows.end(), values.begin(), values.end());
    };
    add(1, 1, {1, 1, 1});
    add(4, 1, {2, 1, 1});
    for (int i = 2; i < kRows - 1; ++i) {
      double t = double(i - 1) / (kRows - 2);
      auto key = static_cast<int16_t>(4 + std::lround(995 * std::pow(t, 1.3)));
      int n = 3 + static_cast<int>(t * 12);
      std::vector<int16_t> values(n);
      for (int j = 0; j < n; ++j) values[j] = static_cast<int16_t>(1 + (i + 3 * j) % 4);
      add(key, kMultipliers[i % std::size(kMultipliers)], values);
    }
    std::vector<int16_t> last = {20, 20, 18};
    for (int j = 0; j < 16; ++j) last.push_back(j < 14 ? 9 : 8);
    add(1000, 1, last);
    return rows;
  }();
  return table;
}

void evaluate3002(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3002, LineSetId::standardNine);
  c.featureValue = r.values[0];
  c.bonusWin = r.values[1];
  evaluateLines(rules, w, c);
  FeatureWin choice = reelChoicePrize3002(w, r, c);
  c.bonusWin = choice.win;
  uint16_t threeReel = reelSetCells(w, {0, 0x20, 0x40, 0x80, 0});
  c.featureValue =
      threeReel ? static_cast<uint32_t>(weightedRow(kThreeReel3002, 2, r.values[0] % 1000)[1]) * totalBet(c) : 0;
  uint16_t fifteen = reelSetCells(w, 0x10, 0b10101);
  uint32_t prizes = fifteenPrizes(fifteen != 0, {kPrizes3002, 30, 200, 2}, r, c);
  c.totalWin += c.featureValue + c.bonusWin + prizes;
  c.featureCells = choice.cells | threeReel | fifteen;
}

void evaluate3009(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3009, LineSetId::standardNine);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  evaluateLines(rules, w, c);
  int reel = chosenReelIndex(c.reelChoice);
  uint16_t chosen = reel >= 0 ? cellsCarrying(w, 0x2, 1u << reel) : 0;
  c.featureValue = chosen ? ladderPrize(kChoice3009, 20, r.values[0] % 1000) * totalBet(c) : 0;
  uint16_t scatter = reelSetCells(w, 0x4, 0b10101);
  c.featureCount = 0;
  if (scatter)
    c.featureCount = static_cast<uint32_t>(weightedRow(scatterBonus3009(), kScatterBonusStride, r.values[1] % 1000)[2]) *
                     totalBet(c);
  c.totalWin += c.featureCount + c.featureValue;
  c.featureCells = chosen | scatter;
}

void evaluate2045(const Window& w, const Randoms& r, EvaluationContext& c) {
  static constexpr EndPairModel kModel{2045, {0, 0x20, 0x20, 0x20, 0}, 0x10, {kPrizes2045, 10, 100, 4}};
  evaluateEndPairModel(w, r, c, kModel);
}

void evaluate2047(const Window& w, const Randoms& r, EvaluationContext& c) {
  static constexpr EndPairModel kModel{2047, {0, 0x10, 0x1000, 0x2000, 0}, 0x200, {kPrizes2047, 1, 100, 4}};
  evaluateEndPairModel(w, r, c, kModel);
}

}  // namespace reelhostNS::video
