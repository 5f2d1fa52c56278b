#pragma once
// The clocks of the progressive jackpots, kept by the game server. All
// players of a model share its clock; the clocks persist in the clock file
// between loads of the module (pairs of little-endian u32: machine id,
// clock).

#include <cstdint>
#include <string>

#include "progressiveJackpots.h"

namespace reelhostNS {

// The stored clock of the model, or now when the file, the pair or a
// plausible clock (after noon on 1 September 2001, local standard time, and
// before now) is missing.
uint32_t readProgressiveClock(std::string const& path, uint32_t machineId, uint32_t now);
// Rewrites the file (atomically) with this pair first and every other id
// once after it, the later of duplicate pairs winning. Ids of models
// without a jackpot write nothing.
bool writeProgressiveClock(std::string const& path, uint32_t machineId, uint32_t clock);

// The module's clocks: loaded when the server starts, changed by the
// models, saved within a second of a change.
void loadProgressiveClocks(std::string const& path, uint32_t now);
uint32_t getProgressiveClockOf(uint32_t machineId);
// Sets the clock and marks it for saving.
void setProgressiveClockOf(uint32_t machineId, uint32_t clock);
// A jackpot was paid: the meter restarts now, and the clock is written at
// once so that a crash cannot pay the same jackpot twice.
void restartProgressiveClock(uint32_t machineId, uint32_t now);
// A model object being destroyed: a meter past its limit restarts at its
// base; the clock is written at once.
void closeProgressiveClock(uint32_t machineId, uint32_t now);
// Writes the clocks changed since they were last written.
void flushProgressiveClocks();

}  // namespace reelhostNS
