#pragma once
// Model 7001, the five-reel machine with a small three-reel game behind
// each main reel: its line pay rows, pay lines, the fifteen mini reels and
// the five mini pay tables, and the designed main strips. Data only;
// miniGamesRules.h runs it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machineData.h"
#include "videoLines.h"

namespace reelhostNS::miniGames {

using video::LinePayRow;
using video::Payline;

constexpr uint32_t kMachineId = 7001;
constexpr int kReels = 5;
constexpr int kLines = 20;
constexpr uint16_t kMaxBet = 100;
constexpr uint32_t kStride = 48;
constexpr uint32_t kReelLengths[kReels] = {48, 48, 48, 48, 48};

constexpr uint32_t kTopSymbol = 0x40;
// Reel k's bonus symbol is 0x80 << k; any of them is 0xF80.
constexpr uint32_t kBonusSymbols = 0xF80;
constexpr uint32_t bonusSymbolOf(int reel) { return 0x80u << reel; }
constexpr uint32_t kTopRowPay = 4000;

extern const std::array<LinePayRow, 27> kPayRows;
extern const std::array<Payline, kLines> kPaylines;

// The mini games: five games of three reels, 22 entries a reel.
constexpr int kGames = 5;
constexpr int kMiniReelsPerGame = 3;
constexpr int kMiniStops = 22;
constexpr uint32_t kMiniBlank = 0x10000000;

struct MiniReelStop {
  uint32_t symbolBits;
  uint32_t weight;
  uint32_t cumulativeWeight;
};
// Game k, reel j at [3k + j]; designed by reelgen.
extern const MiniReelStop kMiniReels[kGames * kMiniReelsPerGame][kMiniStops];
// The total weight of each mini reel.
constexpr uint32_t kMiniReelTotals[kGames * kMiniReelsPerGame] = {139, 135, 110, 115, 153, 91, 152, 152,
                                                           125, 441, 189, 189, 441, 189, 189};

struct MiniPayRow {
  uint32_t mask[kMiniReelsPerGame];
  int32_t pay;
};
// Game k's rows, searched from the first (7, 10, 48, 48 and 52 rows).
std::span<const MiniPayRow> miniPayTable(int game);

// The designed main strips (every stop weighs 1, cumulative weights filled
// in) and the 100 preset rows of five masks (rows 0-2: five, four and three
// top symbols).
extern const ReelStop kMainStrips[kReels * kStride];
extern const uint32_t kPresetRows[kPresetRowsFull * kReels];

// The preset spins of the client's preset command: their stops and, for
// argument 9, the random values that land every mini game on its row 0.
struct PresetSpin {
  int32_t argument;
  int16_t stops[kReels];
};
extern const std::array<PresetSpin, 7> kPresetSpins;
extern const std::array<int32_t, kGames * kMiniReelsPerGame> kRowZeroRandoms;

}  // namespace reelhostNS::miniGames
