#pragma once
// The rules of the video models 8111-8120 as pure functions of the symbol
// window, the bet and the record's random values: the line loop with each
// model's form of line pay, the scatter step, the bonus games started by a
// pay line or by symbols on fixed reels, and the free spins. The server's
// models, the reel designer and the return tables all call these.

#include <array>
#include <cstdint>

#include "laterVideoTables.h"
#include "machineData.h"

namespace reelhostNS::laterVideo {

using video::LineSymbols;
using video::Window;
using Randoms = std::array<uint32_t, kRandoms>;

using video::Bet;

struct SpinResult {
  uint32_t totalWin = 0;
  uint32_t lineWins[kMaxLines] = {};
  uint8_t lineReels[kMaxLines] = {};  // of each paying line: the reels (bit r) its pay row names
  uint32_t featureCount = 0;
  uint32_t freeSpinsWon = 0;  // written by the free-spin models only
  // The cells of the scatters that paid and the symbols that started a
  // bonus or free spins off the lines, bit 3 x reel + row
  // (EvaluationContext::featureCells).
  uint16_t featureCells = 0;
};

// The strips of a model: reel r's stop s is strips[r * stride + s].
struct Reels {
  const ReelStop* strips;
  uint32_t stride;
  const uint16_t* lengths;
  int count;
};

// The window of the stops: row 0 the stop, row 1 the stop - 1, row 2 the
// stop + 1, wrapped into each reel.
Window windowAt(const Reels& reels, const int16_t* stops);

// One spin: the lines 1 to bet.lines (never beyond the model's set), then the
// steps after the lines.
SpinResult evaluateSpin(const ModelSpec& model, const Window& window, Bet bet, const Randoms& randoms);

// The win of one line (already x bet per line), its bonus game included
// unless `randoms` is null; `spin` receives the free-spin trigger of model
// 8119. wildReels (bit r for reel r) are model 8116's expanding wild reels.
// paidReels (when given) receives the reels whose cells the paying row names.
uint32_t linePay(const ModelSpec& model, const LineSymbols& line, Bet bet, const Randoms* randoms,
                 unsigned wildReels, SpinResult& spin, uint8_t* paidReels = nullptr);

// Model 8116's wild reels of the window: bit r when reel r (1-3) shows the
// wild in any row; 0 for the other models.
unsigned expandingWildReels(const ModelSpec& model, const Window& window);
// The first pay row that the line's symbols meet, null for none.
const CodedPayRow* firstMatch(const ModelSpec& model, const LineSymbols& line);
// The bonus game a row starts on a line (credits at one per line), and
// whether the row starts one.
bool startsLineBonus(const ModelSpec& model, const CodedPayRow& row);
uint32_t lineBonus(const ModelSpec& model, const CodedPayRow& row, const Randoms& randoms, uint32_t betPerLine);

// --- Free spins ---

// True for the models that play a free-spin run inside the play.
bool hasFreeSpinRun(const ModelSpec& model);
// The reels a free spin keeps from the run's starting record (bit r for
// reel r), given the featureCount of the starting spin.
unsigned heldReels(const ModelSpec& model, uint32_t featureCount);
// One free spin: the held reels from the starting stops, the others from the
// record's; the win counts three times in model 8111.
SpinResult evaluateFreeSpin(const ModelSpec& model, const Reels& reels, const int16_t* recordStops,
                            const int16_t* startStops, unsigned held, Bet bet, const Randoms& randoms);

// --- Bonus games (credits, already scaled by the bet) ---

uint32_t pickBonus8112(const Randoms& r, uint32_t totalBet);
uint32_t columnBonus8113(const Randoms& r, uint32_t totalBet);
uint32_t ladderBonus8113(const Randoms& r, uint32_t betPerLine);
uint32_t prizeDraw8114(const Randoms& r, uint32_t totalBet);
uint32_t levelBonus8114(const Randoms& r, int n, uint32_t betPerLine);
uint32_t stagesBonus8116(const Randoms& r, uint32_t totalBet);
// One stage of 8116's game: a value shown first, the sum of the values when
// the collect tile comes first, 0 when the end tile does.
uint32_t playStage8116(const Randoms& r, int stage);
uint32_t pickBonus8117(const Randoms& r, int n, uint32_t betPerLine);
uint32_t prizeBonus8117(const Randoms& r, int n, uint32_t betPerLine);
uint32_t pickBonus8118(const Randoms& r, uint32_t betPerLine);
uint32_t boardBonus8120(const Randoms& r, uint32_t betPerLine);

// 8120's board: tile values, kCollect, kPlusTwo or kPlusThree.
constexpr int32_t kCollect = -1;
constexpr int32_t kPlusTwo = -2;
constexpr int32_t kPlusThree = -3;
std::array<int32_t, 11> buildBoard8120(const Randoms& r);

}  // namespace reelhostNS::laterVideo
