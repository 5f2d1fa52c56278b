#pragma once
// The machine lobby: the first screen of a session, a walk through seven
// stops of machine cabinets. Pointing at a cabinet plays its machine's
// preview, clicking it chooses the machine; the dialog's buttons walk on
// and back, open the machine list and the options, return to the machine
// or leave the game. Music plays back to back while the game's sounds are on.

#include <array>
#include <cstdint>
#include <memory>

#include "clientDialogs.h"
#include "qDialog.h"
#include "qEvent.h"
#include "qTimer.h"

namespace qSh {
class qAnimStream2;
class qSprite;
class qSuitCase;
class qSoundStream;
}  // namespace qSh

namespace reelfaceNS {

class VantrelLobbyDlg;
class VantrelHoverPushButton;

// Shows a stop's picture and cabinets, and walks between stops with the
// walk animation.
class VantrelLobbyQSAHandler : public qSh::qEvHandler {
 public:
  // The walk stream's id, which its end reports.
  static constexpr unsigned long kWalkTag = fourCharTag("WALK");

  VantrelLobbyQSAHandler(VantrelLobbyDlg* dialog, int stop, qSh::qAnimStream2* walk, qSh::qAnimStream2* preview);
  ~VantrelLobbyQSAHandler() override;

  void goToStop(int stop);
  int stop() const { return stop_; }
  // The walk segment that leads from one stop to another, 0 for none.
  static int walkSegment(int from, int to);
  bool onSysEvent(qSh::qSysEvent const& event) override;
  // The cabinet in a slot, for the tests.
  VantrelHoverPushButton* cabinet(int slot) const { return buttons_[size_t(slot)]; }

 private:
  void clearStop();
  void clearCabinets();
  void buildStop(int stop);
  void followRestingPointer();

  VantrelLobbyDlg* dialog_;
  int stop_;
  qSh::qAnimStream2* walk_;
  qSh::qAnimStream2* preview_;
  std::unique_ptr<qSh::qSuitCase> stops_;
  qSh::qSprite* stopPicture_ = nullptr;
  std::array<VantrelHoverPushButton*, 4> buttons_{};
};

// Starts the lobby's music again each time it has played through.
class LobbySoundTimer : public qSh::qTimer {
 public:
  LobbySoundTimer(VantrelLobbyDlg* dialog, uint32_t period);
  void timerPopped(uint32_t now) override;

 private:
  VantrelLobbyDlg* dialog_;
};

class VantrelLobbyDlg : public qSh::qDialog2 {
 public:
  explicit VantrelLobbyDlg(qSh::qSuitCase& suitcase);
  ~VantrelLobbyDlg() override;

  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
  bool handleKbd(qSh::qKbdEvent const& event) override;

  int currentStop() const { return stop_; }
  VantrelLobbyQSAHandler* walker() const { return walker_.get(); }
  // Plays the music once more and sets the timer for its end; false when
  // music may not play now.
  bool playMusic();
  bool musicTimerRunning() const { return musicTimer_ != nullptr; }
  // The sound id of the music's latest play (0: none yet).
  int32_t musicId() const { return musicId_; }

 private:
  friend class LobbySoundTimer;
  void nextStop(bool forward);
  void chooseMachine(int slot);
  void startMusic();
  void showStopIndicator();

  int stop_ = 0;
  std::unique_ptr<VantrelLobbyQSAHandler> walker_;
  std::unique_ptr<qSh::qSuitCase> statics_;
  LobbySoundTimer* musicTimer_ = nullptr;
  int32_t musicId_ = 0;
  qSh::qSoundStream* music_ = nullptr;
  bool machineChosen_ = false;
  qSh::qAnimStream2* walk_ = nullptr;
  qSh::qAnimStream2* preview_ = nullptr;
};

// Opens the machine lobby from archive 72 (one at a time).
void openMachineLobby();

}  // namespace reelfaceNS
