/*
 * Turns a record's stops into the visible three-row grid, picks the number a model counts as its
 * coins, and finds a model's entry by id across the groups.
 */
#include "classicTable.h"

namespace reelhostNS::classic {

Grid gridOf(const ReelStop* strips, int reels, const int16_t* stops) {
  Grid grid{};
  for (int p = 0; p < kPositions; ++p)
    for (int row = 0; row < 3; ++row) grid.cells[row][p] = kAny;
  for (int reel = 0; reel < reels; ++reel) {
    auto at = [&](int stop) {
      // The remainder keeps the sign of the stop: stop 0 minus 1 stays -1 and becomes 21, the last
      // of the 22 stops.
      int s = stop % kReelStops;
      return strips[reel * kReelStops + (s < 0 ? s + kReelStops : s)].symbolBits;
    };
    grid.cells[0][reel] = at(stops[reel]);
    grid.cells[1][reel] = at(stops[reel] - 1);
    grid.cells[2][reel] = at(stops[reel] + 1);
  }
  return grid;
}

uint32_t coinsOf(const ModelEntry& m, uint32_t coinsBet, uint32_t linesPlayed, uint32_t betPerLine) {
  switch (m.bet) {
    case BetField::lines: return linesPlayed;
    case BetField::betPerLine: return betPerLine;
    case BetField::coins: break;
  }
  return coinsBet;
}

const ModelEntry* findClassicModel(uint32_t id) {
  const ModelEntry* found = nullptr;
  forEachClassicModel([&](const ModelEntry& e) {
    if (e.id == id) found = &e;
  });
  return found;
}

}  // namespace reelhostNS::classic
