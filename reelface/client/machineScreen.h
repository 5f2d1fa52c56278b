#pragma once
// The machine screen as the set-up sees it: built from the layout's element
// lists, torn down at the next machine, and the view kept where the player
// had it.

#include <cstdint>
#include <vector>

#include "messageRecords.h"
#include "qGeometry.h"

namespace reelfaceNS {

// The sprite whose place on the display the set-up keeps, and its offset
// from the display's middle.
struct ScreenAnchor {
  int16_t spriteId = 107;
  int offset = 0;
};
ScreenAnchor noteScreenAnchor();
void keepScreenAnchor(ScreenAnchor anchor);

// The stop each reel shows, kept when the same machine is laid out again.
using ReelPositions = std::vector<int16_t>;
ReelPositions noteReelPositions();

void buildMachineScreen(MachineLayout const& layout, ReelPositions const& positions);
// The machine's pay lines, built afresh for the current art variant with
// label ids and depths counting up from the bases (none when the id base
// is 0), placed with the screen and showing what the ones they replace
// showed.
void buildPayLines(int machineId, int16_t labelIdBase, int16_t depthBase, bool alternativeLabels);
// The pay lines built again with their ids for the current art variant.
void rebuildPayLines(bool alternativeLabels);
// The pay lines placed at the layout origin centred for the letter plus
// the screen offset.
void placePayLinesWithScreen(char letter);
void tearDownMachineScreen();
// The machine's screen objects stay disabled (its catalogue row says so).
void lockMachineScreen();
// Moves every screen object so that the screen stands at the requested
// offset, clamped by the machine's limit objects (clamp: 0, or the clamp
// answer of placeMachineScreen); returns the offset taken.
qSh::qPoint<short> placeScreenSprites(qSh::qPoint<short> request, char letter, int sizeCode, int& clamp);
qSh::qPoint<short> machineScreenOffset();
// Whether the machine is taller than the display, so that moving its view
// shows more of it: the space between its top and bottom limit objects,
// or without them its art, is higher than the display.
bool machineTallerThanDisplay(char letter);
// How far the last change of the screen offset moved the screen objects
// (0, 0 when it moved none).
qSh::qPoint<short> lastScreenShift();
// Every screen object takes its place and pictures for another art variant.
void relayoutScreenSprites(char letter);
// What lies under a display point: the layer's id (0 for none), whether
// it is a machine-screen object, and whether it takes input.
struct ScreenHit {
  int16_t id = 0;
  bool slotSprite = false;
  bool enabled = true;
};
ScreenHit screenObjectAt(qSh::qPoint<short> point);
// Shows a pressed button's pressed or normal look; false when the object
// has no press pictures.
bool showObjectPressed(int16_t id, bool pressed);
bool anyReelSpinning();
// The object's rectangle on the display; false when there is no such object.
bool screenObjectBounds(int16_t id, qSh::qRect<short>& bounds);
// Makes the client the screen objects' view of the game (false: none).
void installClientScreen(bool installed);
// How many screen objects the screen has, for the host's report.
std::size_t machineScreenObjectCount();

}  // namespace reelfaceNS
