#include "groupSevenMachines.h"

#include <cstring>
#include <new>

#include "freeSpinsAheadRules.h"
#include "groupSevenLayout.h"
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

// Symbols 0x1 to 0x800 show pictures 81 to 92 in bit order.
constexpr SymbolPicture kFreeSpinsAheadPictures[] = {
    {0x1, 81},   {0x2, 82},   {0x4, 83},   {0x8, 84},     {0x10, 85},    {0x20, 86},    {0x40, 87}, {0x80, 88},
    {0x100, 89}, {0x200, 90}, {0x400, 91}, {0x800, 92},   {0x1000, 93},  {0x2000, 122}, {0x4000, 123},
};

const groupSeven::LayoutValues kFreeSpinsAheadLayout = {
    .machineId = 7002, .word2 = 9, .word3 = 3, .word7 = 9, .word8 = 6,
    .pictureCount = 119, .buttonCount = 24, .numberCount = 11,
    .maxCoinsPerLine = 10, .lineCount = freeSpinsAhead::kLines,
    .reelKind = 1, .reelIndex = 513,
    .windows = {{78, 216}, {98, 270}, {124, 348}}, .stopHeights = {72, 90, 116},
    .pictures = kFreeSpinsAheadPictures,
};

void fillSymbolGrid(const video::Window& window, int reels) {
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < reels; ++reel) evaluationContext.symbolGrid[row][reel] = window.cells[row][reel];
}

}  // namespace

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
  reelLengths = freeSpinsAhead::kReelLengths;
  stripStride = freeSpinsAhead::kStride;
  maxBet = freeSpinsAhead::kMaxBet;
  lineCount = freeSpinsAhead::kLines;
  presetTable = freeSpinsAhead::kPresetRows;
  presetRows = kPresetRowsFull;
}

int mchN7002::pickFreeStop(int reel) {
  const ReelStop* stops = freeSpinsAhead::kFreeSpinStrips + reel * freeSpinsAhead::kStride;
  int length = static_cast<int>(freeSpinsAhead::kReelLengths[reel]);
  uint32_t drawn = static_cast<uint32_t>(machineRandom->rand(stops[length - 1].cumulativeWeight));
  for (int s = 0; s < length; ++s)
    if (stops[s].cumulativeWeight >= drawn + 1) return s;
  return length - 1;
}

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
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = spin.featureValue;
  context.featureCount = spin.featureCount;
  context.bonusWin = spin.scatterWin;
  context.totalWin += spin.totalWin;
  multiplier_ = 1;
}

void mchN7002::evaluateDrawnFreeSpin(const SpinRecord& record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = freeSpinWindow(record.stops);
  fillSymbolGrid(window, freeSpinsAhead::kReels);
  freeSpinsAhead::SpinResult spin = freeSpinsAhead::evaluateFreeSpin(window, currentBet());
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = 0;
  context.featureCount = spin.featureCount;
  context.bonusWin = spin.scatterWin;
  context.totalWin += spin.totalWin;
  multiplier_ = spin.multiplier;
}

MachineLayout* mchN7002::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  return groupSeven::buildLayout(kFreeSpinsAheadLayout, {strips, reelLengths, stripStride, freeSpinsAhead::kReels});
}

DrawnFreeSpins playDrawnFreeSpins(SlotsMachine& machine, const std::function<bool(SpinRecord&)>& nextRecord) {
  DrawnFreeSpins run;
  EvaluationContext& context = evaluationContext;
  auto* model = dynamic_cast<mchN7002*>(&machine);
  if (!model || context.featureCount == 0) return run;
  run.played = true;
  run.win = context.totalWin;
  uint32_t remaining = context.featureCount;
  SpinRecord record{};
  while (remaining > 0 && run.spins < freeSpinsAhead::kMostFreeSpins && nextRecord(record)) {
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
  presetTable = prizeLine::kPresetRows;
  presetRows = kPresetRowsFull;
  selectReelSet(0);
}

int mchN7003::reelSetCount() const { return prizeLine::kReelSetCount; }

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
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.featureValue = spin.prizeLine ? 1 : 0;
  context.featureCount = spin.scatterWin;
  context.bonusWin = spin.prize;
  context.totalWin += spin.totalWin;
}

MachineLayout* mchN7003::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  const prizeLine::ReelSet& shown = prizeLine::kReelSets[0];
  return groupSeven::buildLayout(kPrizeLineLayout, {shown.strips, shown.lengths, shown.stride, prizeLine::kReels});
}

SlotsMachine* newGroupSevenModel(uint32_t id) {
  switch (id) {
    case freeSpinsAhead::kMachineId: return new (std::nothrow) mchN7002();
    case prizeLine::kMachineId: return new (std::nothrow) mchN7003();
    default: return nullptr;
  }
}

}  // namespace reelhostNS
