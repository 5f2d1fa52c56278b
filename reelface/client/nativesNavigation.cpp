/*
 * Carries out script calls that steer the session, open dialogs, read the pointer, refresh the
 * display and do small calculations. Each native reads its arguments from the runtime by word
 * number and answers, where it has an answer, through setResult. A reference outside the script's
 * memory ends the run, while a missing client or display mostly turns the call into a no-op.
 * Leaving is only flagged here, so the running script is not cut short. The placement, grid and
 * section calculations take plain values and touch no shared state; the pop-up menu lives in the
 * shared dialog slots.
 */
#include "nativesNavigation.h"

#include <cstring>
#include <string>
#include <vector>

#include "aboutDialogs.h"
#include "clientDialogs.h"
#include "clientState.h"
#include "machineScreen.h"
#include "messageDialogs.h"
#include "navigation.h"
#include "nativeArgs.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "qPopup.h"
#include "qSprite.h"
#include "qTimer.h"
#include "screenPlacement.h"
#include "scriptRuntime.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "slotEvHandler.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

// Keeps the low half as a signed number and ignores the high half: 0x0001FFFF reads as -1.
int16_t word16(ScriptRuntime& rt, uint32_t word) { return int16_t(rt.arg(word) & 0xFFFF); }
// x goes into the high half and y into the low. The casts through uint16_t stop a negative y from
// spilling its sign bits into x: (3, -1) packs to 0x0003FFFF.
uint32_t packPoint(qSh::qPoint<short> p) { return uint32_t(uint16_t(p.x())) << 16 | uint16_t(p.y()); }

// Falls back to a default point without a client or input handler, so the callers need no check of
// their own.
qSh::qPoint<short> pointer() {
  CSlotClient* client = clientModule().client;
  return client && client->inputHandler() ? client->inputHandler()->pointer() : qSh::qPoint<short>();
}

// Reads count signed 16-bit entries at the reference; none (the run
// ended) when they do not lie in script memory.
std::optional<std::vector<int16_t>> read16(ScriptRuntime& rt, uint32_t ref, std::size_t count, char const* native) {
  std::span<uint8_t> bytes = rt.rtResolveRef(ref);
  // The span is counted in bytes and each entry takes two. After a failure the caller must return
  // without setting a result.
  if (bytes.size() < count * 2) {
    rt.rtFailRun(std::string(native) + ": an array lies outside the script's memory");
    return std::nullopt;
  }
  std::vector<int16_t> values(count);
  if (count) std::memcpy(values.data(), bytes.data(), count * 2);
  return values;
}

// Winding test along a ray from the point towards larger x. The right and lower borders belong to
// the shape, the left and upper do not: in a square from 0 to 10, (10, 5) is inside and (0, 5)
// outside. Neighbouring cells therefore never both claim a shared border.
bool insideQuad(std::array<qSh::qPoint<short>, 4> const& corners, int x, int y) {
  int winding = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    qSh::qPoint<short> p = corners[(i + corners.size() - 1) % corners.size()], q = corners[i];
    bool pAbove = p.y() >= y, qAbove = q.y() >= y;
    // Edges that do not cross the ray's height drop out here, horizontal ones among them, so the
    // division below never has a zero divisor.
    if (pAbove == qAbove) continue;
    bool counts;
    // Only an edge with its ends on both sides of x needs its crossing worked out. From (0, 0) to
    // (10, 10) at y = 5 that is 10 - 5 * -10 / -10 = 5, which counts for x up to 5.
    if (p.x() >= x && q.x() >= x) counts = true;
    else if (p.x() < x && q.x() < x) counts = false;
    else counts = q.x() - double(q.y() - y) * (p.x() - q.x()) / double(p.y() - q.y()) >= x;
    if (counts) winding += p.y() < y ? 1 : -1;
  }
  // Testing for non-zero accepts corners listed in either direction round the shape.
  return winding != 0;
}

}  // namespace

namespace navigationNatives {

// ---------------------------------------------------------------- navigation

void machineDialogNext(ScriptRuntime&) { requestPlayerState(sfOpenMachineDialog); }  // 29
void machineLobbyNext(ScriptRuntime&) { requestPlayerState(sfOpenMachineLobby); }    // 239

void optionsNext(ScriptRuntime&) {  // 54
  // The flag goes up before the request is sent, so it already stands when anything reacts to that
  // request.
  clientModule().sessionFlags |= sfOpenOptions;
  sendPlayerState(kNavigationStateRequest);
}

void nextMachine(ScriptRuntime& rt) { rt.setResult(selectNextMachine(rt.arg(1) != 0) ? 1 : 0); }  // 231
// Only marks the wish; the native returns at once and the script runs on.
void endSession(ScriptRuntime&) { clientModule().clientFlags |= cfEndAfterEvent; }             // 53
void quitApplication(ScriptRuntime&) { clientModule().clientFlags |= cfQuitAfterEvent; }       // 58

void lobbyOccurrence(ScriptRuntime& rt) {  // 240
  DialogSlots& slots = dialogSlots();
  // -1 marks a value not read yet. The preference is fetched on first use, with 0 as its default,
  // and then kept in the slot.
  if (slots.lobbyOccurrence == -1) slots.lobbyOccurrence = getPrefInt("whichLobbyOccurrence", 0);
  rt.setResult(uint32_t(slots.lobbyOccurrence));
}

void dropLobbyBackground(ScriptRuntime&) { deleteLobbyBackground(); }  // 241

// ---------------------------------------------------------------- lobby services and dialogs

void displayDialog(ScriptRuntime&) {  // 30
  gameInfo const* info = currentGameInfo();
  if (clientModule().client && info && info->showGameDisplayDialog) info->showGameDisplayDialog(true);
}

void helpTopic(ScriptRuntime& rt) { showGameHelp(int(rt.arg(1))); }  // 39

void aboutBox(ScriptRuntime&) { showAboutBox(true); }  // 27

void navigationButtons(ScriptRuntime& rt) {  // 238
  if (clientModule().client) navPanelCommand((rt.arg(1) & 1) != 0);
}

void popupMenu(ScriptRuntime& rt) {  // 52
  constexpr uint16_t kMenuArchive = 59;
  constexpr int kMenuDefinition = 1;
  constexpr unsigned long kReturnItem = 2;
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  qSh::qPopup* menu = nullptr;
  // The new menu is built before the old one goes, so a failed load leaves the previous menu in
  // place.
  try {
    menu = new qSh::qPopup(*loadSuitcase(nullptr, kMenuArchive), kMenuDefinition, nullptr);
  } catch (qSh::qError const& error) {
    rt.rtFailRun(std::string("native 52: no menu: ") + error.getMessage());
    return;
  }
  deleteScriptPopupMenu();
  // The slot owns the menu from here on; deleteScriptPopupMenu finds it there.
  dialogSlots().popupMenu = menu;
  if (gameInfo const* info = currentGameInfo(); info && info->online)
    menu->setItemText(kReturnItem, "Return to Lobby|^ + X  ");
  // Words 1, 3 and 4 carry the flags and the point; word 2 is not read.
  PopupPlacement place = popupPlacement(rt.arg(1), int32_t(rt.arg(3)), int32_t(rt.arg(4)), display->getPortRect().getSize());
  menu->showMenu(place.flags, place.point);
}

void createButtonDialog(ScriptRuntime& rt) {  // 166
  qSh::qDisplay* display = qSh::qApp::display;
  int16_t w = word16(rt, 1), h = word16(rt, 2);
  qSh::qSize<short> size = display ? display->getPortRect().getSize() : qSh::qSize<short>();
  // Centres the dialog: 300 by 200 on an 800 by 600 display starts at (250, 200). A dialog larger
  // than the display gets a negative corner.
  int16_t left = int16_t((size.width() - w) / 2), top = int16_t((size.height() - h) / 2);
  auto* dialog = new ButtonDialog({left, top, w, h}, word16(rt, 3));
  dialog->setVisible(true);
  rt.setResult(dialog->handle());
}

void addDialogButton(ScriptRuntime& rt) {  // 167
  uint32_t handle = rt.arg(1);
  // Handle 0 is passed over quietly, but any other handle that does not match the open dialog ends
  // the run.
  if (handle == 0) return;
  ButtonDialog* dialog = openButtonDialog();
  if (!dialog || dialog->handle() != handle) {
    rt.rtFailRun("native 167: no open button dialog has this handle");
    return;
  }
  std::optional<std::string> caption = readScriptString(rt, rt.arg(3), "native 167");
  if (!caption) return;
  dialog->addButton(rt.arg(2), caption->c_str(), {word16(rt, 4), word16(rt, 5), word16(rt, 6), word16(rt, 7)});
}

// ---------------------------------------------------------------- pointer and input

void pointerOnDisplay(ScriptRuntime& rt) { rt.setResult(packPoint(pointer())); }  // 145

void pointerInDesign(ScriptRuntime& rt) {  // 103
  qSh::qPoint<short> p = pointer();
  qSh::qPoint<short> offset = machineScreenOffset();
  // The screen offset comes off first; toArtCoordinates then converts the remaining position in
  // place.
  p = {short(p.x() - offset.x()), short(p.y() - offset.y())};
  toArtCoordinates(p);
  rt.setResult(packPoint(p));
}

void pointerOverObject(ScriptRuntime& rt) {  // 215
  qSh::qRect<short> bounds;
  qSh::qPoint<short> p = pointer();
  // The right and lower edges are exclusive: with left 10 and width 20, x from 10 to 29 hits. An
  // object without bounds gives 0.
  bool inside = screenObjectBounds(word16(rt, 1), bounds) && p.x() >= bounds.left() &&
                p.x() < bounds.left() + bounds.width() && p.y() >= bounds.top() && p.y() < bounds.top() + bounds.height();
  rt.setResult(inside ? 1 : 0);
}

void gridCell(ScriptRuntime& rt) {  // 144
  int rows = word16(rt, 4), columns = word16(rt, 6);
  // Negative counts must be caught before the conversion to size_t below, where they would turn
  // into huge sizes.
  if (rows < 0 || columns < 0) {
    rt.setResult(uint32_t(-1));
    return;
  }
  auto a = read16(rt, rt.arg(3), std::size_t(rows) + 1, "native 144");
  if (!a) return;
  // One line of x values per row boundary: 3 rows and 5 columns need 4 boundaries and 4 * 6 = 24
  // values.
  auto b = read16(rt, rt.arg(5), (std::size_t(rows) + 1) * (std::size_t(columns) + 1), "native 144");
  if (!b) return;
  rt.setResult(uint32_t(gridHitTest(word16(rt, 1), word16(rt, 2), *a, rows, *b, columns)));
}

void leavePressedPicture(ScriptRuntime&) {  // 160
  if (CSlotClient* client = clientModule().client; client && client->inputHandler())
    client->inputHandler()->leavePressedPicture();
}

void claimInput(ScriptRuntime&) {  // 197
  if (CSlotClient* client = clientModule().client; client && client->inputHandler()) client->inputHandler()->claimInput();
}

// ---------------------------------------------------------------- display

void updateNow(ScriptRuntime&) {  // 31
  qSh::qDisplay* display = qSh::qApp::display;
  if (display && display->updateNeeded()) display->update();
}

void scheduleUpdate(ScriptRuntime& rt) {  // 102
  if (qSh::qApp::display) qSh::qApp::display->scheduleUpdate(rt.arg(1) & 1);
}

// ---------------------------------------------------------------- utilities

void currentTime(ScriptRuntime& rt) { rt.setResult(qSh::qTimer::getCurTime()); }  // 25

void shuffleWords(ScriptRuntime& rt) {  // 75
  std::span<uint8_t> first = rt.rtResolveRef(rt.arg(1)), end = rt.rtResolveRef(rt.arg(2));
  // An empty range is fine and ends here, before the bounds are checked.
  if (first.data() == end.data()) return;
  // The end must lie in the same block, not before the start.
  if (first.empty() || end.data() < first.data() || end.data() > first.data() + first.size()) {
    rt.rtFailRun("native 75: the range lies outside the script's memory");
    return;
  }
  // The end is exclusive, and bytes short of a whole word stay untouched: 10 bytes make 2 words.
  std::size_t m = std::size_t(end.data() - first.data()) / 4;
  auto word = [&](std::size_t i) { return first.data() + i * 4; };
  for (std::size_t k = 1; k < m; ++k) {
    uint64_t r = rt.nextRandom15(), limit = 0x7FFF;
    // One draw covers 15 bits. Once k + 1 exceeds 32767, further draws are appended until the
    // number can reach every position up to k.
    while (limit < k + 1) {
      r = r << 15 | rt.nextRandom15();
      limit = limit << 15 | 0x7FFF;
    }
    // j runs from 0 to k, so a word may also stay where it is.
    std::size_t j = std::size_t(r % (k + 1));
    uint8_t held[4];
    std::memcpy(held, word(k), 4);
    // j may equal k, and memcpy does not allow overlapping ranges.
    std::memmove(word(k), word(j), 4);
    std::memcpy(word(j), held, 4);
  }
}

void fireOwnEvent(ScriptRuntime& rt) {  // 80
  // Word 1 fills the high half and word 2 the low: 3 and 7 make 0x00030007.
  uint32_t code = (rt.arg(1) & 0xFFFF) << 16 | (rt.arg(2) & 0xFFFF);
  fireScriptEvent((rt.arg(3) & 1) ? 16 : 17, code);
}

void sectionIndex(ScriptRuntime& rt) {  // 132
  std::span<uint8_t> bytes = rt.rtResolveRef(rt.arg(1));
  std::vector<int16_t> list(bytes.size() / 2);
  if (!list.empty()) std::memcpy(list.data(), bytes.data(), list.size() * 2);
  // The search may run to the end of the resolved block. -1 for a missing section goes back to the
  // script, while -2 for a missing end mark ends the run.
  int32_t found = findSection(list, uint16_t(rt.arg(2)));
  if (found == -2) {
    rt.rtFailRun("native 132: the section list has no end inside the script's memory");
    return;
  }
  rt.setResult(uint32_t(found));
}

void machineLocked(ScriptRuntime& rt) {  // 158
  CatalogRow const* row = currentMachineRow();
  rt.setResult(row && (row->flags & cgControlsLocked) ? 1 : 0);
}

void fixed56(ScriptRuntime& rt) { rt.setResult(56); }  // 155
void fixed1(ScriptRuntime& rt) { rt.setResult(1); }    // 159
void fixed0(ScriptRuntime& rt) { rt.setResult(0); }    // 234

}  // namespace navigationNatives

PopupPlacement popupPlacement(uint32_t flags, int32_t x, int32_t y, qSh::qSize<short> display) {
  // Bit 0 wins when both bits are set.
  int horizontal = flags & 1 ? qSh::qPopup::leftAtPoint : flags & 2 ? qSh::qPopup::rightAtPoint : qSh::qPopup::centredOnPoint;
  int vertical = qSh::qPopup::topAtPoint;
  // A point off either side overrides the script's choice, so that the menu opens inwards: x = 900
  // on a display 800 wide becomes 799 with the right edge there.
  if (x < 0) {
    x = 0;
    horizontal = qSh::qPopup::leftAtPoint;
  } else if (x >= display.width()) {
    x = display.width() - 1;
    horizontal = qSh::qPopup::rightAtPoint;
  }
  if (y < 0) y = 0;
  else if (y >= display.height()) vertical = qSh::qPopup::bottomAtPoint;
  return {horizontal | vertical, {short(x), short(y)}};
}

// The slot is emptied before the delete, so a repeated call deletes null, which does nothing.
void deleteScriptPopupMenu() { delete std::exchange(dialogSlots().popupMenu, nullptr); }

int32_t gridHitTest(int16_t x, int16_t y, std::span<int16_t const> a, int rows, std::span<int16_t const> b, int columns) {
  auto bAt = [&](int k, int j) { return b[std::size_t(k) * std::size_t(columns + 1) + std::size_t(j)]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // The corners must follow the outline round, or the winding test would see a crossed shape.
      std::array<qSh::qPoint<short>, 4> cell = {{{bAt(r + 1, c), a[std::size_t(r + 1)]},
                                                 {bAt(r + 1, c + 1), a[std::size_t(r + 1)]},
                                                 {bAt(r, c + 1), a[std::size_t(r)]},
                                                 {bAt(r, c), a[std::size_t(r)]}}};
      // The first hit wins, row by row. Column 2 in row 1 gives 0x0201.
      if (insideQuad(cell, x, y)) return c << 8 | r;
    }
  return -1;
}

// In the list -1, 5, 6, -1, 7, -2, section 1 skips the first mark and returns 4, the index of the
// 7; section 2 meets -2 first and returns -1.
int32_t findSection(std::span<int16_t const> list, uint16_t section) {
  uint32_t n = section;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == -2) return -1;
    if (list[i] != -1) continue;
    if (n == 0) return int32_t(i + 1);
    --n;
  }
  return -2;  // the list runs out without its end mark
}

}  // namespace reelfaceNS
