#pragma once
// The heaviest machine layouts a server could send within the client's
// count limits: every list at its limit at once, thousands of progressive
// bars, and absurd geometry (the largest sizes, pitches and positions the
// fields hold) with a progressive value; and the heaviest the client's
// work limits still accept. Shared by the test that the client refuses or
// bounds them and the benchmark of their cost.

#include <cstdint>
#include <memory>
#include <vector>

#include "machineSetup.h"
#include "messageRecords.h"

namespace reelfaceNS::worstLayouts {

// The count limits the client accepts (one below where it refuses).
constexpr std::size_t kElements = 2048;
constexpr int kReels = 16, kStrip = 255, kDigits = 64;
// The machine archive (id 1) holds kPictures pictures.
constexpr int16_t kArchive = 1, kPictures = 64;

// A layout with the arrays its record points into.
struct heldLayout {
  MachineLayout record{};
  std::vector<LayoutElement> pictures;
  std::vector<ButtonElement> buttons;
  std::vector<TextElement> texts;
  std::vector<NumberMeterLayout> meters;
  std::vector<std::vector<int16_t>> glyphs;
  std::vector<ProgressiveBarLayout> bars;
  std::vector<ReelLayout> reels;
  std::vector<std::vector<ReelStopLayout>> strips;

  heldLayout() = default;
  heldLayout(heldLayout const&) = delete;
  heldLayout& operator=(heldLayout const&) = delete;

  // Points the record at the arrays, with their counts.
  MachineLayout const& link() {
    record.countA = int16_t(pictures.size()), record.listA = pictures.data();
    record.countB = int16_t(buttons.size()), record.listB = buttons.data();
    record.countC = int16_t(texts.size()), record.listC = texts.data();
    record.countD = int16_t(meters.size()), record.listD = meters.data();
    record.countE = int16_t(bars.size()), record.listE = bars.data();
    record.reelCount = int32_t(reels.size()), record.reels = reels.data();
    for (std::size_t i = 0; i < meters.size(); ++i) {
      meters[i].digitCount = int16_t(glyphs[i].size());
      meters[i].glyphs = glyphs[i].data();
    }
    for (std::size_t i = 0; i < reels.size(); ++i) {
      reels[i].stopCount = int16_t(strips[i].size());
      reels[i].stopEntries = strips[i].data();
    }
    return record;
  }
};

// Element geometry: where and how large.
struct geometry {
  int16_t x, y, width, height;
};

inline LayoutElement element(int16_t id, int16_t index, uint16_t flags, geometry g) {
  return LayoutElement{kArchive, index, id, 10, g.x, g.y, g.x, g.y, g.x, g.y, flags};
}

// A progressive bar of strip digits whose box and digit pitch are the sizes.
inline ProgressiveBarLayout bar(int16_t id, geometry g, uint32_t startCents) {
  ProgressiveBarLayout b{};
  b.head = element(id, int16_t(id % kPictures), 0x0008, g);
  b.boxWidthSmall = b.boxWidthMiddle = b.boxWidthLarge = g.width;
  b.digitPitchSmall = b.digitPitchMiddle = b.digitPitchLarge = g.height;
  b.digitOriginSmall = b.digitOriginMiddle = b.digitOriginLarge = g.height;
  b.startValue = startCents;
  b.lastValue = int32_t(startCents);
  return b;
}

// Every list at its limit, each element the size given; the bars start at
// the value.
inline std::unique_ptr<heldLayout> everyList(int16_t machine, geometry g, uint32_t startCents) {
  auto held = std::make_unique<heldLayout>();
  heldLayout& h = *held;
  h.record.machineId = machine;
  h.record.maxCoinsPerLine = 5;
  h.record.layoutLineCount = 25;
  int16_t id = 1000;
  for (std::size_t i = 0; i < kElements; ++i) {
    int16_t picture = int16_t(i % kPictures);
    h.pictures.push_back(element(id++, picture, 0x0001, g));
    h.buttons.push_back(ButtonElement{element(id++, picture, 0x0020, g), picture, picture});
    TextElement text{};
    text.head = element(id++, picture, 0, g);
    text.boxWidthSmall = text.boxWidthMiddle = text.boxWidthLarge = g.width;
    text.backColor = 0xFF102030, text.textColor = 0xFFFFFFFF, text.textBackColor = 0xFFFFFFFF;
    text.format = "CREDITS 1234567890";
    h.texts.push_back(text);
    NumberMeterLayout meter{};
    meter.head = element(id++, -1, 0x0004, g);
    meter.widthSmall = meter.widthMiddle = meter.widthLarge = g.width;
    meter.heightSmall = meter.heightMiddle = meter.heightLarge = g.height;
    meter.backColor = 0xFF000000;
    h.meters.push_back(meter);
    std::vector<int16_t> glyphs;
    for (int d = 0; d < kDigits; ++d) glyphs.push_back(int16_t(('0' + d % 10) | (d % kPictures) << 8));
    h.glyphs.push_back(glyphs);
    h.bars.push_back(bar(id++, g, startCents));
  }
  for (int r = 0; r < kReels; ++r) {
    ReelLayout reel{};
    reel.head = element(id++, int16_t(r), 0x0001, g);
    reel.widthSmall = reel.widthMiddle = reel.widthLarge = g.width;
    reel.heightSmall = reel.heightMiddle = reel.heightLarge = g.height;
    h.reels.push_back(reel);
    std::vector<ReelStopLayout> strip;
    for (int s = 0; s < kStrip; ++s)
      strip.push_back(ReelStopLayout{g.height, g.height, g.height, int16_t(s % kPictures), 1 << (s % 8), 1});
    h.strips.push_back(strip);
  }
  h.link();
  return held;
}

// The first elements of some lists of the layout of every list, the
// others empty.
struct listCounts {
  std::size_t pictures = 0, buttons = 0, meters = 0, bars = 0;
};
inline std::unique_ptr<heldLayout> onlyLists(int16_t machine, geometry g, uint32_t startCents, listCounts n) {
  std::unique_ptr<heldLayout> held = everyList(machine, g, startCents);
  heldLayout& h = *held;
  h.pictures.resize(n.pictures);
  h.buttons.resize(n.buttons);
  h.texts.clear();
  h.meters.resize(n.meters), h.glyphs.resize(n.meters);
  h.bars.resize(n.bars);
  h.reels.clear(), h.strips.clear();
  h.link();
  return held;
}

// Progressive bars, as many as a list holds.
inline std::unique_ptr<heldLayout> progressiveBars(int16_t machine, geometry g, uint32_t startCents) {
  return onlyLists(machine, g, startCents, {.bars = kElements});
}
// As many progressive bars as the client's sprite limit takes.
inline std::unique_ptr<heldLayout> mostProgressiveBars(int16_t machine, geometry g, uint32_t startCents) {
  return onlyLists(machine, g, startCents, {.bars = kMaxScreenSprites / kProgressiveBarSprites});
}
// As many buttons (each loads three pictures of its own) as the client's
// sprite limit takes.
inline std::unique_ptr<heldLayout> mostButtons(int16_t machine, geometry g, uint32_t startCents) {
  return onlyLists(machine, g, startCents, {.buttons = kMaxScreenSprites});
}
// Pictures and buttons, each list at its limit.
inline std::unique_ptr<heldLayout> picturesAndButtons(int16_t machine, geometry g, uint32_t startCents) {
  return onlyLists(machine, g, startCents, {.pictures = kElements, .buttons = kElements});
}
// One number meter of the size.
inline std::unique_ptr<heldLayout> oneMeter(int16_t machine, geometry g, uint32_t startCents) {
  return onlyLists(machine, g, startCents, {.meters = 1});
}

// Any of the makers above.
using layoutMaker = std::unique_ptr<heldLayout> (*)(int16_t machine, geometry g, uint32_t startCents);

// Sane geometry on a 640x480 screen, and the absurd: the largest sizes the
// fields hold, from the screen's corner.
constexpr geometry kSane{40, 30, 96, 24}, kAbsurd{0, 0, 32767, 32767};
// A meter of all the pixels the client takes for meters.
constexpr geometry kLargestMeter{0, 0, 1024, 4 * 768};
static_assert(uint64_t(kLargestMeter.width) * kLargestMeter.height == kMaxMeterPixels);
constexpr uint32_t kValue = 123456789, kLargestValue = 0xFFFFFFFFu;

}  // namespace reelfaceNS::worstLayouts
