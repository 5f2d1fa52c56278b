/*
 * Runs spec-driven video models on the host's machine interface. The constructor turns the stop
 * weights in the shared strips into running sums and points the machine's fields at the model's
 * tables. A spin record's stops then become a window of symbols, the laterVideo rules work out its
 * wins, and publish copies them into evaluationContext; free spins take the same path, with held
 * reels taking their stops from the hold. The layout for the client is built from the same spec
 * and strips. Models come from newLaterVideoModel, which makes sure that both the spec and its
 * data exist.
 */
#include "laterVideoModels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "codecRuntime.h"
#include "layoutLists.h"
#include "qMemory.h"

namespace reelhostNS {

namespace {

struct Point {
  int16_t x, y;
};
// Reel positions of the three display sizes: reel r sits at x0 + r * step.
struct ReelRow {
  int16_t x0, step, y;
};
// Entries run small, middle, large, the order the window sizes below use too. Reel 2 of five
// stands at 96 + 2 * 88 = 272 in the small size.
constexpr ReelRow kFiveReels[3] = {{96, 88, 236}, {120, 110, 295}, {152, 140, 376}};
constexpr ReelRow kThreeReels[3] = {{150, 120, 236}, {188, 150, 295}, {238, 190, 376}};
constexpr int16_t kWindowWidths[3] = {76, 94, 122};
constexpr int16_t kWindowHeights[3] = {225, 288, 363};

ReelLayout reelHead(const laterVideo::ModelSpec& spec, int reel) {
  const ReelRow* rows = spec.reels == 3 ? kThreeReels : kFiveReels;
  auto at = [&](int size) { return Point{static_cast<int16_t>(rows[size].x0 + reel * rows[size].step), rows[size].y}; };
  ReelLayout r{};
  r.head = LayoutElement{0,       -1,      static_cast<int16_t>(110 + reel), 20, at(0).x, at(0).y, at(1).x,
                         at(1).y, at(2).x, at(2).y,                          0x80};
  r.widthSmall = kWindowWidths[0], r.heightSmall = kWindowHeights[0];
  r.widthMiddle = kWindowWidths[1], r.heightMiddle = kWindowHeights[1];
  r.widthLarge = kWindowWidths[2], r.heightLarge = kWindowHeights[2];
  return r;
}

}  // namespace

const laterVideo::ModelData* laterVideo::findModelData(uint32_t id) {
  for (const ModelData& data : kModelData)
    if (data.id == id) return &data;
  return nullptr;
}

// The result of findModelData is used untested, so the id must have data. The sums are written
// through data->strips, not into a copy; running starts at 0 for each reel, so building the same
// model again gives the same sums.
LaterVideoModel::LaterVideoModel(const laterVideo::ModelSpec& spec) : spec_(spec) {
  const laterVideo::ModelData* data = laterVideo::findModelData(spec.id);
  // The running weight over every entry of each reel; the entries past the
  // reel's length weigh 0 and keep the reel's total.
  for (int reel = 0; reel < spec.reels; ++reel) {
    uint16_t running = 0;
    for (uint32_t s = 0; s < spec.stride; ++s) {
      ReelStop& stop = data->strips[reel * spec.stride + s];
      // Weights 3, 0, 2 give 3, 3, 5. A reel's total has to fit 16 bits or the sum wraps.
      running = static_cast<uint16_t>(running + stop.weight);
      stop.cumulativeWeight = running;
    }
    lengths_[reel] = spec.lengths[reel];
  }
  machineId = spec.id;
  maxBet = spec.maxBet;
  lineCount = static_cast<uint16_t>(spec.lines.size());
  payLines = spec.lines;
  payLineReels = spec.reels;
  stripStride = spec.stride;
  strips = data->strips;
  reelCount = spec.reels;
  reelLengths = lengths_;
  presetTable = data->presets;
  presetRows = kPresetRowsFull;
  winCombos = nullptr;
  winComboCount = 0;
  comboSymbolMask = 0xFFFFFFFF;
  countWinCategories();
}

// Overwrites the last spin's results. freeSpinsWon is left as it stands for models without a free
// spin run.
void LaterVideoModel::publish(const laterVideo::SpinResult& spin) {
  EvaluationContext& context = evaluationContext;
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.totalWin = spin.totalWin;
  context.featureCount = spin.featureCount;
  context.featureCells = spin.featureCells;
  if (hasFreeSpinRun(spec_)) context.freeSpinsWon = spin.freeSpinsWon;
  // Cleared in full first, because a spin array shorter than the context's would leave old wins
  // behind it; it must not be longer.
  std::fill(std::begin(context.lineWins), std::end(context.lineWins), 0u);
  std::copy(std::begin(spin.lineWins), std::end(spin.lineWins), context.lineWins);
  std::fill(std::begin(context.linePayingReels), std::end(context.linePayingReels), uint8_t(0));
  std::copy(std::begin(spin.lineReels), std::end(spin.lineReels), context.linePayingReels);
}

namespace {

laterVideo::Randoms randomsOf(const SpinRecord& record) {
  laterVideo::Randoms r{};
  for (int i = 0; i < laterVideo::kRandoms; ++i) r[i] = static_cast<uint32_t>(record.randoms[i]);
  return r;
}

laterVideo::Bet betOf(const EvaluationContext& context) {
  return laterVideo::Bet{context.linesPlayed, context.betPerLine};
}

}  // namespace

void LaterVideoModel::evaluate(const SpinRecord* record) {
  EvaluationContext& context = evaluationContext;
  laterVideo::Reels reels{strips, stripStride, spec_.lengths, spec_.reels};
  laterVideo::Window window = windowAt(reels, record->stops);
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < spec_.reels; ++reel) context.symbolGrid[row][reel] = window.cells[row][reel];
  laterVideo::Randoms randoms = randomsOf(*record);
  if (spec_.copy == laterVideo::RandomCopy::spinRandoms)
    std::copy_n(randoms.begin(), std::size(context.spinRandoms), context.spinRandoms);
  publish(evaluateSpin(spec_, window, betOf(context), randoms));
}

bool LaterVideoModel::playsFreeSpinRuns() const { return hasFreeSpinRun(spec_); }

void LaterVideoModel::evaluateFreeSpin(const SpinRecord& record, const FreeSpinHold& hold) {
  if (!hasFreeSpinRun(spec_)) return;
  EvaluationContext& context = evaluationContext;
  laterVideo::Reels reels{strips, stripStride, spec_.lengths, spec_.reels};
  // One bit per reel, bit 0 for the first; a set bit takes that reel's stop from the hold.
  unsigned held = heldReels(spec_, hold.featureCount);
  reportRecord(context, RecordStrips::main, held);
  laterVideo::SpinResult spin =
      laterVideo::evaluateFreeSpin(spec_, reels, record.stops, hold.stops, held, betOf(context), randomsOf(record));
  int16_t shown[video::kReels];
  // The rules get both sets of stops, but the grid needs the mix: held = 0b00010 shows reel 1 from
  // the hold and the others from the record.
  for (int reel = 0; reel < video::kReels; ++reel) shown[reel] = (held >> reel) & 1 ? hold.stops[reel] : record.stops[reel];
  laterVideo::Window window = windowAt(reels, shown);
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < spec_.reels; ++reel) context.symbolGrid[row][reel] = window.cells[row][reel];
  publish(spin);
}

// Returns null, with nothing filled in, when the parts cannot be had. Stops and weights come from
// the strips the evaluation reads, so both work from the same reels.
MachineLayout* LaterVideoModel::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  int count = spec_.reels;
  std::optional<LayoutParts> parts = allocateLayoutParts(*this);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;
  const laterVideo::LayoutValues& v = spec_.layout;
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = 9;
  layout->countA = v.pictureCount;
  layout->listA = kVideoPictures.data();
  layout->machineId = static_cast<int16_t>(spec_.id);
  layout->countB = v.buttonCount;
  layout->listB = kVideoButtons.data();
  layout->layoutWord3 = 3;
  layout->countC = 2;
  layout->listC = kAttendantTexts;
  layout->layoutWord4 = 42;
  layout->layoutWord5 = 91;
  layout->layoutWord6 = 61;
  layout->countD = 7;
  layout->listD = kNumberFields;
  layout->layoutWord7 = 9;
  layout->maxCoinsPerLine = spec_.id == 8114 ? 10 : 5;
  layout->layoutLineCount = static_cast<int32_t>(spec_.lines.size());
  layout->layoutWord8 = 6;
  layout->layoutWord9 = 400;
  layout->layoutWord10 = 500;
  for (int r = 0; r < count; ++r) {
    ReelLayout& reel = reels[r];
    reel = reelHead(spec_, r);
    // Drawn anew on each build, so two layouts of one model may open on different stops.
    reel.startStop = static_cast<int16_t>(machineRandom->rand(spec_.lengths[r]));
    reel.stopCount = static_cast<int16_t>(spec_.lengths[r]);
    // Runs to the reel's own length, not the stride, which leaves out the padding entries. With a
    // stride of 40, stop 3 of reel 2 is strips[83].
    for (int s = 0; s < spec_.lengths[r]; ++s) {
      const ReelStop& rs = strips[r * stripStride + s];
      stops[r][s] = ReelStopLayout{76, v.stopHeight, 122, static_cast<int16_t>(videoSymbolPicture(rs.symbolBits)),
                                   static_cast<int32_t>(rs.symbolBits), static_cast<int16_t>(rs.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = count;
  layout->reels = reels;
  return layout;
}

// Null for an unknown id, an id without data, or a failed allocation, so the caller has to test
// it.
SlotsMachine* newLaterVideoModel(uint32_t id) {
  const laterVideo::ModelSpec* spec = laterVideo::findModel(id);
  if (!spec || !laterVideo::findModelData(id)) return nullptr;
  return new (std::nothrow) LaterVideoModel(*spec);
}

}  // namespace reelhostNS
