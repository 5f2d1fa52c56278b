#pragma once
// Presentation lists that every classic model shares: the two text elements
// with the attendant's messages and the number fields.

#include <cstdint>

#include "messageRecords.h"

namespace reelhostNS {

constexpr LayoutElement layoutElement(int16_t kind, int16_t index, int16_t id, int16_t depth, uint16_t flags) {
  return LayoutElement{kind, index, id, depth, 0, 0, 0, 0, 0, 0, flags};
}

// The last element's text is the attendant's messages, separated by 0x1A.
extern const TextElement kAttendantTexts[2];
// A model shows the first three, or up to all seven.
extern const NumberMeterLayout kNumberFields[7];

}  // namespace reelhostNS
