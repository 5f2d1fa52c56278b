#include "screenPlacement.h"

#include "clientState.h"
#include "machineScreen.h"
#include "navigation.h"
#include "payLines.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "slotEvHandler.h"
#include "slotSprite.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

qSh::qDisplay* display() { return qSh::qApp::display; }

qSh::qSize<short> artSizeOf(char letter) {
  switch (letter) {
    case '1': return {1024, 768};
    case '8': return {800, 600};
    default: return {640, 480};
  }
}

// The player's stored scroll for the current machine.
int16_t& storedScroll() {
  ClientModule& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  return (!row || (row->flags & cgViewOffsetA)) ? m.player.clientValueA : m.player.clientValueB;
}

}  // namespace

int displayScreenMode() {
  qSh::qDisplay* shown = display();
  return shown ? shown->getMode() : qSh::qDisplay::windowed;
}

int displaySizeCode() {
  qSh::qDisplay* shown = display();
  int rez = shown ? shown->getRez() : 1;
  return rez == 1 || rez == 2 || rez == 4 || rez == 8 || rez == 16 || rez == 32 ? rez : 1;
}

int16_t artCentringOffset(char letter, int sizeCode) {
  ClientModule const& m = clientModule();
  if (!m.layout) return 0;
  MachineLayout const& layout = *m.layout->record;
  bool large = sizeCode == 4 || sizeCode == 8 || sizeCode == 16 || sizeCode == 32;
  int offset = 0;
  if (sizeCode == 2 && letter == '6') offset = layout.layoutWord6;
  else if (large && letter == '8') offset = layout.layoutWord4;
  else if (large && letter == '6') offset = layout.layoutWord5;
  else return 0;
  // The layout counts from the art's top at the display's top, but the
  // screen objects' design places already stand the art in the middle of
  // the display: only what the layout adds beyond that is the art's own.
  // Counted in full, an art switch would carry that middle into the other
  // art as a scroll of the player's.
  int display = nominalDisplaySize(sizeCode).value_or(qSh::qSize<short>(640, 480)).height();
  return int16_t(offset - (display - artSizeOf(letter).height()) / 2);
}

int centreOnDisplay(qSh::qPoint<short>& point, char letter, int sizeCode) {
  qSh::qSize<short> art = artSizeOf(letter ? letter : currentArtLetter());
  qSh::qSize<short> shown = displaySizeForCode(sizeCode);
  int dx = (shown.width() - art.width()) / 2, dy = (shown.height() - art.height()) / 2;
  point = qSh::qPoint<short>(short(point.x() + dx), short(point.y() + dy));
  return dy;
}

void toArtCoordinates(qSh::qPoint<short>& point) {
  qSh::qSize<short> art = artSizeOf(currentArtLetter());
  point = qSh::qPoint<short>(short(point.x() - (800 - art.width()) / 2), short(point.y() - (600 - art.height()) / 2));
}

int placeMachineScreen(qSh::qPoint<short> request, char letter, int sizeCode, bool send) {
  if (letter == 0) letter = currentArtLetter();
  if (sizeCode == 0) sizeCode = 2;
  int clamp = 0;
  qSh::qPoint<short> placed = placeScreenSprites(request, letter, sizeCode, clamp);
  placePayLinesWithScreen(letter);
  refreshNavigationMap();
  int16_t base = artCentringOffset(letter, sizeCode);
  int16_t& scroll = storedScroll();
  if (base + scroll != placed.y()) {
    scroll = int16_t(placed.y() - base);
    CatalogRow const* row = currentMachineRow();
    if (send) sendPlayerState(psHasValues | ((!row || (row->flags & cgViewOffsetA)) ? psClientValueA : psClientValueB));
  }
  return clamp ? clamp : placed.y();
}

void placeForStoredView() { placeForViewOffset(storedScroll()); }

void placeForViewOffset(int16_t value) {
  placeMachineScreen(qSh::qPoint<short>(machineScreenOffset().x(), short(value + artCentringOffset(currentArtLetter(), 2))),
                     0, 2, false);
}

void relayoutAllSprites(char letter) {
  ClientModule& m = clientModule();
  m.clientFlags |= cfRelayout;
  relayoutScreenSprites(letter);
  if (PayLineState* payLines = payLineState()) rebuildPayLines(payLines->alternativeLabels());
  placeMachineScreen(qSh::qPoint<short>(machineScreenOffset().x(), short(artCentringOffset(letter, 2) + storedScroll())),
                     letter, 2, true);
  fireScriptEvent(23, 0);
  m.clientFlags &= ~cfRelayout;
}

namespace {

std::string_view automaticCandidates() { return automaticArtOrder(display() ? displaySizeCode() : 2); }

char firstAvailable(std::string_view candidates) {
  for (char candidate : candidates)
    if (machineArtExists(nullptr, candidate, false)) return candidate;
  return 0;
}

void takeArtVariant(char letter) {
  ClientModule& m = clientModule();
  m.vars.set(mvArtLetter, uint32_t(uint8_t(letter)));
  m.requestedLetter = letter;
  m.letterChosen = true;
}

// Rebuilds the screen in the art just taken.
void showArtVariant(char letter) {
  qSh::qDisplay* shown = display();
  if (shown) shown->holdUpdates(true);
  dropOtherVariants(letter);
  if (!(clientModule().clientFlags & cfSetupDisplayChange)) relayoutAllSprites(letter);
  refreshArtSwitchButtons();
  if (shown) shown->holdUpdates(false);
}

}  // namespace

void switchArtVariant(char letter, bool send, bool relayout) {
  ClientModule& m = clientModule();
  if (letter != 0 && letter == m.requestedLetter) return;
  char taken = firstAvailable(letter ? std::string_view(&letter, 1) : automaticCandidates());
  if (!taken) return;
  bool changed = taken != currentArtLetter();
  takeArtVariant(taken);
  if (!send) return;
  m.player.displayLetter = letter;
  sendPlayerState(psHasValues | psDisplaySize);
  if (relayout && changed) showArtVariant(taken);
}

char setupArtLetter() {
  ClientModule const& m = clientModule();
  char chosen = char(m.player.displayLetter);
  if (chosen && machineArtExists(nullptr, chosen, false)) return chosen;
  return variantForSize(displaySizeCode());
}

void fitMachineToDisplay() {
  ClientModule& m = clientModule();
  if (!m.layout) return;
  char letter = setupArtLetter();
  if (!letter) letter = currentArtLetter();
  takeArtVariant(letter);
  syncDrawerWithMachine();
  // Every design place counts from the display's middle, so the screen is
  // laid out again even in the same art.
  showArtVariant(letter);
  // The view a set-up gives a screen with nothing before it: the scroll
  // kept from the old display would be measured from another middle.
  keepScreenAnchor(ScreenAnchor{});
}

void fitMachineBesideDrawer() {
  ClientModule& m = clientModule();
  if (!m.layout) return;
  // The art the player chose stays; the automatic one is the largest that
  // fits beside the drawer (or the largest that fits the display).
  if (m.player.displayLetter == 0) {
    char best = firstAvailable(automaticCandidates());
    if (best && best != currentArtLetter()) {
      takeArtVariant(best);
      showArtVariant(best);
      // The other art stands in the middle of the display, not scrolled.
      placeMachineScreen({0, 0}, 0, 2, true);
      return;
    }
  }
  placeMachineScreen(machineScreenOffset(), 0, 2, false);
}

void refreshArtSwitchButtons() {
  ClientModule const& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  if (!m.layout || !row || row->machineId / 1000 == 5) return;
  char now = currentArtLetter();
  auto enable = [](int16_t id, bool on) {
    if (CSlotSprite* button = id ? findSlotSprite(id) : nullptr) button->setEnabled(on);
  };
  enable(m.largerArtButton, now == '6' && machineArtExists(nullptr, '8', false));
  enable(m.smallerArtButton, now == '8' && machineArtExists(nullptr, '6', false));
}

bool applyDisplayMode(int screenMode, int sizeCode) {
  ClientModule& m = clientModule();
  if (!(m.clientFlags & cfSessionStarted)) return true;
  qSh::qDisplay* shown = display();
  bool fullScreen = screenMode == qSh::qDisplay::fullScreen;
  auto matches = [&] {
    return shown && shown->getMode() == screenMode && shown->getRez() == sizeCode && shown->isFullScreen() == fullScreen;
  };
  if (m.letterChosen && matches()) return false;
  if (char best = variantForSize(sizeCode)) m.vars.set(mvArtLetter, uint32_t(uint8_t(best)));
  m.letterChosen = true;
  if (!shown || matches()) return true;
  shown->setDisplayMode(screenMode, sizeCode, false);
  if (m.client && m.client->inputHandler())
    m.client->inputHandler()->onSysEvent(qSh::qSysEvent(qSh::qSysEvent::displayModeChanged, nullptr));
  return true;
}

}  // namespace reelfaceNS
