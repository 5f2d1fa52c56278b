#pragma once
// The video machines of groups 2 and 3 as server models: one class per
// model over its member table entry and its designed strips and presets.
// The progressive models (3001, 3004, 3006) keep their meter, clock and
// jackpot as the classic progressive models do.

#include <cstdint>
#include <functional>

#include "SlotsMachine.h"

namespace reelhostNS {

// A new object of a video model of groups 2 or 3 (new, released with
// delete), or null for another id or when memory is exhausted.
SlotsMachine* newVideoModel(uint32_t id);

// The free spins or respins that the evaluation of `triggering` just
// started (models 3012, 3015 and 3017), each on the record nextRecord
// takes from the player's queue. played is false when none were started.
struct ExtraSpinsPlayed {
  bool played = false;
  uint32_t win = 0;
};
ExtraSpinsPlayed playVideoExtraSpins(const SlotsMachine& machine, const SpinRecord& triggering,
                                     const std::function<bool(SpinRecord&)>& nextRecord);

}  // namespace reelhostNS
