// Hosting the game module: the game entry record with the lobby's
// services, the start of a game and the way back to the lobby when the
// game's client object is gone.

#include <strings.h>

#include "chatPane.h"
#include "lobbyClient.h"
#include "lobbyDialogs.h"
#include "lobbyControls.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qModule.h"
#include "qSound.h"
#include "qSuitCase.h"
#include "reservations.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr int kLargestSizeCode = 32;

Client* client() { return shell().client; }

// A size code out of range is brought into it; one in range that is not a
// single size (3, say) changes nothing.
void setDisplayModeService(int screenMode, int sizeCode) {
  if (sizeCode <= 0) sizeCode = 1;
  if (sizeCode > kLargestSizeCode) sizeCode = kLargestSizeCode;
  if ((sizeCode & (sizeCode - 1)) != 0 || !qSh::qApp::display) return;
  qSh::qApp::display->setDisplayMode(screenMode, sizeCode, false);
}

// The dialogs a game may open through its record. Each asks for the lobby
// connection object and opens at most one dialog of its kind; "hide"
// closes it. The result tells whether one is open afterwards.
int showDisplayDialogService(bool show) {
  Client* c = client();
  if (!c) return 0;
  if (show) c->showDisplaySettings();
  else c->closeDialog<setDisplay>();
  return c->openDialog<setDisplay>() != nullptr;
}

// The game's own display dialog is the same one.
bool showGameDisplayDialogService(bool show) { return showDisplayDialogService(show) != 0; }

void showChatPrefsDialog(bool show, chatPrefOptions const& options) {
  Client* c = client();
  if (!c) return;
  if (!show) return c->closeDialog<chatPref>();
  if (c->openDialog<chatPref>()) return;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) new chatPref(*archive, c, options);
}

void showChatPrefsService(bool show, bool showObserver, bool observer, gameInfo::chatPrefsCallback callback) {
  showChatPrefsDialog(show, {callback, nullptr, showObserver, observer, false, false});
}

void showChatPrefsExService(bool show, bool showObserver, bool observer, bool showTable, bool table,
                            gameInfo::chatPrefsExCallback callback) {
  showChatPrefsDialog(show, {nullptr, callback, showObserver, observer, showTable, table});
}

int showHelpService(bool show, char const* file, int topic) {
  Client* c = client();
  if (!c) return 0;
  if (show) c->showLobbyHelp(file ? file : "", topic);
  else c->closeDialog<helpDialog>();
  return c->openDialog<helpDialog>() != nullptr;
}

void showStatsService(bool show, char const* player, char const* game) {
  Client* c = client();
  if (!c) return;
  if (!show) return c->closeDialog<statsDialog>();
  c->showStats(game && *game ? game : c->chosenTitle(), player && *player ? player : c->userName());
}

void requestQuitService() {
  qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evQuit), nullptr));
}

void setStartErrorService(char const* text) {
  if (Client* c = client()) c->setStartError(text);
}

bool getDisplayBoundsService(qSh::qRect<short>* out) {
  if (out && qSh::qApp::display) *out = qSh::qRect<short>(qSh::qApp::display->getPosition(), qSh::qApp::display->getSize());
  return false;
}

bool setGameStatusService(int value) {
  Client* c = client();
  return c && c->setGameStatus(value);
}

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

void saveReservationService(char const* text) {
  if (Client* c = client()) saveReservation(text ? text : "", c->userName());
}

void clearReservationService() {
  if (Client* c = client()) forgetReservation(c->userName(), true);
}

// The game names the server the lobby moves to once the game ends.
void setNextServerService(char const* host, char const* port, char const* text) {
  if (client()) shell().pendingServer = serverLocation{host ? host : "", port ? port : "", text ? text : ""};
}

bool returnsFalse() { return false; }
void doesNothing() {}
int returnsOne() { return 1; }
int* zeroPair(int* a, int* b) {
  if (a) *a = 0;
  if (b) *b = 0;
  return a;
}

}  // namespace

void releaseGameModule(qSh::qModule* module) {
  if (auto cleanup = reinterpret_cast<GameCleanupEntryFn>(module->getEntryPoint(gameCleanupEntryName))) cleanup();
  module->release();
}

void Client::setStartError(char const* text) { startError_ = text ? text : ""; }

void Client::fillGameInfo() {
  info_ = gameInfo();
  info_.netModule = netModule();
  info_.userName = userName_.c_str();
  info_.password = connectionPassword_.c_str();
  info_.serverName = serverName_.c_str();
  info_.online = online_;
  info_.singleGame = visibleGames() == 1;
  info_.setDisplayMode = setDisplayModeService;
  info_.showDisplayDialog = showDisplayDialogService;
  info_.showChatPrefs = showChatPrefsService;
  info_.showHelp = showHelpService;
  info_.requestQuit = requestQuitService;
  info_.showStats = showStatsService;
  info_.showChatPrefsEx = showChatPrefsExService;
  info_.showGameDisplayDialog = showGameDisplayDialogService;
  info_.showChatPrefsExAlt = showChatPrefsExService;
  info_.showHelpAlt = showHelpService;
  info_.showStatsAlt = showStatsService;
  info_.gameLabel = gameLabel_;
  info_.gameModule = gameModule_;
  info_.setStartError = setStartErrorService;
  info_.saveReservation = saveReservationService;
  info_.clearReservation = clearReservationService;
  info_.clearReservationAlt = clearReservationService;
  info_.setNextServer = setNextServerService;
  info_.stubFalseA = returnsFalse;
  info_.getDisplayBounds = getDisplayBoundsService;
  info_.stubFalseB = returnsFalse;
  info_.setGameStatus = setGameStatusService;
  info_.noopA = doesNothing;
  info_.noopB = doesNothing;
  info_.stubTrue = returnsOne;
  info_.stubZeroPair = zeroPair;
}

void Client::startGame(std::string const& moduleName, std::string const& serverName) {
  if (game_) return;
  gameStatus_ = 0;
  if (systemMessage* open = systemMessage_) {
    systemMessage_ = nullptr;
    open->forgetOwner();
    delete open;
  }
  if (getConfirmation* asking = openDialog<getConfirmation>()) delete asking;
  auto unlock = [this] {
    if (window_) window_->setLocked(false);
  };
  // The server names the module: only a plain name is loaded, from the
  // installation's module folder.
  qSh::qModule* module = qSh::qModule::load(moduleName.c_str());
  if (!module) {
    showText("Error: Couldn't find the game module " + moduleName + ".");
    unlock();
    return;
  }
  auto entry = reinterpret_cast<GameEntryPointFn>(module->getEntryPoint(gameEntryPointName));
  if (!entry) {
    module->release();
    unlock();
    return;
  }
  if (gameModule_) gameModule_->release();
  gameModule_ = module;
  serverName_ = serverName;
  fillGameInfo();
  startError_.reset();
  game_ = entry(&info_, this);
  unlock();
  if (game_) {
    startTimer(gameStartTimer_, 1, true, &Client::gameStarted);
    return;
  }
  std::string failure = startError_ ? *startError_ : "Failed to load game module " + moduleName + ".";
  startError_.reset();
  gameModule_ = nullptr;
  releaseGameModule(module);
  showText(failure);
}

// The game runs: the lobby's own connection closes and its window goes,
// the networking library stays loaded for the game.
void Client::gameStarted() {
  stopTimer(gameStartTimer_);
  if (window_) {
    auto linesOf = [](cChatQueue const* queue) { return queue ? queue->keptLines() : std::vector<chatLine>{}; };
    shell().chatKept = chatAcrossGame{userName_, linesOf(window_->lobbyChat()), linesOf(window_->groupChat()),
                                      window_->lobbyRecall(), window_->groupRecall()};
  }
  unloadNet(false);
}

// The player comes back from a game to what was said before it; another
// player logging in after the game starts with empty panes.
void Client::restoreKeptChat() {
  std::optional<chatAcrossGame> kept = std::move(shell().chatKept);
  shell().chatKept.reset();
  welcomeKept_ = false;
  if (!kept || !window_ || strcasecmp(kept->user.c_str(), userName_.c_str()) != 0) return;
  if (cChatQueue* lobby = window_->lobbyChat()) lobby->restoreLines(kept->lobby);
  if (cChatQueue* group = window_->groupChat()) group->restoreLines(kept->group);
  window_->restoreRecall(kept->lobbyRecall, kept->groupRecall);
  welcomeKept_ = true;
}

void Client::onGameClosed(gameClient* closed) {
  forgetReservation(userName_, false);
  if (!closed || closed != game_) return;
  // The settings, help and statistics the game opened belong to it.
  for (lobbyDlg* open : std::vector<lobbyDlg*>(dialogs_.all()))
    if (dynamic_cast<chatPref*>(open) || dynamic_cast<setDisplay*>(open) || dynamic_cast<helpDialog*>(open) ||
        dynamic_cast<statsDialog*>(open))
      delete open;
  game_ = nullptr;
  if (beingDestroyed_) {
    gameStatus_ = 0;
    return;
  }
  // A kept seat lets the player choose; a server move the game announced is
  // told first.
  bool moving = online_ && shell().pendingServer.has_value();
  bool seatKept = !keptReservation().empty() && !shell().pendingServer;
  std::unique_ptr<qSh::qSuitCase> archive = seatKept || moving ? lobbyDialogSuitcase() : nullptr;
  if (archive && seatKept) new askReconnectDlg(*archive, this);
  else if (archive) new tellMigrateDlg(true, *archive, this);
  else reconnectSoon();
  if (qSh::qModule* module = gameModule_) {
    gameModule_ = nullptr;
    new gameCleanupTimer(module);
  }
  if (qSh::qApp::sound) qSh::qApp::sound->disableSound(false);
  gameStatus_ = 0;
}

void Client::onReconnect() {
  if (qSh::qApp::app) qSh::qApp::app->writeLog("Client::onReconnect() not implemented.");
}

void Client::reconnectNow() { connect(online_); }

void Client::reconnectSoon() {
  startTimer(reconnectTimer_, online_ ? kOnlineReconnectMs : kStandAloneReconnectMs, false, &Client::reconnectNow);
}

}  // namespace lobbyClientNS
