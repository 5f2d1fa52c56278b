#pragma once
// The member table of the video models 8111-8120: reels, pay lines, coded
// pay rows, the scatter step, how each model pays a line and which feature
// runs after its lines, and the layout values. Data only; the rules that run
// it live in laterVideoRules.h.

#include <cstdint>
#include <span>

#include "videoLines.h"

namespace reelhostNS::laterVideo {

using video::Payline;

// A pay row: the first row whose masks each share a bit with the line's
// symbol on their reel decides the line. code is the number of symbols the
// row pays, a bonus code (13-15, 23-25, kBonusRow) or model 8120's reel set.
using video::CodedPayRow;

constexpr uint32_t kBonusRow = 0xFFFFFFFF;  // model 8120's bonus row (code -1)

// How a matched row pays.
enum class LineForm : uint8_t {
  plain,             // row pay x bet per line; bonus codes start the line bonus
  mixedWildDoubles,  // 8111: doubled when some, not all, paid symbols are the wild
  middleWildDoubles, // 8112: doubled for each middle-reel wild within the paid length
  leadingFreeSpins,  // 8119: a leading run of the free-spin symbol starts free spins
  reelMultipliers,   // 8120: x3 per 0x1 and x2 per 0x2 on the line
  expandingWilds,    // 8116: a wild anywhere on reels 1-3 makes the whole reel wild
};

// What runs after the lines, in this order.
enum class AfterLines : uint8_t {
  scatter,                // the scatter step only
  scatterThenFreeSpins,   // 8111 (by the scatter count) and 8115 (by the held symbols)
  scatterThenPickBonus,   // 8112
  scatterThenColumnBonus, // 8113
  prizeDrawThenScatter,   // 8114
  scatterThenStageBonus,  // 8116
};

enum class RandomCopy : uint8_t { none, spinRandoms, recordRandoms };

// The scatter step: reels counted when any of their three cells shows the
// symbol (exactly, or by sharing a bit), paid by count times the total bet.
struct ScatterRule {
  uint32_t symbol;
  bool exact;
  uint8_t reels;      // the reels 0..reels-1 are counted
  uint16_t pays[6];   // by the number of reels counted
};

struct LayoutValues {
  int16_t pictureCount;
  int16_t buttonCount;
  int16_t stopHeight;  // the middle display size; the others are 76 and 122
};

struct ModelSpec {
  uint32_t id;
  uint8_t reels;
  uint16_t lengths[video::kReels];
  uint16_t stride;
  std::span<const Payline> lines;
  uint16_t maxBet;
  std::span<const CodedPayRow> pays;
  RandomCopy copy;
  LineForm form;
  AfterLines after;
  ScatterRule scatter;
  uint32_t wild;  // the wild that the masks of other kinds include (0 for none)
  LayoutValues layout;
};

constexpr int kModelCount = 10;
extern const ModelSpec kModels[kModelCount];
const ModelSpec* findModel(uint32_t id);

constexpr int kLongestReel = 254;
constexpr int kMaxLines = 20;
constexpr int kRandoms = 20;
constexpr int kSpinRandoms = 15;

// --- Bonus tables ---

// 8112: the fifteen tiles of the pick board; kDoubler doubles the sum.
constexpr int32_t kDoubler = -1;
extern const int32_t kPickBoard8112[15];

// 8113: column weights (of 100) by row, values by row (the sixth column is
// the last draw's).
extern const uint8_t kColumnWeights8113[3][5];
extern const uint8_t kColumnValues8113[3][6];

// 8113's ladder: ten rows of three values and a special.
struct LadderRow {
  uint16_t values[3];
  uint8_t special;
};
extern const LadderRow kLadder8113[10];
extern const uint8_t kLadderMultipliers8113[5];

// 8114: the prize draw (weights total 154) and the levels of the line bonus.
extern const uint8_t kPrizeWeights8114[8];
extern const uint8_t kPrizes8114[8];
struct Level {
  uint8_t picks;
  uint16_t board[12];  // 0 ends the game
  uint16_t endPrizes[5];
  uint8_t endWeights[5];  // of 25
};
// Levels of bonus size n (3-5) start at kLevelStart8114[n - 3].
extern const Level kLevels8114[12];
extern const uint8_t kLevelStart8114[3];

// 8116: five stages of six tiles and the final list.
struct Stage {
  uint8_t endTiles;
  uint8_t collectTiles;
  uint8_t valueCount;
  uint8_t values[15];
};
extern const Stage kStages8116[5];
extern const uint8_t kFinalStage8116[30];

// 8117: pick boards and weighted prizes by bonus size n (3-5).
extern const uint16_t kPickBoards8117[3][10];
extern const uint8_t kPrizeWeights8117[3][5];
extern const uint16_t kPrizes8117[3][5];

// 8118: two boards of fifty values.
extern const uint8_t kBoards8118[2][50];

// 8120: the eleven value limits (of r mod 45) and their values.
extern const uint8_t kBoardLimits8120[11];
extern const uint8_t kBoardValues8120[11];

}  // namespace reelhostNS::laterVideo
