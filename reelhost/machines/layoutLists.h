#pragma once
// Presentation lists that every classic model shares: the two text elements
// with the attendant's messages and the number fields.

#include <array>
#include <cstdint>

#include "messageRecords.h"

namespace reelhostNS {

constexpr LayoutElement layoutElement(int16_t kind, int16_t index, int16_t id, int16_t depth, uint16_t flags) {
  return LayoutElement{kind, index, id, depth, 0, 0, 0, 0, 0, 0, flags};
}

// The last element's text is the attendant's messages, separated by 0x1A.
extern const TextElement kAttendantTexts[2];
// The picture and button lists of the video machines (their values are the
// art's); a model shows the first of them.
extern const std::array<LayoutElement, 200> kVideoPictures;
extern const std::array<ButtonElement, 30> kVideoButtons;
// A model shows the first three, or up to all eleven.
extern const NumberMeterLayout kNumberFields[11];
// The attendant's texts after count - 2 text elements of their own (count 1
// to 4): the last element is always the messages.
const TextElement* attendantTexts(int count);
// Symbol bit k shows picture 5 + k; a stop of several bits shows none (0xFFFF).
uint16_t videoSymbolPicture(uint32_t symbolBits);

}  // namespace reelhostNS

namespace reelhostNS {

// Puts the machine screen of the layout's family (screenGeometry.h) into a
// model's layout: the cabinet picture, the buttons, the meters, and every
// reel at its place before its drum picture, in all three art variants.
// The model's element counts stay, except that every machine gets all
// buttons and the meters its lines need.
void placeScreen(MachineLayout& layout);

}  // namespace reelhostNS
