/*
 * Holds the pay rows, pay lines, presets and mini pay tables of model 7001. Games 0 and 1 are
 * written out, while buildRuleGame expands games 2 to 4 from short rules; miniPayTable hands out a
 * view of the one asked for. Since miniGameRow takes the first row met, row order decides what a
 * draw pays, and row 0 must stay the row that can win the meter.
 */
#include "miniGamesTables.h"

namespace reelhostNS::miniGames {

namespace {

constexpr uint32_t A = video::kAnySymbol;

// Games 2 to 4 are built by one rule: a special symbol S that stands in for
// the others and multiplies, three S first, then seven rows a kind and four
// rows a mask of several symbols.
struct KindPay {
  uint32_t kind;
  int32_t pay;
};

struct RuleGame {
  uint32_t special;
  // Applied once for each S that completes a kind, so two S multiply by its square; three S pay
  // threeSpecials without it.
  int32_t factor;
  int32_t threeSpecials;
  std::vector<KindPay> kinds;
  std::vector<MiniPayRow> between;  // rows standing between the kinds and the masks
  std::vector<KindPay> masks;
};

std::vector<MiniPayRow> buildRuleGame(const RuleGame& g) {
  uint32_t s = g.special;
  // Three S come first because a later mask such as 0x3F includes S and would catch them for far
  // less.
  std::vector<MiniPayRow> rows = {{{s, s, s}, g.threeSpecials}};
  for (const KindPay& k : g.kinds) {
    uint32_t K = k.kind;
    int32_t p = k.pay, f = g.factor;
    // For pay 25 and factor 2, two S pay 100, one S pays 50 and none pays 25.
    rows.insert(rows.end(), {{{s, s, K}, p * f * f}, {{s, K, s}, p * f * f}, {{K, s, s}, p * f * f},
                             {{K, K, s}, p * f},     {{K, s, K}, p * f},     {{s, K, K}, p * f},
                             {{K, K, K}, p}});
  }
  // Game 4 relies on this place: S, 0x20, 0x20 has already met its kind row at 3 x 7 = 21, so the
  // 14 of S, 0x20, 0x3F is left for mixed draws.
  rows.insert(rows.end(), g.between.begin(), g.between.end());
  for (const KindPay& m : g.masks) {
    uint32_t M = m.kind;
    int32_t p = m.pay, f = g.factor;
    // In game 2, S with 0x1 and 0x2 meets mask 0x7 and pays 3 x 2 = 6. Two S need no row here, as
    // the other symbols of the masks have such rows as kinds.
    rows.insert(rows.end(), {{{M, M, s}, p * f}, {{M, s, M}, p * f}, {{s, M, M}, p * f}, {{M, M, M}, p}});
  }
  return rows;
}

// A mixed draw of 0x1, 0x2 and 0x4 meets 0x7 and pays 2; three alike must meet their own row
// before it.
const std::vector<MiniPayRow> kGameZero = {{{0x1, 0x1, 0x1}, 10},   {{0x2, 0x2, 0x2}, 10},    {{0x4, 0x4, 0x4}, 5},
                                           {{0x8, 0x8, 0x8}, 4},    {{0x10, 0x10, 0x10}, 3}, {{0x7, 0x7, 0x7}, 2},
                                           {{0x18, 0x18, 0x18}, 1}};
const std::vector<MiniPayRow> kGameOne = {
    {{0x4, 0x1, 0x4}, 50},    {{0x4, 0x4, 0x4}, 25},    {{0x8, 0x2, 0x8}, 15},    {{0x8, 0x8, 0x8}, 10},
    {{0xC, 0x3, 0xC}, 5},     {{0xC, 0xC, 0xC}, 5},     {{0x10, 0x10, 0x10}, 4},  {{0x20, 0x20, 0x20}, 3},
    {{0x40, 0x40, 0x40}, 2},  {{0x70, 0x70, 0x70}, 1}};

const std::vector<MiniPayRow> kGameTwo = buildRuleGame(
    {0x20, 2, 100, {{0x1, 25}, {0x2, 20}, {0x4, 15}, {0x8, 10}, {0x10, 5}}, {}, {{0x7, 3}, {0x18, 2}, {0x3F, 1}}});
const std::vector<MiniPayRow> kGameThree = buildRuleGame(
    {0x1, 3, 1000, {{0x2, 20}, {0x4, 15}, {0x8, 10}, {0x10, 5}, {0x20, 4}}, {}, {{0xE, 3}, {0x30, 2}, {0x3F, 1}}});
// Game 4: twelve rows over 0x20, 0x3F and S stand between the kinds and the
// mask 0x1C.
const std::vector<MiniPayRow> kGameFour = buildRuleGame(
    {0x1, 7, 10000, {{0x2, 25}, {0x4, 15}, {0x8, 10}, {0x10, 5}, {0x20, 3}},
     {{{0x20, 0x3F, 0x1}, 14}, {{0x20, 0x1, 0x3F}, 14}, {{0x1, 0x20, 0x3F}, 14}, {{0x3F, 0x20, 0x1}, 14},
      {{0x3F, 0x1, 0x20}, 14}, {{0x1, 0x3F, 0x20}, 14}, {{0x20, 0x20, 0x3F}, 2},  {{0x20, 0x3F, 0x20}, 2},
      {{0x3F, 0x20, 0x20}, 2}, {{0x3F, 0x3F, 0x20}, 1},  {{0x3F, 0x20, 0x3F}, 1},  {{0x20, 0x3F, 0x3F}, 1}},
     {{0x1C, 1}}});

}  // namespace

std::span<const MiniPayRow> miniPayTable(int game) {
  // The vectors live as long as the program, so the returned view stays valid; game must be 0 to
  // 4.
  static const std::vector<MiniPayRow>* const tables[kGames] = {&kGameZero, &kGameOne, &kGameTwo, &kGameThree,
                                                                &kGameFour};
  return *tables[game];
}

// 0x60 takes 0x20 and 0x40 in any mix. Three 0x20 followed by 0x40 fit both the four-reel 0x60 row
// at 50 and the three-reel 0x20 row at 40, and the higher one stands first; grouping the rows by
// symbol would reverse that.
const std::array<LinePayRow, 27> kPayRows = {{
    {{0x40, 0x40, 0x40, 0x40, 0x40}, 4000}, {{0x40, 0x40, 0x40, 0x40, A}, 1000}, {{0x40, 0x40, 0x40, A, A}, 200},
    {{0x20, 0x20, 0x20, 0x20, 0x20}, 200},  {{0x20, 0x20, 0x20, 0x20, A}, 100},  {{0x60, 0x60, 0x60, 0x60, 0x60}, 100},
    {{0x60, 0x60, 0x60, 0x60, A}, 50},      {{0x20, 0x20, 0x20, A, A}, 40},      {{0x60, 0x60, 0x60, A, A}, 20},
    {{0x8, 0x8, 0x8, 0x8, 0x8}, 50},        {{0x8, 0x8, 0x8, 0x8, A}, 20},       {{0x8, 0x8, 0x8, A, A}, 10},
    {{0x10, 0x10, 0x10, 0x10, 0x10}, 30},   {{0x10, 0x10, 0x10, 0x10, A}, 15},   {{0x10, 0x10, 0x10, A, A}, 5},
    {{0x4, 0x4, 0x4, 0x4, 0x4}, 100},       {{0x2, 0x2, 0x2, 0x2, 0x2}, 75},     {{0x4, 0x4, 0x4, 0x4, A}, 50},
    {{0x2, 0x2, 0x2, 0x2, A}, 25},          {{0x1, 0x1, 0x1, 0x1, 0x1}, 25},     {{0x4, 0x4, 0x4, A, A}, 15},
    {{0x1, 0x1, 0x1, 0x1, A}, 15},          {{0x2, 0x2, 0x2, A, A}, 10},         {{0x7, 0x7, 0x7, 0x7, 0x7}, 10},
    {{0x1, 0x1, 0x1, A, A}, 5},             {{0x7, 0x7, 0x7, 0x7, A}, 5},        {{0x7, 0x7, 0x7, A, A}, 2},
}};

// Row numbers per reel: 0 the stop, 1 the stop - 1, 2 the stop + 1.
const std::array<Payline, kLines> kPaylines = {{
    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2},
    {0, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, {1, 1, 0, 2, 2}, {2, 2, 0, 1, 1}, {0, 1, 0, 1, 0},
    {0, 2, 0, 2, 0}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 2, 0, 1},
    {1, 0, 1, 0, 1}, {2, 0, 2, 0, 2}, {1, 1, 2, 1, 1}, {2, 2, 1, 2, 2}, {0, 1, 2, 1, 0},
}};

const std::array<PresetSpin, 7> kPresetSpins = {{
    {3, {18, 37, 27, 34, 12}},
    {4, {25, 37, 27, 27, 13}},
    {5, {2, 10, 27, 27, 24}},
    {6, {13, 22, 17, 44, 10}},
    {7, {19, 22, 17, 44, 10}},
    {8, {13, 18, 24, 44, 10}},
    {9, {13, 22, 17, 44, 10}},
}};

// Three values a game, in the order of kMiniReels. Each is below its reel's total, so the modulo
// in pickMiniStop leaves it unchanged; they depend on the reels' weights and must be checked again
// when those change.
const std::array<int32_t, kGames * kMiniReelsPerGame> kRowZeroRandoms = {60, 75, 75,  65, 60, 68, 85, 85,
                                                                  58, 220, 100, 82, 95, 40, 152};

}  // namespace reelhostNS::miniGames
