#include "gameHost.h"

#include <utility>
#include <vector>

#include "lobbyDialogs.h"
#include "memberTimer.h"
#include "openDialogs.h"
#include "qApp.h"
#include "qModule.h"
#include "qSound.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

// Releases a game module one millisecond after its game ended: the game's
// own code was still running when it said so.
class gameCleanupTimer : public qSh::qTimer {
 public:
  explicit gameCleanupTimer(qSh::qModule* module) : qTimer(1, true, module), module_(module) {}
  void timerPopped(uint32_t) override {
    cancel();
    releaseGameModule(module_);
  }

 private:
  qSh::qModule* module_;
};

std::string startFailure(std::string const& moduleName) { return "Failed to load game module " + moduleName + "."; }

}  // namespace

void releaseGameModule(qSh::qModule* module) {
  if (auto cleanup = reinterpret_cast<GameCleanupEntryFn>(module->getEntryPoint(gameCleanupEntryName))) cleanup();
  module->release();
}

gameHost::~gameHost() { end(); }

void gameHost::end() {
  ending_ = true;
  stopStartTimer();
  if (gameClient* running = game_) delete running;  // tells onGameClosed, which only forgets it now
  game_ = nullptr;
  if (qSh::qModule* module = std::exchange(gameModule_, nullptr)) releaseGameModule(module);
}

void gameHost::stopStartTimer() { memberTimer<gameHost>::stop(gameStartTimer_); }

void gameHost::fillGameInfo(gameSeat const& seat, gameInfo const& services) {
  seat_ = seat;
  info_ = services;
  info_.netModule = seat_.netModule;
  info_.userName = seat_.userName.c_str();
  info_.password = seat_.password.c_str();
  info_.serverName = seat_.serverName.c_str();
  info_.online = seat_.online;
  info_.singleGame = seat_.singleGame;
  info_.gameLabel = seat_.label;
  info_.gameModule = gameModule_;
}

void gameHost::start(std::string const& moduleName, gameSeat const& seat, gameInfo const& services) {
  if (game_) return;
  gameStatus_ = 0;
  owner_.dialogs.closeSystemMessage();
  owner_.dialogs.close<getConfirmation>();
  // The server names the module: only a plain name is loaded, from the
  // installation's module folder.
  qSh::qModule* module = qSh::qModule::load(moduleName.c_str());
  if (!module) {
    owner_.showText("Error: Couldn't find the game module " + moduleName + ".");
    owner_.lockWindow(false);
    return;
  }
  auto entry = reinterpret_cast<GameEntryPointFn>(module->getEntryPoint(gameEntryPointName));
  if (!entry) {
    // A module that is no game starts nothing; the player is told so, as
    // for a game that could not start.
    module->release();
    owner_.showText(startFailure(moduleName));
    owner_.lockWindow(false);
    return;
  }
  if (gameModule_) gameModule_->release();
  gameModule_ = module;
  fillGameInfo(seat, services);
  startError_.reset();
  game_ = entry(&info_, &owner_.listener);
  owner_.lockWindow(false);
  if (game_) {
    memberTimer<gameHost>::start(*this, gameStartTimer_, 1, true, &gameHost::gameStarted);
    return;
  }
  std::string failure = startError_ ? *startError_ : startFailure(moduleName);
  startError_.reset();
  gameModule_ = nullptr;
  releaseGameModule(module);
  owner_.showText(failure);
}

void gameHost::gameStarted() {
  stopStartTimer();
  owner_.gameRunning();
}

void gameHost::onGameClosed(gameClient* closed) {
  if (!closed || closed != game_) return;
  // The settings, help and statistics the game opened belong to it.
  for (lobbyDlg* open : std::vector<lobbyDlg*>(owner_.dialogs.all()))
    if (dynamic_cast<chatPref*>(open) || dynamic_cast<setDisplay*>(open) || dynamic_cast<helpDialog*>(open) ||
        dynamic_cast<statsDialog*>(open))
      delete open;
  game_ = nullptr;
  if (ending_) {
    gameStatus_ = 0;
    return;
  }
  owner_.gameEnded();
  if (qSh::qModule* module = std::exchange(gameModule_, nullptr)) new gameCleanupTimer(module);
  if (qSh::qApp::sound) qSh::qApp::sound->disableSound(false);
  gameStatus_ = 0;
}

}  // namespace lobbyClientNS
