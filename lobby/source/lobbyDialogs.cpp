/*
 * Shows the player a text, or counts down while a new display mode waits to be kept, and switches
 * modes without a question. Both dialogs show themselves from their constructors and delete
 * themselves once answered, so no pointer to one may be used after the event or tick that closes
 * it. The countdown is driven by a repeating timer, and its revert uses the same unconfirmed
 * switch that is offered to callers.
 */
#include "lobbyDialogs.h"

#include "openDialogs.h"
#include "qApp.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "shell.h"

namespace lobbyClientNS {

// ------------------------------------------------------------ system message

systemMessage::systemMessage(qSh::qSuitCase& archive, std::string const& text, openDialogs* owner)
    : qDialog2(archive, dialogIds::kSystemMessage, false), owner_(owner) {
  anchorToDisplay(0, true);
  if (qSh::qCtl* shown = getCtl(kTextId)) shown->setText(text.c_str());
  setVisible(true);
  if (owner_) owner_->showSystemMessage(true, this);
}

systemMessage::~systemMessage() {
  // After forgetOwner there is nobody left to tell.
  if (owner_) owner_->showSystemMessage(false, this);
}

bool systemMessage::handleCtlEvent(qSh::qCtl* sender, int code) {
  if (owner_) owner_->noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool closes = (id == kOkId && code == qSh::qButCtl::evClicked) ||
                (sender == this && (code == evEnter || code == evClose));
  if (!closes) return false;
  qSh::qDisplay* display = qSh::qApp::display;
  if (display) display->scheduleUpdate(true);
  // From here on only locals may be used; the members are gone.
  delete this;
  // The keys go back to the dialog the message covered, where the player
  // mends what the message was about.
  if (display) display->activateTopDialog();
  return true;
}

// ------------------------------------------------------------ display mode

std::string rezOkKey(int sizeCode) { return "rezOk(" + std::to_string(sizeCode) + ")"; }

void changeDisplayModeUnconfirmed(int mode, int rez) {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  qSh::qRezConfirm* hook = display->getRezConfirm();
  // With the hook out, the switch finds nothing to ask the player with; it goes back in for later
  // mode changes.
  display->setRezConfirm(nullptr);
  display->setDisplayMode(mode, rez, false);
  display->setRezConfirm(hook);
}

verifyRes::verifyRes(qSh::qSuitCase& archive, int newRez, int oldMode, int oldRez)
    : qDialog2(archive, dialogIds::kVerifyRes, false),
      opened_(qSh::qTimer::getCurTime()),
      timer_(nullptr),
      newRez_(newRez),
      oldMode_(oldMode),
      oldRez_(oldRez) {
  // Read before the first tick, which overwrites this control's text with the finished line.
  if (qSh::qCtl* text = getCtl(kTimeTextId)) format_ = text->getText();
  anchorToDisplay(0, true);
  setVisible(true);
  tick();
  timer_ = new verifyTimer(*this);
}

// The timer may be the caller (the wait ran out): cancelling lets it go
// once it has returned.
verifyRes::~verifyRes() {
  if (timer_) timer_->cancel();
}

void verifyRes::tick() {
  int32_t elapsed = qSh::qTimer::deltaCurTime(opened_);
  if (elapsed > int32_t(kWaitMs)) {
    // Deletes the dialog, so nothing may follow but the return.
    close(true);
    return;
  }
  // The format is the archive's own; its one %d is put in without printf.
  std::string text = format_;
  std::size_t at = text.find("%d");
  // Whole seconds left: 3500 ms gives 10 - 3 = 7, and exactly 10000 ms still shows 0.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(10 - elapsed / 1000));
  if (qSh::qCtl* shown = getCtl(kTimeTextId)) shown->setText(text.c_str());
}

bool verifyRes::handleCtlEvent(qSh::qCtl* sender, int code) {
  unsigned long id = sender ? sender->getId() : 0;
  bool clicked = code == qSh::qButCtl::evClicked;
  if ((sender == this && code == evEnter) || (id == kKeepId && clicked)) {
    // Enter counts as keeping the mode. Size code 3 is remembered under rezOk(3); a revert records
    // nothing.
    qSh::qApp::app->setProfileString(settings::kSection, rezOkKey(newRez_).c_str(), "1");
    close(false);
    return true;
  }
  if ((sender == this && code == evClose) || (id == kRevertId && clicked)) {
    close(true);
    return true;
  }
  return false;
}

void verifyRes::close(bool revert) {
  if (revert) changeDisplayModeUnconfirmed(oldMode_, oldRez_);
  delete this;
}

}  // namespace lobbyClientNS
