#include "machineScreen.h"

// Until the machine-screen objects exist the screen has no objects: the
// set-up and the input handler work against an empty screen.

namespace reelfaceNS {

namespace {
qSh::qPoint<short> offset;
}

ScreenAnchor noteScreenAnchor() { return {}; }
void keepScreenAnchor(ScreenAnchor) {}
ReelPositions noteReelPositions() { return {}; }
void buildMachineScreen(MachineLayout const&, ReelPositions const&) {}
void tearDownMachineScreen() {}
void lockMachineScreen() {}
qSh::qPoint<short> placeScreenSprites(qSh::qPoint<short> request, char, int, int& clamp) {
  clamp = 0;
  offset = request;
  return offset;
}
qSh::qPoint<short> machineScreenOffset() { return offset; }
void relayoutScreenSprites(char) {}
ScreenHit screenObjectAt(qSh::qPoint<short>) { return {}; }
bool showObjectPressed(int16_t, bool) { return false; }
bool anyReelSpinning() { return false; }
bool screenObjectBounds(int16_t, qSh::qRect<short>&) { return false; }
std::size_t machineScreenObjectCount() { return 0; }

}  // namespace reelfaceNS
