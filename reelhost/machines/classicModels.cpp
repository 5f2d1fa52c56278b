/*
 * Sets up, evaluates and lays out the reel models that are described by table entries rather than
 * by code of their own. newClassicModel picks the ClassicModel instantiation for an id, and
 * setUpModel points the machine at its strips and presets. An evaluation reads the record's stops
 * into a grid, lets evaluateScheme pay it, and writes the outcome into the shared
 * evaluationContext; a progressive hit is then paid from the shared meter. Layout building
 * allocates the parts, points their lists at the static tables here and fills the reels from the
 * same strips that the evaluation reads.
 */
#include "classicModels.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "modelMakers.h"
#include "codecRuntime.h"
#include "groupSixData.h"
#include "groupThreeData.h"
#include "groupTwoData.h"
#include "layoutLists.h"
#include "payingReels.h"
#include "progressiveJackpots.h"
#include "qMemory.h"
#include "screenGeometry.h"

namespace reelhostNS {

namespace classic {

namespace {

constexpr uint32_t kReelLengths[4] = {kReelStops, kReelStops, kReelStops, kReelStops};

// ---------------------------------------------------------------------------
// Presentation lists, shared by the members (their values are the art's).

constexpr auto element = layoutElement;

// Entry i carries index i + 1 and id 101 + i, so the first is 1 and 101 and the last 40 and 140.
// The first four lie at depth 10, the others at 40. A layout hands out only the leading
// pictureCount entries, so the order of the list matters.
constexpr std::array<LayoutElement, 40> pictureList() {
  std::array<LayoutElement, 40> list{};
  for (int i = 0; i < 40; ++i)
    list[i] = element(3, static_cast<int16_t>(i + 1), static_cast<int16_t>(101 + i), i < 4 ? 10 : 40, 0x1);
  return list;
}
constexpr auto kPictureList = pictureList();

// The five words after the kind are index, id, depth 50, flag 0x20 and the pictures for the
// pressed and the disabled state; -1 stands where a button has no disabled picture.
constexpr ButtonElement button(int16_t kind, int16_t index, int16_t id, int16_t pressed, int16_t disabled) {
  return ButtonElement{element(kind, index, id, 50, 0x20), pressed, disabled};
}

// Nine buttons in use and ten empty entries; the first four are the bet,
// spin and cash buttons, which the group-6 list draws from other art.
constexpr std::array<ButtonElement, 23> buttonList(int16_t firstKind, const int16_t (&firstIndexes)[4], int used) {
  // The array is sized for the longest list. Entries from `used` on stay zero, and buttonsOf
  // counts ten of them in: 9 used gives 19, 13 used gives 23.
  std::array<ButtonElement, 23> list{};
  for (int i = 0; i < 4; ++i)
    list[i] = button(firstKind, firstIndexes[i], static_cast<int16_t>(120 + i), firstIndexes[i] + 1, -1);
  // The later buttons step four pictures at a time: i = 4 gives index 26 and id 144, i = 5 gives
  // index 30 and id 145.
  for (int i = 4; i < used; ++i)
    list[i] = button(67, static_cast<int16_t>(10 + 4 * i), static_cast<int16_t>(140 + i), 12, 9);
  return list;
}
constexpr int16_t kClassicButtons[4] = {13, 5, 7, 9};
constexpr int16_t kGroupSixButtons[4] = {24, 26, 28, 30};
constexpr auto kSharedButtons = buttonList(26, kClassicButtons, 9);
constexpr auto kOwnButtons = buttonList(26, kClassicButtons, 13);
constexpr auto kGroupSixList = buttonList(50, kGroupSixButtons, 9);

// The hidden variants place their four buttons for the middle display size.
constexpr std::array<ButtonElement, 4> kHiddenButtons = {{
    {{26, 13, 120, 50, 0, 0, 200, 430, 0, 0, 0x20}, 14, -1},
    {{26, 5, 121, 50, 0, 0, 300, 430, 0, 0, 0x20}, 6, -1},
    {{26, 7, 122, 50, 0, 0, 400, 430, 0, 0, 0x20}, 8, -1},
    {{26, 9, 123, 50, 0, 0, 500, 430, 0, 0, 0x20}, 10, -1},
}};

struct ButtonsOf {
  const ButtonElement* list;
  int16_t count;
};

// The pointers lead to constants of static storage, so a layout may keep them without owning them.
// The counts must not exceed the arrays: 23 entries for the built lists, 4 for the hidden one.
ButtonsOf buttonsOf(Buttons kind) {
  switch (kind) {
    case Buttons::own: return {kOwnButtons.data(), 23};
    case Buttons::hidden: return {kHiddenButtons.data(), 4};
    case Buttons::groupSix: return {kGroupSixList.data(), 19};
    case Buttons::shared: break;
  }
  return {kSharedButtons.data(), 19};
}

// Reel positions for the three display sizes.
struct Point {
  int16_t x, y;
};
// Indexed by display size first (small, middle, large) and then by reel. The four-reel table below
// has the same order with its reels set closer together.
constexpr Point kThreeReels[3][3] = {
    {{128, 236}, {258, 236}, {388, 236}}, {{160, 295}, {323, 295}, {486, 295}}, {{191, 376}, {400, 376}, {609, 376}}};
constexpr Point kFourReels[3][4] = {{{96, 236}, {196, 236}, {296, 236}, {396, 236}},
                                    {{120, 295}, {245, 295}, {370, 295}, {495, 295}},
                                    {{152, 376}, {312, 376}, {472, 376}, {632, 376}}};

struct WindowSizes {
  int16_t w[3], h[3];
};
WindowSizes windowsOf(Windows kind) {
  switch (kind) {
    case Windows::tall: return {{106, 132, 168}, {223, 279, 357}};
    case Windows::narrow: return {{78, 98, 124}, {140, 178, 228}};
    case Windows::classic: break;
  }
  return {{98, 122, 158}, {130, 164, 208}};
}

// Fills position and window sizes only; the start stop and the stop entries are left zero for
// buildModelLayout. A lastReelIndex of 0 means that the last reel uses the same index as the
// others.
ReelLayout reelHead(const ModelEntry& e, int reel) {
  ReelLayout r{};
  const LayoutShape& s = e.layout;
  int16_t index = (s.lastReelIndex && reel == e.reels - 1) ? s.lastReelIndex : s.reelIndex;
  auto at = [&](int size) { return e.reels == 4 ? kFourReels[size][reel] : kThreeReels[size][reel]; };
  r.head = LayoutElement{
      s.reelKind, index, static_cast<int16_t>(110 + reel), 20, at(0).x, at(0).y, at(1).x, at(1).y, at(2).x,
      at(2).y,    0x80};
  WindowSizes w = windowsOf(s.windows);
  r.widthSmall = w.w[0], r.heightSmall = w.h[0];
  r.widthMiddle = w.w[1], r.heightMiddle = w.h[1];
  r.widthLarge = w.w[2], r.heightLarge = w.h[2];
  return r;
}

}  // namespace

// The id must be one that findClassicData knows, because its strips and presets are read at once.
// The machine only points into static tables and owns none of them.
void setUpModel(SlotsMachine& machine, const ModelEntry& entry) {
  const ModelData* data = findClassicData(entry.id);
  machine.machineId = entry.id;
  machine.maxBet = entry.maxBet;
  machine.lineCount = entry.lineCount;
  machine.payLines = payLinesOf(*entry.pays);
  machine.payLineReels = payLineReelsOf(*entry.pays, entry.reels);
  machine.stripStride = kReelStops;
  machine.strips = data->strips;
  machine.reelCount = entry.reels;
  machine.reelLengths = kReelLengths;
  machine.presetTable = data->presets;
  machine.presetRows = kPresetRows;
  // These models have no combination table: their pays come from entry.pays through
  // evaluateScheme.
  machine.winCombos = nullptr;
  machine.winComboCount = 0;
  machine.comboSymbolMask = 0xFFFFFFFF;
}

// Expects the bet fields of evaluationContext to be set before the call. The scheme is evaluated
// once for the result, and again on grids with reels blanked out to learn which reels earned each
// win.
void evaluateRecord(const SlotsMachine& machine, const ModelEntry& entry, const SpinRecord& record) {
  EvaluationContext& context = evaluationContext;
  Grid grid = gridOf(machine.strips, entry.reels, record.stops);
  // A single-line scheme reports only the stop row; rows 1 and 2 of symbolGrid are not written for
  // it.
  bool allRows = entry.pays->lineMode != LineMode::single;
  for (int reel = 0; reel < entry.reels; ++reel)
    for (int row = 0; row < (allRows ? 3 : 1); ++row) context.symbolGrid[row][reel] = grid.cells[row][reel];

  Randoms randoms;
  for (int i = 0; i < kRandoms; ++i) randoms.values[i] = static_cast<uint32_t>(record.randoms[i]);
  switch (entry.copies) {
    case Copies::toStep: context.freeSpinsWon = randoms.values[0]; break;
    case Copies::toFeature: context.featureValue = randoms.values[0]; break;
    case Copies::toFeatureAndCount:
      context.featureValue = randoms.values[0];
      context.featureCount = randoms.values[1];
      break;
    case Copies::toDraws:
      context.randomDrawA = randoms.values[0];
      context.randomDrawB = randoms.values[1];
      break;
    case Copies::none: break;
  }

  uint32_t coins = coinsOf(entry, context.coinsBet, context.linesPlayed, context.betPerLine);
  Outcome out = evaluateScheme(*entry.pays, grid, coins, randoms);
  // A single-line scheme's one line pays the whole win.
  bool single = entry.pays->lineMode == LineMode::single;
  auto paidOn = [single](const Outcome& o, size_t line) { return single ? o.win : o.lineWins[line]; };
  // The outcome with only the kept reels' cells (bit r for reel r) left.
  auto keptOnly = [&](uint32_t kept) {
    // Works on a copy and passes the same coins and randoms, so any difference from the first
    // outcome comes from the emptied cells alone.
    Grid emptied = grid;
    for (int reel = 0; reel < entry.reels; ++reel)
      if (!(kept & (1u << reel)))
        for (auto& row : emptied.cells) row[reel] = 0;
    return evaluateScheme(*entry.pays, emptied, coins, randoms);
  };
  for (size_t line = 0; line < (single ? 1 : std::size(out.lineWins)); ++line) {
    uint32_t paid = paidOn(out, line);
    if (!single) context.lineWins[line] = paid;
    if (paid == 0) continue;
    // A set of reels passes when it alone still pays at least the full amount. If a line on four
    // reels paid 10 and the cells of reels 0 to 2 pay 10 without reel 3, the set 0x7 passes.
    context.linePayingReels[line] = reelsOfSmallestPayingSets(
        entry.reels, [&](uint32_t kept) { return paidOn(keptOnly(kept), line) >= paid; });
  }
  context.totalWin = out.win;
  context.topAwardHit = out.top ? 1 : 0;
  context.progressiveHit = out.progressive ? 1 : 0;
  // Only the stop row of a single-line scheme wins the jackpot.
  context.progressiveLine = out.progressive ? 0 : -1;
  if (out.progressive)
    context.linePayingReels[0] =
        reelsOfSmallestPayingSets(entry.reels, [&](uint32_t kept) { return keptOnly(kept).progressive; });
  // Free spins take precedence; the step is reported in the same field only when the scheme gave
  // none.
  context.freeSpinsWon = out.freeSpins ? out.freeSpins : out.step;
  // A wheel prize is the feature value; a model without a wheel keeps its copy.
  if (out.featureValue || entry.copies == Copies::toDraws) context.featureValue = out.featureValue;
}

// Returns cents grown from the model's base since its clock last restarted, or 0 for a model
// without a progressive. One reading of the time serves both calls, so a second ticking over
// between them cannot skew the meter.
uint32_t meterNow(SharedMeters const& meters, uint32_t machineId) {
  const ProgressiveModel* model = findProgressiveModel(machineId);
  if (!model) return 0;
  uint32_t now = currentTime();
  return progressiveMeter(model->base, meters.progressiveClock(machineId, now), now);
}

ProgressiveBarLayout progressiveMeterElement(uint32_t startCents) {
  namespace sg = screenGeometry;
  // Everything is computed once per display size v, from 0 small to 2 large, and copied into the
  // separate fields afterwards.
  ProgressiveBarLayout m{};
  int16_t x[3], y[3], box[3];
  for (int v = 0; v < 3; ++v) {
    // The digit window centred on the plate; the client puts it 9 px below
    // the element and ends the digits 9 px left of the box's right edge.
    int window = sg::kProgressivePitch[v] - sg::kProgressiveWindowCut[v];
    x[v] = sg::scaled(sg::kProgressivePlate.x, v);
    // Half the height left around the window centres it, and the 9 px are taken off because the
    // client adds them again. With a scaled plate 40 high and a window of 22, the element goes 9 -
    // 9 = 0 px below the plate's top.
    y[v] = static_cast<int16_t>(sg::scaled(sg::kProgressivePlate.y, v) +
                                (sg::scaled(sg::kProgressivePlate.h, v) - window) / 2 - 9);
    box[v] = static_cast<int16_t>(sg::scaled(sg::kProgressivePlate.w, v) - 3);
  }
  m.head = LayoutElement{static_cast<int16_t>(sg::kProgressiveArchive), -1, sg::kProgressiveMeterId,
                         sg::kProgressiveMeterDepth, x[0], y[0], x[1], y[1], x[2], y[2], 0x1};
  m.boxWidthSmall = box[0];
  m.boxWidthMiddle = box[1];
  m.boxWidthLarge = box[2];
  m.digitPitchSmall = m.digitOriginSmall = sg::kProgressivePitch[0];
  m.digitPitchMiddle = m.digitOriginMiddle = sg::kProgressivePitch[1];
  m.digitPitchLarge = m.digitOriginLarge = sg::kProgressivePitch[2];
  m.startValue = startCents;
  return m;
}

// The caller owns the result, or gets null when the parts cannot be allocated. A null meter means
// a layout without a progressive bar. The layout keeps the meter pointer, so the meter must
// outlive it.
MachineLayout* buildModelLayout(const SlotsMachine& machine, const ModelEntry& entry,
                                std::span<const SymbolPicture> pictures, ProgressiveBarLayout* meter) {
  int reelCount = entry.reels;
  std::optional<LayoutParts> parts = allocateLayoutParts(machine);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;

  const LayoutShape& s = entry.layout;
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = 9;
  layout->countA = s.pictureCount;
  layout->listA = kPictureList.data();
  layout->machineId = static_cast<int16_t>(entry.id);
  ButtonsOf buttons = buttonsOf(s.buttons);
  layout->countB = buttons.count;
  layout->listB = buttons.list;
  layout->layoutWord3 = 3;
  layout->countC = 2;
  layout->listC = kAttendantTexts;
  layout->layoutWord4 = 84;
  layout->layoutWord5 = 144;
  layout->layoutWord6 = 60;
  layout->countD = s.numberCount;
  layout->listD = kNumberFields;
  layout->layoutWord7 = 9;
  if (meter) {
    meter->startValue = meterNow(*machine.sharedMeters, entry.id);
    // Only model 2001's client reads the clock beside the meter.
    uint32_t clock = machine.sharedMeters->progressiveClock(entry.id, currentTime());
    meter->lastValue = entry.id == 2001 ? static_cast<int32_t>(clock) : 0;
    layout->countE = 1;
    layout->listE = meter;
  }
  // An integer division: a maxBet of 45 over 9 lines allows 5 coins a line. lineCount must not be
  // 0.
  layout->maxCoinsPerLine = entry.maxBet / entry.lineCount;
  layout->layoutLineCount = entry.lineCount;
  layout->layoutWord8 = 6;
  layout->layoutWord9 = s.videoWords ? 400 : 0;
  layout->layoutWord10 = s.videoWords ? 500 : 0;

  for (int r = 0; r < reelCount; ++r) {
    ReelLayout& reel = reels[r];
    reel = reelHead(entry, r);
    // Taken from the generator that also draws the spins, so machineRandom must have been started
    // before a layout is built.
    reel.startStop = static_cast<int16_t>(machineRandom->rand(kReelStops));
    reel.stopCount = kReelStops;
    for (int stop = 0; stop < kReelStops; ++stop) {
      // The strips of all reels lie in one array, kReelStops apart: stop 3 of reel 2 is at 2 *
      // kReelStops + 3. setUpModel sets stripStride to the same distance.
      const ReelStop& rs = machine.strips[r * kReelStops + stop];
      bool zero = s.blankHeightsZero && (rs.symbolBits & kBlank);
      // Pictures are found by an exact match of the bits. A symbol without one gives 0xFFFF, which
      // becomes -1 in the signed field.
      stops[r][stop] =
          ReelStopLayout{zero ? int16_t(0) : s.heights[0],
                         zero ? int16_t(0) : s.heights[1],
                         zero ? int16_t(0) : s.heights[2],
                         static_cast<int16_t>(pictureForSymbol(rs.symbolBits, pictures.data(), int(pictures.size()))),
                         static_cast<int32_t>(rs.symbolBits),
                         static_cast<int16_t>(rs.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = reelCount;
  layout->reels = reels;
  return layout;
}

// A model's own picture list replaces the general rule completely. Otherwise the symbols found on
// its reels are gathered, and each bit gets a picture by its position.
SymbolPictures symbolPicturesOf(const ModelEntry& m) {
  SymbolPictures pictures;
  auto add = [&](uint32_t bits, uint16_t picture) { pictures.entries[pictures.count++] = {bits, picture}; };
  if (!m.ownPictures.empty()) {
    for (const SymbolPicture& own : m.ownPictures) add(own.symbolBits, own.pictureId);
    return pictures;
  }
  uint32_t symbols = 0;
  for (int r = 0; r < m.reels; ++r) symbols |= m.symbols[r];
  // A model without blanks shows its filler 0x100 as the space between
  // two symbols.
  uint32_t pictureless = m.blanks ? kBlank : symbols & 0x100;
  if (pictureless) add(pictureless, 0xFFFF);
  // The pictureless bit has its entry already; leaving it in would add a second one with a
  // picture.
  symbols &= ~pictureless;
  // Each pass handles the lowest bit left and clears it. Symbols 0x5 give bit 0 picture 5, then
  // bit 2 picture 7.
  for (uint32_t rest = symbols; rest != 0; rest &= rest - 1) {
    int k = std::countr_zero(rest);
    add(1u << k, static_cast<uint16_t>(5 + k));
  }
  return pictures;
}

// Searches the three groups in turn and returns a pointer into their static tables, or null when
// none holds the id.
const ModelData* findClassicData(uint32_t id) {
  struct Data {
    const ModelData* data;
    int count;
  };
  for (Data group : {Data{groupTwo::kData, groupTwo::kDataCount}, Data{groupThree::kData, groupThree::kDataCount},
                     Data{groupSix::kData, groupSix::kDataCount}})
    for (int i = 0; i < group.count; ++i)
      if (group.data[i].id == id) return &group.data[i];
  return nullptr;
}

}  // namespace classic

// The amount has to be read before the clock restarts, since the restart sets the meter back
// towards its base. Practice play is paid the amount but leaves the shared clock running.
template <uint32_t Id>
void ClassicModel<Id>::evaluate(const SpinRecord* record) {
  classic::evaluateRecord(*this, entry(), *record);
  if (evaluationContext.progressiveHit) {
    evaluationContext.progressiveAmount = classic::meterNow(*sharedMeters, Id);
    if (!evaluationContext.practicePlay) resetProgressiveClock();
  }
}

template <uint32_t Id>
bool ClassicModel<Id>::progressive() {
  return findProgressiveModel(Id) != nullptr;
}

template <uint32_t Id>
void ClassicModel<Id>::resetProgressiveClock() {
  // The clock reaches the file as the jackpot is paid, so that a crash
  // cannot pay the same jackpot again.
  if (progressive()) sharedMeters->restartProgressive(Id);
}

// A model without a progressive answers with the present time, as the base class does.
template <uint32_t Id>
uint32_t ClassicModel<Id>::getProgressiveClock() {
  uint32_t now = currentTime();
  return progressive() ? sharedMeters->progressiveClock(Id, now) : now;
}

template <uint32_t Id>
uint32_t ClassicModel<Id>::getProgressiveBase() {
  const ProgressiveModel* model = findProgressiveModel(Id);
  return model ? model->base : 0;
}

// One element per model id, built on first use and shared by every machine object of that id. It
// starts at the base amount; buildModelLayout writes the current meter into it for each layout.
template <uint32_t Id>
ProgressiveBarLayout& ClassicModel<Id>::meterElement() {
  static ProgressiveBarLayout meter = [] {
    const ProgressiveModel* model = findProgressiveModel(Id);
    return classic::progressiveMeterElement(model ? model->base : 0);
  }();
  return meter;
}

namespace {

// Each id listed here instantiates its own ClassicModel, so a new model needs its id in this list
// as well as its table entry and its strips.
constexpr auto kMakers = modelMakers<ClassicModel,
    2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019,
    2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034, 2035, 2036, 2037, 2038,
    2039, 2040, 2041, 2042, 2043, 2044, 2051, 2052, 2053, 2054, 3010, 3011, 3014, 3019, 3020, 3022, 3023, 3024, 3025,
    3026, 3027, 3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3036, 3037, 3038, 3039, 3040, 3041, 3042, 3043, 3044,
    3045, 3046, 6001, 6002, 6003, 6004, 6005, 6006>();

}  // namespace

// Returns null for an id that the model table does not hold, before the makers are asked.
SlotsMachine* newClassicModel(uint32_t id) {
  if (!classic::findClassicModel(id)) return nullptr;
  return makeModelOf(kMakers, id);
}

}  // namespace reelhostNS
