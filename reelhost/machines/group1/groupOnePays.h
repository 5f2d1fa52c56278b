#pragma once
// Pay rules of the classic three-reel models (ids 1001-1050 and their
// re-skins). Every rule body is a pure function of the nine visible symbols
// and the coins bet, so the same code serves evaluate, the return-to-player
// enumeration and the reel designer.

#include <cstdint>

#include "SlotsMachine.h"

namespace reelhostNS::groupOne {

// Visible symbols: rows[0] the stop row, rows[1] the stop - 1, rows[2] the
// stop + 1; index [row][reel].
enum Row : int { kStopRow = 0, kRowAbove = 1, kRowBelow = 2 };
struct Window {
  uint32_t rows[3][3];
};

struct Win {
  uint32_t credits = 0;
  bool topAward = false;
  // The row each reel's cell on the line was read from, relative to the
  // stop (+1 below, -1 above): a model that moves a symbol onto the line
  // reads it there, and the reel shows it on the line by resting a stop on.
  int8_t movedRows[3] = {};
  // A multi-line model's win of each line, line n at n - 1; a single-line
  // model's one line pays the whole win and keeps none here.
  uint32_t lineCredits[9] = {};
};

// coins: the coins bet, which on the multi-line models is the lines played.
using PayBody = Win (*)(const Window& window, uint32_t coins);

// The reels (bit r) whose cells a line's pay stands on (see
// reelsOfSmallestPayingSets); 0 when the line pays nothing. `line` is a
// multi-line model's line index; a single-line model's stop line is
// kWholeWin, whose pay is the whole win.
constexpr int kWholeWin = -1;
uint8_t payingReels(PayBody body, const Window& window, uint32_t coins, int line = kWholeWin);

// The rule body of a model id (the models that share a body return the same
// function); null for an id outside group one.
PayBody payBodyFor(uint32_t modelId);

// Pay lines of the multi-line models: the row read on each reel.
extern const video::Payline kPayLines[9];

}  // namespace reelhostNS::groupOne
