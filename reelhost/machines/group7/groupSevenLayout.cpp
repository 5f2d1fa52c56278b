/*
 * Builds the layout record a client needs to draw a machine: fixed header words, the model's own
 * values, and one entry per reel with its stops. The memory for record, reels and stops is
 * allocated first, sized by the reel lengths, and then filled in place. The lists of pictures,
 * buttons, texts and meters are linked by pointer, not copied, so they must outlive the record.
 */
#include "groupSevenLayout.h"

#include <cstring>

#include "codecRuntime.h"
#include "layoutLists.h"
#include "qMemory.h"

namespace reelhostNS::groupSeven {

namespace {

// Reel r sits at x0 + r * step in each display size.
struct ReelRow {
  int16_t x0, step, y;
};
// One row per display size, small to large. In the middle size reel 2 stands at 120 + 2 * 110 =
// 340.
constexpr ReelRow kReelRows[3] = {{96, 88, 236}, {120, 110, 295}, {152, 140, 376}};

ReelLayout reelHead(const LayoutValues& v, int reel) {
  auto x = [&](int size) { return static_cast<int16_t>(kReelRows[size].x0 + reel * kReelRows[size].step); };
  ReelLayout r{};
  r.head = LayoutElement{v.reelKind, v.reelIndex,    static_cast<int16_t>(110 + reel), 20, x(0), kReelRows[0].y,
                         x(1),       kReelRows[1].y, x(2),                             kReelRows[2].y, 0x80};
  r.widthSmall = v.windows[0][0], r.heightSmall = v.windows[0][1];
  r.widthMiddle = v.windows[1][0], r.heightMiddle = v.windows[1][1];
  r.widthLarge = v.windows[2][0], r.heightLarge = v.windows[2][1];
  return r;
}

}  // namespace

MachineLayout* buildLayout(const LayoutValues& v, const ReelsShown& shown, std::span<ProgressiveBarLayout> meters) {
  int count = shown.count;
  std::optional<LayoutParts> parts = allocateLayoutParts(std::span(shown.lengths, size_t(count)));
  // Nothing has been written yet, so a failed allocation needs no clean-up here.
  if (!parts) return nullptr;
  auto [layout, reels, stops] = *parts;
  layout->layoutWord1 = 2000;
  layout->layoutWord2 = v.word2;
  layout->countA = v.pictureCount;
  layout->listA = kVideoPictures.data();
  layout->machineId = v.machineId;
  layout->countB = v.buttonCount;
  layout->listB = kVideoButtons.data();
  layout->layoutWord3 = v.word3;
  layout->countC = 2;
  layout->listC = kAttendantTexts;
  layout->layoutWord4 = 42;
  layout->layoutWord5 = 91;
  layout->layoutWord6 = 61;
  layout->countD = v.numberCount;
  layout->listD = kNumberFields;
  layout->layoutWord7 = v.word7;
  layout->countE = static_cast<int16_t>(meters.size());
  // The record keeps this pointer, so a caller must not pass meters from its own stack frame.
  layout->listE = meters.empty() ? nullptr : meters.data();
  layout->maxCoinsPerLine = v.maxCoinsPerLine;
  layout->layoutLineCount = v.lineCount;
  layout->layoutWord8 = v.word8;
  layout->layoutWord9 = 400;
  layout->layoutWord10 = 500;
  for (int r = 0; r < count; ++r) {
    ReelLayout& reel = reels[r];
    reel = reelHead(v, r);
    reel.startStop = static_cast<int16_t>(machineRandom->rand(shown.lengths[r]));
    reel.stopCount = static_cast<int16_t>(shown.lengths[r]);
    for (uint32_t s = 0; s < shown.lengths[r]; ++s) {
      // Reels lie a full stride apart even when they are shorter. With a stride of 48, reel 1
      // starts at entry 48 whatever the length of reel 0.
      const ReelStop& stop = shown.strips[r * shown.stride + s];
      uint16_t picture = pictureForSymbol(stop.symbolBits, v.pictures.data(), static_cast<int>(v.pictures.size()));
      stops[r][s] = ReelStopLayout{v.stopHeights[0], v.stopHeights[1], v.stopHeights[2], static_cast<int16_t>(picture),
                                   static_cast<int32_t>(stop.symbolBits), static_cast<int16_t>(stop.weight)};
    }
    reel.stopEntries = stops[r];
  }
  layout->reelCount = count;
  layout->reels = reels;
  return layout;
}

}  // namespace reelhostNS::groupSeven
