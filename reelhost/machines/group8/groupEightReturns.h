#pragma once
// Return to player and hit rate of the group 8 members at a number of lines,
// one credit a line, with the best bonus choices a client can make. What the
// pay rows pay on a line is integrated exactly over the strips (every line
// crosses independent, uniformly drawn cells, so every line has the same
// mean); a seeded simulation of whole plays, the free spins they earn
// included, adds what the line bonuses and features add. The simulated part
// gives the 99 % interval.

#include <cstdint>

#include "groupEightRules.h"
#include "machineData.h"

namespace reelhostNS::groupEight {

struct ReturnFigure {
  double rtp = 0;        // per credit bet
  double halfWidth = 0;  // of the 99 % interval
  double hitRate = 0;    // plays that win anything, their free spins included
  uint64_t plays = 0;
};

// The mean of what the pay rows pay on one line, per credit on the line,
// with the units of a unit-paid bonus that the line makes due at their mean
// value.
double expectedRowPay(const MemberSpec& member, const ReelStop* strips);

// The mean value of one unit of the member's unit-paid bonus at the best
// choices (per credit a line) and the standard error of that mean (0 where
// it is exact).
struct UnitValue {
  double mean = 0;
  double standardError = 0;
};
UnitValue meanUnitValue(const MemberSpec& member);

// Simulates `plays` paid plays at `lines` lines and one credit a line.
// Free spins are played on freeSpinStrips when given (model 8004's second set).
ReturnFigure simulateReturn(const MemberSpec& member, const ReelStop* strips, uint32_t lines, uint64_t plays,
                            uint64_t seed, double rowPayPerLine, const ReelStop* freeSpinStrips = nullptr);

// The most free spins one paid play may chain in the simulation; a design
// that reaches it is rejected, since its free spins would never end.
constexpr uint32_t kLongestFreeSpinChain = 10000;

}  // namespace reelhostNS::groupEight
