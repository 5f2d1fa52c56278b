#include "layoutLists.h"

namespace reelhostNS {

namespace {

// The first two serve every classic model; the later ones are prompts of
// machines with bonus features.
constexpr char kMessages[] =
    "Waiting for Attendant\x1A"
    "Winner paid $%i.%02i.\r\nAdded to player bankroll.\x1A"
    "Pick a bonus symbol\x1A"
    "Hold the reels you want to keep\x1A"
    "Free spins won!\x1A"
    "Choose your reel";

constexpr TextElement text(int16_t id, int16_t depth, const char* format) {
  return TextElement{layoutElement(0, -1, id, depth, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, format};
}

constexpr NumberMeterLayout number(int16_t id) {
  return NumberMeterLayout{layoutElement(3, 11, id, 40, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
}

}  // namespace

const TextElement kAttendantTexts[2] = {text(159, 100, ""), text(158, 10100, kMessages)};
const NumberMeterLayout kNumberFields[7] = {number(135), number(131), number(136), number(137),
                                            number(138), number(139), number(140)};

}  // namespace reelhostNS
