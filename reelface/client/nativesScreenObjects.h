#pragma once
// The client natives that find, query, move, show, hide, enable,
// re-picture, create and destroy the machine screen's objects, and that
// scroll the machine screen or switch its art variant. Positions a native
// gives or takes are machine-screen positions (display minus the screen
// offset) unless said otherwise.

namespace reelfaceNS {

class ScriptRuntime;

namespace screenObjectNatives {

// Queries.
void designYOnDisplay(ScriptRuntime& rt);    // 1
void isEnabled(ScriptRuntime& rt);           // 2
void isVisible(ScriptRuntime& rt);           // 3
void objectWidth(ScriptRuntime& rt);         // 8
void objectHeight(ScriptRuntime& rt);        // 9
void objectX(ScriptRuntime& rt);             // 10
void objectY(ScriptRuntime& rt);             // 11
void objectExists(ScriptRuntime& rt);        // 12
void designX(ScriptRuntime& rt);             // 13
void designY(ScriptRuntime& rt);             // 14
void screenOffsetX(ScriptRuntime& rt);       // 22
void viewOffset(ScriptRuntime& rt);          // 23
void verticalPlacement(ScriptRuntime& rt);   // 26
void pictureSize(ScriptRuntime& rt);         // 148
void lastShiftX(ScriptRuntime& rt);          // 168
void lastShiftY(ScriptRuntime& rt);          // 169
void designPositions(ScriptRuntime& rt);     // 184
void displayHeight(ScriptRuntime& rt);       // 235
void displayWidth(ScriptRuntime& rt);        // 236
// Coordinate conversion.
void designToDisplay(ScriptRuntime& rt);     // 124
void displayToDesign(ScriptRuntime& rt);     // 125
// Visibility, enabling, priority, links.
void enableList(ScriptRuntime& rt);          // 32
void showList(ScriptRuntime& rt);            // 38
void showObjects(ScriptRuntime& rt);         // 84
void enableObjects(ScriptRuntime& rt);       // 86
void setObjectPriority(ScriptRuntime& rt);   // 55
void linkObject(ScriptRuntime& rt);          // 214
// Pictures.
void setPicture(ScriptRuntime& rt);          // 87
void setPictureFromList(ScriptRuntime& rt);  // 28
void setPictureAnchored(ScriptRuntime& rt);  // 81
void preloadList(ScriptRuntime& rt);         // 40
void preloadPictures(ScriptRuntime& rt);     // 91
void flushList(ScriptRuntime& rt);           // 56
void flushPictures(ScriptRuntime& rt);       // 92
void reloadArchive(ScriptRuntime& rt);       // 133
void reloadArchiveA(ScriptRuntime& rt);      // 157
void setTextBackdrop(ScriptRuntime& rt);     // 156
void setButtonImages(ScriptRuntime& rt);     // 203
void addOverlay(ScriptRuntime& rt);          // 170
void addOverlayPerVariant(ScriptRuntime& rt);  // 210
void clearOverlays(ScriptRuntime& rt);       // 171
void hideOverlays(ScriptRuntime& rt);        // 172
// Position and movement.
void moveList(ScriptRuntime& rt);            // 33
void toDesignPositions(ScriptRuntime& rt);   // 44
void placeRelative(ScriptRuntime& rt);       // 47
void setDesignPositions(ScriptRuntime& rt);  // 57
void shiftDesignPositions(ScriptRuntime& rt);  // 139
void scrollScreen(ScriptRuntime& rt);        // 21
void switchArt(ScriptRuntime& rt);           // 73
// Creation and destruction.
void createPicture(ScriptRuntime& rt);       // 41
void createButton(ScriptRuntime& rt);        // 62
void deleteList(ScriptRuntime& rt);          // 42
void deleteObjects(ScriptRuntime& rt);       // 90
void purgeList(ScriptRuntime& rt);           // 43
void createScriptSprites(ScriptRuntime& rt);   // 77
void deleteScriptSpriteList(ScriptRuntime& rt);  // 78
void animationStep(ScriptRuntime& rt);       // 79

}  // namespace screenObjectNatives

// The longest list a list native takes from script memory.
inline constexpr unsigned kMaxListWords = 4096;

}  // namespace reelfaceNS
