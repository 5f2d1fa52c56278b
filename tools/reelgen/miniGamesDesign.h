#pragma once
// The reel designer of model 7001: the main strips (the preset spins' stops
// pinned to what they show), the fifteen mini reels (preset spin 9's random
// values landing every game on its first row), the preset rows and the
// exact return table.

#include <cstdint>
#include <string>
#include <vector>

#include "groupSevenStrips.h"
#include "miniGamesTables.h"

namespace reelgen::groupSeven {

struct MiniGamesDesign {
  std::vector<Strip> main;
  std::vector<std::vector<reelhostNS::miniGames::MiniReelStop>> miniReels;  // 15 reels of 22 entries
  std::vector<uint32_t> presets;
  std::string returnRows;
};

MiniGamesDesign designMiniGames();

}  // namespace reelgen::groupSeven
