/*
 * Puts up the client's small dialogs and acts on their buttons. The message box and the two
 * notices take their controls from a suitcase, enter themselves in the shared dialogSlots while
 * open, and balance noteDialogOpened with noteDialogClosed in their destructors; the button dialog
 * is built in code and tracked by a pointer of its own. The event handlers delete their own
 * dialog, so anything needed afterwards is copied out first. The notices share openNotice and
 * closeNotice, which tie a switch to a player option.
 */
#include "messageDialogs.h"

#include "clientDialogs.h"
#include "clientState.h"
#include "qApp.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "qTheme.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr int kMessageArchive = 56, kWarningArchive = 57, kDefinition = 1;
constexpr short kMessagePriority = 32100;
enum MessageControl : unsigned long { mcFirstLine = 1, mcOk = 4 };
enum NoticeControl : unsigned long { ncSwitch = 1, ncOk = 2 };

// A null or empty line also loses its old text, since a box already open is filled again with new
// lines; an id without a control is skipped.
void showLine(qSh::qDialog& dialog, unsigned long id, char const* line) {
  qSh::qCtl* ctl = dialog.getCtl(id);
  if (!ctl) return;
  bool shown = line && *line;
  ctl->setText(shown ? line : "");
  ctl->setVisible(shown);
}

// The notices' OK: a switch that no longer shows its first state flips the
// option and tells the server.
bool closeNotice(qSh::qDialog2* dialog, qSh::qCtl* ctl, int event, uint16_t& option, uint32_t field) {
  bool own = ctl == dialog;
  // Closing without OK leaves the option as it was, whatever the switch shows.
  if (own && event == qSh::qDialog::evClose) {
    delete dialog;
    return true;
  }
  if (own && event == qSh::qDialog::evEnter) {
    ctl = dialog->getCtl(ncOk);
    event = qSh::qButCtl::evClicked;
  }
  if (!ctl || own || ctl->getId() != ncOk) return false;
  if (event == qSh::qButCtl::evClicked) {
    qSh::qCtl* box = dialog->getCtl(ncSwitch);
    // A selected switch stands for an option that is off, as the notices open it with option == 0.
    // With option 1 it opens unselected; selecting it makes isSelected() true against false, so
    // the option becomes 0 and is sent. Left alone, the two agree and nothing is sent.
    bool offAtOpening = option == 0;
    if (box && box->isSelected() != offAtOpening) {
      option = option ? 0 : 1;
      sendPlayerState(psHasValues | field);
    }
  }
  delete dialog;
  return true;
}

void openNotice(qSh::qDialog2& dialog, bool switchSelected) {
  noteDialogOpened();
  if (qSh::qCtl* box = dialog.getCtl(ncSwitch)) box->setSelected(switchSelected);
  dialog.setPriority(kMessagePriority);
  dialog.anchorToDisplay(0, true);
  dialog.setVisible(true);
}

}  // namespace

// ---------------------------------------------------------------- message box

CMsgDialog::CMsgDialog(qSh::qSuitCase& suitcase, char const* title, char const* line1, char const* line2,
                       char const* line3, qSh::qCtl* focus)
    : qSh::qDialog2(suitcase, kDefinition, true) {
  setFocusControl(focus);
  noteDialogOpened();
  dialogSlots().message = this;
  showText(title, line1, line2, line3);
  setPriority(kMessagePriority);
  anchorToDisplay(0, true);
  setVisible(true);
}

CMsgDialog::~CMsgDialog() {
  noteDialogClosed();
  if (dialogSlots().message == this) dialogSlots().message = nullptr;
  // The watch is asked first because focus_ would dangle once its control is deleted; while the
  // client is closing the focus is not moved at all.
  if (focus_ && focusWatch_ && !focusWatch_->dead() && !(clientModule().clientFlags & cfClosing)) focus_->grabFocus();
}

// Called again when an open box is reused, so the focus then returns to the newest caller's
// control; null drops the watch and no control gets the focus.
void CMsgDialog::setFocusControl(qSh::qCtl* focus) {
  focus_ = focus;
  focusWatch_ = focus ? std::make_unique<qSh::qCtl::deathWatch>(focus) : nullptr;
}

void CMsgDialog::showText(char const* title, char const* line1, char const* line2, char const* line3) {
  setText(title && *title ? title : clientModule().profile.title.c_str());
  char const* lines[] = {line1, line2, line3};
  for (unsigned long i = 0; i < 3; ++i) showLine(*this, mcFirstLine + i, lines[i]);
}

bool CMsgDialog::handleCtlEvent(qSh::qCtl* ctl, int event) {
  qSh::qCtl* ok = getCtl(mcOk);
  if (ctl == this) {
    // Without an enabled OK, Enter and close count as handled but do nothing, so the box stays up;
    // showMessageBox enables the button again when it reuses the box.
    if (!ok || !ok->isEnabled()) return event == qSh::qDialog::evEnter || event == qSh::qDialog::evClose;
    if (event == qSh::qDialog::evClose) {
      delete this;
      return true;
    }
    if (event != qSh::qDialog::evEnter) return false;
    ctl = ok;
    event = qSh::qButCtl::evClicked;
  }
  if (!ctl || ctl->getId() != mcOk) return false;
  if (event == qSh::qButCtl::evClicked) {
    // The callback leaves the slot and the box is deleted before it runs, so a callback that calls
    // showMessageBox gets a new box, and the callback it sets there is not wiped.
    void (*closed)() = std::exchange(dialogSlots().messageClosed, nullptr);
    delete this;
    if (closed) closed();
  }
  return true;
}

void showMessageBox(char const* title, char const* line1, char const* line2, char const* line3, qSh::qCtl* focus,
                    void (*closed)()) {
  DialogSlots& slots = dialogSlots();
  // Set before the test for an open box, so reusing one replaces the earlier caller's callback,
  // which then does not run.
  slots.messageClosed = closed;
  clientLog(std::string("message: ") + (title ? title : "") + ": " + (line1 ? line1 : "") + " " + (line2 ? line2 : "") +
            " " + (line3 ? line3 : ""));
  if (CMsgDialog* open = slots.message) {
    open->setVisible(true);
    open->showText(title, line1, line2, line3);
    open->setFocusControl(focus);
    if (qSh::qCtl* ok = open->getCtl(mcOk)) ok->setEnabled(true);
    return;
  }
  // The pointer is not kept here: the constructor enters the box in dialogSlots and handleCtlEvent
  // deletes it.
  new CMsgDialog(*loadSuitcase(nullptr, kMessageArchive), title, line1, line2, line3, focus);
}

// ---------------------------------------------------------------- high-pay warning

CHighPayWarningDlg::CHighPayWarningDlg(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kDefinition, true) {
  dialogSlots().warning = this;
  // While this flag is set, openArrivalNotices does not bring the warning up again at later
  // machines.
  clientModule().clientFlags |= cfHighPayWarned;
  openNotice(*this, clientModule().player.optionFlagA == 0);
}

CHighPayWarningDlg::~CHighPayWarningDlg() {
  noteDialogClosed();
  if (dialogSlots().warning == this) dialogSlots().warning = nullptr;
}

bool CHighPayWarningDlg::handleCtlEvent(qSh::qCtl* ctl, int event) {
  return closeNotice(this, ctl, event, clientModule().player.optionFlagA, psOptionFlagA);
}

void openHighPayWarning() {
  if (dialogSlots().warning) return;
  new CHighPayWarningDlg(*loadSuitcase(nullptr, kWarningArchive));
}

// Does not look at cfHighPayWarned, so the warning can return here after a machine's arrival has
// already shown it. A mask of 0 matches neither bit and opens nothing.
void openHighPayWarningAfterChoice(uint32_t sentMask) {
  PlayerState const& p = clientModule().player;
  if (p.forcedOutcomes && p.optionFlagA && (sentMask & (psHasValues | psOptionFlagA))) openHighPayWarning();
}

// ---------------------------------------------------------------- button dialog

namespace {
ButtonDialog* buttonDialog = nullptr;
uint32_t lastButtonDialogHandle = 0;
}  // namespace

ButtonDialog::ButtonDialog(qSh::qRect<short> const& bounds, short priority)
    : qSh::qDialog2(unsigned(-1), priority, bounds, nullptr, 15, qSh::qCtl::stdTheme),
      handle_(++lastButtonDialogHandle ? lastButtonDialogHandle : ++lastButtonDialogHandle) {
  // Keeps at most one button dialog. The old one goes before the pointer is set; the other way
  // round this line would delete the new dialog itself.
  delete buttonDialog;
  buttonDialog = this;
  setParent(qSh::qApp::display);
}

ButtonDialog::~ButtonDialog() {
  if (buttonDialog == this) buttonDialog = nullptr;
}

ButtonDialog* openButtonDialog() { return buttonDialog; }

void ButtonDialog::addButton(unsigned long id, char const* caption, qSh::qRect<short> const& bounds) {
  auto* button = new qSh::qPushButton(id, this, 100, bounds, caption, 0, getTheme());
  button->setVisible(true);
  button->setEnabled(true);
}

bool ButtonDialog::handleCtlEvent(qSh::qCtl* ctl, int event) {
  if (ctl == this) {
    if (event == qSh::qDialog::evClose) delete this;
    return true;
  }
  if (ctl && event == qSh::qButCtl::evClicked && !(clientModule().clientFlags & cfClosing)) {
    // The id is read while the button still exists, as it goes with its dialog. The event follows
    // the delete, so a handler asking openButtonDialog finds none and can open another.
    uint32_t id = uint32_t(ctl->getId());
    delete this;
    fireScriptEvent(21, id);
  }
  return true;
}

// ---------------------------------------------------------------- magnifier notice

CMagnifyDlg::CMagnifyDlg(qSh::qSuitCase& suitcase, bool warningAfterwards)
    : qSh::qDialog2(suitcase, kDefinition, true), warningAfterwards_(warningAfterwards) {
  dialogSlots().magnifier = this;
  openNotice(*this, clientModule().player.optionFlagC == 0);
}

CMagnifyDlg::~CMagnifyDlg() {
  noteDialogClosed();
  if (dialogSlots().magnifier == this) dialogSlots().magnifier = nullptr;
  // Runs however the notice ends, by OK or by closing, so the warning follows either way unless
  // the client is closing. openArrivalNotices hands the warning over through this member instead
  // of opening both at once.
  if (warningAfterwards_ && !dialogSlots().warning && !(clientModule().clientFlags & cfClosing)) openHighPayWarning();
}

bool CMagnifyDlg::handleCtlEvent(qSh::qCtl* ctl, int event) {
  return closeNotice(this, ctl, event, clientModule().player.optionFlagC, psOptionFlagC);
}

}  // namespace reelfaceNS
