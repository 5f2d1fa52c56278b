/*
 * Shows the player's stored options on a dialog and, when OK is chosen, writes them back to the
 * player state, the sound system, the preferences and the display. The constructor swaps the
 * suitcase's plain controls for the client's own classes and only then sets their state from the
 * player state. Changes stay on the controls until apply() runs, so Cancel and closing discard
 * them. The dialog owns itself: its event handler deletes it, and its destructor brings back the
 * lobby or machine dialog that the constructor hid.
 */
#include "optionsDialog.h"

#include "clientDialogs.h"
#include "clientFormat.h"
#include "clientState.h"
#include "machineDialog.h"
#include "machineLobby.h"
#include "messageDialogs.h"
#include "navigation.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSound.h"
#include "qSlider.h"
#include "qSuitCase.h"
#include "screenPlacement.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr int kOptionsArchive = 77, kOptionsDefinition = 13;
constexpr uint32_t kOptionsEventCode = 0x70008;
constexpr short kOptionsPriority = 32100;
// These ids must match the controls of definition kOptionsDefinition in the archive, since getCtl
// finds the controls by them.
enum OptionsControl : unsigned long {
  ocFullScreen = 1, ocResolution = 2, ocWindow = 3, ocWarning = 8, ocPinned = 9, ocAllMachines = 10,
  ocFavourites = 11, ocHighPayOn = 12, ocHighPayOff = 13, ocFast = 14, ocNormal = 15, ocSlow = 16,
  ocOtherSounds = 17, ocMute = 18, ocSpinSound = 19, ocStopSound = 20, ocCancel = 34, ocOk = 36, ocSoundGroup = 40,
};
constexpr HoverPictures kOptionsButtons[] = {{ocCancel, 2, 3}, {ocOk, 10, 11}};
constexpr unsigned long kRadios[] = {ocFast, ocSlow, ocNormal, ocAllMachines, ocFavourites, ocFullScreen, ocWindow,
                                     ocHighPayOff, ocHighPayOn};
constexpr unsigned long kSwitches[] = {ocOtherSounds, ocSpinSound, ocStopSound, ocMute, ocWarning, ocPinned};
// The switches that the mute switch governs. Mute itself is left out, or turning it on would
// disable the control that turns it off.
constexpr unsigned long kSoundSwitches[] = {ocSpinSound, ocStopSound, ocOtherSounds};

// The right and bottom edges are outside: a control at left 10 with width 20 takes x from 10 to
// 29.
bool insideBounds(qSh::qCtl const& ctl, qSh::qPoint<short> const& point) {
  qSh::qRect<short> b = ctl.getBounds();
  return point.x() >= b.left() && point.x() < b.left() + b.width() && point.y() >= b.top() &&
         point.y() < b.top() + b.height();
}

// A client without a sound object counts as muted, so the mute switch is then shown as set.
bool muted() { return !qSh::qApp::sound || qSh::qApp::sound->soundDisabled(); }

}  // namespace

// The buttons keep their captions: this dialog has no picture behind them
// that names the choices.
myRadioButton::myRadioButton(qSh::qCtl const& model)
    : qSh::qRadioButton(model.getId(), nullptr, model.getPriority(), model.getBounds(), model.getText(),
                        model.getAttrib(), model.getTheme()) {}

qSh::qCtl::ctlHit myRadioButton::internalHitTest(qSh::qPoint<short> const& point) {
  return insideBounds(*this, point) ? hitCtl : hitNone;
}

my2StateButton::my2StateButton(qSh::qCtl const& model)
    : qSh::q2StateButton(model.getId(), nullptr, model.getPriority(), model.getBounds(), model.getText(),
                         model.getAttrib(), model.getTheme()) {}

qSh::qCtl::ctlHit my2StateButton::internalHitTest(qSh::qPoint<short> const& point) {
  return insideBounds(*this, point) ? hitCtl : hitNone;
}

// The list takes the id ocResolution, by which fillResolutions and apply look it up. Either
// picture may be null, and the drawing and the destructor check for that.
OptionsListBox::OptionsListBox(qSh::qCtl const& model, qSh::qSuitCase& archive)
    : qSh::qListCtl(ocResolution, nullptr, model.getPriority(), model.getBounds(), 0, model.getTheme()),
      row_(loadDialogPicture(archive, 6)),
      narrowRow_(loadDialogPicture(archive, 7)) {}

OptionsListBox::~OptionsListBox() {
  if (row_) row_->release();
  if (narrowRow_) narrowRow_->release();
}

// The row height and width come from the full-width picture; without it the size is left untouched
// and false is returned.
bool OptionsListBox::calcItemSize(qSh::qLItem*, qSh::qSize<short>& size) {
  if (!row_) return false;
  size = row_->getSize();
  return true;
}

bool OptionsListBox::renderItem(qSh::qBitmap& target, qSh::qRect<short> const& row, qSh::qLItem* item, bool) {
  if (!item) {
    target.fill(qSh::qColorSpec(0x00FFFFFFu), row);
    return false;
  }
  bool scrolled = internalGetScroll() && internalGetScroll()->isVisible();
  qSh::qRect<short> r = row;
  // A visible scroll bar takes two more pixels from the row. A row 100 wide at left 0 is drawn 98
  // wide, and its text starts at 6 and is 92 wide.
  if (scrolled) r = {row.left(), row.top(), short(row.width() - 2), row.height()};
  uint32_t ink = 0xFF000000u;
  if (item->isSelected()) {
    ink = 0xFFFFFFFFu;
    // Without the narrow picture a scrolled list falls back to the full one, of which only the
    // size of r is copied.
    qSh::qBitmap* picture = scrolled && narrowRow_ ? narrowRow_ : row_;
    if (picture) {
      target.copyFrom(*picture, {0, 0}, r.getPos(), r.getSize());
    } else {
      target.fill(qSh::qColorSpec(0xFF800000u), r);
      target.drawRect(r, nullptr);
    }
  } else {
    target.fill(qSh::qColorSpec(0xFFF0F0F0u), r);
  }
  qSh::qRect<short> text(short(r.left() + 6), r.top(), short(r.width() - 6), r.height());
  drawRowText(target, item->text.c_str(), text, ink, getFont());
  return true;
}

CSlotOptionsDlg::CSlotOptionsDlg(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kOptionsDefinition, true) {
  DialogSlots& slots = dialogSlots();
  noteDialogOpened();
  // Registered before the script event fires, and openOptionsDialog tests this slot to keep to one
  // dialog.
  slots.options = this;
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
  fireScriptEvent(28, kOptionsEventCode);
  showLobbyBackground();
  if (slots.lobby) slots.lobby->setVisible(false);
  if (slots.machine) slots.machine->setVisible(false);

  replaceWithHoverButtons(*this, suitcase, kOptionsButtons, int(std::size(kOptionsButtons)));
  if (qSh::qCtl* list = getCtl(ocResolution)) (new OptionsListBox(*list, suitcase))->plugIn(this);
  for (unsigned long id : kRadios)
    if (qSh::qCtl* model = getCtl(id)) (new myRadioButton(*model))->plugIn(this);
  for (unsigned long id : kSwitches)
    if (qSh::qCtl* model = getCtl(id)) (new my2StateButton(*model))->plugIn(this);

  PlayerState const& p = clientModule().player;
  // A control missing from the definition is skipped, so the dialog still opens without it.
  auto select = [this](unsigned long id, bool on) {
    if (qSh::qCtl* ctl = getCtl(id)) ctl->setSelected(on);
  };
  select(ocSpinSound, p.optionBits & 1);
  select(ocStopSound, p.optionBits & 2);
  select(ocOtherSounds, p.optionBits & 4);
  select(ocMute, muted());
  enableSoundSwitches(!muted());
  // Comes after the mute state is set, because it disables the mute switch as well and must have
  // the last word.
  if (!soundOutput()) showNoSoundOutput();
  select(p.forcedOutcomes ? ocHighPayOn : ocHighPayOff, true);
  select(ocWarning, p.optionFlagA != 0);
  // optionFlagB is stored the other way round from the switch: 0 means the drawer is pinned.
  // apply() inverts it again.
  select(ocPinned, !p.optionFlagB);
  select(ocAllMachines, true);
  if (getPrefInt("useFavorites", 0) == 1) select(ocFavourites, true);
  // 0 is slow and 2 is fast; any other stored value shows as normal, which apply() writes back as
  // 1.
  select(p.optionChoice == 0 ? ocSlow : p.optionChoice == 2 ? ocFast : ocNormal, true);
  bool fullScreen = qSh::qApp::display && qSh::qApp::display->isFullScreen();
  select(fullScreen ? ocFullScreen : ocWindow, true);
  fillResolutions(fullScreen);
  setPriority(kOptionsPriority);
  setVisible(true);
  anchorToDisplay(0, true);
}

CSlotOptionsDlg::~CSlotOptionsDlg() {
  DialogSlots& slots = dialogSlots();
  noteDialogClosed();
  // The slot is cleared only while it still points at this dialog.
  if (slots.options == this) slots.options = nullptr;
  // No script event is fired while the client is closing.
  if (!(clientModule().clientFlags & cfClosing)) fireScriptEvent(13, kOptionsEventCode);
  if (slots.lobby) slots.lobby->setVisible(true);
  if (slots.machine) slots.machine->setVisible(true);
  // The background stays as long as a lobby or machine dialog is there to stand on it.
  if (!slots.lobby && !slots.machine) deleteLobbyBackground();
}

bool CSlotOptionsDlg::selected(unsigned long id) const {
  qSh::qCtl* ctl = getCtl(id);
  return ctl && ctl->isSelected();
}

void CSlotOptionsDlg::enableSoundSwitches(bool enabled) {
  for (unsigned long id : kSoundSwitches)
    if (qSh::qCtl* ctl = getCtl(id)) ctl->setEnabled(enabled && soundOutput());
}

// Without a sound output the sound choices stay as they were and cannot be
// changed, and the group says why.
void CSlotOptionsDlg::showNoSoundOutput() {
  enableSoundSwitches(false);
  if (qSh::qCtl* mute = getCtl(ocMute)) mute->setEnabled(false);
  if (qSh::qCtl* group = getCtl(ocSoundGroup)) group->setText("Sound: no sound output");
}

// Lists the resolutions the display supports in the given mode and selects the one in use.
// matchingRow_ keeps the table row of the present size, or 0 when no supported row has it, and
// apply() compares the choice with it.
void CSlotOptionsDlg::fillResolutions(bool fullScreen) {
  auto* list = dynamic_cast<qSh::qList*>(getCtl(ocResolution));
  qSh::qDisplay* display = qSh::qApp::display;
  if (!list || !display) return;
  uint32_t supported = display->getAvailRezBits(fullScreen ? qSh::qDisplay::fullScreen : qSh::qDisplay::windowed);
  qSh::qSize<short> size = display->getPortRect().getSize();
  matchingRow_ = 0;
  for (int row = 1; row < int(std::size(kResolutionTable)); ++row) {
    ResolutionRow const& r = kResolutionTable[row];
    if ((supported & uint32_t(r.sizeCode)) && r.width == size.width() && r.height == size.height()) {
      matchingRow_ = row;
      break;
    }
  }
  while (list->numItems() > 0) list->removeItem(-1);
  unsigned long next = 0, matchingId = 0;
  // Row 0 is listed only when no row matches, as the entry for the present size. Item ids count
  // the listed rows, not the table's: with row 3 in use and rows 1, 3 and 4 supported, the ids are
  // 0, 1 and 2 and matchingId is 1. The table row therefore travels as the item's data.
  for (int row = matchingRow_ == 0 ? 0 : 1; row < int(std::size(kResolutionTable)); ++row) {
    ResolutionRow const& r = kResolutionTable[row];
    if (row > 0 && !(supported & uint32_t(r.sizeCode))) continue;
    if (row == matchingRow_) matchingId = next;
    list->insert(next++, r.label, reinterpret_cast<void*>(intptr_t(row)), list->numItems());
  }
  list->selectItemAtPos(list->itemPosition(matchingId, -1), qSh::qList::select, false, true);
}

void CSlotOptionsDlg::apply() {
  ClientModule& m = clientModule();
  PlayerState& p = m.player;
  uint32_t mask = psHasValues | psOptionBits | psOptionChoice | psOptionFlagA | psOptionFlagB;
  // One bit for each sound, as the constructor reads them: spin and other sounds without the stop
  // sound give 1 + 4 = 5.
  p.optionBits = uint16_t((selected(ocSpinSound) ? 1 : 0) + (selected(ocStopSound) ? 2 : 0) +
                          (selected(ocOtherSounds) ? 4 : 0));
  if (qSh::qApp::sound) {
    qSh::qApp::sound->disableSound(selected(ocMute));
    if (selected(ocMute)) qSh::qApp::sound->stopAll();
  }
  uint16_t forced = selected(ocHighPayOn) ? 1 : 0;
  // Compared before the new value is stored. A change drops the queued spin records, so no play
  // under the new setting takes one queued under the old, and only then is psForcedOutcomes added
  // to the mask.
  if (forced != p.forcedOutcomes) {
    mask |= psForcedOutcomes;
    m.results.clear();
  }
  p.forcedOutcomes = forced;
  p.optionChoice = selected(ocSlow) ? 0 : selected(ocFast) ? 2 : 1;
  // Must stand between the two assignments around it: it needs the new forcedOutcomes and the old
  // optionFlagA.
  bool warningAsked = (p.optionFlagA != 0) != (p.forcedOutcomes != 0);
  p.optionFlagA = selected(ocWarning) ? 1 : 0;
  p.optionFlagB = !selected(ocPinned);
  // Sent once the player's fields hold the new choices; the mask names the fields that go with it.
  sendPlayerState(mask);
  clientLog(safeFormat("options chosen: reel speed %d, sound options %d",
                       {uint32_t(p.optionChoice), uint32_t(p.optionBits)}));
  setPrefInt("useFavorites", selected(ocFavourites) ? 1 : 0);
  auto* list = dynamic_cast<qSh::qList*>(getCtl(ocResolution));
  unsigned long chosen = list ? list->getSelected() : 0;
  int row = list && list->numItems() ? int(reinterpret_cast<intptr_t>(list->getItemData(chosen))) : 0;
  // With nothing selected the row becomes 0, which the test below treats as no resolution chosen.
  if (list && list->getSelectedPos() < 0) row = 0;
  bool fullScreen = selected(ocFullScreen);
  bool displayFull = qSh::qApp::display && qSh::qApp::display->isFullScreen();
  // The mode is applied only when the window mode or the row differs from the present one. Row 0
  // names no resolution, so with it the display stays as it is even if the other mode was chosen.
  if ((fullScreen != displayFull || row != matchingRow_) && row > 0 && row < int(std::size(kResolutionTable)))
    applyDisplayMode(fullScreen ? qSh::qDisplay::fullScreen : qSh::qDisplay::windowed, kResolutionTable[row].sizeCode);
  if (warningAsked && p.forcedOutcomes && p.optionFlagA) openHighPayWarning();
  // Reads optionFlagB and the sound state, and fits the machine to the display, so it follows all
  // the changes above.
  syncNavigationPreferences();
  refreshNavBankroll();
}

bool CSlotOptionsDlg::handleCtlEvent(qSh::qCtl* ctl, int event) {
  if (ctl == this) {
    if (event == qSh::qDialog::evClose) {
      delete this;
      return true;
    }
    if (event != qSh::qDialog::evEnter) return false;
    // Enter is turned into a click on OK and goes through the same case below.
    ctl = getCtl(ocOk);
    event = qSh::qButCtl::evClicked;
  }
  if (!ctl) return false;
  switch (ctl->getId()) {
    case ocFullScreen:
    case ocWindow:
      // Only the radio button that ends up selected refills the list, since the two modes may
      // support different resolutions.
      if (ctl->isSelected()) fillResolutions(ctl->getId() == ocFullScreen);
      return true;
    case ocMute:
      enableSoundSwitches(!ctl->isSelected());
      return true;
    case ocCancel:
      if (event != qSh::qButCtl::evClicked) return false;
      // Nothing of the dialog may be touched after this; returning true tells the caller the event
      // was handled.
      delete this;
      return true;
    case ocOk: {
      if (event != qSh::qButCtl::evClicked) return false;
      apply();
      delete this;
      // The dialog is gone by now, so the lobby is reached through the shared slots. It is
      // anchored again because apply() may have changed the display size.
      if (VantrelLobbyDlg* lobby = dialogSlots().lobby) lobby->anchorToDisplay(0, true);
      return true;
    }
    default:
      return false;
  }
}

void openOptionsDialog() {
  if (dialogSlots().options) return;
  // The pointer is not kept here: the constructor records the dialog in the slots, and the event
  // handler deletes it.
  new CSlotOptionsDlg(*loadSuitcase(nullptr, kOptionsArchive));
  clientLog("the options dialog is open");
}

}  // namespace reelfaceNS
