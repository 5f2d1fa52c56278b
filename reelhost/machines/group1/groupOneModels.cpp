/*
 * Builds the three-reel machines of group one from table data. setUpModel fills a machine from its
 * model entry, evaluateRecord runs the model's pay body on a spin's window and writes the outcome
 * to the shared evaluationContext, and buildModelLayout assembles what the client displays, with
 * randomly drawn start stops. setUpModel has to come first, because the other two read the strips
 * and the machine id or line count it stores. The strips and element lists are static tables that
 * machines and layouts point into without owning them.
 */
#include "groupOneModels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "modelMakers.h"
#include "codecRuntime.h"
#include "groupOneData.h"
#include "groupOnePays.h"
#include "layoutLists.h"
#include "qMemory.h"

namespace reelhostNS {

namespace groupOne {

namespace {

constexpr uint32_t kReelLengths[3] = {kReelStops, kReelStops, kReelStops};

// ---------------------------------------------------------------------------
// Start stops: a reel whose start stop shows one of these symbols on the
// given row is drawn again.

struct AvoidRule {
  Row row;
  uint32_t symbols;
};

// Unused places in the arrays are zero, and acceptableStartStop skips an avoid entry whose symbols
// are 0. Reel bits count from zero, so 0x7 covers all three reels and 0x4 the third alone.
struct StartRule {
  uint32_t models[5];
  uint8_t reels;  // bit r: the rule applies to reel r
  AvoidRule avoid[3];
};

// The masks for the rows next to the line repeat the from symbols of the moves in
// groupOnePays.cpp: 1005 avoids 0x8, 0x40 and 0x200 below because kMoves1005 would pull them onto
// the line. When a model's moves change, its rule here has to follow, or the machine can first
// appear with a move pending.
constexpr StartRule kStartRules[] = {
    {{1001, 1002, 1003, 1026, 1027}, 0x7, {{kRowBelow, 0x10}}},
    {{9001}, 0x7, {{kRowBelow, 0x10}}},
    {{1024, 1025, 8107}, 0x7, {{kRowAbove, 0x10}}},
    {{1005, 1006, 8101}, 0x7, {{kRowBelow, 0x8 | 0x40 | 0x200}, {kRowAbove, 0x4 | 0x20 | 0x100}}},
    {{1015}, 0x7, {{kRowBelow, 0x4 | 0x20 | 0x100}, {kRowAbove, 0x8 | 0x40 | 0x200}}},
    {{1022, 1023, 8106}, 0x7, {{kRowBelow, 0x4 | 0x10 | 0x40}}},
    {{1017, 1018}, 0x7, {{kRowBelow, 0x40 | 0x200 | 0x1000}, {kRowAbove, 0x20 | 0x100 | 0x800}, {kStopRow, 0x1}}},
    {{1035, 1036}, 0x4, {{kStopRow, 0x40}}},
};

const StartRule* startRuleOf(uint32_t id) {
  for (const StartRule& rule : kStartRules)
    for (uint32_t m : rule.models)
      if (m == id) return &rule;
  return nullptr;
}

// The re-draw has a bound: a reel that keeps drawing unacceptable stops
// takes the next acceptable one.
constexpr int kStartDraws = 64;

// Draws at most 64 random stops, the first included. The walk then starts at the last draw and
// returns the first acceptable stop, wrapping from 21 to 0; if the draw was already acceptable,
// that is the draw itself. A reel without an acceptable stop gets the last draw, so the function
// ends whatever the strip holds.
int startStop(const SlotsMachine& machine, int reel) {
  int stop = machineRandom->rand(kReelStops);
  for (int draw = 1; draw < kStartDraws && !acceptableStartStop(machine, reel, stop); ++draw)
    stop = machineRandom->rand(kReelStops);
  for (int k = 0; k < kReelStops; ++k) {
    int s = (stop + k) % kReelStops;
    if (acceptableStartStop(machine, reel, s)) return s;
  }
  return stop;
}

// ---------------------------------------------------------------------------
// Pictures: the symbol with bit number k shows picture 5 + k (2 + k on the
// re-skins); the blank has none. On 1019, 1020 and 8104 the look-alikes
// 0x40-0x400 show the pictures of 0x1-0x10, and 0x20 has none.

constexpr int kPictureCount = 14;
using PictureTable = std::array<SymbolPicture, kPictureCount>;

// Entry 0 is the blank, and symbol bit k sits at entry k + 1. With first = 5 and look-alikes on,
// 0x400 (k = 10) gets picture 5 + 10 - 6 = 9, the same as 0x10 (k = 4). 0xFFFF stands for no
// picture.
constexpr PictureTable pictureTable(uint16_t first, bool lookAlikes) {
  PictureTable table{};
  table[0] = {kBlankSymbol, 0xFFFF};
  for (int k = 0; k < kPictureCount - 1; ++k) {
    uint16_t picture = static_cast<uint16_t>(first + k);
    if (lookAlikes && k == 5) picture = 0xFFFF;
    if (lookAlikes && k >= 6) picture = static_cast<uint16_t>(first + k - 6);
    table[k + 1] = {1u << k, picture};
  }
  return table;
}

constexpr PictureTable kPictures = pictureTable(5, false);
constexpr PictureTable kReskinPictures = pictureTable(2, false);
constexpr PictureTable kLookAlikePictures = pictureTable(5, true);
constexpr PictureTable kReskinLookAlikePictures = pictureTable(2, true);

const PictureTable& picturesOf(const ModelEntry& m) {
  // The test goes by the owner of the strips, not by the model's own id, so a model that borrows
  // the strips of 1019 or 1020 also gets the pictures that fit their symbols.
  bool lookAlikes = m.stripsOf == 1019 || m.stripsOf == 1020;
  if (m.reskin) return lookAlikes ? kReskinLookAlikePictures : kReskinPictures;
  return lookAlikes ? kLookAlikePictures : kPictures;
}

// ---------------------------------------------------------------------------
// Layout lists. Coordinates of the client's art are given for the three
// display sizes (small, middle, large).

constexpr auto element = layoutElement;

constexpr LayoutElement kListAHead[] = {
    element(3, 59, 109, 40, 0x1),   element(3, 1, 105, 40, 0x1),     element(3, 107, 191, 20, 0x1),
    element(3, 98, 190, 20, 0x1),   element(1, 0, 101, 10, 0x1),     element(1, 1, 102, 10, 0x2001),
    element(1, 2, 103, 10, 0x4001), element(1, 4, 104, 10, 0x201),   element(1, 3, 107, 30, 0x1),
};
constexpr LayoutElement kListATail[] = {
    element(26, 0, 108, 10, 0x101),
    element(3, 89, 279, 600, 0x1),
    element(3, 90, 280, 700, 0x1),
};

// List A: the head, one element per pay line, the tail; a re-skin adds its
// own decorations to reach its length.
template <int Lines, int FirstLineIndex, int Decorations>
constexpr auto listA() {
  // The 12 is the nine head elements plus the three tail elements. It has to change with those
  // lists: too small a size fails to compile in the constexpr lists below, and too large a size
  // leaves zeroed elements at the end.
  std::array<LayoutElement, 12 + Lines + Decorations> list{};
  int n = 0;
  for (const LayoutElement& e : kListAHead) list[n++] = e;
  for (int line = 0; line < Lines; ++line)
    list[n++] = element(26, static_cast<int16_t>(FirstLineIndex + line), static_cast<int16_t>(171 + line), 40, 0x1);
  for (const LayoutElement& e : kListATail) list[n++] = e;
  for (int d = 0; d < Decorations; ++d) list[n++] = element(3, static_cast<int16_t>(120 + d), static_cast<int16_t>(300 + d), 15, 0x1);
  return list;
}

constexpr auto kListAOneLine = listA<0, 23, 0>();
constexpr auto kListAThreeLines = listA<3, 23, 0>();
constexpr auto kListAFiveLines = listA<5, 23, 0>();
constexpr auto kListA1050 = listA<9, 28, 0>();
constexpr auto kListAReskin = listA<0, 23, 10>();
constexpr auto kListAReskinFiveLines = listA<5, 23, 10>();
constexpr auto kListAReskinNineLines = listA<9, 28, 10>();

constexpr ButtonElement button(int16_t kind, int16_t index, int16_t id, int16_t depth, uint16_t flags, int16_t pressed,
                               int16_t disabled) {
  return ButtonElement{element(kind, index, id, depth, flags), pressed, disabled};
}

// The shared list B of the reels1 models; its first entry names the bet
// buttons of the model's top bet (index, picture).
constexpr std::array<ButtonElement, 20> listB(int16_t betIndex, int16_t betPicture) {
  return {{
      button(26, betIndex, 126, 50, 0x20, betPicture, -1),
      button(26, 5, 281, 50, 0x20, 6, -1),
      button(26, 7, 128, 50, 0x20, 8, -1),
      button(26, 9, 124, 50, 0x20, 10, -1),
      button(26, 11, 120, 50, 0x20, 12, -1),
      button(67, 10, 143, 31001, 0x4140, 12, 9),
      button(67, 1, 302, 31001, 0x4140, 3, 0),
      button(67, 5, 146, 31001, 0x4140, 7, 4),
      button(67, 14, 193, 31001, 0x4140, 16, 13),
      button(67, 18, 194, 31001, 0x4140, 20, 17),
  }};
}
constexpr auto kListBTopBet1 = listB(15, 16);
constexpr auto kListBTopBet2 = listB(17, 18);
constexpr auto kListBTopBet3 = listB(13, 14);
constexpr auto kListBTopBet5 = listB(19, 20);
constexpr auto kListB1050 = listB(21, 22);

struct ListA {
  const LayoutElement* entries;
  int16_t count;
};

template <size_t N>
constexpr ListA listOf(const std::array<LayoutElement, N>& list) {
  // Only a pointer and a length are kept, and the layout stores that pointer, so the array passed
  // in has to outlive the layout. The kListA arrays do, being static.
  return ListA{list.data(), static_cast<int16_t>(N)};
}

ListA listAOf(const ModelEntry& m) {
  if (m.reskin) {
    if (m.lineCount == 9) return listOf(kListAReskinNineLines);
    if (m.lineCount == 5) return listOf(kListAReskinFiveLines);
    return listOf(kListAReskin);
  }
  switch (m.lineCount) {
    case 9: return listOf(kListA1050);
    case 5: return listOf(kListAFiveLines);
    case 3: return listOf(kListAThreeLines);
    default: return listOf(kListAOneLine);
  }
}

// The tests run from special to general. Line counts 3 and 5 are settled before maxBet is looked
// at, so a multi-line model gets its buttons by its lines, whatever its top bet is.
const ButtonElement* listBOf(const ModelEntry& m, int16_t* count) {
  *count = m.reskin ? 9 : 20;
  // A re-skin shows only the first nine buttons of the three-coin list.
  if (m.reskin) return kListBTopBet3.data();
  if (m.id == 1050) return kListB1050.data();
  if (m.lineCount == 3) return kListBTopBet3.data();
  if (m.lineCount == 5) return kListBTopBet5.data();
  switch (m.maxBet) {
    case 1: return kListBTopBet1.data();
    case 2: return kListBTopBet2.data();
    case 5: return kListBTopBet5.data();
    default: return kListBTopBet3.data();
  }
}

// Reel positions for the three display sizes, common to all models.
constexpr int16_t kReelX[3][3] = {{112, 218, 324}, {140, 273, 406}, {180, 350, 520}};
constexpr int16_t kReelY[3] = {120, 150, 192};

ReelLayout reelHead(const ModelEntry& m, int reel) {
  ReelLayout r{};
  int16_t id = static_cast<int16_t>(110 + reel);
  if (m.reskin) {
    // A re-skin fills only the middle position and leaves the small and large coordinates at 0,
    // while the other models give a position for each of the three sizes.
    r.head = LayoutElement{73, 44, id, 20, 0, 0, kReelX[1][reel], kReelY[1], 0, 0, 0x80};
    r.widthSmall = 98, r.heightSmall = 130, r.widthMiddle = 140, r.heightMiddle = 189;
  } else {
    r.head = LayoutElement{3,           2,           id,          20,          kReelX[0][reel], kReelY[0],
                           kReelX[1][reel], kReelY[1], kReelX[2][reel], kReelY[2], 0x80};
    r.widthSmall = 98, r.heightSmall = 130, r.widthMiddle = 122, r.heightMiddle = 164;
  }
  r.widthLarge = 158, r.heightLarge = 208;
  return r;
}

std::array<int16_t, 3> stopHeights(const ModelEntry& m) {
  if (!m.reskin) return {39, 47, 62};
  if (m.id == 9002) return {112, 54, 112};
  if (m.id == 9001 || m.id >= 9003) return {112, 112, 112};
  return {112, 53, 112};
}

}  // namespace

// Stores pointers into the generated tables, so nothing here has to be released. The machine id
// set first is also the key by which acceptableStartStop later finds the model's start rule.
void setUpModel(SlotsMachine& machine, const ModelEntry& model) {
  machine.machineId = model.id;
  machine.reelCount = 3;
  machine.reelLengths = kReelLengths;
  machine.stripStride = kReelStops;
  machine.strips = stripsOf(model);
  machine.maxBet = model.maxBet;
  machine.lineCount = model.lineCount;
  // A single-line model pays its stop row, the first line.
  machine.payLines = std::span<const video::Payline>(kPayLines).first(std::clamp<size_t>(model.lineCount, 1, 9));
  machine.payLineReels = 3;
  machine.presetTable = presetsOf(model);
  machine.presetRows = model.presetRows;
  machine.winCombos = nullptr;
  machine.winComboCount = 0;
  machine.comboSymbolMask = 0xFFFFFFFF;
}

// Stop 0 asks symbolAt for stop -1 and stop 21 asks for stop 22; wrapping at the ends of the strip
// is left to that call. The row above is the stop before the line and the row below the stop after
// it, which the move tables and start rules also assume.
Window windowOf(const SlotsMachine& machine, const SpinRecord& record) {
  Window w{};
  for (int reel = 0; reel < 3; ++reel) {
    int stop = record.stops[reel];
    w.rows[kStopRow][reel] = machine.symbolAt(reel, stop);
    w.rows[kRowAbove][reel] = machine.symbolAt(reel, stop - 1);
    w.rows[kRowBelow][reel] = machine.symbolAt(reel, stop + 1);
  }
  return w;
}

// Expects coinsBet to be set in the shared context before the call. Besides the total and the top
// award flag it records which way each reel moved, and for each line the reels that the win needs.
// The body may run several times here, because payingReels repeats it on emptied windows.
void evaluateRecord(const SlotsMachine& machine, PayBody body, const SpinRecord& record) {
  EvaluationContext& context = evaluationContext;
  context.topAwardHit = 0;
  Window window = windowOf(machine, record);
  Win win = body(window, context.coinsBet);
  context.totalWin = win.credits;
  context.topAwardHit = win.topAward ? 1 : 0;
  std::copy(std::begin(win.movedRows), std::end(win.movedRows), context.movedStops);
  // The one pay line of a single-line model is the stop line.
  if (machine.lineCount <= 1) {
    // Without a line number payingReels judges the whole win. The early return leaves lineWins
    // untouched, so for a single-line model the result is in totalWin.
    context.linePayingReels[0] = payingReels(body, window, context.coinsBet);
    return;
  }
  // Covers every entry of lineCredits, opened by a coin or not, so a line without a win overwrites
  // what an earlier spin left in the context.
  for (int line = 0; line < static_cast<int>(std::size(win.lineCredits)); ++line) {
    context.lineWins[line] = win.lineCredits[line];
    context.linePayingReels[line] = payingReels(body, window, context.coinsBet, line);
  }
}

bool acceptableStartStop(const SlotsMachine& machine, int reel, int stop) {
  const StartRule* rule = startRuleOf(machine.machineId);
  // A model without a rule, or a reel whose bit is not set, accepts any stop. For 1035 the mask
  // 0x4 leaves reels 0 and 1 free and checks reel 2.
  if (!rule || !(rule->reels & (1 << reel))) return true;
  for (const AvoidRule& avoid : rule->avoid) {
    if (avoid.symbols == 0) continue;
    // Uses the same offsets as windowOf. For 1001 a stop is refused when the symbol at stop + 1 is
    // 0x10, since that symbol would move onto the line.
    int offset = avoid.row == kRowBelow ? 1 : avoid.row == kRowAbove ? -1 : 0;
    if (machine.symbolAt(reel, stop + offset) & avoid.symbols) return false;
  }
  return true;
}

// Returns null when the parts cannot be allocated. Each call draws new start stops from
// machineRandom, so building a layout twice can give different start positions and also advances
// the random sequence.
MachineLayout* buildModelLayout(const SlotsMachine& machine, const ModelEntry& model) {
  std::optional<LayoutParts> parts = allocateLayoutParts(machine);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;

  layout->layoutWord0 = 0;
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = 9;
  ListA a = listAOf(model);
  layout->countA = a.count;
  layout->listA = a.entries;
  layout->machineId = static_cast<int16_t>(model.id);
  layout->listB = listBOf(model, &layout->countB);
  layout->layoutWord3 = 3;
  layout->countC = 2;
  layout->listC = kAttendantTexts;
  layout->layoutWord4 = 84;
  layout->layoutWord5 = 144;
  layout->layoutWord6 = 60;
  layout->countD = 3;
  layout->listD = kNumberFields;
  layout->layoutWord7 = 9;
  // On a multi-line model a coin opens a line, so a line takes one coin; on a single-line model
  // the coins pile up on one line. Five lines give 1 coin and 5 lines, while a single line with
  // maxBet 3 gives 3 coins and 1 line.
  bool multiLine = model.lineCount > 1;
  layout->maxCoinsPerLine = multiLine ? 1 : model.maxBet;
  layout->layoutLineCount = multiLine ? model.lineCount : 1;
  layout->layoutWord8 = 6;

  std::array<int16_t, 3> heights = stopHeights(model);
  const PictureTable& pictures = picturesOf(model);
  for (int reel = 0; reel < 3; ++reel) {
    ReelLayout& r = reels[reel];
    r = reelHead(model, reel);
    r.startStop = static_cast<int16_t>(startStop(machine, reel));
    r.stopCount = kReelStops;
    for (int s = 0; s < kReelStops; ++s) {
      // The strips lie one after the other in a flat array: reel 2, stop 0 is entry 44.
      const ReelStop& stop = machine.strips[reel * kReelStops + s];
      stops[reel][s] = ReelStopLayout{heights[0],
                                      heights[1],
                                      heights[2],
                                      static_cast<int16_t>(pictureForSymbol(stop.symbolBits, pictures.data(), kPictureCount)),
                                      static_cast<int32_t>(stop.symbolBits),
                                      static_cast<int16_t>(stop.weight)};
    }
    r.stopEntries = stops[reel];
  }
  layout->reelCount = 3;
  layout->reels = reels;
  return layout;
}

// Looks up the owner named in the entry's stripsOf field, which lets several models share one
// strip table. An owner without a table gives null, and buildModelLayout reads the strips without
// testing for that.
const ReelStop* stripsOf(const ModelEntry& model) {
  for (const StripTable& t : kStripTables)
    if (t.id == model.stripsOf) return t.stops;
  return nullptr;
}

const uint32_t* presetsOf(const ModelEntry& model) {
  for (const PresetTable& t : kPresetTables)
    if (t.id == model.presetsOf) return t.masks;
  return nullptr;
}

}  // namespace groupOne

namespace {

// An id can be made only when it stands in this list. It also needs an entry in the model table
// and one in kBodies, because GroupOneModel dereferences the first and calls the second without a
// null test.
constexpr auto kMakers = modelMakers<GroupOneModel,
    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019,
    1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038,
    1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 8101, 8102, 8103, 8104, 8105, 8106, 8107,
    8108, 8109, 8110, 9001, 9002, 9003, 9004, 9005, 9006>();

}  // namespace

SlotsMachine* newGroupOneModel(uint32_t id) {
  return makeModelOf(kMakers, id);
}

}  // namespace reelhostNS
