/*
 * Scores one spin of model 7001 from the window, the bet and fifteen random values. evaluateSpin
 * adds up the lines, draws a symbol for each mini reel, then asks bonusReels which games count and
 * miniGamePay what they win. Nothing is kept between calls.
 */
#include "miniGamesRules.h"

#include <algorithm>
#include <bit>

namespace reelhostNS::miniGames {

// On a reel of total 139, a value of -1 leaves the remainder -1, which becomes 138 and picks the
// entry where the running weight reaches 139.
uint32_t pickMiniStop(const MiniReelStop* stops, int32_t value) {
  auto total = static_cast<int32_t>(stops[kMiniStops - 1].cumulativeWeight);
  int32_t r = value % total;
  if (r < 0) r += total;
  for (int s = 0; s < kMiniStops; ++s)
    if (static_cast<uint32_t>(r) < stops[s].cumulativeWeight) return stops[s].symbolBits;
  return stops[kMiniStops - 1].symbolBits;
}

int miniGameRow(int game, const uint32_t* symbols) {
  std::span<const MiniPayRow> rows = miniPayTable(game);
  for (size_t i = 0; i < rows.size(); ++i) {
    const MiniPayRow& row = rows[i];
    if ((row.mask[0] & symbols[0]) && (row.mask[1] & symbols[1]) && (row.mask[2] & symbols[2]))
      return static_cast<int>(i);
  }
  return -1;
}

int32_t miniGamePay(int game, const uint32_t* symbols, Bet bet) {
  int row = miniGameRow(game, symbols);
  if (row < 0) return 0;
  // Row 0 at 20 lines of 5 gives kNotPaid; at 20 lines of 1, game 0 pays 10 x 20 = 200.
  if (row == 0 && bet.total() == kMaxBet) return kNotPaid;
  return miniPayTable(game)[static_cast<size_t>(row)].pay * static_cast<int32_t>(bet.total());
}

unsigned bonusReels(const video::Window& window) {
  unsigned reels = 0;
  for (int reel = 0; reel < kReels; ++reel)
    for (const auto& row : window.cells)
      if (row[reel] & bonusSymbolOf(reel)) reels |= 1u << reel;
  return reels;
}

SpinResult evaluateSpin(const video::Window& window, Bet bet, const std::array<int32_t, kGames * kMiniReelsPerGame>& randoms,
                        MiniReels miniReels) {
  SpinResult spin;
  video::LinePayTable table{kPayRows, kTopRowPay};
  uint32_t lines = std::min<uint32_t>(bet.lines, kLines);
  for (uint32_t n = 0; n < lines; ++n) {
    video::LinePay pay = video::scanPayTable(table, video::lineSymbols(window, kPaylines[n]), kReels);
    spin.lines.set(n, pay.pay * bet.perLine, pay.reels);
    spin.lineWin += pay.pay * bet.perLine;
    spin.topAward |= pay.top;
  }
  // Every game is drawn on every spin; the client shows them all.
  for (int i = 0; i < kGames * kMiniReelsPerGame; ++i) spin.miniSymbols[i] = pickMiniStop(miniReels[i], randoms[i]);
  unsigned counted = bonusReels(window);
  // Reels 1, 2 and 4 give 0x16, three bits, so games 1, 2 and 4 can pay while 0 and 3 are skipped.
  if (std::popcount(counted) >= 3)
    for (int game = 0; game < kGames; ++game) {
      if (!(counted & (1u << game))) continue;
      spin.miniWins[game] = miniGamePay(game, &spin.miniSymbols[3 * game], bet);
      // kNotPaid is -1 and passes this test, so a won meter marks its cells too.
      if (spin.miniWins[game] != 0) spin.featureCells |= video::cellsCarrying(window, bonusSymbolOf(game), 1u << game);
    }
  spin.totalWin = spin.lineWin;
  // Cast to unsigned and added, kNotPaid would take one credit off the total.
  for (int32_t win : spin.miniWins)
    if (win != kNotPaid) spin.totalWin += static_cast<uint32_t>(win);
  return spin;
}

}  // namespace reelhostNS::miniGames
