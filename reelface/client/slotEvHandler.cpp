/*
 * Turns the player's mouse, keys and menu choices into script events, and screen and button events
 * into layout changes and commands. Each framework callback runs its worker through guarded(),
 * which turns a framework error into the end of the session. Mouse events first record what lies
 * under the pointer, in members and in script variables, and then fire their events; a press is
 * carried from leftDown through pointerMoved to leftUp by the three press flags and mvPressedId. A
 * fired event may delete the client, which owns this handler, so members are used after one only
 * when clientAlive() still holds.
 */
#include "slotEvHandler.h"

#include "aboutDialogs.h"
#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientState.h"
#include "machineScreen.h"
#include "nativesNavigation.h"
#include "navigation.h"
#include "qPopup.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "screenPlacement.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "socialDialogs.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

// Application events of the screen's menu buttons and navigation controls.
constexpr unsigned long kEndSessionEvent = 2;
constexpr unsigned long kPanelEvent = 0x800;
constexpr unsigned long kMapEvent = 0x1000;
constexpr int16_t kScrollStep = 25;
constexpr int kAboutBoxEvent = 3;
// Added to the chosen item to form the script's event code: item 3 arrives as 0x70003.
constexpr uint32_t kPopupChoiceBase = 0x70000;

MachineVariables& vars() { return clientModule().vars; }
bool clientAlive() { return clientModule().client != nullptr; }

// Falls back to 480 while there is no display, so that the centring arithmetic still has a height
// to work with.
int displayHeight() {
  return qSh::qApp::display ? qSh::qApp::display->getBounds().height() : 480;
}

}  // namespace

CSlotEvHandler::CSlotEvHandler() { qSh::qEvent::addHandler(*this); }

CSlotEvHandler::~CSlotEvHandler() = default;

// Keeps framework errors from escaping into the event loop; other exception types pass through.
// fatalClientError may delete this handler, so nothing after the catch uses a member.
template <typename Handle>
bool CSlotEvHandler::guarded(Handle handle) {
  try {
    return handle();
  } catch (qSh::qError const& error) {
    fatalClientError(&error);
  }
  return false;
}

bool CSlotEvHandler::onMouseEvent(qSh::qMouseEvent const& event) {
  return guarded([&] { return mouse(event); });
}
bool CSlotEvHandler::onKbdEvent(qSh::qKbdEvent const& event) {
  return guarded([&] { return key(event); });
}
bool CSlotEvHandler::onSysEvent(qSh::qSysEvent const& event) {
  return guarded([&] { return system(event); });
}
bool CSlotEvHandler::onAppEvent(qSh::qAppEvent const& event) {
  return guarded([&] { return application(event); });
}

// The script's pop-up menu: a choice reaches the script as class 3 with
// 0x70000 plus the chosen item; a dismissal only closes the menu.
bool CSlotEvHandler::onCtlEvent(qSh::qCtlEvent const& event) {
  return guarded([&] {
    qSh::qPopup* menu = dialogSlots().popupMenu;
    if (!menu || event.getCtl() != menu->getId()) return false;
    int code = event.getEvent();
    if (code == qSh::qList::evSelDone || code == qSh::qList::evActivated) {
      // The choice is read before the menu is deleted, and the menu is gone before the event
      // fires, so a script that opens a new menu in answer does not have it deleted here.
      unsigned long choice = menu->getSelected();
      deleteScriptPopupMenu();
      fireScriptEvent(ieRelease, kPopupChoiceBase + uint32_t(choice));
      return true;
    }
    if (code == qSh::qList::evCancelled) {
      deleteScriptPopupMenu();
      return true;
    }
    return false;
  });
}

// Refreshes the hit data before dispatching, because the workers read the object under the pointer
// from there. It returns false for every event, so the mouse remains available to other handlers.
// A negative id keeps its sign through the unsigned variable: -3 is stored as 0xFFFFFFFD and read
// back as -3.
bool CSlotEvHandler::mouse(qSh::qMouseEvent const& event) {
  pointer_ = event.getPosition();
  ScreenHit hit = screenObjectAt(pointer_);
  vars().set(mvPointerId, uint32_t(int32_t(hit.id)));
  overEnabled_ = hit.enabled;
  overSlotSprite_ = hit.slotSprite;
  switch (event.getType()) {
    case qSh::qMouseEvent::leftDown: leftDown(); return false;
    case qSh::qMouseEvent::leftUp: leftUp(); return false;
    case qSh::qMouseEvent::mouseMove: pointerMoved(); return false;
    case qSh::qMouseEvent::rightDown:
    case qSh::qMouseEvent::middleDown: otherButton(true); return false;
    case qSh::qMouseEvent::rightUp:
    case qSh::qMouseEvent::middleUp: otherButton(false); return false;
    default: return false;
  }
}

// Script events may end the session; every step after one checks that the
// client (and with it this handler) still exists.
void CSlotEvHandler::leftDown() {
  releasePress();
  vars().set(mvCompletedId, 0);
  inputClaimed_ = false;
  // The script gets the first say: a native it calls during this event can set inputClaimed_
  // through claimInput(). The screen-wide press below fires even then, but the object under the
  // pointer gets no press.
  fireScriptEvent(ieInputClaim, 0);
  // The comma expression fires the press only while the client lives, then tests again, since that
  // event may have ended it too.
  if (!clientAlive() || (fireScriptEvent(iePress, kScreenEventCode), !clientAlive())) return;
  int32_t pointerId = int32_t(vars().get(mvPointerId));
  if (inputClaimed_ || pointerId == 0 || !overEnabled_) return;
  vars().set(mvPressedId, uint32_t(pointerId));
  pressActive_ = true;
  // The picture is held only for a machine-screen object with a positive id whose pressed picture
  // could be shown. Other objects still get their press events.
  if (overSlotSprite_ && pointerId > 0 && showObjectPressed(int16_t(pointerId), true)) {
    pressedHeld_ = true;
    showingPressed_ = true;
  }
  fireScriptEvent(iePress, uint32_t(pointerId));
  if (clientAlive()) fireScriptEvent(iePressSprite, uint32_t(pointerId));
}

// Completes a press when the pointer is still over the object it began on. With a press on 12 and
// a release over 15, the picture of 12 goes back up but no release event fires for 12.
void CSlotEvHandler::leftUp() {
  fireScriptEvent(ieRelease, kScreenEventCode);
  if (!clientAlive()) return;
  if (pressActive_) {
    int32_t pressedId = int32_t(vars().get(mvPressedId));
    if (pressedHeld_) showObjectPressed(int16_t(pressedId), false);
    pressedHeld_ = showingPressed_ = false;
    if (int32_t(vars().get(mvPointerId)) == pressedId && overEnabled_ && overSlotSprite_) {
      // Holds the id just while the release event runs, so the script can tell a completed click;
      // it is cleared again below.
      vars().set(mvCompletedId, uint32_t(pressedId));
      fireScriptEvent(ieRelease, uint32_t(pressedId));
      if (!clientAlive()) return;
    }
  }
  releasePress();
  vars().set(mvCompletedId, 0);
  vars().set(mvPressedId, 0);
}

void CSlotEvHandler::pointerMoved() {
  fireScriptEvent(ieMove, kScreenEventCode);
  if (!clientAlive()) return;
  // While a picture is held it follows the pointer, up when it leaves the object and down when it
  // returns, and no hover fires. With a reel spinning the picture is left alone and the move
  // counts as a hover.
  if (pressedHeld_ && !anyReelSpinning()) {
    int32_t pressedId = int32_t(vars().get(mvPressedId));
    bool over = int32_t(vars().get(mvPointerId)) == pressedId;
    if (over != showingPressed_) {
      showObjectPressed(int16_t(pressedId), over);
      showingPressed_ = over;
    }
    return;
  }
  if (overEnabled_) fireScriptEvent(ieHover, vars().get(mvPointerId));
}

// Another button cancels a left press without a release event. The picture is put back first,
// because its id is read from mvPressedId, which is cleared below.
void CSlotEvHandler::otherButton(bool down) {
  if (pressedHeld_ && !anyReelSpinning() && showingPressed_) showObjectPressed(int16_t(vars().get(mvPressedId)), false);
  releasePress();
  vars().set(mvCompletedId, 0);
  vars().set(mvPressedId, 0);
  if (down) {
    inputClaimed_ = false;
    fireScriptEvent(ieInputClaim, 0);
  }
}

// Drops the press without redrawing, since the object is about to go; a later leftUp then finds no
// active press and fires no release for it.
void CSlotEvHandler::forgetPressed(int16_t id) {
  if (pressActive_ && int16_t(vars().get(mvPressedId)) == id) releasePress();
}

void CSlotEvHandler::releasePress() {
  pressActive_ = pressedHeld_ = showingPressed_ = false;
}

// Letters and digits take their ASCII codes, and the qualifiers are added as bits: Control+A is
// 0x41 | 0x100 = 0x141, Shift+F1 is 0xC9 | 0x200 = 0x2C9. A key outside the table gives 0 plus its
// qualifier bits. Function keys are covered up to F9.
uint32_t CSlotEvHandler::keyCode(qSh::qKbdEvent::qVirtkey key, qSh::qEvent::keyQualState qualifiers) {
  using K = qSh::qKbdEvent;
  uint32_t code = 0;
  if (key == K::vkReturn) code = 0x0D;
  else if (key == K::vkEscape) code = 0x1B;
  else if (key == K::vkSpace) code = 0x20;
  else if (key >= K::vk0 && key <= K::vk0 + 9) code = 0x30 + uint32_t(key - K::vk0);
  else if (key >= K::vkA && key <= K::vkA + 25) code = 0x41 + uint32_t(key - K::vkA);
  else if (key >= K::vkF1 && key <= K::vkF1 + 8) code = 0xC9 + uint32_t(key - K::vkF1);
  else if (key == K::vkHome) code = 0xDC;
  else if (key == K::vkEnd) code = 0xDD;
  else if (key == K::vkPageUp) code = 0xDE;
  else if (key == K::vkPageDown) code = 0xDF;
  if (qualifiers & qSh::qEvent::kqControl) code |= 0x100;
  if (qualifiers & qSh::qEvent::kqShift) code |= 0x200;
  return code;
}

bool CSlotEvHandler::key(qSh::qKbdEvent const& event) {
  if (!event.isKeyDown()) return false;
  auto qualifiers = event.getKbdState();
  bool control = qualifiers & qSh::qEvent::kqControl;
  // One pixel by default, 10 with Control, 50 with Control and Alt; Alt alone changes nothing. The
  // arrows are dealt with before the claim event, so the script never sees them.
  int16_t step = control ? ((qualifiers & qSh::qEvent::kqAlt) ? 50 : 10) : 1;
  if (event.getKey() == qSh::qKbdEvent::vkUp || event.getKey() == qSh::qKbdEvent::vkDown) {
    int16_t delta = event.getKey() == qSh::qKbdEvent::vkUp ? step : int16_t(-step);
    adjustViewOffset(delta, true);
    qSh::qPoint<short> offset = machineScreenOffset();
    placeMachineScreen(qSh::qPoint<short>(offset.x(), short(offset.y() + delta)), 0, 0, true);
    return true;
  }
  inputClaimed_ = false;
  fireScriptEvent(ieInputClaim, 0);
  // Returns before inputClaimed_ is read, because this handler went with the client.
  if (!clientAlive()) return true;
  if (inputClaimed_) return true;
  // A key the script has bound no function to is reported as unhandled, so other handlers may use
  // it.
  return fireScriptEvent(ieKey, keyCode(event.getKey(), qualifiers));
}

bool CSlotEvHandler::system(qSh::qSysEvent const& event) {
  switch (int(event.getType())) {
    case qSh::qSysEvent::displayModeChanged: {
      ClientModule& m = clientModule();
      // The current variant may have no art for the new display, so the variant is settled before
      // anything is laid out with its letter.
      if (!machineArtExists(nullptr, currentArtLetter(), true)) switchArtVariant(0, true, true);
      // The first display change lays every sprite out again; later ones refit the machine
      // instead. While cfSetupDisplayChange is set, neither happens and the screen is not placed.
      if (layoutState_ != 2) {
        layoutState_ = 2;
        if (!(m.clientFlags & cfSetupDisplayChange)) relayoutAllSprites(currentArtLetter());
        refreshArtSwitchButtons();
      } else if (!(m.clientFlags & cfSetupDisplayChange)) {
        // The display changed under a machine: it stands as a set-up on
        // this display would stand it, not in the old display's places.
        fitMachineToDisplay();
      }
      if (!(m.clientFlags & cfSetupDisplayChange)) placeMachineScreen(machineScreenOffset(), 0, 0, true);
      placeNavigation();
      relayoutClientDialogs();
      showChatPane(true);
      // layOut takes the width without the frame's extra 20, so that is taken off the frame width
      // here.
      if (slotsChatDialog* pane = dialogSlots().chat; pane && pane->isVisible()) pane->layOut(pane->getFrameSize(false).width() - 20);
      fireScriptEvent(ieDisplayChanged, 0);
      if (qSh::qApp::display) qSh::qApp::display->holdUpdates(false);
      return true;
    }
    case kAboutBoxEvent:
      showAboutBox(true);
      return true;
    case qSh::qSysEvent::animationEnded:
    case qSh::qSysEvent::animationFailed:
      return true;
    default:
      return false;
  }
}

void CSlotEvHandler::scrollView(int16_t delta) {
  adjustViewOffset(delta, true);
  qSh::qPoint<short> offset = machineScreenOffset();
  placeMachineScreen(qSh::qPoint<short>(offset.x(), short(offset.y() + delta)), 0, 0, true);
}

// Scrolls until the sprite stands in the middle of the display; sprite 0 is lined up with the
// bottom edge instead. On a display 600 high, a sprite 100 high at top 50 gives (600 - 100) / 2 -
// 50 = 200, a move downwards. An object without bounds leaves the view as it is.
void CSlotEvHandler::centreAnchor(int16_t spriteId, int offset) {
  qSh::qRect<short> bounds;
  if (!screenObjectBounds(spriteId, bounds)) return;
  int free = displayHeight() - bounds.height();
  if (spriteId != 0) free /= 2;
  scrollView(int16_t(free - bounds.top() - offset));
}

bool CSlotEvHandler::application(qSh::qAppEvent const& event) {
  ClientModule& m = clientModule();
  // The event's data pointer carries the button number itself, not an address, and must not be
  // dereferenced.
  unsigned long number = reinterpret_cast<uintptr_t>(event.getData());
  switch (event.getType()) {
    case kEndSessionEvent:
      // This deletes the client and this handler with it, so the return follows at once.
      closeClient();
      return true;
    case kPanelEvent:
      // Runs ahead of the switch for every panel button, so a player state sent below goes out
      // after the button has taken effect.
      applyNavigationButton(int(number));
      switch (number) {
        case 0: case 1: sendPlayerState(psHasValues | psOptionFlagB); break;
        case 3: requestPlayerState(sfOpenMachineLobby); break;
        case 4: requestPlayerState(sfOpenMachineDialog); break;
        case 5: requestPlayerState(sfOpenMachineDialog2); break;
        case 6:
          m.sessionFlags |= sfOpenOptions;
          sendPlayerState(kNavigationStateRequest);
          break;
        case 7: case 8: sendPlayerState(psHasValues | psOptionBits); break;
        case 9: showGameHelp(0); break;
        case 10:
          m.clientFlags |= cfQuitAfterEvent;
          if (gameInfo const* info = currentGameInfo(); info && info->requestQuit) info->requestQuit();
          break;
        case 11: selectNextMachine(true); break;
        case 12: selectNextMachine(false); break;
        case 2: showAboutBox(true); break;
        default: break;
      }
      return true;
    case kMapEvent:
      switch (number) {
        case 0: centreAnchor(101, 0); break;
        case 1: centreAnchor(107, 0); break;
        case 2: centreAnchor(0, 0); break;
        case 3: centreAnchor(104, 0); break;
        case 4: scrollView(kScrollStep); break;
        case 5: scrollView(-kScrollStep); break;
        default: break;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace reelfaceNS
