/*
 * Runs the nine-line video machines of one group from a table of members and their designed
 * tables. A model is made only for an id found in both, and its constructor copies their values
 * into the fields of the machine. For a spin, the record gives the symbol window and the random
 * values; the lines are paid first, then the feature routines of that id run, and the feature
 * fields are added to the total last. The layout is built separately, from the same strips and the
 * presentation of the member.
 */
#include "groupFourMachines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "modelMakers.h"
#include "codecRuntime.h"
#include "layoutLists.h"
#include "qMemory.h"

namespace reelhostNS {

namespace groupFour {

namespace {

// Presentation groups of the member table (reel kind 1, index 5 in all).
constexpr Presentation kWide = {1, 5, {76, 95, 122}, {78, 98, 126}, {228, 287, 366}, 10};
// The last number of a presentation agrees with the symbol mask of its member: 11 goes with
// kEleven, 10 with kTen.
constexpr Presentation kWide11 = {1, 5, {76, 95, 122}, {78, 98, 126}, {228, 286, 366}, 11};
constexpr Presentation kWide286 = {1, 5, {76, 95, 122}, {78, 98, 126}, {228, 286, 366}, 10};
constexpr Presentation kTall369 = {1, 5, {76, 95, 123}, {78, 98, 126}, {228, 286, 369}, 10};
constexpr Presentation kTall288 = {1, 5, {76, 96, 123}, {78, 98, 126}, {228, 288, 369}, 10};
constexpr Presentation kTall368 = {1, 5, {76, 96, 122}, {78, 98, 126}, {228, 288, 368}, 10};
constexpr Presentation kTall366 = {1, 5, {76, 96, 122}, {78, 98, 126}, {228, 288, 366}, 10};
constexpr Presentation kLarge11 = {1, 5, {77, 97, 124}, {80, 100, 126}, {232, 291, 372}, 11};

constexpr uint32_t kTen = 1023;     // symbols 0x1-0x200
// The eleventh bit is needed by 4023, whose joining symbol is 0x400.
constexpr uint32_t kEleven = 2047;  // symbols 0x1-0x400

// An id here also needs a case in featuresOf, or it pays lines only, and an entry in kMakers,
// which builds the models. The 45 is nine lines at the five coins per line set in the layout.
constexpr Member kMembers[] = {
    {4007, 45, 9, kTen, 2500, 0, kWide},        {4008, 45, 9, kTen, 7500, 0, kWide},
    {4009, 45, 9, kEleven, 5000, 0, kWide11},   {4010, 45, 9, kTen, 800, 0, kWide},
    {4011, 45, 9, kTen, 4000, 0, kTall369},     {4012, 45, 9, kTen, 5000, 0, kTall288},
    {4013, 45, 9, kTen, 7000, 0, kTall368},     {4014, 45, 9, kTen, 5000, 0, kWide286},
    {4015, 45, 9, kTen, 5000, 0, kWide},        {4016, 45, 9, kTen, 5000, 0, kTall288},
    {4017, 45, 9, kTen, 10000, 0, kWide},       {4018, 45, 9, kTen, 5000, 0, kTall366},
    {4019, 45, 9, kTen, 2000, 0, kWide},        {4020, 45, 9, kEleven, 4000, 0, kWide11},
    {4021, 45, 9, kTen, 8000, 0, kWide286},     {4022, 45, 9, kTen, 7500, 0, kTall288},
    {4023, 45, 9, kEleven, 2000, 0, kLarge11},  {4024, 45, 9, kEleven, 0, 10000, kWide11},
    {4025, 45, 9, kTen, 5000, 0, kWide286},
};

}  // namespace

std::span<const Member> members() { return kMembers; }

// The result points into the static table, so it stays valid; an unknown id gives null.
const Member* findMember(uint32_t id) {
  for (const Member& m : kMembers)
    if (m.id == id) return &m;
  return nullptr;
}

const DesignedTables* designedTablesOf(uint32_t id) {
  for (const DesignedTables& t : designedTables())
    if (t.id == id) return &t;
  return nullptr;
}

// The count is capped at the size of the set because first() must not be asked for more lines than
// the span holds.
std::span<const video::Payline> linesOf(const Member& member) {
  auto nine = video::lineSet(video::LineSetId::standardNine);
  return nine.first(std::min<size_t>(member.lineCount, nine.size()));
}

// Reads betPerLine and linesPlayed from the context, so both must be set before the call. All
// results are cleared first, since the routines add to totalWin, OR into featureCells and often
// leave fields untouched; without this the last spin would leak in.
void evaluateSpin(const Member& member, const DesignedTables& tables, const video::Window& window,
                  const uint32_t* randoms, EvaluationContext& context) {
  context.totalWin = 0;
  context.topAwardHit = 0;
  context.freeSpinsWon = 0;
  context.featureValue = 0;
  context.featureCount = 0;
  context.featureWords[0] = context.featureWords[1] = 0;
  context.featureCells = 0;
  // The whole arrays are cleared, not just the played lines, so a spin with fewer lines keeps no
  // old wins.
  std::fill(std::begin(context.lineWins), std::end(context.lineWins), 0u);
  std::fill(std::begin(context.linePayingReels), std::end(context.linePayingReels), uint8_t(0));

  Features features = featuresOf(member.id);
  Spin spin{window, randoms, tables, context.betPerLine * context.linesPlayed};
  auto lines = linesOf(member);
  size_t played = std::min<size_t>(context.linesPlayed, lines.size());
  bool bonusFound = false;
  for (size_t n = 0; n < played; ++n) {
    video::LineSymbols symbols = video::lineSymbols(window, lines[n]);
    video::LinePay pay = video::scanPayTable({tables.pays, member.topPay}, symbols);
    // The second table is tried only when the first pays nothing, so a line is never paid from
    // both.
    if (pay.pay == 0) pay = video::scanPayTable({tables.secondPays, member.secondTopPay}, symbols);
    uint32_t win = pay.pay * context.betPerLine;
    context.lineWins[n] = win;
    context.linePayingReels[n] = win != 0 ? pay.reels : 0;
    context.totalWin += win;
    if (pay.top) context.topAwardHit = 1;
    // One line bonus is given per spin, by the first line that has it. Later lines still get their
    // line pay, but the bonus routines assign featureCount, so a second bonus would overwrite the
    // first.
    if (bonusFound) continue;
    unsigned bonusReels = 0;
    // This routine needs a line that both tables left unpaid; the next one also runs on a paying
    // line.
    if (pay.pay == 0 && features.onEmptyLine) bonusReels = features.onEmptyLine(spin, symbols, context);
    if (bonusReels == 0 && features.onAnyLine) bonusReels = features.onAnyLine(spin, symbols, context);
    bonusFound = bonusReels != 0;
    // The bonus pays off the line, so its cells are framed as the feature's;
    // a line that pays is drawn and framed as its line win already.
    if (win == 0) context.featureCells |= video::lineCells(lines[n], bonusReels);
  }
  // Runs after the loop because some routines replace featureCells instead of adding to them.
  if (features.afterLines) features.afterLines(spin, context);
  // Feature fields join the total only here, so a routine that adds to totalWin itself must not
  // store the same win in a field. For 4014, three scatters, a draw of 7 and a total bet of 9 give
  // (7 % 5 + 1) * 5 * 9 = 135 in featureValue, added once.
  context.totalWin += context.featureValue + context.featureCount + context.featureWords[0] + context.featureWords[1];
}

namespace {

// ---------------------------------------------------------------------------
// Layout: the header is the same in every member; the reels differ.

constexpr auto element = layoutElement;

constexpr std::array<LayoutElement, 11> kPictureList = [] {
  std::array<LayoutElement, 11> list{};
  for (int i = 0; i < 11; ++i) list[i] = element(3, int16_t(i + 1), int16_t(101 + i), i < 4 ? 10 : 40, 0x1);
  return list;
}();

// Each button takes two consecutive numbers, 5 and 6, then 7 and 8, up to 49 and 50, so no two
// buttons share one.
constexpr std::array<ButtonElement, 23> kButtons = [] {
  std::array<ButtonElement, 23> list{};
  for (int i = 0; i < 23; ++i)
    list[i] = ButtonElement{element(26, int16_t(5 + 2 * i), int16_t(120 + i), 50, 0x20), int16_t(6 + 2 * i), -1};
  return list;
}();

const TextElement kTexts[4] = {kAttendantTexts[0], kAttendantTexts[1], kAttendantTexts[0], kAttendantTexts[0]};

// One row for each display size, with reels 90, 112 and 144 apart.
constexpr int16_t kReelX[3][5] = {{70, 160, 250, 340, 430}, {88, 200, 312, 424, 536}, {112, 256, 400, 544, 688}};
constexpr int16_t kReelY[3] = {120, 150, 190};

// Symbol bit k shows picture 20 + k.
int16_t pictureOf(uint32_t bits) { return bits ? int16_t(20 + std::countr_zero(bits)) : int16_t(-1); }

}  // namespace

// Returns null when the parts cannot be allocated. The lists it points to are static and shared by
// all layouts, so they must not be freed with one.
MachineLayout* buildLayout(const SlotsMachine& machine, const Member& member) {
  std::optional<LayoutParts> parts = allocateLayoutParts(machine);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;
  layout->layoutWord2 = 9;
  layout->countA = int16_t(kPictureList.size());
  layout->listA = kPictureList.data();
  layout->machineId = int16_t(member.id);
  layout->countB = int16_t(kButtons.size());
  layout->listB = kButtons.data();
  layout->layoutWord3 = 3;
  layout->countC = 4;
  layout->listC = kTexts;
  layout->layoutWord4 = 42;
  layout->layoutWord5 = 91;
  layout->layoutWord6 = 61;
  layout->countD = 5;
  layout->listD = kNumberFields;
  layout->layoutWord7 = 9;
  layout->maxCoinsPerLine = 5;
  layout->layoutLineCount = member.lineCount;
  layout->layoutWord8 = 6;
  layout->layoutWord9 = 400;
  layout->layoutWord10 = 500;

  const Presentation& p = member.presentation;
  for (int r = 0; r < video::kReels; ++r) {
    ReelLayout& reel = reels[r];
    reel = ReelLayout{};
    reel.head = LayoutElement{p.reelKind,  p.reelIndex, int16_t(110 + r), 20,   kReelX[0][r], kReelY[0],
                              kReelX[1][r], kReelY[1],   kReelX[2][r],    kReelY[2], 0x80};
    reel.widthSmall = p.windowWidths[0], reel.heightSmall = p.windowHeights[0];
    reel.widthMiddle = p.windowWidths[1], reel.heightMiddle = p.windowHeights[1];
    reel.widthLarge = p.windowWidths[2], reel.heightLarge = p.windowHeights[2];
    int length = int(machine.reelLengths[r]);
    reel.startStop = int16_t(machineRandom->rand(uint32_t(length)));
    reel.stopCount = int16_t(length);
    for (int stop = 0; stop < length; ++stop) {
      // The strips lie in one array, each reel starting a full stride after the last: with a
      // stride of 40, stop 3 of reel 2 is entry 83. The stride must therefore be no shorter than
      // the longest reel.
      const ReelStop& rs = machine.strips[r * machine.stripStride + stop];
      // A stop with symbol 0x40 shows picture 26, and one without bits gets -1. With several bits
      // set, the lowest decides.
      stops[r][stop] = ReelStopLayout{p.stopHeights[0], p.stopHeights[1],       p.stopHeights[2],
                                      pictureOf(rs.symbolBits), int32_t(rs.symbolBits), int16_t(rs.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = video::kReels;
  layout->reels = reels;
  return layout;
}

}  // namespace groupFour

// Both lookups are dereferenced unchecked, so Id must have a member row and designed tables;
// newGroupFourModel tests this before it builds a model.
template <uint32_t Id>
GroupFourModel<Id>::GroupFourModel()
    : member_(*groupFour::findMember(Id)), tables_(*groupFour::designedTablesOf(Id)) {
  machineId = Id;
  reelCount = video::kReels;
  reelLengths = tables_.lengths;
  stripStride = tables_.stride;
  strips = tables_.strips;
  maxBet = member_.maxBet;
  lineCount = member_.lineCount;
  payLines = groupFour::linesOf(member_);
  payLineReels = video::kReels;
  presetTable = nullptr;
  presetRows = 0;
  winCombos = tables_.combos.data();
  winComboCount = uint32_t(tables_.combos.size());
  comboSymbolMask = member_.comboSymbolMask;
  countWinCategories();
}

template <uint32_t Id>
MachineLayout* GroupFourModel<Id>::buildLayout(uint32_t /*cachedLayoutVersion*/) {
  return groupFour::buildLayout(*this, member_);
}

template <uint32_t Id>
void GroupFourModel<Id>::evaluate(const SpinRecord* record) {
  EvaluationContext& context = evaluationContext;
  video::Window window = video::windowOf(*this, *record);
  // The grid in the context is copied from the very window that is paid, and evaluateSpin leaves
  // it alone.
  std::memcpy(context.symbolGrid, window.cells, sizeof(window.cells));
  uint32_t randoms[groupFour::kRandoms];
  // The values are made unsigned so that the remainders used as table indexes cannot be negative.
  // The 4009 line bonus reads up to index 10, so kRandoms must be at least 11.
  for (int i = 0; i < groupFour::kRandoms; ++i) randoms[i] = uint32_t(record->randoms[i]);
  groupFour::evaluateSpin(member_, tables_, window, randoms, context);
}

namespace {

constexpr auto kMakers = modelMakers<GroupFourModel,
    4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014, 4015, 4016, 4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024,
    4025>();

}  // namespace

SlotsMachine* newGroupFourModel(uint32_t id) {
  // A model is built once the designer has written its tables.
  if (!groupFour::designedTablesOf(id) || !groupFour::findMember(id)) return nullptr;
  return makeModelOf(kMakers, id);
}

}  // namespace reelhostNS
