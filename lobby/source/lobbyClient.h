#pragma once
// The lobby program's one connection to the lobby server: it loads the
// networking library, connects to the lobby server's name, logs in,
// receives the lobby's messages, keeps the lobby window in step, hosts the
// game module while a game runs and restarts the login after a failed or
// lost link. The shell keeps the one object in shell().client.
// Calls go one way: this object drives the window, the downloads and the
// game host it owns, and each of them calls back only through the owner it
// is given at construction (lobbyWindowOwner, downloadOwner,
// gameHostOwner): a plain record of this object's operations it needs. So
// do the lobby's dialogs (lobbyDialogOwner); a system message only
// registers with the open dialogs. The game's services find this object in
// the shell.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "blowfish.h"
#include "gameHost.h"
#include "gameInfo.h"
#include "gameServices.h"
#include "lobbyControls.h"
#include "lobbyDialogs.h"
#include "lobbyDownloads.h"
#include "lobbyGame.h"
#include "openDialogs.h"
#include "qGeometry.h"
#include "windowDialogs.h"

namespace qSh {
class qModule;
class qSprite;
class qTimer;
}  // namespace qSh

namespace lobbyClientNS {

class captionFont;

// The connection password every connection of this system carries (the
// player's own password never travels): a setting with this default.
inline constexpr char kDefaultConnectionPassword[] = "tulipfrost";
std::string connectionPassword();

// The texts the player sees about the link.
namespace linkTexts {
inline constexpr char kWrongCredentials[] = "Your user name or password was incorrect.";
inline constexpr char kStillNotFound[] =
    "The Kestovar games server still can't be located. If you're already connected to the Internet, please wait "
    "several minutes before trying again.";
inline constexpr char kNotFound[] =
    "The Kestovar games server can't be located. Please make sure that you are connected to the Internet and try "
    "again. We will attempt to download updated server information before re-connecting.";
inline constexpr char kLost[] = "Yikes! We lost connection to the system!";
}  // namespace linkTexts

namespace onlineTexts {
inline std::string cannotSwitch(std::string const& host) {
  return "The lobby server asked to move you to the online games at " + host +
         ", but this lobby cannot play online: the online networking library (wirloOL) is not installed.";
}
}  // namespace onlineTexts

// Where the game table's n-th button is made (the window's layout then
// places it in the game list).
qSh::qRect<short> gameButtonRect(int n);
// The picture archive and first entry a game's button art comes from.
std::pair<std::string, int> mapGameButtonArt(std::string const& archive, int index);
// The caption of a labelled game's button, drawn on each of its three
// pictures (state 0 normal, 1 pressed, 2 disabled).
std::string gameButtonCaption(std::string const& title);

struct serverLocation;

class Client : public MessageListener3, public ConnectionListener3, public gameClientListener {
 public:
  static constexpr uint32_t kKeepAliveMs = 5000, kRestartMs = 500, kStandAloneReconnectMs = 10,
                            kOnlineReconnectMs = 1500, kGroupFixupMs = 10000;
  static constexpr uint32_t kGameUpdateWaitMs = lobbyDownloads::kGameUpdateWaitMs;
  static constexpr char const* kUpdateTimedOut = lobbyDownloads::kUpdateTimedOut;

  Client(std::string const& userName, std::string const& password, bool online,
         std::optional<std::string> gameName);
  virtual ~Client();
  Client(Client const&) = delete;
  Client& operator=(Client const&) = delete;

  bool connectFailed() const { return connectFailed_; }
  // (Re)connects to the lobby server; false when the networking library or
  // its connection cannot be had.
  bool connect(bool online);
  // Closes the lobby connection and the window; with release also the
  // networking library.
  void unloadNet(bool release);

  // MessageListener3
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) override;
  // ConnectionListener3
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;
  // The downloads, which hear the download queue themselves.
  lobbyDownloads& downloads() { return downloads_; }
  // Fetches a package the server named (a plain name only).
  void downloadPackage(std::string const& name) { downloads_.downloadPackage(name); }
  std::string statisticsSite() const { return lobbyClientNS::statisticsSite(online_); }
  // Fetches the player's statistics page for the game ("Overall" when
  // none) from the statistics site into the statistics dialog.
  void downloadStatistics(std::string const& game, std::string const& player) {
    downloads_.downloadStatistics(statisticsSite(), game, player);
  }
  dlProgress* downloadDialog() const;
  // gameClientListener
  void onGameClosed(gameClient* client) override;
  void onReconnect() override;

  // A text from the server or the lobby: a dialog for the player.
  void showText(std::string const& text);
  // Asks the lobby server for the game at that position of its table;
  // false for a hidden entry (a group header), which is not asked for.
  bool goToGame(uint32_t index, std::string const& label);
  // Sends a record to the lobby server; nothing without a connection.
  void sendToLobby(int id, void const* record);
  bool connected() const { return connection_ != nullptr; }
  Connection3* connection() const { return connection_; }
  // The find-player and player-list requests (1025) for a game, -1 for all.
  void requestGameName(int index);
  // Connects again shortly (after a game, or when the player asks to).
  void reconnectSoon();
  // Quits the program (the object deletes itself).
  void quit();
  // Group state: 0 in no group, 1 member, 2 join requested.
  int groupState() const { return groupState_; }
  bool leader() const { return leader_; }
  std::string const& groupName() const { return groupName_; }
  // State 2 (a join asked for) falls back to 0 when no answer came within
  // kGroupFixupMs; the window shows the state.
  void setGroupState(int state);
  bool hasGameTable() const { return hasGameTable_; }
  // A game is waiting for its package: being fetched, or being installed.
  bool gameUpdatePending() const { return downloads_.gameUpdatePending(); }
  // What the window's commands open.
  void showCreateGroup();
  // The help file (the lobby's own when empty) at its entry `topic`.
  void showLobbyHelp(std::string const& file, int topic = 0);
  void showAboutBox();
  void showDisplaySettings();
  void showChatPrefs(chatPrefOptions const& options);
  void showFindPlayer(bool join);
  void showStats(std::string const& game, std::string const& player);
  // What the lobby dialogs made for this object call.
  lobbyDialogOwner const* dialogOwner() const { return &dialogOwner_; }
  // Answers of the dialogs.
  void createGroup(std::string const& name, bool isPrivate, int capacity);
  void answerJoinRequest(std::string const& group, std::string const& user, bool yes);
  void joinPlayer(std::string const& name, bool join, bool observe);
  void sendChatMode(int mode);
  // Answers the server's confirmation question with the text and the code
  // it sent (which is then dropped).
  void sendConfirmation(std::string const& text);
  int chatMode() const { return chatMode_; }
  std::vector<lobbyDlg*> const& dialogs() const { return dialogs_.all(); }
  // The open dialog of that class, or null.
  template <typename Dialog>
  Dialog* openDialog() const {
    return dialogs_.find<Dialog>();
  }
  // Closes the open dialog of that class, if any.
  template <typename Dialog>
  void closeDialog() {
    dialogs_.close<Dialog>();
  }
  // Loads the game module and hands it the game entry record.
  void startGame(std::string const& moduleName, std::string const& serverName);
  // The game module's services reach the object through here.
  gameInfo& info() { return host_.info(); }
  void setStartError(char const* text) { host_.setStartError(text); }
  bool setGameStatus(int value) {
    host_.setGameStatus(value);
    return true;
  }
  int gameStatus() const { return host_.gameStatus(); }
  gameClient* game() const { return host_.game(); }
  // The title of the game last started from the table.
  std::string const& chosenTitle() const { return chosenTitle_; }

  bool systemMessageOpen() const { return dialogs_.systemMessageOpen(); }
  // The window's controls go dead and the login starts over shortly.
  void changePlayer();
  void noteUserActivity();
  // The restart timer's step: waits while a system message is open,
  // otherwise replaces this object by a new login. True once it acted.
  bool restartStep();

  std::string const& userName() const { return userName_; }
  bool online() const { return online_; }
  bool loggedIn() const { return loggedIn_; }
  std::vector<lobbyGame> const& games() const { return games_; }
  // The games of the table the player has a button for that are not
  // hidden.
  int visibleGames() const { return visibleGames_; }
  lobbyControls* window() const { return window_; }

 private:
  // What the parts this object owns call back.
  lobbyWindowOwner makeWindowOwner();
  lobbyDialogOwner makeDialogOwner();
  downloadOwner makeDownloadOwner();
  gameHostOwner makeHostOwner();
  // For the downloads and the game host.
  void lockWindow(bool locked);
  void sendGameRequest(gameRequest const& request);
  void openDownloadDialog(std::string const* text);
  void gameRunning();
  void gameEnded();

  void sendLogin();
  bool onGameList(void const* record);
  // False when the game's button archive is missing (it is fetched).
  bool makeGameButton(lobbyGame const& game, int n, captionFont const& captions);
  void showJoinRequest(std::string const& group, std::string const& user);
  void showPlayerList(std::string const& text);
  void showFoundPlayer(std::string const& message, std::string const& name);
  void showStatsPage(std::string const& page);
  // Online only: the pictures shown while the link is made (until it is
  // reported up or the game table comes) and while logging in (until the
  // game table comes).
  void showConnectingPicture();
  void showLoggingInPicture();
  void hideConnectingPicture();
  void hideLoggingInPicture();
  void noLostText();
  bool directStart() const { return directStart_; }
  void onGameServer(int id, void const* record);
  void onFindAnswer(std::string const& name, std::string const& location, bool practice);
  void onLinkStatus(bool up);
  void reconnectByName(std::string const& server, Connection3* conn, unsigned long routingId);
  void switchToOnline(std::string const& host, std::string const& port);
  void onChallenge(void const* record);
  void greetPlayer();
  void addLobbyLine(std::string const& sender, std::string const& text, bool red, bool green);
  void redLine(std::string const& text) { addLobbyLine("", text, true, false); }
  void startTimer(qSh::qTimer*& slot, uint32_t period, bool cyclic, void (Client::*action)());
  void stopTimer(qSh::qTimer*& slot);
  void keepAlive();
  // Online: the next connection goes to a new name server (the online
  // networking library is loaded afresh to read it) and its login carries
  // the location's text.
  void switchServer(serverLocation const& location);
  void restartTick();
  void reconnectNow();
  void restoreKeptChat();
  void closeWindow();

  std::string userName_;
  std::string password_;  // keys the confirmation codes; never sent, logged or shown
  std::string connectionPassword_;  // what every connection carries (a setting)
  bool online_;
  std::optional<std::string> gameName_;
  std::string migrationText_;  // sent once, in the next login
  // Reconnecting by the server's name: a seat was taken (joinPlayer), and
  // the connection was moved once already.
  bool seatTaken_ = false, reconnectedByName_ = false;
  bool connectFailed_ = false;
  bool loggedIn_ = false;
  // The window's lobby chat came back from a game with its welcome.
  bool welcomeKept_ = false;
  std::unique_ptr<MessageFactory> factory_;
  Connection3* connection_ = nullptr;
  unsigned long routingId_ = 0;
  lobbyControls* window_ = nullptr;
  std::vector<lobbyGame> games_;
  bool hasGameTable_ = false;
  int visibleGames_ = 0;
  bool directStart_ = false;
  int groupState_ = 0;
  bool leader_ = false;
  std::string groupName_;
  int chatMode_ = 1;
  unsigned long nextListItem_ = 1;
  int requestedGame_ = -1;
  std::string chosenTitle_;
  openDialogs dialogs_{[this] { noteUserActivity(); }};
  lobbyDialogOwner dialogOwner_ = makeDialogOwner();
  uint32_t keepAliveCounter_ = 0;
  uint32_t lastUserAction_ = 0;
  uint32_t version_ = 0;  // packed major, minor, revision and build
  confirmationCode confirmation_;

  lobbyDownloads downloads_{makeDownloadOwner()};

  // The game: the label of the one being asked for, and its host.
  std::string gameLabel_;
  gameHost host_{makeHostOwner()};

  static constexpr unsigned long kConnectingId = 1234, kLoggingInId = 1235;
  qSh::qSprite* connectingPicture_ = nullptr;
  qSh::qSprite* loggingInPicture_ = nullptr;

  qSh::qTimer* keepAliveTimer_ = nullptr;
  qSh::qTimer* restartTimer_ = nullptr;
  qSh::qTimer* reconnectTimer_ = nullptr;
  qSh::qTimer* groupFixupTimer_ = nullptr;
  void groupFixup() { setGroupState(0); }
};

// The networking library the lobby connection object loaded, kept while a
// game runs; null when none is loaded.
qSh::qModule*& netModule();

}  // namespace lobbyClientNS
