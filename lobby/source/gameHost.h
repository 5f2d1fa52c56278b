#pragma once
// Hosting the game module: the start of a game with its entry record, the
// running game, and the way back to the lobby once the game's client
// object is gone. The host reaches the lobby connection only through the
// gameHostOwner it is given.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "gameInfo.h"

namespace qSh {
class qModule;
class qTimer;
}  // namespace qSh

namespace lobbyClientNS {

class openDialogs;

// Who plays the game, as its entry record tells it.
struct gameSeat {
  qSh::qModule* netModule;
  std::string userName, password, serverName, label;
  bool online, singleGame;
};

// What the host needs of the lobby connection that owns it. The game tells
// its end to the listener, which hands it to gameHost::onGameClosed.
struct gameHostOwner {
  gameClientListener& listener;
  // The lobby dialogs: a game closes the system message and the
  // confirmation when it starts, and takes the dialogs it opened with it.
  openDialogs& dialogs;
  // Why the game did not start.
  std::function<void(std::string const&)> showText;
  // The window is held while a game starts.
  std::function<void(bool)> lockWindow;
  // The game runs: the lobby's own connection and window may go.
  std::function<void()> gameRunning;
  // The game is gone: the player gets the lobby back.
  std::function<void()> gameEnded;
};

class gameHost {
 public:
  explicit gameHost(gameHostOwner owner) : owner_(std::move(owner)) {}
  // Ends a running game (its end reaches the owner no more) and releases
  // the module.
  ~gameHost();
  gameHost(gameHost const&) = delete;
  gameHost& operator=(gameHost const&) = delete;

  // Loads the game module and hands it the entry record: the lobby's
  // services with the seat's and the module's fields filled in.
  void start(std::string const& moduleName, gameSeat const& seat, gameInfo const& services);
  // The game's client object is going; true when it was the running game.
  void onGameClosed(gameClient* closed);
  // Ends a running game and releases the module; no end is told.
  void end();

  gameInfo& info() { return info_; }
  gameClient* game() const { return game_; }
  void setStartError(char const* text) { startError_ = text ? text : ""; }
  void setGameStatus(int value) { gameStatus_ = value; }
  int gameStatus() const { return gameStatus_; }
  // Forgets the step that closes the lobby for a game just started.
  void stopStartTimer();

 private:
  void fillGameInfo(gameSeat const& seat, gameInfo const& services);
  void gameStarted();

  gameHostOwner owner_;
  gameInfo info_;
  gameSeat seat_{};
  std::optional<std::string> startError_;
  gameClient* game_ = nullptr;
  qSh::qModule* gameModule_ = nullptr;
  int gameStatus_ = 0;
  bool ending_ = false;
  qSh::qTimer* gameStartTimer_ = nullptr;
};

// Runs a game module's clean-up entry and releases the module.
void releaseGameModule(qSh::qModule* module);

}  // namespace lobbyClientNS
