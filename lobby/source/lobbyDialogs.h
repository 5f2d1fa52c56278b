#pragma once
// The shell's small dialogs from the lobby's dialog archive: the system
// message that shows a text, and the confirmation of a display mode.

#include <cstdint>
#include <string>

#include "qDialog.h"
#include "qTimer.h"

namespace qSh {
class qSuitCase;
}

namespace lobbyClientNS {

class openDialogs;

// Entries and control ids of the lobby's dialog archive.
namespace dialogIds {
inline constexpr int kStandAloneLogin = 39, kLogin = 40, kVerifyRes = 46, kSystemMessage = 50;
}

// A text for the player. Made for a lobby connection object it registers
// with that object's open dialogs (one at a time); the object waits for it
// before a restart.
class systemMessage : public qSh::qDialog2 {
 public:
  static constexpr unsigned long kDialogId = 137, kTextId = 76, kOkId = 92;

  systemMessage(qSh::qSuitCase& archive, std::string const& text, openDialogs* owner);
  ~systemMessage() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // The owner went away before the message was closed.
  void forgetOwner() { owner_ = nullptr; }

 private:
  openDialogs* owner_;
};

// Shows the seconds left while the new display mode waits for the
// player's answer; reverts the mode when the player says so or says
// nothing for ten seconds.
class verifyRes : public qSh::qDialog2 {
 public:
  static constexpr unsigned long kDialogId = 113, kTimeTextId = 115, kKeepId = 143, kRevertId = 84;
  static constexpr uint32_t kWaitMs = 10000;

  verifyRes(qSh::qSuitCase& archive, int newRez, int oldMode, int oldRez);
  ~verifyRes() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // One step of the countdown; reverts once the wait is over.
  void tick();

 private:
  class verifyTimer : public qSh::qTimer {
   public:
    explicit verifyTimer(verifyRes& dialog) : qTimer(1000, true, nullptr), dialog_(dialog) {}
    void timerPopped(uint32_t) override { dialog_.tick(); }

   private:
    verifyRes& dialog_;
  };

  void close(bool revert);

  std::string format_;
  uint32_t opened_;
  verifyTimer* timer_;
  int newRez_, oldMode_, oldRez_;
};

// The key of the setting that records the player's acceptance of a size code.
std::string rezOkKey(int sizeCode);
// Switches the display mode without asking the player about it.
void changeDisplayModeUnconfirmed(int mode, int rez);

}  // namespace lobbyClientNS
