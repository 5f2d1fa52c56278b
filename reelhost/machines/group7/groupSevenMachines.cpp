#include "groupSevenMachines.h"

#include <new>

#include "groupSevenLayout.h"
#include "prizeLineRules.h"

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

void fillSymbolGrid(const video::Window& window, int reels) {
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < reels; ++reel) evaluationContext.symbolGrid[row][reel] = window.cells[row][reel];
}

}  // namespace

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
    case prizeLine::kMachineId: return new (std::nothrow) mchN7003();
    default: return nullptr;
  }
}

}  // namespace reelhostNS
