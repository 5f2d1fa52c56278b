#include "groupFiveModels.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "groupFourPresets.h"
#include "videoFeatures.h"

namespace reelhostNS::groupFive {

namespace {

std::span<const video::Payline> nineLines() { return video::lineSet(video::LineSetId::standardNine); }

constexpr unsigned kReels135 = 0b10101;
constexpr unsigned kReels234 = 0b01110;
constexpr unsigned kReels123 = 0b00111;

// A line paid from the model's table at the context's bet.
template <uint32_t Model>
void payTableLines(const video::Window& w, EvaluationContext& c) {
  static const video::LinePayTable table = video::videoPayTable(Model);
  video::payEachLine(nineLines(), w, c, [&](const video::LineSymbols& line, int) {
    video::LinePay pay = video::scanPayTable(table, line);
    return video::LinePay{pay.pay * c.betPerLine, pay.top, pay.reels};
  });
}

// A run of adjacent scatter reels: 2, 3, 4 or 5 reels pay 2, 10, 20 or 100
// times the total bet (both models). A run that pays shows its cells.
void payScatterRun(const video::Window& w, uint32_t scatter, EvaluationContext& c) {
  static constexpr uint32_t kRunPays[video::kReels + 1] = {0, 0, 2, 10, 20, 100};
  unsigned run = video::longestRun(video::showingReels(w, scatter));
  uint32_t pays = kRunPays[std::popcount(run)];
  c.totalWin += pays * video::totalBet(c);
  if (pays != 0) c.featureCells |= video::cellsCarrying(w, scatter, run);
}

// A bonus started by the symbol on each of the reels: true, with the cells
// that started it shown, when they all show it.
bool startsBonus(const video::Window& w, uint32_t symbol, unsigned reels, EvaluationContext& c) {
  if (!video::showsOnReels(w, symbol, reels)) return false;
  c.featureCells |= video::cellsCarrying(w, symbol, reels);
  return true;
}

// --- 5001 ------------------------------------------------------------------

constexpr uint32_t kBag5001[12] = {20, 10, 8, 5, 5, 4, 4, 3, 3, 3, 2, 2};
constexpr video::LadderStep kLadder5001[] = {{11, 2}, {27, 3}, {42, 3}, {58, 4}, {72, 4},
                                            {84, 5}, {91, 6}, {97, 8}, {99, 10}};
constexpr uint32_t kLadderLast5001 = 25;

// k = 2-5 picks, one more on a draw whose odds fall as k rises; each pick
// takes a value from the bag without putting it back.
uint32_t pickBonus5001(const video::Randoms& r) {
  uint32_t k = r.values[3] % 4 + 2;
  uint32_t extra = r.values[2];
  bool onePickMore = k == 2 ? extra % 7 == 0 : k == 3 ? extra % 4 == 0 : k == 4 ? extra % 3 == 0 : extra % 14 < 5;
  int picks = static_cast<int>(k + (onePickMore ? 1 : 0));
  return video::pickFromBag(kBag5001, picks, std::span(r.values).subspan(4));
}

// --- 5002 ------------------------------------------------------------------

constexpr uint32_t kStages5002[4][5] = {{4, 5, 6, 2, 15}, {3, 5, 8, 2, 16}, {4, 8, 12, 2, 24}, {5, 10, 15, 2, 30}};
constexpr uint32_t kStopValue = 2;
constexpr uint32_t kThirdBonus5002[6][3] = {{3, 4, 7}, {4, 5, 8}, {5, 6, 9}, {4, 5, 10}, {5, 8, 12}, {6, 10, 15}};
constexpr uint32_t kStageSymbol5002 = 0x2000;
constexpr int kNinthLine = 8;
constexpr uint32_t kTopPay5002 = 10000;

uint32_t stageBonus5002(const video::Randoms& r) {
  uint32_t total = 0;
  for (int n = 1; n <= 4; ++n)
    total += stageWorth(kStages5002[n - 1], r.values[3 * n], r.values[3 * n + 1], r.values[3 * n + 2]);
  static constexpr uint32_t kSets[2][3] = {{3, 4, 5}, {3, 5, 10}};
  uint32_t multiplier = r.values[15] % 5 <= 2 ? 2 : kSets[r.values[16] % 2][r.values[17] % 3];
  return total * multiplier;
}

const groupFour::CoinTable& table6007() {
  static const groupFour::CoinTable table =
      groupFour::coinTable({0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}, {{{7500, 20000}, {500, 1000}, {300, 600}}});
  return table;
}

}  // namespace

uint32_t stageWorth(const uint32_t (&start)[5], uint32_t r0, uint32_t r1, uint32_t r2) {
  uint32_t v[5] = {start[0], start[1], start[2], start[3], start[4]};
  uint32_t stageValue = start[4];
  std::swap(v[r0 % 5], v[4]);
  std::swap(v[r1 % 4], v[3]);
  std::swap(v[r2 % 3], v[2]);
  uint32_t p1 = v[4], p2 = v[3], p3 = v[2];
  if (p1 == kStopValue || p1 == stageValue) return p1;
  if (p2 == kStopValue) return p1 + kStopValue;
  if (p2 == stageValue) return stageValue;
  if (p3 == kStopValue) return p1 + p2 + kStopValue;
  if (p3 == stageValue) return stageValue;
  return p1 + p2 + p3;
}

void evaluate5001(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  payTableLines<5001>(w, c);
  c.featureCells = 0;
  payScatterRun(w, 0x800, c);
  c.featureValue = startsBonus(w, 0x1000, kReels135, c) ? pickBonus5001(r) * video::totalBet(c) : 0;
  c.featureCount = startsBonus(w, 0x2000, kReels234, c)
                       ? video::ladderPrize(kLadder5001, kLadderLast5001, r.values[1] % 100) * video::totalBet(c)
                       : 0;
  c.totalWin += c.featureValue + c.featureCount;
}

uint32_t linePayOf5001(const video::LineSymbols& line, int) {
  static const video::LinePayTable table = video::videoPayTable(5001);
  return video::scanPayTable(table, line).pay;
}

void evaluate5002(const video::Window& w, const video::Randoms& r, EvaluationContext& c) {
  payTableLines<5002>(w, c);
  // The jackpot: a top row (pay 10000) on the ninth line wins the meter in
  // place of the line's pay; the top flag stays as the line set it.
  c.progressiveHit = c.linesPlayed > kNinthLine && c.betPerLine != 0 &&
                     c.lineWins[kNinthLine] == kTopPay5002 * c.betPerLine;
  c.progressiveLine = c.progressiveHit ? int8_t(kNinthLine) : int8_t(-1);
  if (c.progressiveHit) {
    // The line's cells stay named: the jackpot stands on them.
    c.totalWin -= c.lineWins[kNinthLine];
    c.lineWins[kNinthLine] = 0;
  }
  // The first played line whose reels 1-3 carry the stage symbol starts the
  // stage bonus, whatever it pays.
  int stageLine = video::firstLineShowing(w, nineLines(), c.linesPlayed,
                                          {kStageSymbol5002, kStageSymbol5002, kStageSymbol5002, 0, 0});
  c.featureCount = stageLine != 0 ? stageBonus5002(r) * c.betPerLine : 0;
  // No row takes the stage symbol, so its line pays and draws nothing: the
  // line's cells on reels 1-3 are shown as those of a win off the lines.
  c.featureCells = stageLine != 0 ? video::lineCells(nineLines()[stageLine - 1], kReels123) : 0;
  payScatterRun(w, 0x1000, c);
  c.featureValue = startsBonus(w, 0x4000, kReels234, c)
                       ? kThirdBonus5002[r.values[2] % 6][r.values[0] % 3] * video::totalBet(c)
                       : 0;
  c.totalWin += c.featureValue + c.featureCount;
}

// The ninth line's top pays the jackpot, no credits.
uint32_t linePayOf5002(const video::LineSymbols& line, int n) {
  static const video::LinePayTable table = video::videoPayTable(5002);
  uint32_t pay = video::scanPayTable(table, line).pay;
  return n == kNinthLine && pay == kTopPay5002 ? 0 : pay;
}

void evaluate6007(const video::Window& w, const video::Randoms&, EvaluationContext& c) {
  video::payEachLine(nineLines(), w, c, [&](const video::LineSymbols& line, int) {
    return video::scanCoinTable(table6007(), line, c.betPerLine);
  });
}

uint32_t linePayOf6007(const video::LineSymbols& line, int) { return groupFour::oneCreditPay(table6007(), line); }

}  // namespace reelhostNS::groupFive
