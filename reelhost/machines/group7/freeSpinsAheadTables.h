#pragma once
// Model 7002, the five-reel machine that draws its free spins ahead: its
// pay tables (built from the table of kinds), pay lines, pick table and the
// designed base and free-spin strips. Data only; freeSpinsAheadRules.h runs
// it.

#include <array>
#include <cstdint>
#include <vector>

#include "machineData.h"
#include "videoLines.h"

namespace reelhostNS::freeSpinsAhead {

using video::LinePayRow;
using video::Payline;

constexpr uint32_t kMachineId = 7002;
constexpr int kReels = 5;
constexpr int kLines = 25;
constexpr uint16_t kMaxBet = 250;
constexpr uint32_t kStride = 48;
constexpr uint32_t kReelLengths[kReels] = {48, 32, 36, 32, 36};

constexpr uint32_t kWild = 0x2;
constexpr uint32_t kPickSymbol = 0x1000;       // base reels 0, 2 and 4 only
constexpr uint32_t kFreeSpinScatter = 0x2000;
constexpr uint32_t kBonusScatter = 0x4000;
constexpr uint32_t kMultiplierSymbol = 0x8000; // free-spin reel 2 only, once
constexpr uint32_t kSpecialSymbols = kPickSymbol | kFreeSpinScatter | kBonusScatter | kMultiplierSymbol;

constexpr uint32_t kFreeSpinsAwarded = 15;
constexpr int kPickTableSize = 75;
extern const std::array<uint8_t, kPickTableSize> kPickTable;
extern const std::array<Payline, kLines> kPaylines;

// The base table (70 rows) and the free-spin table (66 rows, every pay three
// times the base pay), in their search order.
const std::vector<LinePayRow>& basePayTable();
const std::vector<LinePayRow>& freeSpinPayTable();

// The designed strips, stride 48, cumulative weights filled in: the base
// strips weigh 1 a stop; the free-spin reel 2 weighs 10 a stop but for the
// multiplier symbol and its two neighbours (1 each).
extern const ReelStop kBaseStrips[kReels * kStride];
extern const ReelStop kFreeSpinStrips[kReels * kStride];
// 100 rows of five masks; rows 0 and 1 are five 0x1 and five 0x2.
extern const uint32_t kPresetRows[kPresetRowsFull * kReels];

}  // namespace reelhostNS::freeSpinsAhead
