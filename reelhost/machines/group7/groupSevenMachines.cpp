/*
 * Connects the rule functions of models 7001, 7002 and 7003 to the common slot machine interface.
 * A constructor points the base class at the model's strips, lines and presets; a spin yields a
 * record of stops and random values; evaluate turns the stops into a window, runs the rules and
 * writes the outcome to the shared evaluationContext. Later steps read that context: the meter
 * payment of 7001 and the free-spin run of 7002 work only after evaluate has filled it for the
 * same spin. Wins are added to context.totalWin, so it has to be reset between spins.
 */
#include "groupSevenMachines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "freeSpinsAheadRules.h"
#include "miniGamesRules.h"
#include "groupSevenLayout.h"
#include "layoutLists.h"
#include "prizeLineRules.h"
#include "qMemory.h"

namespace reelhostNS {

namespace {

// Symbols 0x1 to 0x2000 show pictures 33 to 46 in bit order.
constexpr SymbolPicture kPrizeLinePictures[] = {
    {0x1, 33},   {0x2, 34},   {0x4, 35},   {0x8, 36},    {0x10, 37},   {0x20, 38},   {0x40, 39},
    {0x80, 40},  {0x100, 41}, {0x200, 42}, {0x400, 43},  {0x800, 44},  {0x1000, 45}, {0x2000, 46},
};

const groupSeven::LayoutValues kPrizeLineLayout = {
    .machineId = 7003, .word2 = 0, .word3 = -1, .word7 = 0, .word8 = -1,
    .pictureCount = 123, .buttonCount = 24, .numberCount = 9,
    .maxCoinsPerLine = 10, .lineCount = prizeLine::kLines,
    .reelKind = 0, .reelIndex = -1,
    .windows = {{85, 213}, {107, 267}, {137, 345}}, .stopHeights = {71, 89, 115},
    .pictures = kPrizeLinePictures,
};

// Symbols 0x1 to 0x800 show pictures 81 to 92 in bit order, the pick
// symbol 93 and the two scatters 122 and 123.
constexpr SymbolPicture kFreeSpinsAheadPictures[] = {
    {0x1, 81},   {0x2, 82},   {0x4, 83},   {0x8, 84},    {0x10, 85},   {0x20, 86},    {0x40, 87}, {0x80, 88},
    {0x100, 89}, {0x200, 90}, {0x400, 91}, {0x800, 92},  {0x1000, 93}, {0x2000, 122}, {0x4000, 123},
};
// The layout carries the base strips only: the multiplier 0x8000, which
// stands on the free-spin strips alone, has its picture (the crown) beside
// the table.
constexpr SymbolPicture kMultiplierPicture = {0x8000, 124};

const groupSeven::LayoutValues kFreeSpinsAheadLayout = {
    .machineId = 7002, .word2 = 9, .word3 = 3, .word7 = 9, .word8 = 6,
    .pictureCount = 119, .buttonCount = 24, .numberCount = 11,
    .maxCoinsPerLine = 10, .lineCount = freeSpinsAhead::kLines,
    .reelKind = 1, .reelIndex = 513,
    .windows = {{78, 216}, {98, 270}, {124, 348}}, .stopHeights = {72, 90, 116},
    .pictures = kFreeSpinsAheadPictures,
};

// Copies only the reels the model has; columns beyond them keep what they held.
void fillSymbolGrid(const video::Window& window, int reels) {
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < reels; ++reel) evaluationContext.symbolGrid[row][reel] = window.cells[row][reel];
}

}  // namespace

// --- Model 7001 ---

namespace {

// Symbols 0x1 to 0x800 show pictures 144 to 155 in bit order.
constexpr SymbolPicture kMiniGamesPictures[] = {
    {0x1, 144},   {0x2, 145},   {0x4, 146},   {0x8, 147},   {0x10, 148},  {0x20, 149},
    {0x40, 150},  {0x80, 151},  {0x100, 152}, {0x200, 153}, {0x400, 154}, {0x800, 155},
};

const groupSeven::LayoutValues kMiniGamesLayout = {
    .machineId = 7001, .word2 = 0, .word3 = -1, .word7 = 0, .word8 = -1,
    .pictureCount = 94, .buttonCount = 24, .numberCount = 5,
    .maxCoinsPerLine = 5, .lineCount = miniGames::kLines,
    .reelKind = 1, .reelIndex = 169,
    .windows = {{74, 220}, {92, 276}, {118, 354}}, .stopHeights = {73, 92, 118},
    .pictures = kMiniGamesPictures,
};

}  // namespace

mchN7001::mchN7001() {
  machineId = miniGames::kMachineId;
  reelCount = miniGames::kReels;
  strips = miniGames::kMainStrips;
  reelLengths = miniGames::kReelLengths;
  stripStride = miniGames::kStride;
  maxBet = miniGames::kMaxBet;
  lineCount = miniGames::kLines;
  payLines = miniGames::kPaylines;
  payLineReels = miniGames::kReels;
  presetTable = miniGames::kPresetRows;
  presetRows = kPresetRowsFull;
}

MachineLayout* mchN7001::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  // One static set of meter elements, as every player of the model sees the same meters.
  static ProgressiveBarLayout meters[miniGames::kMeters];
  // The meters are read once for the whole loop, so all elements show values from the same
  // reading.
  miniGames::Meters values = sharedMeters->miniGameMeters();
  for (int k = 0; k < miniGames::kMeters; ++k) {
    meters[k] = ProgressiveBarLayout{};
    meters[k].head = layoutElement(1, 175, static_cast<int16_t>(3501 + k), 500, 8);
    meters[k].startValue = values[static_cast<size_t>(k)];
    meters[k].lastValue = 0;
  }
  return groupSeven::buildLayout(kMiniGamesLayout, {strips, reelLengths, stripStride, miniGames::kReels}, meters);
}

void mchN7001::evaluate(const SpinRecord* record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = video::windowOf(*this, *record);
  fillSymbolGrid(window, miniGames::kReels);
  std::array<int32_t, miniGames::kGames * miniGames::kMiniReelsPerGame> randoms{};
  // The rules take one random value per mini reel of each game, so the record must carry at least
  // kGames * kMiniReelsPerGame of them.
  std::copy_n(record->randoms, randoms.size(), randoms.begin());
  miniGames::SpinResult spin = miniGames::evaluateSpin(window, {context.linesPlayed, context.betPerLine}, randoms, miniGames::kMiniReels);
  context.topAwardHit = spin.topAward ? 1 : 0;
  context.progressiveHit = 0;
  spin.lines.publishTo(context);
  std::copy(spin.miniSymbols.begin(), spin.miniSymbols.end(), context.spinRandoms);
  // The wins are stored unsigned, and a game that pays from its meter keeps the marker kNotPaid in
  // that form. payClaimedMeters casts the word back to find it.
  for (int game = 0; game < miniGames::kGames; ++game) context.featureWords[game] = static_cast<uint32_t>(spin.miniWins[game]);
  context.featureCells = spin.featureCells;
  context.totalWin += spin.totalWin;
}

void mchN7001::recordPlay(uint32_t totalBet) { sharedMeters->growMiniGameMeters(totalBet); }

// Pays the meters of the games that evaluate marked kNotPaid, at most the claimed amount: with
// marked meters at 700 and 500 and a claim of 1000, the sum 1200 is cut to 1000. A claim of zero
// or less returns before any meter is touched. In practice play the amount is worked out the same
// way, but no meter is flagged for a restart.
uint32_t mchN7001::payClaimedMeters(int32_t claimed, bool practice) {
  if (claimed <= 0) return 0;
  miniGames::Meters values = sharedMeters->miniGameMeters();
  // Summed in 64 bits so that several large meters cannot wrap before the cut to the claim.
  uint64_t won = 0;
  std::array<bool, miniGames::kMeters> restarting{};
  for (int game = 0; game < miniGames::kGames; ++game) {
    if (static_cast<int32_t>(evaluationContext.featureWords[game]) != miniGames::kNotPaid) continue;
    won += values[static_cast<size_t>(game)];
    restarting[static_cast<size_t>(game)] = !practice;
  }
  sharedMeters->restartMiniGameMeters(restarting);
  return static_cast<uint32_t>(std::min<uint64_t>(won, static_cast<uint32_t>(claimed)));
}

// Makes a record with chosen stops. An argument that matches no preset leaves the stops at 0 from
// the memset, while the random values are drawn in either case.
SpinRecord* mchN7001::makePresetSpin(int32_t argument) {
  auto* record = static_cast<SpinRecord*>(qSh::qMemory::malloc(sizeof(SpinRecord)));
  if (!record) return nullptr;
  std::memset(record, 0, sizeof(SpinRecord));
  for (auto& value : record->randoms) value = static_cast<int32_t>(machineRandom->rand(0));
  for (const miniGames::PresetSpin& preset : miniGames::kPresetSpins)
    if (preset.argument == argument) std::copy_n(preset.stops, miniGames::kReels, record->stops);
  // Has to follow the random fill above, which would otherwise overwrite these fixed values.
  if (argument == 9) std::copy(miniGames::kRowZeroRandoms.begin(), miniGames::kRowZeroRandoms.end(), record->randoms);
  return record;
}

// --- Model 7002 ---

namespace {

video::Window freeSpinWindow(const int16_t* stops) {
  return video::windowOf(freeSpinsAhead::kFreeSpinStrips, freeSpinsAhead::kStride, freeSpinsAhead::kReelLengths, stops,
                         freeSpinsAhead::kReels);
}

freeSpinsAhead::Bet currentBet() {
  return {evaluationContext.linesPlayed, evaluationContext.betPerLine};
}

}  // namespace

mchN7002::mchN7002() {
  machineId = freeSpinsAhead::kMachineId;
  reelCount = freeSpinsAhead::kReels;
  strips = freeSpinsAhead::kBaseStrips;
  secondStrips = freeSpinsAhead::kFreeSpinStrips;
  reelLengths = freeSpinsAhead::kReelLengths;
  stripStride = freeSpinsAhead::kStride;
  maxBet = freeSpinsAhead::kMaxBet;
  lineCount = freeSpinsAhead::kLines;
  payLines = freeSpinsAhead::kPaylines;
  payLineReels = freeSpinsAhead::kReels;
  presetTable = freeSpinsAhead::kPresetRows;
  presetRows = kPresetRowsFull;
}

// Draws a stop in proportion to its weight by searching the running totals. If the first stop
// weighs 10 and the next 1, the totals are 10 and 11: draws 0 to 9 give stop 0 and draw 10 gives
// stop 1.
int mchN7002::pickFreeStop(int reel) {
  const ReelStop* stops = freeSpinsAhead::kFreeSpinStrips + reel * freeSpinsAhead::kStride;
  int length = static_cast<int>(freeSpinsAhead::kReelLengths[reel]);
  uint32_t drawn = static_cast<uint32_t>(machineRandom->rand(stops[length - 1].cumulativeWeight));
  for (int s = 0; s < length; ++s)
    if (stops[s].cumulativeWeight >= drawn + 1) return s;
  // Keeps the result a valid stop should no total reach the draw.
  return length - 1;
}

// Draws the next record, from the base strips while no free spins are owed and from the free-spin
// strips otherwise. freeSpinCount is kept here at drawing time, ahead of the evaluation, so
// records must be played in the order they were drawn: the base record that starts the run, then
// its free spins.
SpinRecord* mchN7002::spin(bool forcedOutcomes, int32_t* spinCount) {
  if (freeSpinCount == 0) {
    SpinRecord* record = SlotsMachine::spin(forcedOutcomes, spinCount);
    if (record && freeSpinsAhead::startsFreeSpins(video::windowOf(*this, *record)))
      freeSpinCount += freeSpinsAhead::kFreeSpinsAwarded;
    return record;
  }
  // A free-spin record: forced outcomes play no part in it.
  auto* record = static_cast<SpinRecord*>(qSh::qMemory::malloc(sizeof(SpinRecord)));
  if (!record) return nullptr;
  std::memset(record, 0, sizeof(SpinRecord));
  for (auto& value : record->randoms) value = static_cast<int32_t>(machineRandom->rand(0));
  for (int reel = 0; reel < freeSpinsAhead::kReels; ++reel) record->stops[reel] = static_cast<int16_t>(pickFreeStop(reel));
  // The award is added before this spin is taken off. A last free spin that starts a new award
  // goes 1 + 15 - 1 = 15, and the next call stays on the free-spin strips.
  if (freeSpinsAhead::startsFreeSpins(freeSpinWindow(record->stops))) freeSpinCount += freeSpinsAhead::kFreeSpinsAwarded;
  --freeSpinCount;
  return record;
}

void mchN7002::evaluate(const SpinRecord* record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = video::windowOf(*this, *record);
  fillSymbolGrid(window, freeSpinsAhead::kReels);
  freeSpinsAhead::SpinResult spin =
      freeSpinsAhead::evaluateBaseSpin(window, currentBet(), static_cast<uint32_t>(record->randoms[0]));
  spin.lines.publishTo(context);
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = spin.featureValue;
  context.featureCount = spin.featureCount;
  // Reported on its own: evaluateBaseSpin leaves this pay out of totalWin.
  context.bonusWin = spin.scatterWin;
  context.featureCells = spin.featureCells;
  context.totalWin += spin.totalWin;
  // Clears the factor left by an earlier free spin, since freeSpinMultiplier would still return
  // it.
  multiplier_ = 1;
}

// Evaluates one record of a run. The stops count on the free-spin strips, so the window is not
// read through the machine's own strips, which are the base ones. The factor is only stored; the
// caller applies it to the whole sum.
void mchN7002::evaluateDrawnFreeSpin(const SpinRecord& record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = freeSpinWindow(record.stops);
  fillSymbolGrid(window, freeSpinsAhead::kReels);
  freeSpinsAhead::SpinResult spin = freeSpinsAhead::evaluateFreeSpin(window, currentBet());
  spin.lines.publishTo(context);
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = 0;
  context.featureCount = spin.featureCount;
  context.bonusWin = spin.scatterWin;
  context.featureCells = spin.featureCells;
  context.totalWin += spin.totalWin;
  multiplier_ = spin.multiplier;
}

uint16_t mchN7002::symbolPicture(uint32_t symbolBits) const {
  if (symbolBits == kMultiplierPicture.symbolBits) return kMultiplierPicture.pictureId;
  return pictureForSymbol(symbolBits, kFreeSpinsAheadPictures, static_cast<int>(std::size(kFreeSpinsAheadPictures)));
}

MachineLayout* mchN7002::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  return groupSeven::buildLayout(kFreeSpinsAheadLayout, {strips, reelLengths, stripStride, freeSpinsAhead::kReels});
}

// Plays the free spins owed by the base spin just evaluated, taking the records from nextRecord.
// Another model, or a spin without an award, returns an unplayed run. The context ends up holding
// the last free spin, so the run's total has to be taken from run.win.
DrawnFreeSpins playDrawnFreeSpins(SlotsMachine& machine, const std::function<bool(SpinRecord&)>& nextRecord) {
  DrawnFreeSpins run;
  EvaluationContext& context = evaluationContext;
  auto* model = dynamic_cast<mchN7002*>(&machine);
  if (!model || context.featureCount == 0) return run;
  run.played = true;
  // The sum starts with the base spin's win, so later multipliers raise that too. A base win of 50
  // and a free spin of 30 with factor 2 make (50 + 30) * 2 = 160.
  run.win = context.totalWin;
  uint32_t remaining = context.featureCount;
  SpinRecord record{};
  // nextRecord comes last in the test, so no record is drawn once the run is over or at its limit.
  // A false return ends the run with the sum so far.
  while (remaining > 0 && run.spins < freeSpinsAhead::kMostFreeSpins && nextRecord(record)) {
    reportRecord(context, RecordStrips::second, 0);
    // evaluateDrawnFreeSpin adds to totalWin; without the reset each spin would count the earlier
    // ones again.
    context.totalWin = 0;
    model->evaluateDrawnFreeSpin(record);
    run.win = freeSpinsAhead::compoundRunWin(run.win, context.totalWin, model->freeSpinMultiplier());
    remaining = remaining + context.featureCount - 1;
    ++run.spins;
  }
  return run;
}

// --- Model 7003 ---

mchN7003::mchN7003() {
  machineId = prizeLine::kMachineId;
  reelCount = prizeLine::kReels;
  maxBet = prizeLine::kMaxBet;
  lineCount = prizeLine::kLines;
  payLines = prizeLine::kPaylines;
  payLineReels = prizeLine::kReels;
  presetTable = prizeLine::kPresetRows;
  presetRows = kPresetRowsFull;
  // Sets the strips, lengths and stride, which the lines above leave out.
  selectReelSet(0);
}

int mchN7003::reelSetCount() const { return prizeLine::kReelSetCount; }

// The three table values belong together and change together, as a stride from another set would
// misplace every reel after the first. An index out of range keeps the current set.
void mchN7003::selectReelSet(int set) {
  if (set < 0 || set >= prizeLine::kReelSetCount) return;
  const prizeLine::ReelSet& chosen = prizeLine::kReelSets[set];
  strips = chosen.strips;
  reelLengths = chosen.lengths;
  stripStride = chosen.stride;
  selected_ = set;
}

void mchN7003::evaluate(const SpinRecord* record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = video::windowOf(*this, *record, prizeLine::kReels);
  fillSymbolGrid(window, prizeLine::kReels);
  prizeLine::SpinResult spin = prizeLine::evaluateSpin(window, context.linesPlayed, context.betPerLine,
                                                       static_cast<uint32_t>(record->randoms[0]));
  spin.lines.publishTo(context);
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = spin.prizeLine ? 1 : 0;
  // The shared fields carry other meanings in this model: featureCount holds the scatter's pay,
  // not a number of spins, featureValue is a flag for the prize line, and bonusWin is the prize.
  context.featureCount = spin.scatterWin;
  context.bonusWin = spin.prize;
  context.featureCells = spin.featureCells;
  context.totalWin += spin.totalWin;
}

MachineLayout* mchN7003::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  // The layout shows set 0 whichever set is selected.
  const prizeLine::ReelSet& shown = prizeLine::kReelSets[0];
  return groupSeven::buildLayout(kPrizeLineLayout, {shown.strips, shown.lengths, shown.stride, prizeLine::kReels});
}

// Returns a new object that the caller owns, or null both for an id outside this group and when
// memory runs out.
SlotsMachine* newGroupSevenModel(uint32_t id) {
  switch (id) {
    case miniGames::kMachineId: return new (std::nothrow) mchN7001();
    case freeSpinsAhead::kMachineId: return new (std::nothrow) mchN7002();
    case prizeLine::kMachineId: return new (std::nothrow) mchN7003();
    default: return nullptr;
  }
}

}  // namespace reelhostNS
