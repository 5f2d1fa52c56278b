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

uint32_t reelChoicePrize3002(const Window& w, const Randoms& r, const EvaluationContext& c) {
  int reel = chosenReelIndex(c.reelChoice);
  if (reel < 0) return 0;
  int row = rowShowing(w, reel, 0x7);
  if (row < 0) return 0;
  int symbol = std::countr_zero(w.cells[row][reel] & 0x7);
  return ladderPrize(kChoice3002[symbol], kChoiceTop3002[symbol], r.values[1] % 200) * totalBet(c);
}


// --- Models 2045 and 2047 ---------------------------------------------------

constexpr LadderStep kLadderA[] = {{15, 20}, {40, 10}, {70, 8}, {150, 6}, {575, 4}};
constexpr LadderStep kLadderB[] = {{20, 15}, {50, 8}, {110, 5}, {250, 4}, {600, 3}};
constexpr LadderStep kLadderC[] = {{20, 10}, {60, 7}, {140, 4}, {270, 3}, {600, 2}};

constexpr LadderStep kPrizes2045[] = {{30, 1}, {58, 2}, {78, 3}, {88, 4}, {91, 5},
                                     {94, 6}, {96, 7}, {98, 8}, {99, 9}};
constexpr LadderStep kPrizes2047[] = {{1, 10}, {2, 9}, {4, 8}, {6, 7}, {9, 6},
                                     {12, 5}, {22, 4}, {42, 3}, {70, 2}};

// A revealed reel wins by its best symbol: 0x8, then 0x4, then 0x2.
uint32_t revealedReelWin(const Window& w, int reel, const Randoms& r) {
  if (rowShowing(w, reel, 0x8) >= 0) return ladderPrize(kLadderA, 3, r.values[1] % 1000);
  if (rowShowing(w, reel, 0x4) >= 0) return ladderPrize(kLadderB, 2, r.values[2] % 1000);
  if (rowShowing(w, reel, 0x2) >= 0) return ladderPrize(kLadderC, 1, r.values[3] % 1000);
  return 0;
}

uint32_t reelChoicePrize2045(const Window& w, const Randoms& r, const EvaluationContext& c) {
  int wilds = (rowShowing(w, 1, 0x1) >= 0 ? 1 : 0) + (rowShowing(w, 3, 0x1) >= 0 ? 1 : 0);
  uint32_t sum = 0;
  if (wilds == 2) {
    for (int reel : {0, 2, 4}) sum += revealedReelWin(w, reel, r);
  } else if (wilds == 1 && chosenReelIndex(c.reelChoice) >= 0) {
    sum = revealedReelWin(w, chosenReelIndex(c.reelChoice), r);
  }
  return sum * totalBet(c);
}

struct EndPairModel {
  uint32_t model;
  std::array<uint32_t, 3> threeReel;  // the symbols reels 2, 3 and 4 show
  uint32_t fifteenSymbol;
  FifteenPrizes prizes;
};

void evaluateEndPairModel(const Window& w, const Randoms& r, EvaluationContext& c, const EndPairModel& m) {
  static const LineRules rules2045 = tableRules(2045, LineSetId::standardNine, 0, true);
  static const LineRules rules2047 = tableRules(2047, LineSetId::standardNine, 0, true);
  c.featureValue = r.values[0];
  c.bonusWin = r.values[1];
  evaluateLines(m.model == 2045 ? rules2045 : rules2047, w, c);
  c.bonusWin = reelChoicePrize2045(w, r, c);
  bool threeReel = true;
  for (int i = 0; i < 3; ++i) threeReel = threeReel && rowShowing(w, 1 + i, m.threeReel[i]) >= 0;
  c.featureValue = threeReel ? threeReelLadder(r.values[0] % 1000) * totalBet(c) : 0;
  uint32_t prizes = fifteenPrizes(showsOnReels(w, m.fifteenSymbol, 0b10101), m.prizes, r, c);
  c.totalWin += c.bonusWin + c.featureValue + prizes;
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
  c.bonusWin = reelChoicePrize3002(w, r, c);
  bool threeReel = rowShowing(w, 1, 0x20) >= 0 && rowShowing(w, 2, 0x40) >= 0 && rowShowing(w, 3, 0x80) >= 0;
  c.featureValue =
      threeReel ? static_cast<uint32_t>(weightedRow(kThreeReel3002, 2, r.values[0] % 1000)[1]) * totalBet(c) : 0;
  uint32_t prizes = fifteenPrizes(showsOnReels(w, 0x10, 0b10101), {kPrizes3002, 30, 200, 2}, r, c);
  c.totalWin += c.featureValue + c.bonusWin + prizes;
}

void evaluate3009(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3009, LineSetId::standardNine);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  evaluateLines(rules, w, c);
  int reel = chosenReelIndex(c.reelChoice);
  c.featureValue = reel >= 0 && rowShowing(w, reel, 0x2) >= 0
                       ? ladderPrize(kChoice3009, 20, r.values[0] % 1000) * totalBet(c)
                       : 0;
  c.featureCount = 0;
  if (showsOnReels(w, 0x4, 0b10101))
    c.featureCount = static_cast<uint32_t>(weightedRow(scatterBonus3009(), kScatterBonusStride, r.values[1] % 1000)[2]) *
                     totalBet(c);
  c.totalWin += c.featureCount + c.featureValue;
}

void evaluate2045(const Window& w, const Randoms& r, EvaluationContext& c) {
  static constexpr EndPairModel kModel{2045, {0x20, 0x20, 0x20}, 0x10, {kPrizes2045, 10, 100, 4}};
  evaluateEndPairModel(w, r, c, kModel);
}

void evaluate2047(const Window& w, const Randoms& r, EvaluationContext& c) {
  static constexpr EndPairModel kModel{2047, {0x10, 0x1000, 0x2000}, 0x200, {kPrizes2047, 1, 100, 4}};
  evaluateEndPairModel(w, r, c, kModel);
}

}  // namespace reelhostNS::video
