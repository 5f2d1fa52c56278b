#pragma once
// The reel designer of model 7002: the base and free-spin strips, the preset
// rows and the return table (the base spin exact, the free-spin runs by a
// seeded simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "groupSevenStrips.h"

namespace reelgen::groupSeven {

struct FreeSpinsAheadDesign {
  std::vector<Strip> base, freeSpins;
  std::vector<uint32_t> presets;  // 100 rows of five masks
  std::string returnRows;         // "model lines return hit interval runs" rows
};

// With the checked-in group 7 return table (when checking), the line counts
// between one and all are re-checked by shorter runs against their recorded
// figures instead of simulated in full.
FreeSpinsAheadDesign designFreeSpinsAhead(const std::string& checkedIn);

}  // namespace reelgen::groupSeven
