#include "machineScreen.h"

#include <algorithm>

#include "clientFormat.h"
#include "clientNatives.h"
#include "clientState.h"
#include "coinShower.h"
#include "nativesSound.h"
#include "navPanel.h"
#include "navigation.h"
#include "payLines.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSound.h"
#include "reel.h"
#include "screenBuild.h"
#include "screenClient.h"
#include "screenPlacement.h"
#include "slotClient.h"
#include "slotEvHandler.h"
#include "slotSprite.h"
#include "socialDialogs.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

// Sprites that anchor the view: the machine's top, the reels' middle and
// the play area's bottom.
constexpr int16_t kBackgroundSprite = 0, kAnchorTop = 101, kAnchorMiddle = 104, kAnchorBottom = 107;
constexpr uint16_t kNotRelayouted = stBackgroundTile | stTopLimit | stBottomLimit | stLeftLimit | stRightLimit;

int displayHeight() { return qSh::qApp::display ? qSh::qApp::display->getBounds().height() : 480; }
int displayWidth() { return qSh::qApp::display ? qSh::qApp::display->getBounds().width() : 640; }

qSh::qRect<short> boundsOf(CSlotSprite const* sprite) { return sprite->getBounds(); }

int anchorOffsetOf(int16_t id) {
  CSlotSprite* sprite = findSlotSprite(id);
  if (!sprite) return 0;
  qSh::qRect<short> bounds = boundsOf(sprite);
  return displayHeight() / 2 - bounds.height() / 2 - bounds.top();
}

// The backdrop tile the client lays under a machine whose layout brings no
// background tile; its id is beyond the 16-bit ids of the screen objects.
constexpr unsigned long kBackdropId = 0x10000;

bool backdropShown(qSh::qDisplay const& display) {
  qSh::qLayer const* tile = display.getBgTile();
  return tile && tile->getId() == kBackdropId;
}

// A machine in a smaller art than the display, or beside the drawer, leaves
// part of the display uncovered: the backdrop fills it, so that no stale
// picture shows there.
void showBackdrop() {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display || display->getBgTile()) return;
  qSh::qBitmap* picture = NavPanel::backdropTile();
  if (!picture) return;
  auto* tile = new qSh::qSprite(kBackdropId, picture);
  picture->release();
  tile->setVisible(true);
  display->setBgTile(tile);
}

void removeBackdrop() {
  qSh::qDisplay* display = qSh::qApp::display;
  if (display && backdropShown(*display)) delete display->setBgTile(nullptr);
}

// The background tiles scroll with the machine.
void moveBackgroundTiles(qSh::qPoint<short> offset) {
  qSh::qDisplay* display = qSh::qApp::display;
  qSh::qLayer* tile = display ? display->getBgTile() : nullptr;
  if (!tile) return;
  qSh::qSize<short> size = tile->getSize();
  if (size.width() <= 0 || size.height() <= 0) return;
  display->setTileOffset({short(-(offset.x() % size.width())), short(-(offset.y() % size.height()))});
}

int pictureHeight(CSlotSprite* sprite) { return sprite->getBitmap() ? sprite->getBitmap()->getSize().height() : 0; }
int pictureWidth(CSlotSprite* sprite) { return sprite->getBitmap() ? sprite->getBitmap()->getSize().width() : 0; }

int screenHeightFor(int sizeCode) {
  if (sizeCode == 2) return displayHeight();
  switch (sizeCode) {
    case 4: return 768;
    case 8: return 864;
    case 16: return 1024;
    case 32: return 1200;
    default: return 480;
  }
}

// The client as the screen objects see it.
class ClientScreen : public ScreenClient {
 public:
  char artVariant() const override { return currentArtLetter(); }
  qSh::qSuitCase* suitcase(int id, char letter) override {
    return id >= 0 && id <= 0xFFFF ? tryLoadSuitcase(uint16_t(id), letter) : nullptr;
  }
  char relayoutLetter() const override { return (clientModule().clientFlags & cfRelayout) ? relayoutLetter_ : 0; }
  bool controlsLocked() const override { return clientModule().clientFlags & cfControlsLocked; }
  int reelSpeedOption() const override { return clientModule().player.optionChoice; }
  uint32_t soundOptionBits() const override { return clientModule().player.optionBits; }
  int machineId() const override {
    ClientModule const& m = clientModule();
    return m.layout ? m.layout->record->machineId : 0;
  }
  uint16_t machineFlags() const override {
    CatalogRow const* row = currentMachineRow();
    return row ? row->flags : 0;
  }
  int lineCount() const override { return int(clientModule().vars.get(mvPayLineCount)); }
  int reelCount() const override { return int(clientModule().vars.get(mvReelCount)); }
  void fireScriptEvent(int eventClass, int code) override {
    reelfaceNS::fireScriptEvent(uint32_t(eventClass), uint32_t(code));
  }
  std::string moneyText(uint32_t high, uint32_t low) const override { return formatMoney(high, low); }
  int32_t playSound(int suitcaseId, int soundId, bool loop, uint8_t volume) override {
    qSh::qSndPlayParms parms;
    parms.volume = volume;
    return playArchiveSound(suitcaseId, soundId, loop, parms);
  }
  void stopSound(int32_t soundId) override {
    if (qSh::qApp::sound) qSh::qApp::sound->stop(soundId);
  }
  void spriteDeleted(CSlotSprite* sprite) override {
    CSlotClient* client = clientModule().client;
    if (client && client->inputHandler() && sprite) client->inputHandler()->forgetPressed(sprite->spriteId());
  }

  char relayoutLetter_ = 0;
};

// The pay lines' art form: 0 for variant '6', 1 for '8', 2 for '1'.
int variantIndexOf(char letter) { return letter == '1' ? 2 : letter == '8' ? 1 : 0; }

ClientScreen& clientScreen() {
  static ClientScreen screen;
  return screen;
}

// How far the last change of the screen offset moved the screen objects.
qSh::qPoint<short>& lastShift() {
  static qSh::qPoint<short> shift;
  return shift;
}

}  // namespace

void installClientScreen(bool installed) { setScreenClient(installed ? &clientScreen() : nullptr); }

ScreenAnchor noteScreenAnchor() {
  int half = displayHeight() / 2;
  CSlotSprite* background = findSlotSprite(kBackgroundSprite);
  if (!background) return {kAnchorBottom, 0};
  if (boundsOf(background).bottom() == displayHeight()) return {kBackgroundSprite, 0};
  CSlotSprite* top = findSlotSprite(kAnchorTop);
  CSlotSprite* middle = findSlotSprite(kAnchorMiddle);
  int16_t id = kAnchorBottom;
  if (top && half <= boundsOf(top).top() + boundsOf(top).height()) id = kAnchorTop;
  else if (middle && half >= boundsOf(middle).top()) id = kAnchorMiddle;
  return {id, anchorOffsetOf(id)};
}

void keepScreenAnchor(ScreenAnchor anchor) {
  CSlotClient* client = clientModule().client;
  if (!client || !client->inputHandler()) return;
  if (anchor.spriteId == kBackgroundSprite) {
    client->inputHandler()->centreAnchor(kBackgroundSprite, 0);
    return;
  }
  if (!findSlotSprite(anchor.spriteId)) return;
  int delta = anchor.offset - anchorOffsetOf(anchor.spriteId);
  if (delta != 0) client->inputHandler()->scrollView(int16_t(delta));
}

ReelPositions noteReelPositions() {
  ReelPositions positions;
  for (CReel* reel : machineReels()) positions.push_back(int16_t(reel ? reel->currentStop() : -1));
  return positions;
}

void buildMachineScreen(MachineLayout const& layout, ReelPositions const& positions) {
  deleteCoinShower();
  buildScreenSprites(layout, positions.empty() ? nullptr : &positions);
  showBackdrop();
  moveBackgroundTiles(screenOffset());
}

void buildPayLines(int machineId, int16_t labelIdBase, int16_t depthBase, bool alternativeLabels) {
  PayLineState*& state = payLineState();
  PayLinesShown shown = state ? state->shown() : PayLinesShown{};
  delete state;
  state = nullptr;
  if (labelIdBase == 0) return;
  char letter = currentArtLetter();
  state = new PayLineState;
  state->init(machineId, variantIndexOf(letter), labelIdBase, depthBase, alternativeLabels);
  placePayLinesWithScreen(letter);
  state->show(shown);
}

void rebuildPayLines(bool alternativeLabels) {
  if (PayLineState* state = payLineState())
    buildPayLines(state->machineId(), state->labelIdBase(), state->labelDepthBase(), alternativeLabels);
}

void placePayLinesWithScreen(char letter) {
  qSh::qPoint<short> origin(0, 0);
  centreOnDisplay(origin, letter, 2);
  qSh::qPoint<short> offset = screenOffset();
  placePayLines({short(origin.x() + offset.x()), short(origin.y() + offset.y())});
}

void tearDownMachineScreen() {
  delete payLineState();
  payLineState() = nullptr;
  deleteCoinShower();
  deleteAllReels();
  deleteAllSlotSprites();
  removeBackdrop();
  // The next client's script starts with no move of the screen behind it.
  lastShift() = {0, 0};
}

void lockMachineScreen() { lockSpritesForMachine(); }

namespace {

// An edge of the machine (or the view's offset that brings it to the
// window's edge), and whether a limit sprite gives it. A limit sprite's edge
// counts as reached when a request stands exactly there; the art's own edge,
// which stands in for a missing limit sprite, only when a request goes
// beyond it.
struct MachineEdge {
  int y;
  bool limitSprite;
};

// The machine's top and bottom on the display at offset 0: its limit
// sprites' edges, or the art's own edges where a limit sprite is missing.
struct MachineSpan {
  MachineEdge top, bottom;
};

MachineSpan machineSpan(char letter, int sizeCode) {
  int artTop = (displaySizeForCode(sizeCode).height() - artSize(letter).height()) / 2;
  MachineSpan span{{artTop, false}, {artTop + artSize(letter).height(), false}};
  if (CSlotSprite* top = findSlotSprite(limitSpriteId(limitTop)))
    span.top = {top->designPosition(letter, sizeCode).y(), true};
  if (CSlotSprite* bottom = findSlotSprite(limitSpriteId(limitBottom)))
    span.bottom = {bottom->designPosition(letter, sizeCode).y() + pictureHeight(bottom), true};
  return span;
}

}  // namespace

// The view moves a machine no further than its own edge: a machine taller
// than the window keeps it covered (its top stops at the window's top, its
// bottom at the window's bottom), a machine that fits stays wholly in it.
qSh::qPoint<short> placeScreenSprites(qSh::qPoint<short> request, char letter, int sizeCode, int& clamp) {
  clamp = 0;
  int y = request.y();
  MachineSpan span = machineSpan(letter, sizeCode);
  MachineEdge topAtTop{-span.top.y, span.top.limitSprite};
  MachineEdge bottomAtBottom{screenHeightFor(sizeCode) - span.bottom.y, span.bottom.limitSprite};
  // Down (y > 0) stops at the larger of the two offsets, up at the smaller.
  bool down = y > 0;
  int stop = down ? std::max(topAtTop.y, bottomAtBottom.y) : std::min(topAtTop.y, bottomAtBottom.y);
  bool exact = (topAtTop.y == stop && topAtTop.limitSprite) || (bottomAtBottom.y == stop && bottomAtBottom.limitSprite);
  if ((down ? y > stop : y < stop) || (exact && y == stop)) {
    y = stop;
    clamp = down ? kClampedTop : kClampedBottom;
  }
  // The machine stands in the middle of what the chat pane and the drawer
  // pinned open leave of the display, or, without limits to measure it by,
  // half their width to the left. An art too wide to stand beside the
  // drawer stays whole on the display, the drawer closed over its corner.
  int beside = visibleChatWidth() + drawerBeside(letter);
  int x = -(beside / 2);
  CSlotSprite* left = findSlotSprite(limitSpriteId(limitLeft));
  CSlotSprite* right = findSlotSprite(limitSpriteId(limitRight));
  if (left && right) {
    int column = sizeCode == 1 ? 0 : sizeCode == 4 ? 2 : 1;
    int l = left->designPoint(column).x();
    int r = right->designPoint(column).x() + pictureWidth(right);
    x = (displayWidth() - beside - r + l) / 2 - l;
  }
  qSh::qPoint<short> placed{short(x), short(y)};
  qSh::qPoint<short>& offset = screenOffset();
  if (placed == offset) return placed;
  qSh::qPoint<short> old = offset;
  offset = placed;
  bool moved = false;
  for (auto const& [id, sprite] : spriteRegistry()) {
    // What stands on the window (the drawer's bankroll, the menu buttons)
    // stays where it is.
    if (sprite->typeFlags() & (stBackgroundTile | stWindowPlaced)) continue;
    qSh::qPoint<short> at = sprite->getPosition();
    sprite->setPosition(qSh::qPoint<short>(short(at.x() - old.x()), short(at.y() - old.y())));
    moved = moved || sprite->getPosition() != at;
  }
  lastShift() = moved ? qSh::qPoint<short>(short(placed.x() - old.x()), short(placed.y() - old.y()))
                      : qSh::qPoint<short>(0, 0);
  moveScriptSprites(lastShift().x(), lastShift().y());
  if (moved) fireScriptEvent(22, 0);
  moveBackgroundTiles(placed);
  return placed;
}

qSh::qPoint<short> lastScreenShift() { return lastShift(); }

qSh::qPoint<short> machineScreenOffset() { return screenOffset(); }

bool machineTallerThanDisplay(char letter) {
  MachineSpan span = machineSpan(letter, 2);
  return span.bottom.y - span.top.y > screenHeightFor(2);
}

void relayoutScreenSprites(char letter) {
  clientScreen().relayoutLetter_ = letter;
  for (LimitSide side : {limitTop, limitBottom, limitLeft, limitRight})
    if (CSlotSprite* sprite = findSlotSprite(limitSpriteId(side))) sprite->relayout(letter, 2);
  for (auto const& [id, sprite] : spriteRegistry())
    if (!(sprite->typeFlags() & kNotRelayouted)) sprite->relayout(letter, 2);
}

ScreenHit screenObjectAt(qSh::qPoint<short> point) {
  ScreenHit hit;
  qSh::qLayer* layer = qSh::qApp::display ? qSh::qApp::display->findLayer(point) : nullptr;
  if (!layer || layer == qSh::qApp::display) return hit;
  hit.id = int16_t(layer->getId());
  CSlotSprite* sprite = findSlotSprite(hit.id);
  hit.slotSprite = sprite && static_cast<qSh::qLayer*>(sprite) == layer;
  hit.enabled = !hit.slotSprite || sprite->isEnabled();
  return hit;
}

bool showObjectPressed(int16_t id, bool pressed) {
  CSlotSprite* sprite = findSlotSprite(id);
  if (!sprite || !(sprite->typeFlags() & (stMachineButton | stWindowPlaced))) return false;
  auto* button = dynamic_cast<CBtnSprite*>(sprite);
  if (!button) return false;
  button->showPressed(pressed);
  return true;
}

bool anyReelSpinning() { return spinningReelCount() > 0; }

bool screenObjectBounds(int16_t id, qSh::qRect<short>& bounds) {
  CSlotSprite* sprite = findSlotSprite(id);
  if (!sprite) return false;
  bounds = boundsOf(sprite);
  return true;
}

std::size_t machineScreenObjectCount() { return spriteRegistry().size(); }

}  // namespace reelfaceNS
