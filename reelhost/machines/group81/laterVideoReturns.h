#pragma once
// Return to player and hit rate of the video models 8111-8120 at a number
// of lines. One line's pay is integrated exactly over the strips (every line
// crosses independent, uniformly drawn cells), a line bonus game entering at
// its mean, which a long seeded run of the game alone gives; a seeded
// simulation of whole plays, free-spin runs included, adds what the steps
// after the lines, the expanding wilds and the free spins add. Both simulated
// parts count in the 99 % interval.

#include <cstdint>

#include "laterVideoRules.h"

namespace reelhostNS::laterVideo {

struct ReturnFigure {
  double rtp = 0;        // per credit bet
  double halfWidth = 0;  // of the 99 % interval
  double hitRate = 0;    // plays that win anything
  uint64_t plays = 0;
};

// The mean pay of the first `lines` lines per credit on a line, bonus games
// at their means, model 8116's expanding wilds included: each reel's cell on
// the line and whether the reel shows the wild are drawn together, reel by
// reel.
struct LineExpectation {
  double meanPay = 0;
  double halfWidth = 0;  // of the 99 % interval that the bonus means carry
};
LineExpectation expectedLinePay(const ModelSpec& model, const Reels& reels, uint32_t lines);

// Simulates `plays` plays at `lines` lines and one credit per line.
ReturnFigure simulateReturn(const ModelSpec& model, const Reels& reels, uint32_t lines, uint64_t plays,
                            uint64_t seed, const LineExpectation& line);

// One play: the spin of the stops and randoms, then its free-spin run with
// the records `draw` makes. Returns the whole win.
template <typename DrawRecord>
uint32_t playWithRun(const ModelSpec& model, const Reels& reels, const int16_t* stops, const Randoms& randoms, Bet bet,
                     DrawRecord&& draw) {
  SpinResult first = evaluateSpin(model, windowAt(reels, stops), bet, randoms);
  uint32_t win = first.totalWin;
  if (!hasFreeSpinRun(model) || first.freeSpinsWon == 0) return win;
  unsigned held = heldReels(model, first.featureCount);
  for (uint32_t spin = 0; spin < first.freeSpinsWon; ++spin) {
    int16_t next[video::kReels] = {};
    Randoms nextRandoms{};
    draw(next, nextRandoms);
    win += evaluateFreeSpin(model, reels, next, stops, held, bet, nextRandoms).totalWin;
  }
  return win;
}

}  // namespace reelhostNS::laterVideo
