#include "layoutLists.h"

#include <algorithm>
#include <cstddef>

#include "SlotsMachine.h"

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

constexpr LayoutElement picture(int i) {
  return layoutElement(3, static_cast<int16_t>(i + 1), static_cast<int16_t>(201 + i), i < 8 ? 10 : 40, 0x1);
}

constexpr ButtonElement button(int i) {
  auto index = static_cast<int16_t>(10 + 3 * i);
  return ButtonElement{layoutElement(67, index, static_cast<int16_t>(120 + i), 50, 0x20),
                       static_cast<int16_t>(index + 1), static_cast<int16_t>(index + 2)};
}

template <typename Element, size_t N>
constexpr std::array<Element, N> listOf(Element (*element)(int)) {
  std::array<Element, N> list{};
  for (size_t i = 0; i < N; ++i) list[i] = element(static_cast<int>(i));
  return list;
}

}  // namespace

const TextElement kAttendantTexts[2] = {text(159, 100, ""), text(158, 10100, kMessages)};
const NumberMeterLayout kNumberFields[11] = {number(135), number(131), number(136), number(137),
                                             number(138), number(139), number(140), number(141),
                                             number(142), number(143), number(144)};
const std::array<LayoutElement, 200> kVideoPictures = listOf<LayoutElement, 200>(picture);
const std::array<ButtonElement, 30> kVideoButtons = listOf<ButtonElement, 30>(button);

const TextElement* attendantTexts(int count) {
  static const TextElement kTexts[4] = {text(161, 100, ""), text(160, 100, ""), text(159, 100, ""),
                                        text(158, 10100, kMessages)};
  return kTexts + 4 - std::clamp(count, 1, 4);
}

uint16_t videoSymbolPicture(uint32_t symbolBits) {
  if (symbolBits == 0 || (symbolBits & (symbolBits - 1)) != 0) return 0xFFFF;
  return static_cast<uint16_t>(5 + lowestBitIndex(symbolBits));
}

}  // namespace reelhostNS
