#include "groupFourPresets.h"

#include <algorithm>
#include <array>

#include "groupFourTable.h"
#include "videoFeatures.h"

namespace reelhostNS::groupFour {

namespace {

constexpr int kNinthLine = 8;

std::span<const video::Payline> nineLines() { return video::lineSet(video::LineSetId::standardNine); }

// --- 4001: the top row pays 10000 on the ninth line; a bonus on reels 1-3 ---

video::LinePay linePay4001(const video::LineSymbols& line, int n) {
  static const video::LinePayTable table = video::videoPayTable(4001);
  video::LinePay pay = video::scanPayTable(table, line);
  if (pay.top && n == kNinthLine) pay.pay = 10000;
  return pay;
}

constexpr uint32_t kBonusSymbol4001 = 0x1;

// The bonus pays the sum of a prize set times the total bet; the set is
// drawn by the reels from reel 1 on that show 0x1 (three, four or five).
uint32_t consecutiveBonus4001(int reels, const video::Randoms& r) {
  static constexpr uint32_t kFour[2] = {10 + 15, 15 + 10};
  static constexpr uint32_t kFive[6] = {10 + 15 + 75, 10 + 10 + 15, 15 + 10 + 75,
                                        15 + 75 + 10, 75 + 15 + 10, 75 + 10 + 15};
  switch (reels) {
    case 3: return 3;
    case 4: return kFour[r.values[0] % 2];
    case 5: return kFive[r.values[0] % 6];
    default: return 0;
  }
}

// --- 4002 and 4003: scatters that win free spins --------------------------

constexpr uint32_t kScatter4002 = 0x800;
constexpr uint32_t kScatter4003 = 0x1000;

// The cells carrying the mask on the run of `reels` reels from reel 1.
uint16_t cellsOfRun(const video::Window& w, uint32_t mask, int reels) {
  return video::cellsCarrying(w, mask, (1u << reels) - 1);
}

// 4002: the scatter reels from reel 1 on; three or more win free spins with
// a multiplier of one more than the randoms[0..4] that divide by 6 (10 for
// all five).
void scatter4002(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  static constexpr uint32_t kPays[video::kReels + 1] = {0, 0, 1, 5, 10, 50};
  static constexpr uint32_t kSpins[video::kReels + 1] = {0, 0, 0, 10, 20, 30};
  int run = video::reelsFromFirst(w, kScatter4002);
  c.totalWin += kPays[run] * video::totalBet(c);
  c.featureCells = kPays[run] != 0 ? cellsOfRun(w, kScatter4002, run) : 0;
  c.freeSpinsWon = kSpins[run];
  c.featureValue = 0;
  if (c.freeSpinsWon == 0) return;
  uint32_t sixes = 0;
  for (int i = 0; i < 5; ++i) sixes += r.values[i] % 6 == 0 ? 1 : 0;
  c.featureValue = sixes == 5 ? 10 : sixes + 1;
}

// 4003: scatter reels anywhere; three or more win ten free spins.
void scatter4003(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  static constexpr uint32_t kPays[video::kReels + 1] = {0, 0, 2, 5, 20, 100};
  static constexpr uint32_t kMultipliers[3] = {2, 3, 5};
  int count = video::scatterCount(w, kScatter4003);
  c.totalWin += kPays[count] * video::totalBet(c);
  c.featureCells = kPays[count] != 0 ? video::cellsCarrying(w, kScatter4003) : 0;
  c.freeSpinsWon = count >= 3 ? 10 : 0;
  c.featureValue = count >= 3 ? kMultipliers[r.values[0] % 3] : 0;
}

// 4003's base and free-spin tables (the second, searched in free spins only).
const video::LineRules& rules4003(int table) {
  static const std::array<video::LineRules, 2> rules = [] {
    video::LineRules base = video::tableRules(4003, video::LineSetId::fifteen);
    base.second = {};
    video::LineRules free = base;
    free.first = video::videoPayTable(4003, 1);
    return std::array<video::LineRules, 2>{base, free};
  }();
  return rules[table];
}

// --- 4004: three tables in turn; the top value counts in the first only ---

video::LinePay linePay4004(const video::LineSymbols& line) {
  static const video::LinePayTable tables[3] = {video::videoPayTable(4004, 0), video::videoPayTable(4004, 1),
                                                video::videoPayTable(4004, 2)};
  for (const video::LinePayTable& table : tables) {
    video::LinePay pay = video::scanPayTable(table, line);
    if (pay.pay != 0) return pay;
  }
  return {};
}

constexpr uint32_t kBonusSymbol4004 = 0x800;

// --- 4005 and 4006: coin tables -----------------------------------------------

const CoinTable& table4005() {
  static const CoinTable table = coinTable({0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}, {{{5000, 12000}, {400, 900}, {250, 600}}});
  return table;
}

// 0x4 is 4006's bonus symbol and pays no line.
const CoinTable& table4006() {
  static const CoinTable table = coinTable({0x1, 0x2, 0x8, 0x10, 0x20, 0x40, 0x80}, {{{5000, 12000}, {400, 900}, {250, 600}}});
  return table;
}

void payCoinLines(const CoinTable& table, const video::Window& w, EvaluationContext& c) {
  video::payEachLine(nineLines(), w, c, [&](const video::LineSymbols& line, int) {
    return video::scanCoinTable(table, line, c.betPerLine);
  });
}

// 4006's line bonus, at three credits a line only: the first line that pays
// nothing and carries 0x4 on reels 1-3 draws a prize in credits from the
// table its reels 4 and 5 choose (key, prize; the first key above the draw).
constexpr uint32_t kBonusSymbol4006 = 0x4;
constexpr int16_t kPrizes4006[3][14] = {
    {5, 1000, 12, 500, 30, 300, 47, 250, 68, 200, 90, 150, 100, 100},     // reel 4 without 0x4
    {10, 2000, 19, 1000, 29, 600, 47, 500, 68, 400, 90, 300, 100, 200},   // reel 4 only
    {5, 5000, 15, 3000, 31, 1000, 49, 800, 69, 600, 90, 500, 100, 400}};  // reels 4 and 5

// The prize goes to featureValue, and the bonus symbols of the line that
// started it (on the reels that chose its table) to featureCells.
void lineBonus4006(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  c.featureValue = 0;
  c.featureCells = 0;
  if (c.betPerLine != 3) return;
  auto lines = nineLines();
  size_t played = std::min<size_t>(c.linesPlayed, lines.size());
  for (size_t n = 0; n < played; ++n) {
    if (c.lineWins[n] != 0) continue;
    int size = video::lineBonusSize(video::lineSymbols(w, lines[n]), kBonusSymbol4006);
    if (size == 0) continue;
    c.featureValue = static_cast<uint32_t>(video::weightedRow(kPrizes4006[size - 1], 2, r.values[0] % 100)[1]);
    c.featureCells = video::lineCells(lines[n], video::firstReels(size + 2));
    return;
  }
}

}  // namespace

void payReportedBonus(const video::Window& window, uint32_t bonusSymbol, EvaluationContext& context) {
  constexpr unsigned kReels135 = 0b10101;
  context.featureValue = 0;
  context.featureCells = 0;
  if (!video::showsOnReels(window, bonusSymbol, kReels135)) return;
  uint64_t limit = uint64_t(kReportedBonusLimit) * video::totalBet(context);
  context.featureValue = static_cast<uint32_t>(std::min<uint64_t>(context.requestBonus, limit));
  if (context.featureValue != 0) context.featureCells = video::cellsCarrying(window, bonusSymbol, kReels135);
}

CoinTable coinTable(const std::array<uint32_t, 7>& kinds, const std::array<std::array<uint32_t, 2>, 3>& tops) {
  constexpr int kMix = 7;  // the last three kinds in any mix
  struct Step {
    int kind;
    int length;
    uint32_t pay;  // at one credit; the three top rows take theirs from tops
  };
  static constexpr Step kSteps[27] = {
      {0, 5, 0},   {0, 4, 0},   {1, 5, 0},   {2, 5, 200}, {3, 5, 150}, {4, 5, 100},   {5, 5, 75},
      {0, 3, 60},  {6, 5, 50},  {2, 4, 50},  {1, 4, 40},  {3, 4, 40},  {4, 4, 30},    {5, 4, 25},
      {1, 3, 20},  {6, 4, 20},  {2, 3, 15},  {3, 3, 12},  {kMix, 5, 10}, {4, 3, 10},  {5, 3, 8},
      {6, 3, 5},   {0, 2, 5},   {kMix, 4, 4}, {kMix, 3, 2}, {1, 2, 2},  {2, 2, 1}};
  CoinTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const Step& step = kSteps[i];
    uint32_t mask = step.kind == kMix ? kinds[4] | kinds[5] | kinds[6] : kinds[step.kind];
    video::CoinPayRow& row = table[i];
    for (int reel = 0; reel < video::kReels; ++reel) row.mask[reel] = reel < step.length ? mask : video::kAnySymbol;
    if (i < tops.size()) {
      row.pay[0] = 0, row.pay[1] = tops[i][0], row.pay[2] = tops[i][1];
    } else {
      for (uint32_t bet = 1; bet <= video::kCoinColumns; ++bet) row.pay[bet - 1] = bet * step.pay;
    }
  }
  return table;
}

uint32_t oneCreditPay(const CoinTable& table, const video::LineSymbols& line) {
  return video::scanCoinTable(table, line, 1).pay;
}

void evaluate4001(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  video::payEachLine(nineLines(), w, c, [&](const video::LineSymbols& line, int n) {
    video::LinePay pay = linePay4001(line, n);
    return video::LinePay{pay.pay * c.betPerLine, pay.top, pay.reels};
  });
  int reels = video::reelsFromFirst(w, kBonusSymbol4001);
  c.featureValue = consecutiveBonus4001(reels, r) * video::totalBet(c);
  c.featureCells = reels >= 3 ? cellsOfRun(w, kBonusSymbol4001, reels) : 0;
  c.totalWin += c.featureValue;
}

uint32_t linePayOf4001(const video::LineSymbols& line, int n) { return linePay4001(line, n).pay; }

void evaluate4002(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  static const video::LineRules rules = video::tableRules(4002, video::LineSetId::standardNine);
  video::evaluateLines(rules, w, c);
  scatter4002(w, r, c);
}

uint32_t linePayOf4002(const video::LineSymbols& line, int) {
  static const video::LineRules rules = video::tableRules(4002, video::LineSetId::standardNine);
  return video::payLine(rules, line).pay;
}

void evaluate4003(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  video::evaluateLines(rules4003(0), w, c);
  scatter4003(w, r, c);
}

void evaluateFreeSpin4003(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  video::evaluateLines(rules4003(1), w, c);
  scatter4003(w, r, c);
}

uint32_t linePayOf4003(const video::LineSymbols& line, int) { return video::payLine(rules4003(0), line).pay; }

void evaluate4004(const video::Window& w, const video::Randoms&, EvaluationContext& c) {
  video::payEachLine(nineLines(), w, c, [&](const video::LineSymbols& line, int) {
    video::LinePay pay = linePay4004(line);
    return video::LinePay{pay.pay * c.betPerLine, pay.top, pay.reels};
  });
  payReportedBonus(w, kBonusSymbol4004, c);
  c.totalWin += c.featureValue;
}

uint32_t linePayOf4004(const video::LineSymbols& line, int) { return linePay4004(line).pay; }

void evaluate4005(const video::Window& w, const video::Randoms&, EvaluationContext& c) {
  payCoinLines(table4005(), w, c);
  c.featureValue = 0;
}

uint32_t linePayOf4005(const video::LineSymbols& line, int) { return oneCreditPay(table4005(), line); }

void evaluate4006(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  payCoinLines(table4006(), w, c);
  lineBonus4006(w, r, c);
  c.totalWin += c.featureValue;
}

uint32_t linePayOf4006(const video::LineSymbols& line, int) { return oneCreditPay(table4006(), line); }

}  // namespace reelhostNS::groupFour
