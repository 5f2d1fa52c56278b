#pragma once
// Model 7003, the four-reel machine with two reel sets and a prize line:
// its pay rows, prize table, pay lines and the designed strips of both
// reel sets. Data only; prizeLineRules.h runs it.

#include <array>
#include <cstdint>
#include <span>

#include "machineData.h"
#include "videoLines.h"

namespace reelhostNS::prizeLine {

using video::LinePayRow;
using video::Payline;

constexpr uint32_t kMachineId = 7003;
constexpr int kReels = 4;
constexpr int kLines = 25;
constexpr uint16_t kMaxBet = 250;

constexpr uint32_t kWild = 0x1;
constexpr uint32_t kPrizeSymbol = 0x400;
// Scatters and what each cell showing one counts.
constexpr uint32_t kScatterSmall = 0x800;   // counts 1
constexpr uint32_t kScatterMiddle = 0x1000; // counts 2
constexpr uint32_t kScatterLarge = 0x2000;  // counts 5
constexpr uint32_t kSpecialSymbols = kPrizeSymbol | kScatterSmall | kScatterMiddle | kScatterLarge;

// The pay of the prize row (four prize symbols): the line pays a prize
// drawn from kPrizeTable instead of a pay of its own.
constexpr uint32_t kPrizeRowPay = 0xFFFFFFFF;

// 24 rows searched from the first; only reels 0-3 of each mask are read.
extern const std::array<LinePayRow, 24> kPayRows;
extern const std::array<int16_t, 40> kPrizeTable;
extern const std::array<Payline, kLines> kPaylines;

// Reel set 0 (48, 48, 48, 45 stops in a stride of 48) and reel set 1 (four
// reels of 50): designed by reelgen, cumulative weights filled in.
struct ReelSet {
  const ReelStop* strips;
  const uint32_t* lengths;
  uint32_t stride;
};
constexpr int kReelSetCount = 2;
extern const ReelSet kReelSets[kReelSetCount];
// 100 rows of four masks; row 0 is four wilds, the top award.
extern const uint32_t kPresetRows[kPresetRowsFull * kReels];

}  // namespace reelhostNS::prizeLine
