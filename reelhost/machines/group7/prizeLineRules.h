#pragma once
// The evaluation of model 7003 as a pure function of the symbol window, the
// bet and the prize draw (the record's first random value), shared by the
// server's model, the reel designer and the tests.
//
// The scatter total is paid: every cell showing a scatter adds its count
// (1, 2 or 5) times the total bet to the win, as the other video machines
// pay their scatters, and the client shows it as part of the spin's win.

#include <cstdint>

#include "prizeLineTables.h"

namespace reelhostNS::prizeLine {

struct SpinResult {
  uint32_t lineWin = 0;     // the pay lines' wins, the prize line's excluded
  // Each line's win; the first prize line shows the prize, paid once.
  video::LineWinRecord lines;
  bool prizeLine = false;   // four prize symbols on a played line
  uint32_t prize = 0;       // the prize in credits when prizeLine
  uint32_t scatterWin = 0;  // the scatter total: summed counts x total bet
  uint32_t totalWin = 0;    // all three
  // The scatter cells, each of which pays, bit 3 x reel + row
  // (EvaluationContext::featureCells).
  uint16_t featureCells = 0;
};

// The first pay row the line's four symbols meet, or null.
const LinePayRow* firstRow(const video::LineSymbols& line);

// The summed scatter counts of the window's twelve cells.
uint32_t scatterCount(const video::Window& window);

// Lines 1 to `lines` at betPerLine; lines past the 25 of the set are never
// read (the play handler refuses them before this runs).
SpinResult evaluateSpin(const video::Window& window, uint32_t lines, uint32_t betPerLine, uint32_t prizeDraw);

}  // namespace reelhostNS::prizeLine
