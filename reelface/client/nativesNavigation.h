#pragma once
// The client natives that lead the player between machines and dialogs,
// ask the server for the player state, end the session or quit, open the
// lobby's help and display dialogs and the script's button dialog, read
// the pointer and the grid cell under it, claim input, update the display,
// and a few utilities.

#include <array>
#include <cstdint>
#include <span>

#include "clientNatives.h"
#include "qGeometry.h"

namespace reelfaceNS {

namespace navigationNatives {
void machineDialogNext(ScriptRuntime& rt);  // 29
void machineLobbyNext(ScriptRuntime& rt);  // 239
void optionsNext(ScriptRuntime& rt);  // 54
void nextMachine(ScriptRuntime& rt);  // 231
void endSession(ScriptRuntime& rt);  // 53
void quitApplication(ScriptRuntime& rt);  // 58
void lobbyOccurrence(ScriptRuntime& rt);  // 240
void dropLobbyBackground(ScriptRuntime& rt);  // 241
void aboutBox(ScriptRuntime& rt);  // 27
void popupMenu(ScriptRuntime& rt);  // 52
void navigationButtons(ScriptRuntime& rt);  // 238
void displayDialog(ScriptRuntime& rt);  // 30
void helpTopic(ScriptRuntime& rt);  // 39
void createButtonDialog(ScriptRuntime& rt);  // 166
void addDialogButton(ScriptRuntime& rt);  // 167
void pointerOnDisplay(ScriptRuntime& rt);  // 145
void pointerInDesign(ScriptRuntime& rt);  // 103
void pointerOverObject(ScriptRuntime& rt);  // 215
void gridCell(ScriptRuntime& rt);  // 144
void leavePressedPicture(ScriptRuntime& rt);  // 160
void claimInput(ScriptRuntime& rt);  // 197
void updateNow(ScriptRuntime& rt);  // 31
void scheduleUpdate(ScriptRuntime& rt);  // 102
void currentTime(ScriptRuntime& rt);  // 25
void shuffleWords(ScriptRuntime& rt);  // 75
void fireOwnEvent(ScriptRuntime& rt);  // 80
void sectionIndex(ScriptRuntime& rt);  // 132
void machineLocked(ScriptRuntime& rt);  // 158
void fixed56(ScriptRuntime& rt);  // 155
void fixed1(ScriptRuntime& rt);  // 159
void fixed0(ScriptRuntime& rt);  // 234
}  // namespace navigationNatives

// Puts the natives of this family into their slots of the table.
constexpr void addNavigationNatives(std::array<ClientNativeFn, kClientNativeSlots>& table) {
  using namespace navigationNatives;
  table[29] = machineDialogNext;
  table[239] = machineLobbyNext;
  table[54] = optionsNext;
  table[231] = nextMachine;
  table[53] = endSession;
  table[58] = quitApplication;
  table[240] = lobbyOccurrence;
  table[241] = dropLobbyBackground;
  table[27] = aboutBox;
  table[52] = popupMenu;
  table[238] = navigationButtons;
  table[30] = displayDialog;
  table[39] = helpTopic;
  table[166] = createButtonDialog;
  table[167] = addDialogButton;
  table[145] = pointerOnDisplay;
  table[103] = pointerInDesign;
  table[215] = pointerOverObject;
  table[144] = gridCell;
  table[160] = leavePressedPicture;
  table[197] = claimInput;
  table[31] = updateNow;
  table[102] = scheduleUpdate;
  table[25] = currentTime;
  table[75] = shuffleWords;
  table[80] = fireOwnEvent;
  table[132] = sectionIndex;
  table[158] = machineLocked;
  table[155] = fixed56;
  table[159] = fixed1;
  table[234] = fixed0;
}

// Where the script's pop-up menu opens: the menu's placement code and the
// point, kept on the display (flags bit 0: left edge at x, bit 1: right
// edge at x, else centred; the top at y, or the bottom when y lies below
// the display).
struct PopupPlacement {
  int flags;
  qSh::qPoint<short> point;
};
PopupPlacement popupPlacement(uint32_t flags, int32_t x, int32_t y, qSh::qSize<short> display);
// The script's pop-up menu goes (a choice, a dismissal, the client's end).
void deleteScriptPopupMenu();

// The cell of a drawn grid that holds the point: (column << 8) | row, or
// -1. rows + 1 row boundaries in a; (rows + 1) lines of columns + 1 x
// values in b.
int32_t gridHitTest(int16_t x, int16_t y, std::span<int16_t const> a, int rows, std::span<int16_t const> b,
                    int columns);
// The index of the entry after the (section + 1)-th -1 of a list ended by
// -2; -1 when -2 comes first.
int32_t findSection(std::span<int16_t const> list, uint16_t section);

}  // namespace reelfaceNS
