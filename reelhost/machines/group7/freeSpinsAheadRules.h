#pragma once
// The evaluation of model 7002 as pure functions of the symbol window, the
// bet and the pick draw (the record's first random value): the base game,
// a free spin, the trigger test made when a record is drawn, and the
// compounding sum of a free-spin run. The server's model, the reel designer
// and the tests all run these.
//
// The bonus scatter (0x4000) pays only when three or more reels show it: a
// miss adds nothing, whatever the free-spin scatter (0x2000) found. So the
// free-spin scatter's pay reaches the win once, in free spins only (as the
// scatter win that a free spin adds); in the base game three or more of it
// start the free spins and pay nothing themselves. A client showing the
// spin shows the bonus scatter's pay only on a hit.

#include <cstdint>

#include "freeSpinsAheadTables.h"

namespace reelhostNS::freeSpinsAhead {

struct Bet {
  uint32_t lines;
  uint32_t perLine;
  uint32_t total() const { return lines * perLine; }
};

struct SpinResult {
  uint32_t totalWin = 0;
  uint32_t lineWin = 0;
  video::LineWinRecord lines;  // each line's part of lineWin
  uint32_t featureValue = 0;  // the pick win (base game only)
  uint32_t featureCount = 0;  // free spins awarded: 15 or 0
  uint32_t scatterWin = 0;    // the free-spin scatter's pay
  uint32_t bonusScatterWin = 0;
  uint32_t multiplier = 1;    // 2 when a free spin's middle reel shows the multiplier
  // The pick symbols that started the pick, the scatters that won free
  // spins or paid, bit 3 x reel + row (EvaluationContext::featureCells).
  uint16_t featureCells = 0;
};

// Reels (of all five) with a cell equal to the symbol.
int reelsShowing(const video::Window& window, uint32_t symbol);

// A base-game spin: lines on the base table, then the pick (exactly three
// reels with the pick symbol; the scatter passes are then skipped) or the
// two scatter passes.
SpinResult evaluateBaseSpin(const video::Window& window, Bet bet, uint32_t pickDraw);
// A free spin: lines on the free-spin table, the scatter passes at the
// free-spin pays, the multiplier; the scatter win is added.
SpinResult evaluateFreeSpin(const video::Window& window, Bet bet);

// Whether a drawn window starts (or extends) free spins: three or more of
// its cells show the free-spin scatter.
bool startsFreeSpins(const video::Window& window);

// The run's sum after one more free spin: (sum + win) x multiplier, never
// past kMostRunWin, so no run of doublings can overflow.
constexpr uint32_t kMostRunWin = 100'000'000;  // credits
uint32_t compoundRunWin(uint32_t sum, uint32_t win, uint32_t multiplier);

// A run never plays more free spins than this, however often it extends.
constexpr uint32_t kMostFreeSpins = 1500;

}  // namespace reelhostNS::freeSpinsAhead
