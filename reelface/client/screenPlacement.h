#pragma once
// Where the machine screen stands on the display, and which art variant it shows.

#include <cstdint>

#include "qGeometry.h"

namespace reelfaceNS {

// Clamp answers of placeMachineScreen.
inline constexpr int kClampedTop = -10000;
inline constexpr int kClampedBottom = 10000;

int placeMachineScreen(qSh::qPoint<short> request, char letter, int sizeCode, bool send);
void relayoutAllSprites(char letter);
void switchArtVariant(char letter, bool send, bool relayout);
// After the player pins or unpins the drawer: with the automatic art, the
// largest art that fits beside a drawer pinned open (or the display) is
// shown; the machine is placed again beside the drawer or in the middle.
void fitMachineBesideDrawer();
// Enables the script's larger-art button only on '6' art of a machine that
// has '8' art, and its smaller-art button only on '8' art of a machine that
// has '6' art; disables them otherwise. Leaves them alone without a machine
// and on machines 5000 to 5999.
void refreshArtSwitchButtons();
// The art a machine set-up takes on this display: the player's own choice
// when the machine has it, else the largest that fits; 0 when none exists.
char setupArtLetter();
// After the display changed while a machine is shown: the machine in the
// art a set-up on this display takes, laid out and placed as that set-up
// lays it out.
void fitMachineToDisplay();
bool applyDisplayMode(int screenMode, int sizeCode);
// The player's stored view offset taken from the server: the layout's base
// offset plus the value places the screen, without sending it back.
void placeForViewOffset(int16_t value);
// The same for the player's stored view offset of the machine shown.
void placeForStoredView();
// The layout's base vertical offset for a letter and display size code,
// beyond the middle of the display where the design places stand the art.
int16_t artCentringOffset(char letter, int sizeCode);
// Adds half of (display size - art size) to the point; returns the vertical half.
int centreOnDisplay(qSh::qPoint<short>& point, char letter, int sizeCode);
void toArtCoordinates(qSh::qPoint<short>& point);

// The display's current screen mode and size code (1 for 640x480 when none).
int displayScreenMode();
int displaySizeCode();

}  // namespace reelfaceNS
