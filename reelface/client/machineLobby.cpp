/*
 * Runs the lobby screen in which the player walks between stops and picks a machine from the
 * cabinets standing there. The dialog owns the current stop and handles buttons and keys, while
 * its walk controller plays the animation between stops and, once that ends, puts up the new
 * stop's picture and cabinet buttons. The dialog opens both animations before it creates the
 * controller and destroys the controller first. A chosen cabinet becomes the player's last
 * machine, is reported to the server if that is a change, and is then loaded unless it already is.
 * The dialog deletes itself on the ways out handled here.
 */
#include <utility>

#include "machineLobby.h"

#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientState.h"
#include "lobbyTables.h"
#include "machineDialog.h"
#include "machineSetup.h"
#include "messageDialogs.h"
#include "navigation.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSound.h"
#include "qSprite.h"
#include "qStaticCtl.h"
#include "qSuitCase.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

using namespace lobbyTables;

namespace {

constexpr int kLobbyArchive = 72, kLobbyDefinition = 29;
constexpr uint32_t kDialogEventCode = 0x70006;
constexpr short kDialogPriority = 32100;
constexpr unsigned long kStopTag = fourCharTag("STOP"), kPreviewTag = fourCharTag("STRP");
constexpr int kIndicatorControl = 8, kIndicatorFirstItem = 35;
constexpr char kOccurrenceKey[] = "whichLobbyOccurrence";

// The dialog's buttons and their pictures in UI1_statics.sui.
constexpr HoverPictures kLobbyButtons[] = {{1, 13, 19},     {3, 14, 20}, {4, 15, 21}, {2, 16, 22},
                                           {6, 17, 23, 44}, {5, 18, 24}, {7, 42, 43}};

// Cabinet ids count from lcFirstCabinet within the current stop, so 102 is the third cabinet of
// whichever stop is showing. An id names a machine only together with the dialog's stop_.
enum LobbyControl : unsigned long {
  lcMachineList = 1, lcForward = 2, lcOptions = 3, lcBack = 4, lcLeave = 5, lcReturn = 6, lcHelp = 7,
  lcFirstCabinet = 100,
};

// RETURN and Escape go back to the machine on the screen behind the lobby:
// the player state may name a machine of an earlier session while none is
// loaded in this one, and leaving the lobby then would leave an empty screen.
bool machineBehindLobby() {
  ClientModule const& m = clientModule();
  return m.player.lastMachineId != 0 && m.layout && m.layout->record;
}

}  // namespace

// ---------------------------------------------------------------- walk controller

VantrelLobbyQSAHandler::VantrelLobbyQSAHandler(VantrelLobbyDlg* dialog, int stop, qSh::qAnimStream2* walk,
                                               qSh::qAnimStream2* preview)
    : dialog_(dialog), stop_(stop), walk_(walk), preview_(preview),
      stops_(openDataArchive("VantrelSlots/UI_Stops.sui")) {
  qSh::qEvent::addHandler(*this, false);
  buildStop(stop);
}

// The handler is removed first, so no animation event can arrive and rebuild the stop while its
// sprites and buttons are being deleted.
VantrelLobbyQSAHandler::~VantrelLobbyQSAHandler() {
  qSh::qEvent::remHandler(*this, false);
  clearStop();
}

// Picks the piece of the walk animation for a move. Forward moves use the target's number and
// backward moves the target's number plus 8: from stop 2 to 3 gives 3, from 3 to 2 gives 10. The
// two moves across the ends have segments of their own, 7 and 14, and must be tested first because
// the plain comparison would take them for long walks the other way.
int VantrelLobbyQSAHandler::walkSegment(int from, int to) {
  if (from == to) return 0;
  if (from == kStopCount - 1 && to == 0) return 7;
  if (from == 0 && to == kStopCount - 1) return 14;
  return to > from ? to : to + 8;
}

void VantrelLobbyQSAHandler::clearStop() {
  delete std::exchange(stopPicture_, nullptr);
  clearCabinets();
}

// The cabinets go, and with them a lit one's hover and the preview: a
// preview left running would go on showing a machine no longer there.
void VantrelLobbyQSAHandler::clearCabinets() {
  qSh::qDisplay* display = qSh::qApp::display;
  for (VantrelHoverPushButton*& button : buttons_) {
    // The hover is dropped while the button still exists; otherwise the display's capture would be
    // left on a deleted button.
    if (button && display && display->getCapture() == button) VantrelHoverPushButton::dropHover();
    delete std::exchange(button, nullptr);
  }
  if (preview_) {
    preview_->stop();
    preview_->setVisible(false);
  }
}

// A pointer resting where a new cabinet comes up lights it and plays its
// preview, as moving onto it would.
void VantrelLobbyQSAHandler::followRestingPointer() {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  qSh::qPoint<short> pointer = display->getMousePos();
  for (VantrelHoverPushButton* button : buttons_)
    if (button && button->takeRestingPointer(pointer)) return;
}

// Clears the old stop at once, but a different stop is built only when the walk's end reaches
// onSysEvent. Asking for the stop already current plays nothing and rebuilds it directly.
void VantrelLobbyQSAHandler::goToStop(int stop) {
  if (stop < 0 || stop >= kStopCount) return;
  clearStop();
  if (stop == stop_) {
    buildStop(stop);
  } else if (walk_) {
    playSegment(*walk_, walkSegment(stop_, stop));
  }
  // Set after the segment is chosen, which needs the old stop, and before the animation ends, when
  // onSysEvent builds whatever stop_ names.
  stop_ = stop;
}

bool VantrelLobbyQSAHandler::onSysEvent(qSh::qSysEvent const& event) {
  // The tag tells the walk's end from that of other animations such as the preview. Those events
  // are declined.
  if (event.getType() != qSh::qSysEvent::animationEnded || !walk_ ||
      reinterpret_cast<uintptr_t>(event.getData()) != kWalkTag)
    return false;
  // The new stop's picture goes up before the walk is rewound and halted.
  buildStop(stop_);
  walk_->seekFrame(0);
  walk_->stop();
  return true;
}

void VantrelLobbyQSAHandler::buildStop(int stop) {
  if (!stops_) return;
  clientLog("the machine lobby shows stop " + std::to_string(stop + 1) + " of " + std::to_string(kStopCount));
  if (qSh::qBitmap* picture = loadDialogPicture(*stops_, stop)) {
    delete stopPicture_;
    stopPicture_ = new qSh::qSprite(kStopTag, picture);
    picture->release();
    stopPicture_->setPriority(4);
    stopPicture_->setParent(dialog_);
    stopPicture_->setPosition({kGameAreaX, kGameAreaY});
    stopPicture_->setVisible(true);
  }
  // The entries of buttons_ are overwritten below without being deleted, so the old buttons must
  // be gone by now.
  clearCabinets();
  int first = firstCabinetOf(stop);
  for (int i = 0; i < kMachinesPerStop[size_t(stop)]; ++i) {
    // The index g runs over the cabinets of all stops and serves both the machine table and the
    // three picture series. With a first cabinet of 5, slot 2 gives g = 7.
    int g = first + i;
    LobbyMachine const& row = kLobbyMachines[size_t(g)];
    qSh::qBitmap* normal = loadDialogPicture(*stops_, kCabinetPictures + g);
    qSh::qBitmap* pressed = loadDialogPicture(*stops_, kPressedCabinetPictures + g);
    qSh::qBitmap* hover = loadDialogPicture(*stops_, kHoverCabinetPictures + g);
    // A cabinet needs all three pictures. If one is missing, its slot stays null and the other
    // cabinets keep their ids.
    if (normal && pressed && hover) {
      qSh::qSize<short> size = normal->getSize();
      // The stop's cabinets share the one preview animation, each with the segment from its own
      // table row.
      auto* button = new VantrelHoverPushButton(lcFirstCabinet + unsigned(i), dialog_, 5,
                                                {0, 0, size.width(), size.height()}, "", 0x20000000,
                                                dialog_->getTheme(), preview_, row.previewSegment, pressed, hover);
      button->setImages(normal, pressed, nullptr, nullptr);
      button->setPriority(5);
      button->setPosition({short(row.left + kGameAreaX), short(row.top + kGameAreaY)});
      button->setEnabled(true);
      button->setVisible(true);
      buttons_[size_t(i)] = button;
    }
    for (qSh::qBitmap* picture : {normal, pressed, hover})
      if (picture) picture->release();
  }
  followRestingPointer();
}

// ---------------------------------------------------------------- music

LobbySoundTimer::LobbySoundTimer(VantrelLobbyDlg* dialog, uint32_t period)
    : qSh::qTimer(period, false, nullptr), dialog_(dialog) {}

// A one-shot timer: the framework deletes it once it has popped.
void LobbySoundTimer::timerPopped(uint32_t) {
  // Cleared before playMusic, which stores the next timer here. Clearing it afterwards would lose
  // that timer, and leaving it set would let the dialog's destructor delete a timer the framework
  // also deletes.
  dialog_->musicTimer_ = nullptr;
  dialog_->playMusic();
}

// ---------------------------------------------------------------- the dialog

VantrelLobbyDlg::VantrelLobbyDlg(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kLobbyDefinition, true) {
  DialogSlots& slots = dialogSlots();
  noteDialogOpened();
  slots.lobby = this;
  // Comes before startMusic, so that it silences earlier sounds and not the lobby's own music.
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
  fireScriptEvent(28, kDialogEventCode);
  anchorToDisplay(0, true);
  setPriority(kDialogPriority);
  showLobbyBackground();
  statics_.reset(openDataArchive("VantrelSlots/UI1_statics.sui"));
  startMusic();
  if (statics_) replaceWithHoverButtons(*this, *statics_, kLobbyButtons, int(std::size(kLobbyButtons)));
  walk_ = openDataAnimation("VantrelSlots/UI_Moves.QSA", this, VantrelLobbyQSAHandler::kWalkTag, 3);
  if (walk_) walk_->setPosition({kGameAreaX, kGameAreaY});
  preview_ = openDataAnimation("VantrelSlots/UI1_viewer.QSA", this, kPreviewTag, 6);
  if (preview_) {
    preview_->setPosition({kGameAreaX, short(kGameAreaY - 7)});
    preview_->setVisible(false);
  }
  // A value of -1 means the occurrence has not been read yet. After that the value in the slots is
  // used, which chooseMachine keeps up to date.
  if (slots.lobbyOccurrence == -1) slots.lobbyOccurrence = getPrefInt(kOccurrenceKey, 0);
  uint16_t current = clientModule().player.lastMachineId;
  stop_ = stopOfMachine(current, slots.lobbyOccurrence);
  slots.walkStop = stop_;
  // The controller needs both animations. Without it the lobby has no cabinets, and the arrow keys
  // and walk buttons leave the stop unchanged.
  if (walk_ && preview_) {
    walker_ = std::make_unique<VantrelLobbyQSAHandler>(this, stop_, walk_, preview_);
    showStopIndicator();
  }
  if (qSh::qCtl* back = getCtl(lcReturn)) back->setEnabled(machineBehindLobby());
  setVisible(true);
}

VantrelLobbyDlg::~VantrelLobbyDlg() {
  DialogSlots& slots = dialogSlots();
  noteDialogClosed();
  if (slots.lobby == this) slots.lobby = nullptr;
  ClientModule& m = clientModule();
  // Reached with machineChosen_ false when the player leaves without changing machine, which
  // includes picking the cabinet of the machine already current.
  if (!machineChosen_ && !(m.clientFlags & cfClosing)) fireScriptEvent(13, kDialogEventCode);
  // The controller goes first because its cleanup still uses the preview animation and the
  // dialog's display objects.
  walker_.reset();
  statics_.reset();
  // A timer still pending would pop into the deleted dialog.
  delete std::exchange(musicTimer_, nullptr);
  if (musicId_ && qSh::qApp::sound) qSh::qApp::sound->stop(musicId_);
  if (music_) music_->release();
  // The background stays up when a different machine was chosen, unless the client is closing, and
  // in any case while slots.machine is set.
  if (((m.clientFlags & cfClosing) || !machineChosen_) && !slots.machine) deleteLobbyBackground();
  VantrelHoverPushButton::dropHover();
}

void VantrelLobbyDlg::showStopIndicator() {
  if (!statics_) return;
  qSh::qCtl* indicator = getCtl(kIndicatorControl);
  qSh::qBitmap* picture = loadDialogPicture(*statics_, kIndicatorFirstItem + stop_);
  if (indicator && picture) {
    // A picture control shows the stop's indicator in the placeholder's place.
    auto* shown = new qSh::qStaticCtl(kIndicatorControl, nullptr, indicator->getPriority(), indicator->getBounds(),
                                      0, *picture);
    shown->plugIn(this);
    shown->setVisible(true);
  }
  if (picture) picture->release();
}

void VantrelLobbyDlg::nextStop(bool forward) {
  if (!walker_) return;
  // Stops form a ring. Adding kStopCount - 1 steps back without a negative remainder, so back from
  // stop 0 gives the last stop.
  stop_ = forward ? (stop_ + 1) % kStopCount : (stop_ + kStopCount - 1) % kStopCount;
  dialogSlots().walkStop = stop_;
  walker_->goToStop(stop_);
  showStopIndicator();
}

bool VantrelLobbyDlg::handleCtlEvent(qSh::qCtl* ctl, int event) {
  unsigned long id = ctl ? ctl->getId() : 0;
  if (ctl == this) return false;
  switch (id) {
    case lcMachineList:
      if (event == qSh::qButCtl::evClicked) {
        openMachineDialog(false);
        delete this;
      }
      return true;
    case lcForward:
    case lcBack:
      if (event == qSh::qButCtl::evClicked) nextStop(id == lcForward);
      return walker_ != nullptr;
    case lcOptions:
      clientModule().sessionFlags |= sfOpenOptions;
      sendPlayerState(kNavigationStateRequest);
      return false;
    case lcLeave: {
      // From here on only globals may be used, since the dialog and its members are gone.
      delete this;
      clientModule().clientFlags |= cfQuitAfterEvent;
      gameInfo const* info = currentGameInfo();
      if (info && info->requestQuit) info->requestQuit();
      return false;
    }
    case lcReturn:
      delete this;
      return true;
    case lcHelp:
      if (event == qSh::qButCtl::evClicked) showGameHelp(0);
      return true;
    default:
      if (id >= lcFirstCabinet && id < lcFirstCabinet + 5) {
        chooseMachine(int(id - lcFirstCabinet));
        return false;
      }
      return false;
  }
}

bool VantrelLobbyDlg::handleKbd(qSh::qKbdEvent const& event) {
  // Keys act on release; key presses and lost capture are passed on.
  if (event.isKeyDown() || event.isLostCapture()) return false;
  switch (event.getKey()) {
    case qSh::qKbdEvent::vkLeft:
    case qSh::qKbdEvent::vkRight:
      VantrelHoverPushButton::dropHover();
      nextStop(event.getKey() == qSh::qKbdEvent::vkRight);
      return true;
    case qSh::qKbdEvent::vkEscape:
      if (!machineBehindLobby()) return false;
      delete this;
      return true;
    default:
      return false;
  }
}

void VantrelLobbyDlg::chooseMachine(int slot) {
  int g = slot + firstCabinetOf(stop_);
  // The dialog accepts five cabinet ids at every stop, so a slot beyond this stop's own count is
  // turned away here.
  if (slot < 0 || slot >= kMachinesPerStop[size_t(stop_)]) return;
  LobbyMachine const& row = kLobbyMachines[size_t(g)];
  DialogSlots& slots = dialogSlots();
  slots.lobbyOccurrence = row.occurrence;
  setPrefInt(kOccurrenceKey, row.occurrence);
  CatalogRow const* machine = findCatalogRow(row.machineId);
  if (!machine) return;
  setMachineDir(machine->group);
  ClientModule& m = clientModule();
  uint32_t mask = 0;
  // The server is told only of a change. A machine remembered from an earlier session but not
  // loaded leaves the mask at 0, sends nothing, and is still loaded by selectMachine below.
  if (m.player.lastMachineId != row.machineId) {
    machineChosen_ = true;
    mask |= psLastMachine;
    m.player.lastMachineId = row.machineId;
  }
  if (mask) {
    mask |= psHasValues;
    sendPlayerState(mask);
  }
  bool loaded = m.layout && m.layout->record && uint16_t(m.layout->record->machineId) == row.machineId;
  if (loaded) {
    openHighPayWarningAfterChoice(mask);
  } else {
    selectMachine(*machine);
  }
  refreshNavBankroll();
  delete this;
}

void VantrelLobbyDlg::startMusic() {
  if (!soundsOn() || !(clientModule().player.optionBits & 4)) return;
  if (!music_) {
    std::string path = findDataFile("VantrelSlots/Vantrel_Lobby1.wav");
    music_ = path.empty() ? nullptr : qSh::qSoundStream::create(path.c_str());
  }
  // The zero period starts the music from the first timer pop and not from within the dialog's
  // constructor.
  if (music_) musicTimer_ = new LobbySoundTimer(this, 0);
}

// Plays the piece once and sets a timer for its duration, whose pop calls this again, so the music
// repeats. The sound settings are checked on each round; once they are off, no new timer is set
// and the repetition ends.
bool VantrelLobbyDlg::playMusic() {
  if (!soundsOn() || !(clientModule().player.optionBits & 4) || !music_) return false;
  uint32_t duration = music_->getDuration();
  qSh::qSndPlayParms parms;
  parms.rate = 0;
  parms.pan = 0;
  parms.volume = 128;
  musicId_ = qSh::qApp::sound->play(music_, false, false, parms);
  musicTimer_ = new LobbySoundTimer(this, duration);
  return true;
}

void openMachineLobby() {
  if (dialogSlots().lobby) return;
  CSlotSuitcase* archive = loadSuitcase(nullptr, kLobbyArchive);
  // The pointer is not kept, as the constructor enters the dialog in the slots, where the test
  // above finds it, and the dialog later deletes itself.
  new VantrelLobbyDlg(*archive);
  clientLog("the machine lobby is open");
}

}  // namespace reelfaceNS
