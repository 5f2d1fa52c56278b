// The framework's own dialogs from its built-in dialog archive.

#include "qFrameworkDialogs.h"

#include <string>

#include "qApp.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qError.h"
#include "qFile.h"
#include "qModule.h"
#include "qSuitCase.h"
#include "qTheme.h"

namespace qSh {

namespace {

// Opens the archive of built-in dialogs from the framework module and implements three dialogs
// built from such an archive: a text search, its finished notice and a countdown that confirms a
// display mode. Each reaches its controls by id and shows itself at the end of its constructor.
// Each also deletes itself in answer to events, so it must be created with new and not used after
// it closes.
constexpr short kDialogArchive = 30;

// Gives the theme to the dialog's controls of those ids that exist.
void themeControls(qDialog& dialog, qTheme* theme, std::initializer_list<unsigned long> ids) {
  // A null theme leaves the dialog and its controls as the definition built them.
  if (!theme) return;
  for (unsigned long id : ids)
    if (qCtl* ctl = dialog.getCtl(id)) ctl->setTheme(theme);
  dialog.setTheme(theme);
}

}  // namespace

std::unique_ptr<qSuitCase> openFrameworkDialogs() {
  qModule* framework = qApp::app ? qApp::app->getqShell() : nullptr;
  qIMemFile* stream = framework ? framework->loadResource(qModule::resSuitcase, kDialogArchive) : nullptr;
  if (!stream) throw qShellError("qShell Resource missing!", 0, __FILE__, __LINE__, false);
  try {
    return std::make_unique<qSuitCase>(stream);
  } catch (...) {
    // With no archive built, the stream still belongs to this function and is freed before the
    // error travels on.
    delete stream;
    throw;
  }
}

// ------------------------------------------------------------ find dialog

QFindDlg::QFindDlg(qSuitCase& archive, qEnhEditCtl* target, qTheme* theme)
    : qDialog(archive, entry, false),
      target_(target),
      targetWatch_(target ? std::make_unique<deathWatch>(target) : nullptr),
      searchText_(getCtl(searchTextId)),
      down_(getCtl(downId)) {
  themeControls(*this, theme, {closeId, findNextId, 10, searchTextId, upId, downId});
  if (down_) down_->setSelected(true);
  if (searchText_) searchText_->grabFocus();
  setVisible(true);
}

QFindDlg::~QFindDlg() {
  if (qEnhEditCtl* ctl = target()) ctl->FindClosed();
}

// Null once the watched control has died, so the dialog can outlive the control it searches; the
// destructor and FindNext both ask here first.
qEnhEditCtl* QFindDlg::target() const { return targetWatch_ && !targetWatch_->dead() ? target_ : nullptr; }

bool QFindDlg::handleCtlEvent(qCtl* sender, int code) {
  bool fromDialog = sender == this;
  // The dialog's own events get id 0, so its own id is not taken for a button's.
  unsigned long id = sender && !fromDialog ? sender->getId() : 0;
  if ((fromDialog && code == evClose) || id == closeId)
    delete this;
  else if ((fromDialog && code == evEnter) || id == findNextId)
    FindNext();
  return true;
}

void QFindDlg::FindNext() {
  qEnhEditCtl* ctl = target();
  if (!ctl || !searchText_) return;
  std::string text = searchText_->getText();
  if (text.empty()) return;
  // Without a direction button the search runs forwards.
  if (!down_ || down_->isSelected())
    ctl->FindNext(text, true);
  else
    ctl->FindPrev(text, true);
}

// ------------------------------------------------------------ finished notice

QFindDoneDlg::QFindDoneDlg(qSuitCase& archive, qTheme* theme) : qDialog(archive, entry, true) {
  themeControls(*this, theme, {9, okId});
  setVisible(true);
}

bool QFindDoneDlg::handleCtlEvent(qCtl* sender, int code) {
  bool enter = sender == this && code == evEnter;
  if (enter || (sender && sender != this && sender->getId() == okId)) delete this;
  return true;
}

// ------------------------------------------------------------ display-mode confirmation

qRezConfirmDlg::qRezConfirmDlg(qSuitCase& archive, int mode, int resolution)
    : qDialog(archive, entry, true), timeText_(getCtl(timeTextId)), timer_(new qRCtimer(*this)), mode_(mode),
      rez_(resolution) {
  // Writes the text before the dialog shows, which already takes one off the count.
  tick();
  setVisible(true);
}

// The timer may be the caller (the countdown ran out): cancelling lets it
// go once it has returned.
qRezConfirmDlg::~qRezConfirmDlg() { timer_->cancel(); }

void qRezConfirmDlg::qRCtimer::timerPopped(uint32_t) { dialog_.tick(); }

void qRezConfirmDlg::tick() {
  // Counts down before writing: from 3 the text says 2 seconds, from 2 it says 1 second, and from
  // 1 the dialog closes and switches back. The object is gone after close, hence the return.
  if (--counter_ <= 0) {
    close(true);
    return;
  }
  std::string text = "This dialog will self-destruct in " + std::to_string(counter_) + " second" +
                     (counter_ == 1 ? "" : "s") + ".";
  if (timeText_) timeText_->setText(text.c_str());
}

bool qRezConfirmDlg::handleCtlEvent(qCtl* sender, int code) {
  unsigned long id = sender ? sender->getId() : 0;
  bool fromDialog = sender == this;
  // For the two buttons only a click counts; their other events do nothing here.
  bool clicked = !fromDialog && code == qButCtl::evClicked;
  if ((fromDialog && code == evClose) || (clicked && id == cancelId))
    close(true);
  else if ((fromDialog && code == evEnter) || (clicked && id == okId))
    close(false);
  return true;
}

void qRezConfirmDlg::close(bool switchBack) {
  if (switchBack && qApp::display) {
    // Switching back asks for no confirmation of its own.
    qRezConfirm* hook = qApp::display->getRezConfirm();
    qApp::display->setRezConfirm(nullptr);
    qApp::display->setDisplayMode(mode_, rez_, false);
    qApp::display->setRezConfirm(hook);
  }
  // Comes last, as no member may be touched afterwards; with no display to switch, this is all
  // that happens.
  delete this;
}

}  // namespace qSh
