#pragma once
// The framework's own dialogs, built from the definitions in the library's
// built-in dialog archive: the notice that a search has finished, and the
// confirmation that the display shows after a switch to full screen, which
// switches back by itself after ten seconds unless the user keeps the new
// mode. Each deletes itself when it closes.

#include <memory>

#include "qDialog.h"
#include "qTimer.h"

namespace qSh {

class qSuitCase;

// The library's dialog archive. Raises "qShell Resource missing!" (code 0)
// when the library has none.
std::unique_ptr<qSuitCase> openFrameworkDialogs();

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
