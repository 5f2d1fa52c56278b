#pragma once
// The framework's own dialogs, built from the definitions in the library's
// built-in dialog archive: the find dialog of the rich text control, the
// notice that a search has finished, and the
// confirmation that the display shows after a switch to full screen, which
// switches back by itself after ten seconds unless the user keeps the new
// mode. Each deletes itself when it closes.

#include <memory>

#include "qDialog.h"
#include "qTimer.h"

namespace qSh {

class qEnhEditCtl;
class qSuitCase;

// The library's dialog archive. Raises "qShell Resource missing!" (code 0)
// when the library has none.
std::unique_ptr<qSuitCase> openFrameworkDialogs();

// Searches the target text control for the typed text, down or up from
// its selection, each time "Find Next" or Enter is pressed.
class QFindDlg : public qDialog {
 public:
  static constexpr int entry = 2;
  static constexpr unsigned long closeId = 1, downId = 3, findNextId = 6, upId = 13, searchTextId = 14;

  // Shown, not modal, searching down, the search text focused. The target
  // is not owned; once it is deleted the dialog searches nothing.
  QFindDlg(qSuitCase& archive, qEnhEditCtl* target, qTheme* theme);
  // Tells the target that its find dialog is gone.
  ~QFindDlg() override;
  // "Find Next" and Enter search; "Close" and Escape close the dialog.
  bool handleCtlEvent(qCtl* sender, int code) override;
  // Selects the next match in the target; with no further match the
  // target shows the finished notice. Nothing for an empty search text.
  void FindNext();

 private:
  // The target, or null once it has been deleted.
  qEnhEditCtl* target() const;

  qEnhEditCtl* target_;
  std::unique_ptr<deathWatch> targetWatch_;
  qCtl* searchText_;
  qCtl* down_;
};

class QFindDoneDlg : public qDialog {
 public:
  static constexpr int entry = 3;
  static constexpr unsigned long okId = 7;

  // Modal and shown; the theme (when given) goes to the dialog and its controls.
  QFindDoneDlg(qSuitCase& archive, qTheme* theme);
  // Enter or the "OK" button closes it; Escape does not.
  bool handleCtlEvent(qCtl* sender, int code) override;
};

class qRezConfirmDlg : public qDialog {
 public:
  static constexpr int entry = 4;
  static constexpr int countdownSeconds = 10;
  static constexpr unsigned long cancelId = 1, okId = 7, timeTextId = 12;

  // Counts the seconds down, once a second.
  class qRCtimer : public qTimer {
   public:
    explicit qRCtimer(qRezConfirmDlg& dialog) : qTimer(1000, true, nullptr), dialog_(dialog) {}
    void timerPopped(uint32_t now) override;

   private:
    qRezConfirmDlg& dialog_;
  };

  // The mode and resolution in force before the switch; modal and shown,
  // its text already counting ten seconds.
  qRezConfirmDlg(qSuitCase& archive, int mode, int resolution);
  ~qRezConfirmDlg() override;
  // "Cancel" and Escape switch the display back, "OK" and Enter keep the
  // new mode; either closes the dialog.
  bool handleCtlEvent(qCtl* sender, int code) override;
  int secondsLeft() const { return counter_; }

 private:
  friend class qRCtimer;
  void tick();
  // Deletes the dialog, switching the display back first when asked.
  void close(bool switchBack);

  int counter_ = countdownSeconds + 1;
  qCtl* timeText_;
  qRCtimer* timer_;
  int mode_;
  int rez_;
};

}  // namespace qSh
