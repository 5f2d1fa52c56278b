/*
 * Turns a symbol window and a bet into the wins of one spin. Both evaluators pay the lines first,
 * then add the feature wins to the total; they differ in the pay table, in the row of scatter pays
 * and in whether the free-spin scatter's pay is added. The results are returned by value and no
 * state is kept, so a caller playing a run carries the sum itself and passes it through
 * compoundRunWin after each spin.
 */
#include "freeSpinsAheadRules.h"

#include <algorithm>
#include <bit>

namespace reelhostNS::freeSpinsAhead {

namespace {

// Pays per total bet of three, four and five reels.
struct ScatterPays {
  uint32_t three, four, five;
  uint32_t forReels(int reels) const { return reels >= 5 ? five : reels == 4 ? four : reels == 3 ? three : 0; }
};
constexpr ScatterPays kFreeSpinScatterPays[2] = {{2, 5, 10}, {6, 15, 30}};  // base, free spin
constexpr ScatterPays kBonusScatterPays[2] = {{2, 20, 80}, {6, 60, 240}};

// The played lines' wins into spin.lines and spin.lineWin.
void payLines(const video::Window& window, Bet bet, const std::vector<LinePayRow>& table, SpinResult& spin) {
  video::LinePayTable pays{table, 0};
  // The clamp keeps n inside kPaylines, which has 25 entries.
  uint32_t lines = std::min<uint32_t>(bet.lines, kLines);
  for (uint32_t n = 0; n < lines; ++n) {
    video::LinePay pay = video::scanPayTable(pays, video::lineSymbols(window, kPaylines[n]), kReels);
    spin.lines.set(n, pay.pay * bet.perLine, pay.reels);
    spin.lineWin += pay.pay * bet.perLine;
  }
}

// The two scatter passes: the free-spin scatter awards the free spins and
// its pay; the bonus scatter adds its pay to the win on a hit only.
void scatterPasses(const video::Window& window, Bet bet, bool freeSpin, SpinResult& spin) {
  int freeReels = reelsShowing(window, kFreeSpinScatter);
  if (freeReels >= 3) {
    spin.featureCount = kFreeSpinsAwarded;
    spin.scatterWin = bet.total() * kFreeSpinScatterPays[freeSpin].forReels(freeReels);
    spin.featureCells |= video::cellsShowing(window, kFreeSpinScatter);
  }
  int bonusReels = reelsShowing(window, kBonusScatter);
  // No test is needed before the pay, as forReels gives 0 below three reels.
  spin.bonusScatterWin = bet.total() * kBonusScatterPays[freeSpin].forReels(bonusReels);
  spin.totalWin += spin.bonusScatterWin;
  if (bonusReels >= 3) spin.featureCells |= video::cellsShowing(window, kBonusScatter);
}

}  // namespace

int reelsShowing(const video::Window& window, uint32_t symbol) {
  int reels = 0;
  for (int reel = 0; reel < kReels; ++reel) {
    bool shows = false;
    // Several matching cells on one reel count once, because the flag is only set, not added up.
    for (const auto& row : window.cells) shows |= row[reel] == symbol;
    reels += shows;
  }
  return reels;
}

SpinResult evaluateBaseSpin(const video::Window& window, Bet bet, uint32_t pickDraw) {
  SpinResult spin;
  payLines(window, bet, basePayTable(), spin);
  spin.totalWin = spin.lineWin;
  if (reelsShowing(window, kPickSymbol) == 3) {
    // The remainder keeps any 32-bit draw inside the table. With a total bet of 50, a draw of 77
    // gives entry 2, which is 15, so the pick is worth 750.
    spin.featureValue = bet.total() * kPickTable[pickDraw % kPickTableSize];
    spin.featureCells = video::cellsShowing(window, kPickSymbol);
  } else {
    scatterPasses(window, bet, false, spin);
  }
  spin.totalWin += spin.featureValue;
  return spin;
}

SpinResult evaluateFreeSpin(const video::Window& window, Bet bet) {
  SpinResult spin;
  payLines(window, bet, freeSpinPayTable(), spin);
  spin.totalWin = spin.lineWin;
  scatterPasses(window, bet, true, spin);
  // Set, not multiplied, so the factor stays 2 however many rows match.
  for (const auto& row : window.cells)
    if (row[2] == kMultiplierSymbol) spin.multiplier = 2;
  spin.totalWin += spin.scatterWin;
  return spin;
}

bool startsFreeSpins(const video::Window& window) {
  return std::popcount(video::cellsShowing(window, kFreeSpinScatter)) >= 3;
}

uint32_t compoundRunWin(uint32_t sum, uint32_t win, uint32_t multiplier) {
  // The sum is widened to 64 bits before the addition. A sum of 60,000,000 doubled gives
  // 120,000,000 and is cut to 100,000,000.
  uint64_t next = (uint64_t(sum) + win) * multiplier;
  return static_cast<uint32_t>(std::min<uint64_t>(next, kMostRunWin));
}

}  // namespace reelhostNS::freeSpinsAhead
