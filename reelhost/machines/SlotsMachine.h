#pragma once
// The base of every machine model: reel strips, forced-outcome tables, the
// spin that draws a record ahead of play, and the helpers that the models'
// pay rules and layouts share. The play handler and a model exchange the bet
// and the result through the one EvaluationContext.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machineData.h"
#include "messageRecords.h"
#include "qRandom.h"
#include "sharedMeters.h"

namespace reelhostNS {

namespace video {

constexpr int kReels = 5;

// The window row that a pay line crosses on each reel: 0 the stop, 1 the
// stop - 1 (above it), 2 the stop + 1 (below it).
struct Payline {
  int8_t rows[kReels];
};

}  // namespace video

// The most pay lines a model pays, each with its own line win.
constexpr int kMaxLineWins = 25;

// The records of one play whose strips and held reels an evaluation
// reports: more than the longest run takes (7002's 1500 free spins and the
// record that starts them); records beyond it are not reported.
constexpr int kMostReportedRecords = 1600;

// The reel set a record was drawn on.
enum class RecordStrips : uint8_t { main = 0, second = 1 };

// The evaluation state shared by the play handler and the models. Only one
// evaluation runs at a time.
struct EvaluationContext {
  uint32_t coinsBet;
  uint32_t linesPlayed;
  uint32_t betPerLine;
  uint32_t totalWin;
  uint32_t topAwardHit;
  uint32_t progressiveHit;
  uint32_t progressiveAmount;
  // Set by the play while the player is on the practice wallet: a jackpot
  // is paid from the meter, but the meter all players share goes on.
  uint32_t practicePlay;
  uint32_t freeSpinsWon;
  uint32_t featureValue;
  uint32_t featureFlag;
  uint32_t featureCount;
  uint32_t requestBonus;
  uint32_t reelChoice;
  uint32_t randomDrawA;  // random values of the record for the pay rules of some models
  uint32_t randomDrawB;
  uint32_t featureWords[5];
  uint32_t symbolGrid[3][5];  // row 0 the stop, row 1 the stop - 1, row 2 the stop + 1
  uint32_t lineWins[kMaxLineWins];
  uint32_t spinRandoms[15];
  uint32_t featurePositions[5];
  uint8_t lineWinDetails[300];
  uint32_t bonusWin;      // a feature win of some video models
  uint32_t heldReels[5];  // 1 for each reel held through a respin
  // The win depends on the player's bonus choices (play commands 130-139):
  // an interactive bonus awaits them.
  uint32_t bonusChoicesUsed;
  // The reels (bit r for reel r) whose cells on line n stood on the pay row
  // that paid it, 0 when the model's line pay names no row. A row's reel that
  // takes any symbol is no paying cell.
  uint8_t linePayingReels[kMaxLineWins];
  // The stop each reel's cell on the line was read from, relative to the
  // record's stop (+1 the stop below, -1 the one above): a model that moves
  // a symbol onto the line reads it there, and the reel rests on that stop
  // to show it.
  int8_t movedStops[5];
  // The window's cells whose symbols paid or won a feature off the lines
  // (scatters, triggers), bit 3 x reel + row with the rows of symbolGrid;
  // 0 for none.
  uint16_t featureCells;
  // The pay line (from 0) whose cells won the progressive jackpot, -1 for
  // none: the jackpot is paid in place of that line's pay, whose cells
  // linePayingReels names.
  int8_t progressiveLine;
  // Of each record the play took, from its first: the strips it was drawn
  // on (RecordStrips) and the reels held through it (bit r for reel r). The
  // reels rest on those strips, and a held reel does not spin: it keeps
  // the stop it showed for the record before. recordsReported counts the
  // records taken, those past kMostReportedRecords unreported.
  uint8_t recordStrips[kMostReportedRecords];
  uint8_t recordHeldReels[kMostReportedRecords];
  uint32_t recordsReported;
};

// The next record of the play has been taken: it is reported as drawn on
// the main strips with no reel held until its model says otherwise.
inline void reportNextRecord(EvaluationContext& context) {
  uint32_t index = context.recordsReported++;
  if (index >= kMostReportedRecords) return;
  context.recordStrips[index] = uint8_t(RecordStrips::main);
  context.recordHeldReels[index] = 0;
}
// What the model says of the record it evaluates, the last one taken.
inline void reportRecord(EvaluationContext& context, RecordStrips strips, uint32_t heldReels) {
  if (context.recordsReported == 0 || context.recordsReported > kMostReportedRecords) return;
  context.recordStrips[context.recordsReported - 1] = uint8_t(strips);
  context.recordHeldReels[context.recordsReported - 1] = uint8_t(heldReels & 0x1F);
}

extern EvaluationContext evaluationContext;

// The one generator of all machine draws, created by the server object.
extern qSh::qRandom* machineRandom;

// A Park-Miller state must lie in 1..2^31-2: 0 and 2^31-1 freeze the
// generator. Seeds outside that range are folded into it.
uint32_t validMachineSeed(uint32_t seed);
// Creates (or re-seeds) machineRandom with validMachineSeed(seed).
void startMachineRandom(uint32_t seed);
void stopMachineRandom();

// Seconds of the calendar clock, the unit of the progressive clocks.
uint32_t currentTime();

// What a free spin keeps from the record that started its run: the stops,
// and the starting spin's featureCount (how many reels some models hold).
struct FreeSpinHold {
  int16_t stops[5];
  uint32_t featureCount;
};

class SlotsMachine {
 public:
  SlotsMachine();
  SlotsMachine(SlotsMachine const&) = delete;
  SlotsMachine& operator=(SlotsMachine const&) = delete;
  // Tells the shared meters that the model object goes.
  virtual ~SlotsMachine();

  // A new layout record owned by the caller (freeMachineLayout).
  virtual MachineLayout* buildLayout(uint32_t cachedLayoutVersion) = 0;
  // The layout a client gets: the model's, with its family's machine
  // screen placed in it (placeScreen); null as buildLayout.
  MachineLayout* screenLayout(uint32_t cachedLayoutVersion);
  // A new zero-filled record from qMemory::malloc, owned by the caller;
  // null when it cannot be allocated.
  virtual SpinRecord* spin(bool forcedOutcomes, int32_t* spinCount);
  // Turns the record's stops into symbols and writes the result into
  // evaluationContext.
  virtual void evaluate(const SpinRecord* record) = 0;
  virtual void resetProgressiveClock() {}
  virtual uint32_t getProgressiveClock() { return currentTime(); }
  virtual uint32_t getProgressiveBase() { return 0; }
  virtual void selectReelSet(int /*set*/) {}
  // The reel sets selectReelSet takes, 0 to reelSetCount() - 1. A model
  // with one set ignores the reel-set command.
  virtual int reelSetCount() const { return 1; }
  // Models whose free spins the play runs at once, on the next records of
  // the queue: true when the last evaluate's freeSpinsWon starts such a run.
  virtual bool playsFreeSpinRuns() const { return false; }
  // One free spin of such a run; totalWin holds its win.
  virtual void evaluateFreeSpin(const SpinRecord& /*record*/, const FreeSpinHold& /*hold*/) {}
  // A bonus choice of the player (play command words, w[0] 130-139) for the
  // next evaluation; models without interactive bonuses ignore it.
  virtual void handleBonusRequest(const int32_t* /*words*/, int /*count*/) {}
  // What the player builds up on the model from spin to spin (8016's bonus
  // meter), counted in credits of the coin value and wallet it was built
  // at: the player sets it aside when either changes and gives it back when
  // they come back, so it is paid only at the value it was earned at.
  using CarriedValue = std::array<uint32_t, 2>;
  virtual CarriedValue carriedValue() const { return {}; }
  virtual void setCarriedValue(CarriedValue /*value*/) {}

  // The picture the layout gives a stop showing the symbol, 0xFFFF for
  // none: what the second strips' symbols show on the reels.
  virtual uint16_t symbolPicture(uint32_t /*symbolBits*/) const { return 0xFFFF; }

  // The symbol bits at a stop, wrapped into the reel (-1 is the last stop).
  uint32_t symbolAt(int reel, int stop) const;
  // The same on the strips of the set named.
  uint32_t symbolAt(RecordStrips set, int reel, int stop) const;
  int pickWeightedStop(int reel);
  int pickStopShowing(int reel, const uint32_t* masks, uint32_t* shown);
  int findWinCombo(const uint32_t* masks) const;
  void stopsForWinCombo(int index, SpinRecord* record);
  void forceWinCategory(int category, SpinRecord* record);
  void countWinCategories();
  // Sets the record's stops to show the preset row, reel by reel.
  void forcePresetRow(int row, SpinRecord* record);

  uint32_t machineId = 0;
  // What the model shares with every player of it: the game server's
  // meters, set by the server when it creates the model; nothing shared
  // for a model on its own.
  SharedMeters* sharedMeters = &unsharedMeters();
  const ReelStop* strips = nullptr;
  // The strips the model draws some free spins on, shaped as `strips`
  // (their lengths and stride); null for a model with one reel set.
  const ReelStop* secondStrips = nullptr;
  uint16_t reelCount = 0;
  const uint32_t* reelLengths = nullptr;
  uint32_t stripStride = 0;
  uint16_t maxBet = 0;
  uint16_t lineCount = 0;
  // The pay lines the model pays, in line order, over its first
  // payLineReels reels: the game client draws, labels and frames exactly
  // these. Empty for a model that pays no lines.
  std::span<const video::Payline> payLines;
  uint16_t payLineReels = 0;
  const uint32_t* presetTable = nullptr;  // presetRows rows of reelCount masks
  uint32_t presetRows = 0;
  const WinCombo* winCombos = nullptr;
  uint32_t winComboCount = 0;
  uint32_t combosPerCategory[4] = {};
  // The combination rows of each category in table order, counted as
  // combosPerCategory counts them, so that a forced category finds its row
  // without walking the table.
  std::vector<uint32_t> combosOfCategory[4];
  double topPay = 0;
  uint32_t comboSymbolMask = 0xFFFFFFFF;
  uint32_t freeSpinCount = 0;

 private:
  int stopForRule(int reel, int stop, uint32_t rule);
};

// 2 for pay >= 50, 3 for 10 <= pay < 50, 4 below.
int payCategory(double pay);
// The picture of the first entry whose bits equal symbolBits exactly; 0xFFFF when none does.
uint16_t pictureForSymbol(uint32_t symbolBits, const SymbolPicture* table, int count);
// One bit of mask, avoiding the bits of used where possible, chosen at random.
uint32_t pickOneSymbol(uint32_t mask, uint32_t used);
bool reelMasksMatch(const uint32_t* masks, const WinCombo* combo, int reelCount);
// The weighted-pick search of the bonus code: keys[i * stride], ascending.
const uint16_t* stridedUpperBound(const uint16_t* keys, int count, int stride, int16_t key);
int bitCount(uint32_t bits);
int lowestBitIndex(uint32_t bits);
void freeMachineLayout(MachineLayout* layout);

// The memory of a machine's layout: a zeroed record, its reel array and one
// stop array per reel (stopCounts[r] stops on reel r, at most five reels).
struct LayoutParts {
  MachineLayout* layout = nullptr;
  ReelLayout* reels = nullptr;
  std::array<ReelStopLayout*, 5> stops{};
};
// Nothing, with nothing left allocated, when memory runs out.
std::optional<LayoutParts> allocateLayoutParts(std::span<const uint32_t> stopCounts);
// The parts for the machine's own reels.
std::optional<LayoutParts> allocateLayoutParts(const SlotsMachine& machine);

}  // namespace reelhostNS
