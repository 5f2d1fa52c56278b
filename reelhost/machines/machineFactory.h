#pragma once
// The machine factory: a new object of a model for one player.

#include <cstdint>

namespace reelhostNS {

class SlotsMachine;

// A new model object (released with delete), or null when memory is
// exhausted. Ids this server does not know, and ids whose models are not
// built, make model 1001.
SlotsMachine* newMachine(uint32_t machineId);

}  // namespace reelhostNS
