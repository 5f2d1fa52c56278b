// The feature routines of the group 4 video machines: scatter pays, bonuses
// on fixed reels, pick bonuses and line bonuses. Every random value comes
// from the record, so the client can show the same outcome.

#include <algorithm>
#include <array>
#include <span>

#include "groupFourTable.h"

namespace reelhostNS::groupFour {

namespace {

constexpr unsigned reelBits(std::initializer_list<int> reels) {
  unsigned bits = 0;
  for (int reel : reels) bits |= 1u << (reel - 1);
  return bits;
}

bool carries(const video::LineSymbols& line, int reel, uint32_t mask) { return (line.onReel[reel - 1] & mask) != 0; }

bool firstThreeCarry(const video::LineSymbols& line, uint32_t mask) {
  return carries(line, 1, mask) && carries(line, 2, mask) && carries(line, 3, mask);
}

// Prizes of 5, 10 or 25 by the number of scatter reels: the two limits that
// a draw of 0-99 is compared with.
uint32_t scatterPrize(int reels, uint32_t draw) {
  static constexpr uint32_t kLimits[3][2] = {{85, 95}, {17, 56}, {5, 15}};
  const uint32_t* limits = kLimits[reels - 3];
  if (draw < limits[0]) return 5;
  return draw < limits[1] ? 10 : 25;
}

// The reels, of all five, that show the scatter symbol. Three or more pay,
// and then every cell that carries it is framed (with those of a line bonus).
int paidScatterReels(const Spin& spin, EvaluationContext& context, uint32_t symbol) {
  int count = video::scatterCount(spin.window, symbol);
  if (count >= 3) context.featureCells |= video::cellsCarrying(spin.window, symbol);
  return count;
}

// True when the symbol shows on each reel of reelBits (bit i for reel i),
// whose cells that carry it are then framed (with those of a line bonus): a
// bonus on fixed reels starts.
bool fixedReelsShow(const Spin& spin, EvaluationContext& context, uint32_t symbol, unsigned reelBits) {
  if (!video::showsOnReels(spin.window, symbol, reelBits)) return false;
  context.featureCells |= video::cellsCarrying(spin.window, symbol, reelBits);
  return true;
}

// Scatter counts over all five reels paid directly: 3, 4 and 5 reels.
struct ScatterPays {
  uint32_t symbol;
  uint32_t times[3];
};

void payScatter(const Spin& spin, EvaluationContext& context, const ScatterPays& pays) {
  int count = paidScatterReels(spin, context, pays.symbol);
  if (count >= 3) context.totalWin += pays.times[count - 3] * spin.totalBet();
}

template <uint32_t Symbol, uint32_t Three, uint32_t Four, uint32_t Five>
void scatterOnly(const Spin& spin, EvaluationContext& context) {
  payScatter(spin, context, {Symbol, {Three, Four, Five}});
}

// --- 4007: pick bonus on reels 2, 3 and 4 ---

struct LadderRow {
  uint32_t limit, multiplier, next;
};
constexpr LadderRow kLadder4007[] = {{5, 100, 9}, {10, 75, 8}, {15, 50, 7}, {20, 40, 6}, {25, 25, 5},
                                     {30, 20, 4}, {40, 15, 3}, {50, 10, 2}, {75, 5, 1},  {100, 3, 0}};

const LadderRow& ladderRow(uint32_t r) {
  for (const LadderRow& row : kLadder4007)
    if (row.limit > r) return row;
  return kLadder4007[std::size(kLadder4007) - 1];
}

void pickBonus4007(const Spin& spin, EvaluationContext& context) {
  if (!fixedReelsShow(spin, context, 0x20, reelBits({2, 3, 4}))) return;
  uint32_t win = 0;
  for (int i = 0; i < 3; ++i) {
    const LadderRow& row = ladderRow(spin.randoms[i] % 100);
    win += row.multiplier * spin.totalBet();
    if (row.next < 2) break;
  }
  context.featureValue = win;
}

// --- 4008: line bonus on reels 1-3 and a scatter on reels 1, 3, 5 ---

// Reels 4 and 5 count when their 0x4 or 0x200 changes the prize.
unsigned lineBonus4008(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context) {
  if (!firstThreeCarry(line, 0x4)) return 0;
  uint32_t base = 10;
  int reels = 3;
  if (carries(line, 4, 0x4)) {
    base = 80, reels = 4;
    if (carries(line, 5, 0x4)) base = 200, reels = 5;
    else if (carries(line, 5, 0x200)) base = 40, reels = 5;
  } else if (carries(line, 4, 0x200)) {
    base = 5;
    reels = 4;
  }
  const uint32_t* r = spin.randoms;
  bool a = r[2] % 3 != 0;
  bool b = a && r[3] % 3 == 1;
  bool c = b && r[4] % 3 == 2;
  context.featureCount = base * context.betPerLine * (1 + a + b + 2 * c);
  return video::firstReels(reels);
}

constexpr uint32_t kOutcomes4008[20] = {50, 30, 30, 20, 20, 20, 15, 15, 15, 12, 5, 6, 6, 7, 7, 8, 8, 8, 8, 10};

void scatter4008(const Spin& spin, EvaluationContext& context) {
  if (!fixedReelsShow(spin, context, 0x20, reelBits({1, 3, 5}))) return;
  context.featureValue = kOutcomes4008[spin.randoms[0] % 20] * spin.totalBet();
}

// --- 4009: line bonus inside the line pay and scatter picks ---

unsigned lineBonus4009(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context) {
  int size = video::lineBonusSize(line, 0x4);
  if (size == 0) return 0;
  static constexpr uint32_t kBases[3] = {15, 75, 250};
  const uint32_t* r = spin.randoms;
  uint32_t m = 5;
  if (r[8] % 3 == 0) m = 1;
  else if (r[9] % 3 != 2) m = 2;
  else if (r[10] % 3 != 2) m = 3;
  context.featureCount = m * kBases[size - 1] * context.betPerLine;
  return video::firstReels(size + 2);
}

void scatterPicks4009(const Spin& spin, EvaluationContext& context) {
  int n = paidScatterReels(spin, context, 0x2);
  if (n < 3) return;
  uint32_t q = spin.randoms[0] % 100;
  int picks = q < 25 ? n - 1 : (q < 75 ? n : n + 1);
  uint32_t sum = 0;
  for (int i = 0; i < picks; ++i) sum += scatterPrize(n, spin.randoms[1 + i] % 100);
  context.featureValue = sum * spin.totalBet();
}

// --- line-bonus tables: 4010 doubles, 4017 and 4021 draw one of four prizes ---

const LineBonusRow* matchingBonusRow(const Spin& spin, const video::LineSymbols& line) {
  for (const LineBonusRow& row : spin.tables.lineBonuses) {
    bool all = true;
    for (int reel = 0; reel < video::kReels; ++reel) all = all && (row.mask[reel] & line.onReel[reel]) != 0;
    if (all) return &row;
  }
  return nullptr;
}

// A row's bonus symbols stand on its first `count` reels.
unsigned doublingBonus4010(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context) {
  const LineBonusRow* row = matchingBonusRow(spin, line);
  if (!row) return 0;
  uint32_t v = row->prize[0] * context.betPerLine;
  for (int i = 0; i < 5; ++i) {
    uint32_t d = spin.randoms[i] % 2 + 1;
    v *= d;
    if (d == 1) break;
  }
  context.featureCount = v;
  return video::firstReels(int(row->count));
}

unsigned prizeBonus(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context) {
  const LineBonusRow* row = matchingBonusRow(spin, line);
  if (!row) return 0;
  uint32_t q = spin.randoms[0] % 100;
  int k = q < 40 ? 0 : (q < 70 ? 1 : (q < 90 ? 2 : 3));
  context.featureCount = row->prize[k] * context.betPerLine;
  return video::firstReels(int(row->count));
}

// --- 4011: bonus with reel 1, or a scatter ---

void bonusOrScatter4011(const Spin& spin, EvaluationContext& context) {
  constexpr uint32_t kCounted = 0x4 | 0x8 | 0x10;
  int count = video::scatterCount(spin.window, kCounted);
  if (count < 3) return;
  if (fixedReelsShow(spin, context, 0x20, reelBits({1}))) {
    context.featureCells |= video::cellsCarrying(spin.window, kCounted);
    static constexpr uint32_t kFour[6] = {30, 35, 40, 45, 50, 50};
    static constexpr uint32_t kOther[6] = {4, 5, 6, 7, 8, 10};
    const uint32_t* table = count == 4 ? kFour : kOther;
    uint32_t sum = 0;
    for (int i = 0; i < 3; ++i) sum += table[spin.randoms[i] % 6];
    context.featureValue = sum * spin.totalBet();
    return;
  }
  if (count == 3) return;
  context.totalWin += (count == 5 ? 80 : 15) * spin.totalBet();
  context.featureCells = video::cellsCarrying(spin.window, kCounted);
}

// --- 4012: the bonus game the client plays, bounded by the server ---

void reportedBonus4012(const Spin& spin, EvaluationContext& context) { payReportedBonus(spin.window, 0x200, context); }

// --- 4013 and 4018: scatter prizes; 4014: scatter with a multiplier ---

void scatterPrizes(const Spin& spin, EvaluationContext& context) {
  int n = paidScatterReels(spin, context, 0x1);
  if (n < 3) return;
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += scatterPrize(n, spin.randoms[i] % 100);
  context.featureValue = sum * spin.totalBet();
}

void scatterMultiplied4014(const Spin& spin, EvaluationContext& context) {
  static constexpr uint32_t kBase[3] = {5, 20, 100};
  int n = paidScatterReels(spin, context, 0x10);
  if (n < 3) return;
  context.featureValue = (spin.randoms[0] % 5 + 1) * kBase[n - 3] * spin.totalBet();
}

// --- 4015 and 4020: bonus on reels 1, 3 and 5 ---

void bonus4015(const Spin& spin, EvaluationContext& context) {
  if (!fixedReelsShow(spin, context, 0x100, reelBits({1, 3, 5}))) return;
  static constexpr video::LadderStep kSteps[] = {{10, 1}, {34, 4}, {70, 9}, {90, 16}};
  context.featureValue = video::ladderPrize(kSteps, 25, spin.randoms[0] % 100) * spin.totalBet();
}

void bonus4020(const Spin& spin, EvaluationContext& context) {
  if (!fixedReelsShow(spin, context, 0x1, reelBits({1, 3, 5}))) return;
  static constexpr uint32_t kTimes[3] = {50, 10, 5};
  context.featureValue = kTimes[spin.randoms[0] % 3] * spin.totalBet();
}

// --- 4016: scatter picks ---

void scatterPicks4016(const Spin& spin, EvaluationContext& context) {
  static constexpr uint32_t kFive[6] = {55, 60, 65, 70, 75, 75};
  static constexpr uint32_t kFour[3] = {20, 25, 30};
  static constexpr uint32_t kThree[3] = {5, 10, 15};
  int n = paidScatterReels(spin, context, 0x40);
  const uint32_t* r = spin.randoms;
  uint32_t sum = 0;
  if (n == 5) sum = kFive[r[0] % 6] + kFive[r[1] % 6] + kFive[r[2] % 6];
  if (n == 4) sum = kFour[r[0] % 3] + kFour[r[1] % 3];
  if (n == 3) sum = kThree[r[0] % 3];
  context.featureValue = sum * spin.totalBet();
}

// --- 4019: line bonus on reels 1-3, whatever the line pays ---

unsigned lineBonus4019(const Spin& spin, const video::LineSymbols& line, EvaluationContext& context) {
  constexpr uint32_t kBonus = 0x20 | 0x40 | 0x80 | 0x100;
  int size = video::lineBonusSize(line, kBonus);
  if (size == 0) return 0;
  static constexpr uint32_t kValues[3][4] = {{20, 6, 4, 2}, {60, 30, 20, 10}, {250, 75, 50, 25}};
  context.featureCount = kValues[size - 1][spin.randoms[0] % 4] * context.betPerLine;
  return video::firstReels(size + 2);
}

// --- 4022 and 4023: scatter kinds that a reel counts once ---

// The cell a reel counts: the first of its rows that holds one of the kinds
// (tested in order within a row), and that kind's index; kind -1 for none.
struct CountedCell {
  int kind = -1;
  int row = 0;
};

CountedCell countedCell(const video::Window& window, int reel, std::span<const uint32_t> kinds) {
  for (int row = 0; row < video::kRows; ++row)
    for (size_t k = 0; k < kinds.size(); ++k)
      if (window.cells[row][reel] & kinds[k]) return {int(k), row};
  return {};
}

// --- 4022: three scatter kinds ---

void threeKinds4022(const Spin& spin, EvaluationContext& context) {
  static constexpr uint32_t kKinds[3] = {0x40, 0x80, 0x100};
  int counts[3] = {};
  uint16_t countedCells[3] = {};  // of each kind
  int any = 0;
  for (int reel = 0; reel < video::kReels; ++reel) {
    CountedCell cell = countedCell(spin.window, reel, kKinds);
    if (cell.kind < 0) continue;
    ++counts[cell.kind];
    countedCells[cell.kind] |= video::cellBit(reel, cell.row);
    ++any;
  }
  // Each kind pays into its own field, the mixed kinds into the fourth.
  uint32_t* fields[4] = {&context.featureValue, &context.featureCount, &context.featureWords[0],
                         &context.featureWords[1]};
  struct Rule {
    int kind;  // 3 = any kind
    int reels;
    uint32_t times;
  };
  static constexpr Rule kRules[] = {{0, 5, 400}, {1, 5, 300}, {2, 5, 200}, {3, 5, 50},
                                    {0, 4, 40},  {1, 4, 30},  {2, 4, 20},  {3, 4, 5}};
  for (const Rule& rule : kRules) {
    int count = rule.kind == 3 ? any : counts[rule.kind];
    if (count != rule.reels) continue;
    *fields[rule.kind] = rule.times * spin.totalBet();
    context.featureCells =
        rule.kind == 3 ? uint16_t(countedCells[0] | countedCells[1] | countedCells[2]) : countedCells[rule.kind];
    return;
  }
}

// --- 4023: two scatter kinds with a joining symbol on reel 1 ---

void joinedKinds4023(const Spin& spin, EvaluationContext& context) {
  static constexpr uint32_t kKinds[2] = {0x1, 0x2};
  int counts[2] = {};
  uint16_t countedCells[2] = {};  // of each kind
  CountedCell ofReel5;
  for (int reel = 0; reel < video::kReels; ++reel) {
    CountedCell cell = countedCell(spin.window, reel, kKinds);
    if (cell.kind < 0) continue;
    ++counts[cell.kind];
    countedCells[cell.kind] |= video::cellBit(reel, cell.row);
    if (reel == video::kReels - 1) ofReel5 = cell;
  }
  int joinRow = video::rowShowing(spin.window, 0, 0x400);
  bool joined = ofReel5.kind >= 0 && joinRow >= 0;
  if (joined) ++counts[ofReel5.kind];
  static constexpr uint32_t kBase[2][3] = {{3, 15, 75}, {2, 10, 50}};
  uint32_t base = 0;
  int paidKind = -1;
  for (int kind = 0; kind < 2; ++kind)
    if (counts[kind] >= 3) base = kBase[kind][counts[kind] - 3], paidKind = kind;
  base *= spin.totalBet();
  if (base == 0) return;
  context.featureCells = countedCells[paidKind];
  if (!joined) {
    context.totalWin += base;
    return;
  }
  // The joining symbol and the reel 5 cell it joins multiply the pay.
  context.featureCells |= video::cellBit(0, joinRow) | video::cellBit(video::kReels - 1, ofReel5.row);
  uint32_t m = spin.randoms[0] % 3 + 2;
  (ofReel5.kind == 0 ? context.featureValue : context.featureCount) = m * base;
}

}  // namespace

Features featuresOf(uint32_t id) {
  switch (id) {
    case 4007: return {nullptr, nullptr, pickBonus4007};
    case 4008: return {nullptr, lineBonus4008, scatter4008};
    case 4009: return {lineBonus4009, nullptr, scatterPicks4009};
    case 4010: return {doublingBonus4010, nullptr, scatterOnly<0x20, 5, 40, 150>};
    case 4011: return {nullptr, nullptr, bonusOrScatter4011};
    case 4012: return {nullptr, nullptr, reportedBonus4012};
    case 4013:
    case 4018: return {nullptr, nullptr, scatterPrizes};
    case 4014: return {nullptr, nullptr, scatterMultiplied4014};
    case 4015: return {nullptr, nullptr, bonus4015};
    case 4016: return {nullptr, nullptr, scatterPicks4016};
    case 4017: return {prizeBonus, nullptr, scatterOnly<0x2, 10, 60, 300>};
    case 4019: return {nullptr, lineBonus4019, scatterOnly<0x1, 5, 25, 150>};
    case 4020: return {nullptr, nullptr, bonus4020};
    case 4021: return {prizeBonus, nullptr, scatterOnly<0x4, 10, 80, 400>};
    case 4022: return {nullptr, nullptr, threeKinds4022};
    case 4023: return {nullptr, nullptr, joinedKinds4023};
    case 4024: return {nullptr, nullptr, scatterOnly<0x1, 5, 25, 200>};
    case 4025: return {nullptr, nullptr, scatterOnly<0x100, 5, 50, 500>};
    default: return {};
  }
}

}  // namespace reelhostNS::groupFour
