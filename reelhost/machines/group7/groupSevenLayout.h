#pragma once
// The presentation record of the group 7 machines: one builder over the
// values each model states (header words, list sizes, reel entries, symbol
// pictures, the meters of model 7001).

#include <cstdint>
#include <span>

#include "SlotsMachine.h"

namespace reelhostNS::groupSeven {

struct ReelsShown {
  const ReelStop* strips;
  const uint32_t* lengths;
  uint32_t stride;
  int count;
};

struct LayoutValues {
  int16_t machineId;
  int16_t word2, word3, word7, word8;
  int16_t pictureCount, buttonCount, numberCount;
  int32_t maxCoinsPerLine, lineCount;
  int16_t reelKind, reelIndex;
  int16_t windows[3][2];    // width and height in the three display sizes
  int16_t stopHeights[3];
  std::span<const SymbolPicture> pictures;
};

// A new layout record (freeMachineLayout), or null without memory. The
// meters are shown as the model's meter elements (none when empty).
MachineLayout* buildLayout(const LayoutValues& values, const ReelsShown& reels,
                           std::span<ProgressiveBarLayout> meters = {});

}  // namespace reelhostNS::groupSeven
