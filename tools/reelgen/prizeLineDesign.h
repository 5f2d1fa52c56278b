#pragma once
// The reel designer of model 7003: both reel sets, the preset rows and the
// exact return table.

#include <cstdint>
#include <string>
#include <vector>

#include "groupSevenStrips.h"

namespace reelgen::groupSeven {

struct PrizeLineDesign {
  std::vector<Strip> sets[2];
  std::vector<uint32_t> presets;  // 100 rows of four masks
  std::string returnRows;         // "model set lines return hit" rows
};

PrizeLineDesign designPrizeLine();

}  // namespace reelgen::groupSeven
