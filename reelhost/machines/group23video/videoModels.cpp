/*
 * Turns the video member table into running machines: one class per model id fills the machine's
 * fields, builds the layout a client shows, evaluates a spin record and keeps the progressive
 * meter. A record goes through windowOf and randomsOf to the model's own evaluation, which leaves
 * its results in evaluationContext. playVideoExtraSpins reads that same context to learn whether
 * the spin started a run, so it must be called before another evaluation overwrites it. Layouts
 * point at the static lists here instead of owning copies.
 */
#include "videoModels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "modelMakers.h"
#include "classicModels.h"
#include "codecRuntime.h"
#include "layoutLists.h"
#include "progressiveJackpots.h"
#include "qMemory.h"
#include "videoData.h"
#include "videoModelTable.h"

namespace reelhostNS {

namespace {

// ---------------------------------------------------------------------------
// Presentation lists, shared by the members (their values are the art's).

constexpr auto element = layoutElement;

constexpr std::array<LayoutElement, 20> pictureList() {
  std::array<LayoutElement, 20> list{};
  for (int i = 0; i < 20; ++i)
    list[i] = element(3, static_cast<int16_t>(i + 1), static_cast<int16_t>(201 + i), i < 4 ? 10 : 40, 0x1);
  return list;
}
constexpr auto kPictures = pictureList();

// Each button takes three consecutive ids from a stride of four: i = 2 gives 18, 19 and 20, and
// the next button starts at 22.
constexpr std::array<ButtonElement, 27> buttonList() {
  std::array<ButtonElement, 27> list{};
  for (int i = 0; i < 27; ++i)
    list[i] = ButtonElement{element(67, static_cast<int16_t>(10 + 4 * i), static_cast<int16_t>(120 + i), 50, 0x20),
                            static_cast<int16_t>(11 + 4 * i), static_cast<int16_t>(12 + 4 * i)};
  return list;
}
constexpr auto kButtons = buttonList();

// The attendant's two texts, then the feature prompts' fields.
const std::array<TextElement, 5> kTexts = [] {
  std::array<TextElement, 5> texts{};
  texts[0] = kAttendantTexts[0];
  texts[1] = kAttendantTexts[1];
  // The prompt fields copy the first attendant text and differ from it only in their element ids,
  // 162 to 164.
  for (int i = 2; i < 5; ++i) {
    texts[i] = kAttendantTexts[0];
    texts[i].head.elementId = static_cast<int16_t>(160 + i);
  }
  return texts;
}();

// Symbol pictures: bit k shows picture 5 + k. The symbols of model 4004
// that carry two bits at once count as either and show a picture of their
// own, 40 on in this order.
constexpr uint32_t kTwoBitSymbols[] = {0x12, 0x24, 0x48, 0x82, 0x84, 0x88, 0x410, 0x420, 0x440};
constexpr uint16_t kFirstTwoBitPicture = 40;

// A single bit gives 5 plus its position, so 0x200 (bit 9) gives 14; the highest possible is 36,
// below the two-bit pictures that start at 40. Of those, 0x24 is at index 1 and gives 41. No bits,
// or a combination not in the list, gives 0xFFFF.
uint16_t pictureOf(uint32_t symbolBits) {
  if (symbolBits == 0) return 0xFFFF;
  if (std::has_single_bit(symbolBits)) return static_cast<uint16_t>(5 + std::countr_zero(symbolBits));
  const uint32_t* twoBits = std::find(std::begin(kTwoBitSymbols), std::end(kTwoBitSymbols), symbolBits);
  if (twoBits == std::end(kTwoBitSymbols)) return 0xFFFF;
  return static_cast<uint16_t>(kFirstTwoBitPicture + (twoBits - std::begin(kTwoBitSymbols)));
}

// Reel positions for the three display sizes.
struct Point {
  int16_t x, y;
};
// `size` is 0 to 2. Four reels shift right by half a pitch: at size 1, reel 2 of 4 stands at x =
// 88 + 52 + 210 = 350, the half of 105 being cut to 52.
Point reelPosition(int size, int reel, int reels) {
  constexpr int16_t kLeft[3] = {70, 88, 112};
  constexpr int16_t kPitch[3] = {84, 105, 134};
  constexpr int16_t kTop[3] = {60, 75, 96};
  int16_t shift = reels == 4 ? kPitch[size] / 2 : 0;
  return {static_cast<int16_t>(kLeft[size] + shift + kPitch[size] * reel), kTop[size]};
}

}  // namespace

namespace video {

// Returns null when the parts cannot be allocated. The machine must already have its strips and
// stride from setUpVideoModel. A given meter is linked, not copied, so it has to outlive the
// layout.
MachineLayout* buildVideoLayout(const SlotsMachine& machine, const video::VideoModelEntry& entry,
                                       ProgressiveBarLayout* meter) {
  int reelCount = entry.reels;
  std::optional<LayoutParts> parts = allocateLayoutParts(machine);
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;

  const VideoShape& s = entry.shape;
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = s.word2;
  layout->countA = s.pictures;
  layout->listA = kPictures.data();
  layout->machineId = static_cast<int16_t>(entry.id);
  layout->countB = s.buttons;
  layout->listB = kButtons.data();
  layout->layoutWord3 = s.word3;
  layout->countC = s.texts;
  layout->listC = kTexts.data();
  layout->layoutWord4 = s.word4;
  layout->layoutWord5 = s.word5;
  layout->layoutWord6 = s.word6;
  layout->countD = s.numbers;
  layout->listD = kNumberFields;
  layout->layoutWord7 = s.word2;
  if (meter) {
    layout->countE = 1;
    layout->listE = meter;
  }
  layout->maxCoinsPerLine = s.maxCoinsPerLine;
  layout->layoutLineCount = lineCountOf(entry);
  layout->layoutWord8 = s.word8;
  layout->layoutWord9 = 400;
  layout->layoutWord10 = 500;

  for (int r = 0; r < reelCount; ++r) {
    ReelLayout& reel = reels[r];
    reel = ReelLayout{};
    Point at[3] = {reelPosition(0, r, reelCount), reelPosition(1, r, reelCount), reelPosition(2, r, reelCount)};
    reel.head = LayoutElement{s.reelKind, s.reelIndex, static_cast<int16_t>(110 + r), 20, at[0].x, at[0].y,
                              at[1].x,    at[1].y,     at[2].x,                       at[2].y, 0x80};
    reel.widthSmall = s.windowWidth[0], reel.heightSmall = s.windowHeight[0];
    reel.widthMiddle = s.windowWidth[1], reel.heightMiddle = s.windowHeight[1];
    reel.widthLarge = s.windowWidth[2], reel.heightLarge = s.windowHeight[2];
    int length = entry.lengths[r];
    // The starting stop is drawn at each build, so two layouts of one model may open on different
    // stops.
    reel.startStop = static_cast<int16_t>(machineRandom->rand(length));
    reel.stopCount = static_cast<int16_t>(length);
    for (int stop = 0; stop < length; ++stop) {
      // Reels lie stripStride stops apart, the stride being the longest reel's length. With
      // lengths 22 and 20, reel 1 starts at index 22 and its last two places are never read.
      const ReelStop& rs = machine.strips[r * machine.stripStride + stop];
      stops[r][stop] = ReelStopLayout{s.heights[0],         s.heights[1],
                                      s.heights[2],         static_cast<int16_t>(pictureOf(rs.symbolBits)),
                                      static_cast<int32_t>(rs.symbolBits), static_cast<int16_t>(rs.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = reelCount;
  layout->reels = reels;
  return layout;
}

// Fills the machine from the member entry and the strip data of the same id. That id must have
// data, as the result is used without a test. The machine refers to the strips, lengths and
// presets and does not copy them.
void setUpVideoModel(SlotsMachine& machine, const video::VideoModelEntry& entry) {
  const VideoData* data = findVideoData(entry.id);
  machine.machineId = entry.id;
  machine.maxBet = entry.maxBet;
  machine.lineCount = static_cast<uint16_t>(lineCountOf(entry));
  machine.payLines = lineSet(entry.lines);
  machine.payLineReels = entry.reels;
  machine.stripStride = stripStrideOf(entry);
  machine.strips = data->strips;
  // Set on the same condition by which playVideoExtraSpins chooses its strips; the two have to
  // stay in step, or free spins would read a null strip.
  machine.secondStrips = entry.extra == ExtraSpins::onFreeStrips ? data->freeStrips : nullptr;
  machine.reelCount = entry.reels;
  machine.reelLengths = data->lengths;
  machine.presetTable = data->presets;
  machine.presetRows = kPresetRows;
  machine.winCombos = nullptr;
  machine.winComboCount = 0;
  machine.comboSymbolMask = 0xFFFFFFFF;
}

// Values become unsigned so that the evaluations' remainders, such as `% 100`, cannot be negative.
Randoms randomsOf(const SpinRecord& record) {
  Randoms randoms{};
  for (int i = 0; i < kRandoms; ++i) randoms.values[i] = static_cast<uint32_t>(record.randoms[i]);
  return randoms;
}

}  // namespace video

namespace {

// The id is a template parameter so that each model gets its own static entry and meter element.
template <uint32_t Id>
class VideoModel final : public SlotsMachine {
 public:
  VideoModel() {
    video::setUpVideoModel(*this, entry());
    countWinCategories();
  }
  MachineLayout* buildLayout(uint32_t /*cachedLayoutVersion*/) override {
    ProgressiveBarLayout* meter = nullptr;
    if (progressive()) {
      meter = &meterElement();
      // Refreshed at each build. Because the element is shared, layouts built earlier for this
      // model see the new start value too.
      meter->startValue = classic::meterNow(*sharedMeters, Id);
    }
    return video::buildVideoLayout(*this, entry(), meter);
  }

  uint16_t symbolPicture(uint32_t symbolBits) const override { return pictureOf(symbolBits); }

  void evaluate(const SpinRecord* record) override {
    EvaluationContext& context = evaluationContext;
    video::Window window = video::windowOf(*this, *record, entry().reels);
    video::keepWindow(window, context);
    entry().evaluate(window, video::randomsOf(*record), context);
    if (context.progressiveHit) {
      // The amount is read before the clock restarts, since the restart would otherwise change the
      // meter being paid. Practice play still reports the amount but leaves the clock running.
      context.progressiveAmount = classic::meterNow(*sharedMeters, Id);
      if (!context.practicePlay) resetProgressiveClock();
    }
  }

  // The clock reaches its file as the jackpot is paid, so that a crash
  // cannot pay the same jackpot again.
  void resetProgressiveClock() override {
    if (progressive()) sharedMeters->restartProgressive(Id);
  }
  // A model without a progressive answers with the present time.
  uint32_t getProgressiveClock() override {
    uint32_t now = currentTime();
    return progressive() ? sharedMeters->progressiveClock(Id, now) : now;
  }
  uint32_t getProgressiveBase() override {
    const ProgressiveModel* model = findProgressiveModel(Id);
    return model ? model->base : 0;
  }

 private:
  static const video::VideoModelEntry& entry() {
    // Looked up once, on first use, and dereferenced directly: every id in kMakers needs a row in
    // the member table.
    static const video::VideoModelEntry& e = *video::findVideoModel(Id);
    return e;
  }
  static bool progressive() { return findProgressiveModel(Id) != nullptr; }
  // The model's one meter element, shared by every player of the model.
  static ProgressiveBarLayout& meterElement() {
    static ProgressiveBarLayout meter = classic::progressiveMeterElement(0);
    return meter;
  }
};

constexpr auto kMakers = modelMakers<VideoModel,
    2045, 2046, 2047, 2048, 2049, 2050, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3012, 3013, 3015, 3016,
    3017, 3018, 3021, 4001, 4002, 4003, 4004, 4005, 4006, 5001, 5002, 6007>();

}  // namespace

// Gives an empty result for an unknown model or when the evaluation started no run. Otherwise the
// flag is true even if the spins won nothing, so callers can tell a losing run from no run.
ExtraSpinsPlayed playVideoExtraSpins(const SlotsMachine& machine, const SpinRecord& triggering,
                                     const std::function<bool(SpinRecord&)>& nextRecord) {
  const video::VideoModelEntry* entry = video::findVideoModel(machine.machineId);
  if (!entry || video::extraSpinRun(*entry, evaluationContext).spins == 0) return {};
  video::Window window = video::windowOf(machine, triggering, entry->reels);
  // Free spins on second strips read the record's stops there.
  const ReelStop* strips = entry->extra == video::ExtraSpins::onFreeStrips ? machine.secondStrips : machine.strips;
  // Returning false once the records run out leaves the window and randoms untouched.
  uint32_t win = video::playExtraSpins(*entry, window, evaluationContext, [&](video::Window& w, video::Randoms& r) {
    SpinRecord record{};
    if (!nextRecord(record)) return false;
    // Stride and reel lengths are those of the main strips, so second strips must have the same
    // shape.
    w = video::windowOf(strips, machine.stripStride, machine.reelLengths, record.stops, entry->reels);
    r = video::randomsOf(record);
    return true;
  });
  return {true, win};
}

// The table is checked first, so an id without an entry gives null and never reaches a constructor
// that would dereference it.
SlotsMachine* newVideoModel(uint32_t id) {
  return video::findVideoModel(id) ? makeModelOf(kMakers, id) : nullptr;
}

}  // namespace reelhostNS
