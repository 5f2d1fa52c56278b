#include "lobbyClient.h"

#include <strings.h>

#include <utility>

#include "chatPane.h"
#include "gameServices.h"
#include "lobbyArchives.h"
#include "lobbyDialogs.h"
#include "lobbyControls.h"
#include "login.h"
#include "memberTimer.h"
#include "panelFrames.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qModule.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "reservations.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr char kLobbyServer[] = "hallhost3", kOnlineLobbyServer[] = "hallhost";
constexpr char kNetworking[] = "wirlo", kOnlineNetworking[] = "wirloOL";
constexpr uint32_t kBuild = 9;
// The platform the login names only chooses how the lobby server names
// the lobby's update packages: platform 1's carry no suffix, as the full
// package the lobby falls back to does, and as this system's packages are
// named.
constexpr uint16_t kPlatform = 1;
constexpr std::size_t kLongestCredential = 255;
constexpr char kAuthenticationFailure[] = "Authentication Failure:";
constexpr int kConnectingEntry = 1, kLoggingInEntry = 4;

// Program-wide: one automatic download of fresh server locations per run
// (the login fetches them, shell().downloadLocations), and whether the
// server announced the end of the link itself.
struct linkFlags {
  bool locationDownloadTried = false;
  bool noLostText = false;
};
linkFlags& flags() {
  static linkFlags state;
  return state;
}

bool startsWith(std::string const& s, char const* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

qSh::qModule*& netModule() {
  static qSh::qModule* module = nullptr;
  return module;
}

std::string connectionPassword() {
  char const* value =
      qSh::qApp::app->getProfileString(settings::kSection, "connectionPassword", kDefaultConnectionPassword);
  return value ? value : kDefaultConnectionPassword;
}

Client::Client(std::string const& userName, std::string const& password, bool online,
               std::optional<std::string> gameName)
    : userName_(userName.substr(0, kLongestCredential)),
      password_(password.substr(0, kLongestCredential)),
      connectionPassword_(connectionPassword()),
      online_(online),
      gameName_(std::move(gameName)),
      factory_(new MessageFactory(lobbyMessages())) {
  directStart_ = gameName_.has_value() || !shell().args.reservation.empty();
  qSh::qModule::qVersion v = qSh::qApp::app->getAppModule()->getVersion();
  version_ = uint32_t(v.major) << 24 | uint32_t(v.minor) << 16 | uint32_t(v.third) << 8 | kBuild;
  if (!netModule()) connectFailed_ = !connect(online);
  startTimer(keepAliveTimer_, kKeepAliveMs, true, &Client::keepAlive);
  noteUserActivity();
}

// The parts this object owns reach it through these records only.
lobbyWindowOwner Client::makeWindowOwner() {
  return {
      .noteUserActivity = [this] { noteUserActivity(); },
      .userName = [this]() -> std::string const& { return userName_; },
      .games = [this]() -> std::vector<lobbyGame> const& { return games_; },
      .hasGameTable = [this] { return hasGameTable_; },
      .groupState = [this] { return groupState_; },
      .leader = [this] { return leader_; },
      .groupName = [this]() -> std::string const& { return groupName_; },
      .connected = [this] { return connected(); },
      .sendToLobby = [this](int id, void const* record) { sendToLobby(id, record); },
      .goToGame = [this](uint32_t index, std::string const& label) { return goToGame(index, label); },
      .requestGameName = [this](int index) { requestGameName(index); },
      .setGroupState = [this](int state) { setGroupState(state); },
      .showLobbyHelp = [this](std::string const& file, int topic) { showLobbyHelp(file, topic); },
      .showStats = [this](std::string const& game, std::string const& player) { showStats(game, player); },
      .showDisplaySettings = [this] { showDisplaySettings(); },
      .showChatPrefs = [this] { showChatPrefs({}); },
      .showCreateGroup = [this] { showCreateGroup(); },
      .showAboutBox = [this] { showAboutBox(); },
      .showFindPlayer = [this](bool join) { showFindPlayer(join); },
      .changePlayer = [this] { changePlayer(); },
      .quit = [this] { quit(); },
  };
}

lobbyDialogOwner Client::makeDialogOwner() {
  return {
      .dialogs = dialogs_,
      .connected = [this] { return connected(); },
      .gameRuns = [this] { return game() != nullptr; },
      .sendToLobby = [this](int id, void const* record) { sendToLobby(id, record); },
      .userName = [this]() -> std::string const& { return userName_; },
      .chatMode = [this] { return chatMode_; },
      .showStats = [this](std::string const& game, std::string const& player) { showStats(game, player); },
      .showText = [this](std::string const& text) { showText(text); },
      .quit = [this] { quit(); },
      .createGroup = [this](std::string const& name, bool isPrivate,
                            int capacity) { createGroup(name, isPrivate, capacity); },
      .answerJoinRequest = [this](std::string const& group, std::string const& user,
                                  bool yes) { answerJoinRequest(group, user, yes); },
      .joinPlayer = [this](std::string const& name, bool join, bool observe) { joinPlayer(name, join, observe); },
      .sendChatMode = [this](int mode) { sendChatMode(mode); },
      .sendConfirmation = [this](std::string const& text) { sendConfirmation(text); },
      .reconnectSoon = [this] { reconnectSoon(); },
  };
}

downloadOwner Client::makeDownloadOwner() {
  return {
      .dialogs = dialogs_,
      .noteUserActivity = [this] { noteUserActivity(); },
      .connected = [this] { return connected(); },
      .sendToLobby = [this](int id, void const* record) { sendToLobby(id, record); },
      .showText = [this](std::string const& text) { showText(text); },
      .lockWindow = [this](bool locked) { lockWindow(locked); },
      .changePlayer = [this] { changePlayer(); },
      .quit = [this] { quit(); },
      .sendGameRequest = [this](gameRequest const& request) { sendGameRequest(request); },
      .startGame = [this](std::string const& moduleName,
                          std::string const& serverName) { startGame(moduleName, serverName); },
      .openDownloadDialog = [this](std::string const* text) { openDownloadDialog(text); },
  };
}

gameHostOwner Client::makeHostOwner() {
  return {
      .listener = *this,
      .dialogs = dialogs_,
      .showText = [this](std::string const& text) { showText(text); },
      .lockWindow = [this](bool locked) { lockWindow(locked); },
      .gameRunning = [this] { gameRunning(); },
      .gameEnded = [this] { gameEnded(); },
  };
}

Client::~Client() {
  shell().pendingServer.reset();
  forgetReservation(userName_, true);
  downloads_.stop();  // no download reaches this object from here on
  host_.stopStartTimer();
  for (qSh::qTimer** slot : {&restartTimer_, &reconnectTimer_, &keepAliveTimer_, &groupFixupTimer_}) stopTimer(*slot);
  dialogs_.closeSystemMessage();
  hideConnectingPicture();
  hideLoggingInPicture();
  host_.end();
  closeWindow();
  dialogs_.closeAll();

  shellState& s = shell();
  if (s.client == this) setClient(nullptr);
  unloadNet(true);
  if (!s.restartPending) releaseFallbackModule();
  if (!s.restartPending && !s.quitting) {
    quitLobby();
    qSh::qApp::app->shutdown(0);
  }
}

void Client::startTimer(qSh::qTimer*& slot, uint32_t period, bool cyclic, void (Client::*action)()) {
  memberTimer<Client>::start(*this, slot, period, cyclic, action);
}

void Client::stopTimer(qSh::qTimer*& slot) { memberTimer<Client>::stop(slot); }

void Client::closeWindow() {
  if (lobbyControls* window = window_) {
    window_ = nullptr;
    delete window;
  }
}

bool Client::connect(bool online) {
  unloadNet(false);
  noteUserActivity();
  if (visibleGames() == 1) {
    changePlayer();
    return false;
  }
  window_ = new lobbyControls(userName_, online, makeWindowOwner(), directStart());
  restoreKeptChat();
  online_ = online;
  if (std::optional<serverLocation>& next = shell().pendingServer; next && online) {
    serverLocation location = std::move(*next);
    next.reset();
    switchServer(location);
  }
  qSh::qModule*& net = netModule();
  if (!net) net = qSh::qModule::load(online ? kOnlineNetworking : kNetworking);
  if (!net) return false;
  auto make = reinterpret_cast<NewConnection3Fn>(net->getEntryPoint("newConnection3"));
  Connection3* conn = make ? make() : nullptr;
  if (!conn) return false;
  connection_ = conn;
  seatTaken_ = reconnectedByName_ = false;
  keepReservation(false);
  conn->setUserName(userName_.c_str());
  conn->setPassword(connectionPassword_.c_str());
  showConnectingPicture();
  conn->connect(online ? kOnlineLobbyServer : kLobbyServer, this, factory_.get(), this, Connection3::connDefault, 0);
  return true;
}

void Client::switchServer(serverLocation const& location) {
  if (Connection3* conn = connection_) {
    connection_ = nullptr;
    conn->disconnect(routingId_);
    delete conn;
  }
  if (qSh::qModule*& net = netModule()) {
    if (auto cleanup = reinterpret_cast<CleanupFn>(net->getEntryPoint("Cleanup"))) cleanup();
    net->release();
    net = nullptr;
  }
  writeConfigFile(location.host, location.port);
  netModule() = qSh::qModule::load(kOnlineNetworking);
  migrationText_ = location.migrationText;
}

void Client::unloadNet(bool release) {
  host_.stopStartTimer();
  // The group and the chosen game belonged to the link that ends here: the
  // next login starts outside any group, and a game the server starts
  // later takes its own label.
  groupState_ = 0;
  leader_ = false;
  if (window_) gameLabel_.clear();
  closeWindow();
  if (Connection3* conn = connection_) {
    connection_ = nullptr;
    conn->disconnect(routingId_);
    delete conn;
  }
  loggedIn_ = false;
  qSh::qModule*& net = netModule();
  if (release && net) {
    if (auto cleanup = reinterpret_cast<CleanupFn>(net->getEntryPoint("Cleanup"))) cleanup();
    net->release();
    net = nullptr;
  }
}

// ------------------------------------------------------------ the link

void Client::onConnect(Connection3* conn, unsigned long routingId, std::string*) {
  if (conn != connection_) return;
  routingId_ = routingId;
  std::string& given = shell().args.reservation;
  if (!given.empty()) {
    saveReservation(given, userName_);
    given.clear();
  } else if (online_ && keptReservation().empty()) {
    keptReservation() = loadReservation(userName_);
  }
  games_.clear();
  visibleGames_ = 0;
  sendLogin();
  showLoggingInPicture();
}

void Client::sendLogin() {
  commandLineValues const& args = shell().args;
  // The player's password is not part of the login: it only keys the
  // answers to the server's confirmation codes. The fields after the
  // platform are, in wire order, the reservation text, the migration text
  // and the two login texts of the command line.
  LobbyLogin4 login{0,
                    userName_.c_str(),
                    false,
                    version_,
                    kPlatform,
                    keptReservation().c_str(),
                    migrationText_.c_str(),
                    args.loginTextK.c_str(),
                    args.loginTextM.c_str()};
  connection_->sendMessage(msgid::LobbyLogin4, &login, routingId_);
  migrationText_.clear();
}

void Client::onConnectFailed(int code) {
  linkFlags& link = flags();
  keepReservation(true);
  char const* message;
  if (code == 3 || code == 4) {
    message = linkTexts::kWrongCredentials;
  } else if (link.locationDownloadTried || !online_) {
    message = linkTexts::kStillNotFound;
  } else {
    link.locationDownloadTried = shell().downloadLocations = true;
    message = linkTexts::kNotFound;
  }
  showText(message);
  changePlayer();
  if (Connection3* conn = connection_) {
    connection_ = nullptr;
    delete conn;
  }
}

void Client::onDisconnect(int, Connection3* conn, unsigned long routingId) {
  if (conn != connection_ || !conn) return;
  connection_ = nullptr;
  conn->disconnect(routingId);
  delete conn;
  loggedIn_ = false;
  if (!flags().noLostText) showText(linkTexts::kLost);
  changePlayer();
}

void Client::onStringMessage(std::string* bytes, Connection3*, unsigned long) {
  if (!bytes) return;
  // A raw text ends at its first NUL, if any.
  std::string message(bytes->c_str());
  if (startsWith(message, "~!m") || startsWith(message, "~!$")) {
    addLobbyLine("", message.substr(3), message[2] == '$', false);
    return;
  }
  bool released = startsWith(message, "~!@");
  if (released) message.erase(0, 3);
  showText(message);
  if (!window_) return;
  if (released) window_->setLocked(false);
  if (startsWith(message, kAuthenticationFailure)) {
    window_->setLocked(true);
    window_->enableMenuButtons(false);
    window_->setControlsEnabled(false, 0, false);
  }
}

void Client::showText(std::string const& message) {
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new systemMessage(*archive, message, &dialogs_);
}

void Client::lockWindow(bool locked) {
  if (window_) window_->setLocked(locked);
}

void Client::changePlayer() {
  if (window_) window_->setControlsEnabled(false, 0, false);
  startTimer(restartTimer_, kRestartMs, true, &Client::restartTick);
}

void Client::setGroupState(int state) {
  groupState_ = state;
  leader_ = false;
  if (state == 2) startTimer(groupFixupTimer_, kGroupFixupMs, false, &Client::groupFixup);
  else stopTimer(groupFixupTimer_);
  if (window_) window_->setGroupState(state, false);
}

void Client::noLostText() { flags().noLostText = true; }

// The shell ends the program when the event comes round, outside the
// window's own handlers.
void Client::quit() { qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evQuit), nullptr)); }

// The player list and the download progress hold the lobby: no request
// goes out while either is open.
void Client::requestGameName(int index) {
  if (openDialog<dlProgress>() || openDialog<listPlayersDlg>()) return;
  LobbyGameNameRequest request{uint32_t(index)};
  sendToLobby(msgid::LobbyGameNameRequest, &request);
}

namespace {

// A picture of the lobby's tiles centred on the display; null when the
// archive or its entry is missing.
qSh::qSprite* showCentredPicture(int entry, unsigned long id, short priority) {
  qSh::qDisplay* display = qSh::qApp::display;
  display->setBgColor(qSh::qColorSpec(0xFF000000u));
  std::unique_ptr<qSh::qSuitCase> tiles = openLobbyArchive(kTilesArchive);
  qSh::qBitmap* picture = loadPicture(tiles.get(), entry);
  if (!picture) return nullptr;
  auto* sprite = new qSh::qSprite(id, picture);
  picture->release();
  qSh::qRect<short> port = display->getPortRect();
  qSh::qSize<short> size = sprite->getSize();
  sprite->setPosition({short(port.left() + (port.width() - size.width()) / 2),
                       short(port.top() + (port.height() - size.height()) / 2)});
  sprite->setPriority(priority);
  sprite->setParent(display);
  sprite->setVisible(true);
  display->scheduleUpdate(true);
  return sprite;
}

void dropPicture(qSh::qSprite*& picture) {
  delete std::exchange(picture, nullptr);
  if (qSh::qApp::display) qSh::qApp::display->scheduleUpdate(true);
}

}  // namespace

// The pictures show while an online link is being made and the player
// logged in; the stand-alone lobby connects at once and shows the black
// background alone.
void Client::showConnectingPicture() {
  if (!online_) return qSh::qApp::display->setBgColor(qSh::qColorSpec(0xFF000000u));
  if (!connectingPicture_) connectingPicture_ = showCentredPicture(kConnectingEntry, kConnectingId, 1000);
}

void Client::showLoggingInPicture() {
  if (!online_) return qSh::qApp::display->setBgColor(qSh::qColorSpec(0xFF000000u));
  if (!loggingInPicture_) loggingInPicture_ = showCentredPicture(kLoggingInEntry, kLoggingInId, 4001);
}

void Client::hideConnectingPicture() { dropPicture(connectingPicture_); }

void Client::hideLoggingInPicture() { dropPicture(loggingInPicture_); }

void Client::noteUserActivity() { lastUserAction_ = qSh::qTimer::getCurTime(); }

void Client::restartTick() { restartStep(); }

bool Client::restartStep() {
  if (dialogs_.systemMessageOpen()) return false;
  stopTimer(restartTimer_);
  shell().restartPending = true;
  delete this;
  mainStart();
  return true;
}

void Client::keepAlive() {
  if (!connection_) return;
  LobbyKeepAlive alive{keepAliveCounter_++};
  connection_->sendMessage(msgid::LobbyKeepAlive, &alive, routingId_);
}

// ------------------------------------------------------------ the game

void Client::startGame(std::string const& moduleName, std::string const& serverName) {
  host_.start(
      moduleName,
      gameSeat{netModule(), userName_, connectionPassword_, serverName, gameLabel_, online_, visibleGames() == 1},
      lobbyGameServices());
}

// The game runs: the lobby's own connection closes and its window goes,
// the networking library stays loaded for the game.
void Client::gameRunning() {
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
  host_.onGameClosed(closed);
}

// A kept seat lets the player choose; a server move the game announced is
// told first.
void Client::gameEnded() {
  bool moving = online_ && shell().pendingServer.has_value();
  bool seatKept = !keptReservation().empty() && !shell().pendingServer;
  std::unique_ptr<qSh::qSuitCase> archive = seatKept || moving ? lobbyDialogSuitcase() : nullptr;
  if (archive && seatKept) new askReconnectDlg(*archive, &dialogOwner_);
  else if (archive) new tellMigrateDlg(true, *archive, &dialogOwner_);
  else reconnectSoon();
  // The game's screen is gone: the link's picture stands behind the
  // question and the wait for the lobby. The one game of a table of one
  // goes back to the login instead.
  if (visibleGames() != 1) showConnectingPicture();
}

void Client::onReconnect() {
  if (qSh::qApp::app) qSh::qApp::app->writeLog("Client::onReconnect() not implemented.");
}

void Client::reconnectNow() { connect(online_); }

void Client::reconnectSoon() {
  startTimer(reconnectTimer_, online_ ? kOnlineReconnectMs : kStandAloneReconnectMs, false, &Client::reconnectNow);
}

}  // namespace lobbyClientNS
