#pragma once
// The progressive jackpots of the models that carry one. A meter is kept as
// a clock: the second at which it last stood at its base. Its value at time
// t is base + 5 x (t - clock) cents. The clocks themselves are the game
// server's (sharedMeters.h).

#include <cstdint>

namespace reelhostNS {

struct ProgressiveModel {
  uint32_t machineId;
  uint32_t base;   // cents
  uint32_t limit;  // cents; a meter above it restarts without a winner
};

inline constexpr int kProgressiveModelCount = 17;
// In the order in which the server reads their clocks.
extern const ProgressiveModel kProgressiveModels[kProgressiveModelCount];

// The model's entry, or null for a model without a progressive jackpot.
const ProgressiveModel* findProgressiveModel(uint32_t machineId);

// The meter in cents (unsigned 32-bit arithmetic, as the client computes it).
uint32_t progressiveMeter(uint32_t base, uint32_t clock, uint32_t now);

}  // namespace reelhostNS
