#pragma once
// Exact figures of a classic model: every weighted stop combination, and for
// each the random values of the record that its rules read, each range of
// them weighted by its exact probability (randoms are uniform over the
// generator's 1 to 2^31 - 2). A model's free spins are integrated exactly:
// their value is the expected win of one spin at the full bet.

#include <cstdint>
#include <functional>
#include <vector>

#include "classicTable.h"

namespace reelhostNS::classic {

struct Figures {
  double returnToPlayer = 0;  // per unit bet
  double hitRate = 0;
  double variance = 0;        // of the pay per unit bet
};

// The ranges of one random value that the rules tell apart.
struct RandomRanges {
  uint32_t modulus = 0;
  std::vector<uint32_t> starts;       // the first residue of each range
  std::vector<double> probabilities;
};
using RandomPlan = std::array<RandomRanges, kRandoms>;

RandomPlan randomPlanOf(const PayScheme& scheme);

// Calls f(outcome, probability) for every distinct outcome of the grid over
// the random values the rules read.
void forEachOutcome(const PayScheme& scheme, const RandomPlan& plan, const Grid& grid, uint32_t coins,
                    const std::function<void(const Outcome&, double)>& f);

// The expected win of one spin (credits) and its other figures, at a bet.
Figures enumerateFigures(const ModelEntry& entry, const ReelStop* strips, uint32_t coins);

// Figures at every bet from one coin (or line) to the full bet.
std::vector<Figures> enumerateEveryBet(const ModelEntry& entry, const ReelStop* strips);

// The free spins a trigger starts, played at the full bet, and the factor
// their summed wins are paid with.
constexpr uint32_t kFreeSpinFactor = 3;

}  // namespace reelhostNS::classic
