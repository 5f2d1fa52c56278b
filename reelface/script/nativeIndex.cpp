/*
 * Translates between a native's identity, a table plus an index, and its name and argument count.
 * Two constant arrays hold the data, and an entry's position in its array is its index, so nothing
 * else ties a number to a name. Lookups by identity pick the array through entries() and test the
 * index against its length before reading; the lookup by name scans both arrays and builds the
 * identity from the place where it finds a match. Nothing here changes at run time, so the
 * functions need no set-up and can be called in any order.
 */
#include "nativeIndex.h"

#include <array>
#include <span>

namespace reelfaceNS {

namespace {

// One row of either table. The index is not stored: it is the row's position, and the number in
// the comment beside a row is for the reader alone. Inserting, removing or reordering a row
// therefore renumbers the rows after it, and an index held elsewhere would then mean a different
// native. The arrays have a fixed size, so too many rows fail to compile, but too few compile
// quietly and leave rows at the end with an empty name and a count of 0.
struct NativeEntry {
  // Points at a string literal, which lives as long as the program, so the view can be handed to
  // callers without a copy.
  std::string_view name;
  // Signed because -1 marks a variable number of arguments, as for rtFormat. The fixed counts run
  // from 0 to 12, well within eight bits; a count above 127 would not compile here.
  int8_t argumentCount;
};

// The runtime natives, by index.
constexpr std::array<NativeEntry, kRuntimeNativeCount> kRuntimeNatives = {{
    {"rtTrace", 1},  // 0
    {"rtSleep", 1},  // 1
    {"rtKillOthers", 1},  // 2
    {"rtMemCopy", 3},  // 3
    {"rtMemCompare", 3},  // 4
    {"rtMemFill", 3},  // 5
    {"rtStrCopy", 2},  // 6
    {"rtStrAppend", 2},  // 7
    {"rtStrCompare", 2},  // 8
    {"rtStrLength", 1},  // 9
    {"rtTraceFormat", -1},  // 10
    {"rtSeedRandom", 1},  // 11
    {"rtRandom", 1},  // 12
    {"rtAssert", 3},  // 13
    {"rtSystem", 1},  // 14
    {"rtTraceFormatLength", -1},  // 15
    {"rtFormat", -1},  // 16
    {"rtFileExists", 1},  // 17
    {"rtFileRemove", 1},  // 18
}};

// The client natives, by index. Where a native reads a variable number of
// words (its word 63 says how many) the count is kAnyArgumentCount.
constexpr std::array<NativeEntry, kClientNativeCount> kClientNatives = {{
    {"bindMachineVariables", 0},  // 0
    {"designYOnDisplay", 1},  // 1
    {"isObjectEnabled", 1},  // 2
    {"isObjectVisible", 1},  // 3
    {"soundDuration", 2},  // 4
    {"reelRowSymbol", 2},  // 5
    {"reelRowStripIndex", 2},  // 6
    {"spinRecordStop", 1},  // 7
    {"objectWidth", 1},  // 8
    {"objectHeight", 1},  // 9
    {"objectX", 1},  // 10
    {"objectY", 1},  // 11
    {"objectExists", 1},  // 12
    {"objectDesignX", 1},  // 13
    {"objectDesignY", 1},  // 14
    {"reelCellHeight", 2},  // 15
    {"addCredits", 1},  // 16
    {"showLineWins", 2},  // 17
    {"showLineUnframed", 1},  // 18
    {"showLineFramedCells", 2},  // 19
    {"showCellGrid", 1},  // 20
    {"scrollMachineScreen", 3},  // 21
    {"screenOffsetX", 0},  // 22
    {"viewOffset", 0},  // 23
    {"wonLineCount", 0},  // 24
    {"currentTime", 0},  // 25
    {"artCentringOffset", 0},  // 26
    {"showAboutBox", 0},  // 27
    {"setObjectPictureFromArray", 2},  // 28
    {"openMachineDialog", 0},  // 29
    {"showGameDisplayDialog", 0},  // 30
    {"updateDisplayNow", 0},  // 31
    {"setObjectsEnabled", 2},  // 32
    {"moveObjects", 2},  // 33
    {"setMeterNumber", 2},  // 34
    {"playSoundFromArray", 2},  // 35
    {"sendPlayerCommand", 2},  // 36
    {"spinReel", 5},  // 37
    {"setObjectsVisible", 2},  // 38
    {"showHelpTopic", 1},  // 39
    {"preloadPictures", 2},  // 40
    {"createPictureObject", 10},  // 41
    {"deleteObjects", 2},  // 42
    {"dropObjectPictures", 2},  // 43
    {"restoreObjectPositions", 2},  // 44
    {"createCellPictureObject", 6},  // 45
    {"createNumberMeter", 2},  // 46
    {"placeObjectRelative", 4},  // 47
    {"setCellCover", 4},  // 48
    {"clearCellCover", 2},  // 49
    {"stepReelStop", 2},  // 50
    {"nudgeReel", 2},  // 51
    {"showPopupMenu", 4},  // 52
    {"endSession", 0},  // 53
    {"openOptionsDialog", 0},  // 54
    {"setObjectPriority", 2},  // 55
    {"flushPictures", 2},  // 56
    {"setObjectDesignPositions", 2},  // 57
    {"quitClient", 0},  // 58
    {"checkMaximumCredits", 0},  // 59
    {"refreshNavigationBankroll", 0},  // 60
    {"nextCoinValue", 2},  // 61
    {"createButtonObject", 12},  // 62
    {"evaluateSpinWin", -1},  // 63
    {"showBetIncorrect", 0},  // 64
    {"showLines", 2},  // 65
    {"showLineValues", 2},  // 66
    {"startCoinShower", 7},  // 67
    {"stepCoinShower", 0},  // 68
    {"landCoinShower", 0},  // 69
    {"bankrollPaymentDialog", 4},  // 70
    {"resumeProgressiveMeter", 0},  // 71
    {"writeTextLine", 2},  // 72
    {"switchArtVariant", 3},  // 73
    {"takeSpinRecord", 0},  // 74
    {"shuffleWords", 2},  // 75
    {"coinsToCents", 1},  // 76
    {"createScriptSprites", 2},  // 77
    {"deleteScriptSprites", 2},  // 78
    {"stepSpriteAnimation", 4},  // 79
    {"fireScriptEvent", 3},  // 80
    {"setObjectSourceAnchored", 4},  // 81
    {"reelCellRect", 6},  // 82
    {"showCellSymbolOnObject", 4},  // 83
    {"setObjectsVisibleArgs", -1},  // 84
    {"createCellNumberMeter", 7},  // 85
    {"setObjectsEnabledArgs", -1},  // 86
    {"setObjectPicture", -1},  // 87
    {"playSound", -1},  // 88
    {"stopAllSounds", 0},  // 89
    {"deleteObjectsArgs", -1},  // 90
    {"preloadPicturesArgs", -1},  // 91
    {"flushPicturesArgs", -1},  // 92
    {"openAnimStream", 4},  // 93
    {"closeAnimStream", 1},  // 94
    {"startAnimStream", 1},  // 95
    {"runAnimStream", 1},  // 96
    {"moveLayer", 4},  // 97
    {"advanceAnimStream", 2},  // 98
    {"animStreamFrameCount", 1},  // 99
    {"animStreamCurrentFrame", 1},  // 100
    {"centreLayerBetween", 5},  // 101
    {"setScheduledUpdate", 1},  // 102
    {"pointerDesignPosition", 0},  // 103
    {"openMovie", 3},  // 104
    {"closeMovie", 1},  // 105
    {"playMovie", 1},  // 106
    {"movieOperation4", 1},  // 107
    {"stopMovie", 1},  // 108
    {"movieOperation7", 1},  // 109
    {"movieOperation6", 2},  // 110
    {"movieOperation3", 1},  // 111
    {"movieOperation1", 2},  // 112
    {"movieOperation2", 1},  // 113
    {"createCompositeLayer", 7},  // 114
    {"deleteCompositeLayer", 1},  // 115
    {"centreLayerBetweenIfPresent", 5},  // 116
    {"hasMoviePlugin", 0},  // 117
    {"showLayer", 2},  // 118
    {"centreObjectBetween", 3},  // 119
    {"openSoundStream", 1},  // 120
    {"playSoundStream", 2},  // 121
    {"releaseSoundStream", 1},  // 122
    {"fadeOutObject", 2},  // 123
    {"designToDisplay", 2},  // 124
    {"displayToDesign", 2},  // 125
    {"createTextMeter", 4},  // 126
    {"moveObjectIntoLayer", 2},  // 127
    {"layerPosition", 3},  // 128
    {"forgetReelCover", 1},  // 129
    {"setJackpotLine", 1},  // 130
    {"setAnimStreamSplit", 2},  // 131
    {"findSectionIndex", 2},  // 132
    {"loadSuitcaseFile", 3},  // 133
    {"swapReelStrips", 2},  // 134
    {"seekAnimStreamFrame", 2},  // 135
    {"stopAnimStream", 1},  // 136
    {"stopSound", 1},  // 137
    {"useAlternateLineLabels", 0},  // 138
    {"shiftDesignPositions", 3},  // 139
    {"startObjectFade", 7},  // 140
    {"stopObjectFade", 0},  // 141
    {"centreLayerOverObject", 3},  // 142
    {"setLayerBackground", 2},  // 143
    {"gridHitTest", 6},  // 144
    {"pointerDisplayPosition", 0},  // 145
    {"setAnimStreamXYFrame", 3},  // 146
    {"animStreamXYFrame", 1},  // 147
    {"pictureSize", 2},  // 148
    {"moveAnimStreamObjects", 3},  // 149
    {"attachFrameSounds", 2},  // 150
    {"createSoundSequence", 4},  // 151
    {"startSoundSequence", 1},  // 152
    {"endSoundSequenceLoop", 1},  // 153
    {"deleteSoundSequence", 1},  // 154
    {"clientVersionNumber", 0},  // 155
    {"setTextBackdrop", 3},  // 156
    {"loadSuitcaseFileVariantA", 3},  // 157
    {"isMachineLocked", 0},  // 158
    {"alwaysOne", 0},  // 159
    {"forgetPressedObject", 0},  // 160
    {"setPayLineDisplay", 7},  // 161
    {"progressiveValue", 1},  // 162
    {"setProgressiveValue", 2},  // 163
    {"startProgressive", 3},  // 164
    {"isProgressiveRunning", 1},  // 165
    {"createButtonDialog", 3},  // 166
    {"addDialogButton", 7},  // 167
    {"screenShiftX", 0},  // 168
    {"screenShiftY", 0},  // 169
    {"addObjectOverlay", 9},  // 170
    {"clearObjectOverlays", 1},  // 171
    {"setOverlaysHidden", 2},  // 172
    {"showOneLine", 1},  // 173
    {"hideLines", 0},  // 174
    {"setSpinSound", 2},  // 175
    {"setStopSound", 2},  // 176
    {"copyBitmap", 1},  // 177
    {"createBitmap", 4},  // 178
    {"releaseBitmap", 1},  // 179
    {"setObjectBitmap", 6},  // 180
    {"fillBitmapRect", 6},  // 181
    {"markObjectDirty", 1},  // 182
    {"objectBitmap", 1},  // 183
    {"objectDesignPositions", 2},  // 184
    {"peekSpinRecord", 0},  // 185
    {"reelSymbolAtOffset", 2},  // 186
    {"setLayerPriority", 2},  // 187
    {"clearSpinRecords", 0},  // 188
    {"setMeterDigitCells", 2},  // 189
    {"setSymbolBackdrop", 3},  // 190
    {"setReelTickEvents", 2},  // 191
    {"moveLayerAgain", 4},  // 192
    {"createTranslucentLayer", 1},  // 193
    {"setTranslucency", 2},  // 194
    {"deleteTranslucentLayer", 1},  // 195
    {"stopAllReels", 0},  // 196
    {"claimInput", 0},  // 197
    {"swapReelStripsWithValues", 4},  // 198
    {"setMeterGlyphRange", 4},  // 199
    {"setMeterGlyphs", 3},  // 200
    {"setMeterText", 2},  // 201
    {"setCellCoverFrom", 5},  // 202
    {"setButtonImages", 5},  // 203
    {"setCellPriority", 3},  // 204
    {"setCellOffset", 4},  // 205
    {"setAllSymbolBackdrops", 1},  // 206
    {"setReelSymbolOverlay", 4},  // 207
    {"findAnimStream", 1},  // 208
    {"swapCellPicture", 3},  // 209
    {"addObjectOverlays", 5},  // 210
    {"setCellVisible", 4},  // 211
    {"setShowZero", 1},  // 212
    {"setReelBounce", 1},  // 213
    {"linkObject", 2},  // 214
    {"isPointerOverObject", 1},  // 215
    {"captureDisplay", 3},  // 216
    {"fillAlphaRect", 7},  // 217
    {"restoreAlpha", 2},  // 218
    {"isSoundPlaying", 1},  // 219
    {"findChildLayer", 4},  // 220
    {"setAnimStreamScale", 2},  // 221
    {"setMeterNumberAligned", 4},  // 222
    {"setMeterLetterSpacing", 2},  // 223
    {"setSoundParameters", 4},  // 224
    {"scaleObject", 3},  // 225
    {"rotateObject", 2},  // 226
    {"scaleAndRotateObject", 4},  // 227
    {"fadeObjectAlpha", 3},  // 228
    {"spinWinLine", 2},  // 229
    {"spinScatterWin", 1},  // 230
    {"selectNeighbourMachine", 1},  // 231
    {"recolourObject", 4},  // 232
    {"spinFeatureStep", 1},  // 233
    {"alwaysZero", 0},  // 234
    {"displayHeight", 0},  // 235
    {"displayWidth", 0},  // 236
    {"setMeterSeparator", 3},  // 237
    {"setNavigationButtonsEnabled", 1},  // 238
    {"openMachineLobby", 0},  // 239
    {"lobbyOccurrence", 0},  // 240
    {"deleteLobbyBackground", 0},  // 241
    {"setSpinSoundVolume", 3},  // 242
    {"redrawSpinRecords", 1},  // 243
}};

// Gives both arrays one type although their lengths differ, so the lookups below are written once
// for either table. The span carries the length they check against, and it stays valid because it
// refers to constants at namespace scope.
std::span<NativeEntry const> entries(NativeTable table) {
  if (table == NativeTable::Runtime) return kRuntimeNatives;
  // Reached for every value other than Runtime, not just Client. A further table added to the enum
  // would be read as client natives until it gets a branch of its own.
  return kClientNatives;
}

}  // namespace

// The same index means different natives in the two tables: 3 is rtMemCopy in the runtime table
// and isObjectVisible in the client one. The result may be kept, since it views the table's
// literal.
std::string_view nativeName(NativeId native) {
  auto table = entries(native.table);
  // An index past the end gives an empty view rather than an error, so a caller that prints names
  // can pass an unchecked index but must expect an empty result.
  return native.index < table.size() ? table[native.index].name : std::string_view();
}

// Has three kinds of answer that a caller must keep apart: no value for an unknown index, -1 for a
// variable count (rtTraceFormat), and otherwise the exact count. An optional holding 0, as for
// hideLines, still tests as true, so test for a value first and then compare the number.
std::optional<int> nativeArgumentCount(NativeId native) {
  auto table = entries(native.table);
  // Must come before the read below, because indexing a span is not bounds-checked.
  if (native.index >= table.size()) return std::nullopt;
  // The eight-bit count widens to int with its sign kept, so -1 stays -1.
  return table[native.index].argumentCount;
}

// The reverse of nativeName. The match is exact and case-sensitive, and the scan is linear,
// comparing against up to every row of both tables for an unknown name; a caller resolving the
// same name often would do better to keep the result.
std::optional<NativeId> nativeByName(std::string_view name) {
  // The order decides ties: a name present in both tables would resolve to the runtime native, and
  // the client one could not be reached by name.
  for (NativeTable table : {NativeTable::Runtime, NativeTable::Client}) {
    auto list = entries(table);
    // The position becomes the index of the result, and the first match wins within a table. For
    // example, hideLines matches no runtime row, then matches at position 174 of the client table,
    // giving {Client, 174}; nativeName on that returns hideLines again.
    for (uint32_t index = 0; index < list.size(); ++index)
      if (list[index].name == name) return NativeId{table, index};
  }
  // Reached once both tables have been searched without a match.
  return std::nullopt;
}

}  // namespace reelfaceNS
