/*
 * Declares one function per script native of the reel family and fills their places in the native
 * table. All of them share one signature that takes only the runtime and returns nothing, so
 * arguments come in and results go out through the ScriptRuntime. The script reaches a native by
 * its slot number, which makes the numbers, not the names or the order here, the contract with
 * existing scripts.
 */
#pragma once
// The reel and spin-result natives: the script reads the spin records the
// server sent ahead, starts and stops the reels, reads their cells, covers
// cells with pictures and numbers, and swaps strips.

#include <array>

#include "clientNatives.h"

namespace reelfaceNS {


namespace reelNatives {
// The number behind each declaration repeats the index that addReelNatives uses for it. A new
// native needs both the declaration and the table entry, because a declaration alone leaves its
// slot untouched.
void spinResultStop(ScriptRuntime&);       // 7
void spinResultSymbol(ScriptRuntime&);     // 186
void takeSpinRecord(ScriptRuntime&);       // 74
void peekSpinRecord(ScriptRuntime&);       // 185
void clearSpinRecords(ScriptRuntime&);     // 188
void redrawSpinRecords(ScriptRuntime&);    // 243
void rowSymbol(ScriptRuntime&);            // 5
void rowStopIndex(ScriptRuntime&);         // 6
void cellHeight(ScriptRuntime&);           // 15
void cellRectangle(ScriptRuntime&);        // 82
void startReel(ScriptRuntime&);            // 37
void stopAllReels(ScriptRuntime&);         // 196
void stepReelStop(ScriptRuntime&);         // 50
void nudgeReel(ScriptRuntime&);            // 51
void reelTickEvents(ScriptRuntime&);       // 191
void stopBounce(ScriptRuntime&);           // 213
void spinSound(ScriptRuntime&);            // 175
void spinSoundAndVolume(ScriptRuntime&);   // 242
void stopSound(ScriptRuntime&);            // 176
void coverCell(ScriptRuntime&);            // 48
void coverCellFrom(ScriptRuntime&);        // 202
void swapCellPicture(ScriptRuntime&);      // 209
void clearCellCover(ScriptRuntime&);       // 49
void rowPriority(ScriptRuntime&);          // 204
void rowExtraOffset(ScriptRuntime&);       // 205
void rowVisibility(ScriptRuntime&);        // 211
void forgetCover(ScriptRuntime&);          // 129
void rowBackdrop(ScriptRuntime&);          // 190
void allBackdrops(ScriptRuntime&);         // 206
void reelOverlay(ScriptRuntime&);          // 207
void objectOverCell(ScriptRuntime&);       // 83
void pictureOverCell(ScriptRuntime&);      // 45
void numberOverCell(ScriptRuntime&);       // 85
void swapStrips(ScriptRuntime&);           // 134
void swapStripsRemapped(ScriptRuntime&);   // 198
}  // namespace reelNatives

// Puts the natives of this family into their slots of the table.
constexpr void addReelNatives(std::array<ClientNativeFn, kClientNativeSlots>& table) {
  using namespace reelNatives;
  // Entries run in ascending slot order, which makes a number used twice easy to spot. A second
  // assignment to a slot would silently replace the first. When the table is built at compile
  // time, an index at or beyond kClientNativeSlots stops the build.
  table[5] = rowSymbol;
  table[6] = rowStopIndex;
  table[7] = spinResultStop;
  table[15] = cellHeight;
  table[37] = startReel;
  table[45] = pictureOverCell;
  table[48] = coverCell;
  table[49] = clearCellCover;
  table[50] = stepReelStop;
  table[51] = nudgeReel;
  table[74] = takeSpinRecord;
  table[82] = cellRectangle;
  table[83] = objectOverCell;
  table[85] = numberOverCell;
  table[129] = forgetCover;
  table[134] = swapStrips;
  table[175] = spinSound;
  table[176] = stopSound;
  table[185] = peekSpinRecord;
  table[186] = spinResultSymbol;
  table[188] = clearSpinRecords;
  table[190] = rowBackdrop;
  table[191] = reelTickEvents;
  table[196] = stopAllReels;
  table[198] = swapStripsRemapped;
  table[202] = coverCellFrom;
  table[204] = rowPriority;
  table[205] = rowExtraOffset;
  table[206] = allBackdrops;
  table[207] = reelOverlay;
  table[209] = swapCellPicture;
  table[211] = rowVisibility;
  table[213] = stopBounce;
  table[242] = spinSoundAndVolume;
  table[243] = redrawSpinRecords;
}

}  // namespace reelfaceNS
