/*
 * Turns a member's spec and strips into a playable machine object. The constructor prepares the
 * strips, the optional second strips and the picture table, which evaluation and layout then read.
 * Bonus commands collect choices ahead of a spin; the next evaluation uses them up, runs the
 * member's rules on the visible window and copies the result into the evaluation context. The
 * player state, unlike the choices, carries over from spin to spin.
 */
#include "groupEightMachines.h"

#include <algorithm>
#include <new>
#include <optional>

#include "layoutLists.h"

namespace reelhostNS {

using namespace groupEight;

// A linear search by id; null tells the caller that no strips exist for it.
const MemberData* groupEight::findMemberData(uint32_t id) {
  for (const MemberData& data : memberData())
    if (data.id == id) return &data;
  return nullptr;
}

namespace {

// The running weight over every entry of each reel; the entries past the
// reel's length weigh 0 and keep the reel's total.
void fillCumulativeWeights(ReelStop* strips, uint32_t stride) {
  // Sums from the plain weights and not from earlier totals, so building a second model over the
  // same shared strips writes the same numbers again. Weights 3, 2, 0 become 3, 5, 5.
  for (int reel = 0; reel < video::kReels; ++reel) {
    // Restarts for each reel; a reel's total has to fit in 16 bits, or the running sum would wrap.
    uint16_t running = 0;
    for (uint32_t s = 0; s < stride; ++s) {
      ReelStop& stop = strips[reel * stride + s];
      running = static_cast<uint16_t>(running + stop.weight);
      stop.cumulativeWeight = running;
    }
  }
}

// The member's strips with the symbols its free spins count as others
// replaced; none when its free spins count every symbol as itself.
std::vector<ReelStop> freeSpinFormOf(const MemberSpec& spec, const ReelStop* strips) {
  // Copies the full stride, padding included, so that the form can be indexed exactly like the
  // original strips.
  std::vector<ReelStop> form(strips, strips + video::kReels * spec.stride);
  bool replaced = false;
  for (ReelStop& stop : form) {
    std::optional<uint32_t> counted = freeSpinSymbol(spec.id, stop.symbolBits);
    // A single stop without an answer gives up the whole form.
    if (!counted) return {};
    replaced = replaced || *counted != stop.symbolBits;
    stop.symbolBits = *counted;
  }
  // An unchanged copy is dropped, because the constructor and evaluate read an empty vector as "no
  // replaced form".
  return replaced ? form : std::vector<ReelStop>{};
}

}  // namespace

// The spec is kept by reference and the strips by pointer, so both must outlive the model. The
// order matters: the weights are filled before freeSpinFormOf copies the strips, so the copy
// carries them, and the lengths and both strip sets are in place before pictureTable reads them.
GroupEightModel::GroupEightModel(const MemberSpec& spec, const MemberData& data)
    : spec_(spec) {
  fillCumulativeWeights(data.strips, spec.stride);
  if (data.freeSpinStrips) fillCumulativeWeights(data.freeSpinStrips, spec.stride);
  std::copy(std::begin(spec.lengths), std::end(spec.lengths), lengths_);
  machineId = spec.id;
  maxBet = spec.maxBet();
  lineCount = static_cast<uint16_t>(spec.lines.size());
  payLines = spec.lines;
  payLineReels = video::kReels;
  stripStride = spec.stride;
  strips = data.strips;
  // A member with a free-spin reel set shows it as its second strips; one
  // whose free spins count symbols as others, its strips so replaced.
  secondStrips = data.freeSpinStrips;
  // A real free-spin reel set takes precedence; the replaced form is built only without one. The
  // vector must not be resized afterwards, since secondStrips points into it.
  if (!secondStrips) freeSpinForm_ = freeSpinFormOf(spec, data.strips);
  if (!freeSpinForm_.empty()) secondStrips = freeSpinForm_.data();
  reelCount = video::kReels;
  reelLengths = lengths_;
  presetTable = data.presets;
  presetRows = kPresetRowsFull;
  winCombos = nullptr;
  winComboCount = 0;
  comboSymbolMask = 0xFFFFFFFF;
  countWinCategories();
  pictures_ = pictureTable();
}

// Choices gather here over one or more commands until the next evaluation clears them.
void GroupEightModel::handleBonusRequest(const int32_t* words, int count) {
  applyBonusCommand(spec_.id, words, count, choices_);
}

// Only a second reel set of its own is read directly. With a replaced form the spin still starts
// from the member's normal strips, and the rules do the replacing.
void GroupEightModel::evaluate(const SpinRecord* record) {
  if (evaluationContext.featureFlag != 0 && secondStrips && freeSpinForm_.empty()) return evaluateFeatureSpin(record);
  evaluateWindow(video::windowOf(*this, *record), *record);
}

// Both sets share stride and reel lengths, so the record's stops are valid on either.
void GroupEightModel::evaluateFeatureSpin(const SpinRecord* record) {
  reportRecord(evaluationContext, RecordStrips::second, 0);
  evaluateWindow(video::windowOf(secondStrips, stripStride, reelLengths, record->stops), *record);
}

void GroupEightModel::evaluateWindow(const Window& window, const SpinRecord& record) {
  EvaluationContext& context = evaluationContext;
  for (int row = 0; row < video::kRows; ++row)
    for (int reel = 0; reel < video::kReels; ++reel) context.symbolGrid[row][reel] = window.cells[row][reel];
  Randoms randoms{};
  // Unsigned values keep the remainders that the rules take from turning negative.
  for (int i = 0; i < kRandoms; ++i) randoms[i] = static_cast<uint32_t>(record.randoms[i]);
  std::copy_n(randoms.begin(), kSpinRandoms, context.spinRandoms);

  // The state is passed by address, so what the rules change in it lasts beyond this spin.
  SpinResult spin = evaluateSpin(spec_, window, Bet{context.linesPlayed, context.betPerLine}, randoms, choices_,
                                 static_cast<int32_t>(context.featureFlag), &state_);
  // The choices serve this evaluation only.
  choices_ = BonusChoices{};

  // Changes only the shown grid; the wins are already computed. The same stops fit because the
  // form is a position-by-position copy of the strips.
  if (spin.freeSpinForm && !freeSpinForm_.empty()) {
    // The reels show the symbols as the free spin counted them.
    reportRecord(context, RecordStrips::second, 0);
    video::Window counted = video::windowOf(secondStrips, stripStride, reelLengths, record.stops);
    for (int row = 0; row < video::kRows; ++row)
      for (int reel = 0; reel < video::kReels; ++reel) context.symbolGrid[row][reel] = counted.cells[row][reel];
  }
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.totalWin = spin.totalWin;
  context.featureValue = spin.featureValue;
  context.featureCount = spin.featureCount;
  context.bonusWin = spin.bonusWin;
  context.freeSpinsWon = spin.freeSpinsWon;
  context.featureCells = spin.featureCells;
  context.bonusChoicesUsed = spin.choicesUsed;
  static_assert(kMaxLines == kMaxLineWins, "every line of a member has its line win");
  // The counts come from the destination arrays, so the result's arrays must be at least that
  // long.
  std::copy_n(spin.lineWins, std::size(context.lineWins), context.lineWins);
  std::copy_n(spin.lineCodes, kMaxLines, context.lineWinDetails);
  std::copy_n(spin.lineReels, std::size(context.linePayingReels), context.linePayingReels);
}

namespace {

// Reel r of the three display sizes sits at x0 + r * width.
constexpr int16_t kReelX0[3] = {96, 120, 152};
constexpr int16_t kReelY[3] = {236, 295, 376};

// Neighbouring reels lie one window width plus 10 apart: with a small width of 100, reel 2 starts
// at 96 + 2 * 110 = 316.
ReelLayout reelHead(const LayoutValues& v, int reel) {
  auto x = [&](int size) { return static_cast<int16_t>(kReelX0[size] + reel * (v.windowWidth[size] + 10)); };
  ReelLayout r{};
  r.head = LayoutElement{v.reelKind, v.reelIndex, static_cast<int16_t>(110 + reel), v.depth, x(0), kReelY[0], x(1),
                         kReelY[1],  x(2),        kReelY[2],                         128};
  r.widthSmall = v.windowWidth[0], r.heightSmall = v.windowHeight[0];
  r.widthMiddle = v.windowWidth[1], r.heightMiddle = v.windowHeight[1];
  r.widthLarge = v.windowWidth[2], r.heightLarge = v.windowHeight[2];
  return r;
}

// The members 8001-8005 share one presentation frame, the others another.
bool firstFrame(uint32_t id) { return id <= 8005; }

}  // namespace

std::vector<SymbolPicture> GroupEightModel::pictureTable() const {
  constexpr uint32_t kBlankFirst = 8010;
  std::vector<SymbolPicture> table;
  if (spec_.id == kBlankFirst) table.push_back({kBlankSymbol, 0xFFFF});
  uint32_t kinds = 0;
  // Collects the symbol bits of both sets into one mask; a null second set is skipped, and padding
  // past a reel's length is not read.
  for (const ReelStop* set : {strips, secondStrips})
    for (int r = 0; set && r < video::kReels; ++r)
      for (uint32_t s = 0; s < lengths_[r]; ++s) kinds |= set[r * stripStride + s].symbolBits;
  // Lists the kinds from the lowest bit up; the shift drops the top bit out and leaves 0, which
  // ends the loop.
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if (kinds & bit) table.push_back({bit, videoSymbolPicture(bit)});
  return table;
}

uint16_t GroupEightModel::symbolPicture(uint32_t symbolBits) const {
  return pictureForSymbol(symbolBits, pictures_.data(), static_cast<int>(pictures_.size()));
}

// Describes the normal strips, not the second ones. Null is returned before any field is written
// if the parts cannot be allocated.
MachineLayout* GroupEightModel::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  std::optional<LayoutParts> parts = allocateLayoutParts(*this);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;
  const LayoutValues& v = spec_.layout;
  bool first = firstFrame(spec_.id);
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = first ? 63 : 9;
  layout->countA = v.pictures;
  layout->listA = kVideoPictures.data();
  layout->machineId = static_cast<int16_t>(spec_.id);
  layout->countB = v.buttons;
  layout->listB = kVideoButtons.data();
  layout->layoutWord3 = first ? 4 : 3;
  layout->countC = v.texts;
  layout->listC = attendantTexts(v.texts);
  layout->layoutWord4 = 42;
  layout->layoutWord5 = 91;
  layout->layoutWord6 = 61;
  layout->countD = v.numbers;
  layout->listD = kNumberFields;
  layout->layoutWord7 = first ? 63 : 9;
  layout->maxCoinsPerLine = spec_.lines.size() == 25 ? 10 : 5;
  layout->layoutLineCount = static_cast<int32_t>(spec_.lines.size());
  layout->layoutWord8 = first ? 3 : 6;
  layout->layoutWord9 = 400;
  layout->layoutWord10 = 500;
  for (int r = 0; r < video::kReels; ++r) {
    ReelLayout& reel = reels[r];
    // Assigns the whole entry, so the stop fields below must be set after it.
    reel = reelHead(v, r);
    reel.startStop = static_cast<int16_t>(machineRandom->rand(spec_.lengths[r]));
    reel.stopCount = static_cast<int16_t>(spec_.lengths[r]);
    for (int s = 0; s < spec_.lengths[r]; ++s) {
      const ReelStop& rs = strips[r * stripStride + s];
      // The layout gets each stop's own weight, not the cumulative one.
      stops[r][s] = ReelStopLayout{v.stopHeight[0], v.stopHeight[1], v.stopHeight[2],
                                   static_cast<int16_t>(symbolPicture(rs.symbolBits)),
                                   static_cast<int32_t>(rs.symbolBits), static_cast<int16_t>(rs.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = video::kReels;
  layout->reels = reels;
  return layout;
}

// An id needs both a spec and strips; without either one, nothing is built.
SlotsMachine* newGroupEightModel(uint32_t id) {
  const MemberSpec* spec = findMember(id);
  const MemberData* data = findMemberData(id);
  if (!spec || !data) return nullptr;
  return new (std::nothrow) GroupEightModel(*spec, *data);
}

}  // namespace reelhostNS
