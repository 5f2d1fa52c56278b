#include "server.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "qApp.h"
#include "qFileSystem.h"

#include "MessageFactory.h"
#include "aboutBox.h"
#include "dbListener.h"
#include "gameHandler.h"
#include "messageRecords.h"
#include "miniGameMeterStore.h"
#include "progressiveClocks.h"
#include "savedFile.h"
#include "screenNames.h"
#include "SlotsMachine.h"
#include "programFiles.h"
#include "serverLog.h"
#include "slotsPlayer.h"

namespace reelhostNS {

Server* theServer = nullptr;

namespace {

constexpr uint32_t kLoginTimeMs = 10000;
constexpr uint32_t kRefuseTimeMs = 5000;
constexpr uint32_t kNoticeTimeMs = 30000;
constexpr uint32_t kSeatInfoTimeMs = 5000;
constexpr uint32_t kKickTimeMs = 10000;
constexpr uint32_t kExtendedWaitMs = 90000;
constexpr uint32_t kPingIntervalMs = 300000;
constexpr uint32_t kPingAnswerMs = 20000;
constexpr uint32_t kVersionCheckMs = 5000;
constexpr char kPlaceholderName[] = "ploxe";
constexpr char kProxyIdentification[] = "ZEBRAHOOD";  // 9 letters and the NUL

uint32_t nowMs() { return qSh::qTimer::getCurTime(); }

// A deadline of 0 means none, so a computed deadline never is 0.
uint32_t deadlineIn(uint32_t ms) {
  uint32_t due = nowMs() + ms;
  return due == 0 ? 1 : due;
}

// The earlier of two deadlines, where 0 is none.
uint32_t earlierDeadline(uint32_t a, uint32_t b) {
  if (a == 0 || b == 0) return a | b;
  return int32_t(a - b) < 0 ? a : b;
}

bool hasCome(uint32_t time, uint32_t now) { return time != 0 && int32_t(time - now) <= 0; }

const char* text(const char* s) { return s ? s : ""; }

// Who went, for the operator's log beside the console's fixed line: a
// player by name, the lobby server's connection, or one that closed before
// it logged in.
std::string closedConnectionText(SlotsPlayer const* player) {
  if (!player) return "A connection closed that had no user record";
  if (player->flags & SlotsPlayer::kLobbyServer) return "The lobby server's connection closed";
  if (player->flags & SlotsPlayer::kProxy) return "A proxy's connection closed";
  if (player->refused) return "A refused connection closed";
  if (player->userName().empty()) return "A connection closed before it logged in";
  return "\"" + player->userName() + "\" disconnected";
}

// A file in the way of a save is told when the server starts, before any
// player's money depends on the save; each failed save is logged as well.
void reportSavesThatCannotSucceed(std::string const& folder) {
  for (std::string_view file : programFiles::kServerOwnFiles)
    if (std::optional<std::string> why = whySavesCannotSucceed(folder + "/" + std::string(file)))
      VurozirIvo::serverLog("ERROR: %s: the game server saves nothing there until it is moved away", why->c_str());
}

}  // namespace

class Server::HeartbeatTimer : public qSh::qTimer {
 public:
  HeartbeatTimer() : qTimer(1000, true, nullptr) {}
  void timerPopped(uint32_t now) override {
    if (!theServer) return;
    try {
      theServer->heartbeat(now);
    } catch (...) {
      // A failed pass must not stop the heartbeat.
    }
  }
};

class Server::VersionCheckTimer : public qSh::qTimer {
 public:
  VersionCheckTimer(Connection3* conn, unsigned long routingId)
      : qTimer(kVersionCheckMs, false, conn), routingId_(routingId) {}
  void timerPopped(uint32_t) override {
    if (theServer) theServer->versionCheckExpired(static_cast<Connection3*>(getUserData()), routingId_);
  }

 private:
  unsigned long routingId_;
};

ServerOptions moduleServerOptions() {
  ServerOptions options;
  qSh::qApp& app = *qSh::qApp::app;
  options.listenName = VurozirIvo::resolveServerName("reelhost");
  options.listenPassword = app.getProfileString("reelhost", "listenPassword", "FernMoss");
  options.lobbyPassword = app.getProfileString("reelhost", "lobbyPassword", "RizoDive");
  options.dataFolder =
      app.getFileSystem().toNativePath(app.getAppSupportDir().getFullPath()) + "/" + programFiles::kServerDataFolder;
  // A fixed seed makes a run repeatable (the test client uses it).
  const char* seed = std::getenv("KESTOVAR_REELHOST_SEED");
  options.randomSeed = seed ? uint32_t(std::strtoul(seed, nullptr, 10)) : qSh::qTimer::getCurTime();
  options.screenNamesOn = VurozirIvo::readScreenNameOption();
  options.presetSpins = app.getProfileInt("reelhost", "presetSpins", 0) != 0;
  return options;
}

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      database_(options_.dataFolder + "/" + programFiles::kPlayerDatabaseFile),
      registry_(options_.screenNamesOn) {
  // Players leave in any number between heartbeats; the file is written
  // once a heartbeat for all of them.
  database_.setDeferredWrites(true);
  try {
    listener_ = Connection3::newConnection();
    if (!listener_) throw std::bad_alloc();
    listener_->setUserName("#");
    listener_->setPassword(options_.listenPassword.c_str());
    addConnection(listener_);
    factory_ = new MessageFactory(reelhostMessages());
    listener_->listen(options_.listenName.c_str(), this, Connection3::connDefault, factory_, this);
    heartbeat_ = new HeartbeatTimer();
    dbLink_ = std::make_unique<DbListener>();
  } catch (...) {
    release();
    throw;
  }
  // What saves cut short by a crash left behind.
  removeStaleTemporaries(options_.dataFolder, programFiles::kServerOwnFiles);
  setMiniGameMeterFolder(options_.dataFolder);
  startMachineRandom(options_.randomSeed);
  loadProgressiveClocks(options_.dataFolder + "/" + programFiles::kProgressiveClocksFile, currentTime());
  // After the loads: a meter file that does not read is already kept aside.
  reportSavesThatCannotSucceed(options_.dataFolder);
  theServer = this;
}

Server::~Server() {
  if (theServer == this) theServer = nullptr;
  // The boxes' code lives in this module, which may be unloaded next.
  showAboutBox(false);
  release();
  stopMachineRandom();
}

void Server::release() {
  if (heartbeat_) heartbeat_->cancel();
  heartbeat_ = nullptr;
  // Peers are told as their connections go; players are saved as they go.
  connections_.deleteAllConnections();
  versionCheckPending_.clear();
  versionMessages_.clear();
  lobbyConnection_ = nullptr;
  registry_.removeAll();
  database_.flush();
  flushProgressiveClocks();
  flushMiniGameMeters();
  setMiniGameMeterFolder("");
  dbLink_.reset();
  delete factory_;
  factory_ = nullptr;
}

// --- connections -----------------------------------------------------------

void Server::addConnection(Connection3* conn) { connections_.addConnection(conn); }

// Disconnects and deletes the connection.
void Server::removeConnection(Connection3* conn) {
  if (!ownsConnection(conn)) return;
  versionCheckPending_.erase(conn);
  versionMessages_.erase(conn);
  if (conn == lobbyConnection_) lobbyConnection_ = nullptr;
  connections_.removeConnection(conn);
}

void Server::sendText(Connection3* conn, std::string const& message) {
  if (!conn) return;
  std::string bytes = message;
  conn->sendMessage(&bytes, false);
}

void Server::drop(Connection3* conn, unsigned long routingId) {
  conn->disconnect(routingId);
  onDisconnect(0, conn, routingId);
}

SlotsPlayer* Server::createPlayer(std::string name, std::string key, Connection3* conn, unsigned long routingId) {
  return registry_.add(
      std::make_unique<SlotsPlayer>(std::move(name), std::move(key), &database_, conn, routingId, this), true);
}

void Server::removePlayer(SlotsPlayer* player) {
  leaveGroup(player, false);
  registry_.remove(player);
}

// The user of the route is the one refused; a placeholder stands in only
// when the route has none, so no second record ever shares the route.
void Server::refuse(Connection3* conn, unsigned long routingId, std::string const& message) {
  if (!conn) return;
  SlotsNoticeText notice{message.c_str(), true};
  conn->sendMessage(msgid::SlotsNoticeText, &notice, routingId);
  SlotsPlayer* refused = registry_.findByRoute(conn, routingId);
  if (!refused) refused = createPlayer(kPlaceholderName, kPlaceholderName, conn, routingId);
  refused->flags |= SlotsPlayer::kDisconnectPending;
  startDeadline(refused, kRefuseTimeMs);
  refused->refused = true;
}

void Server::notifyAndDrop(SlotsPlayer* player, std::string const& message) {
  if (!player->connection()) return;
  SlotsNoticeText notice{message.c_str(), true};
  player->send(msgid::SlotsNoticeText, &notice);
  player->flags |= SlotsPlayer::kDisconnectPending;
  startDeadline(player, kNoticeTimeMs);
  quietLeave(player);
}

void Server::onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) {
  if (routingId == 0) {
    addConnection(conn);
  } else {
    SlotsPlayer* own = registry_.findByRoute(conn, 0);
    if (!own || !(own->flags & SlotsPlayer::kProxy)) {
      VurozirIvo::serverLog("Dropping a malicious user impersonating a proxy");
      drop(conn, 0);
      return;
    }
  }
  SlotsPlayer* placeholder = createPlayer("", "", conn, routingId);
  placeholder->flags = SlotsPlayer::kDisconnectPending;
  startDeadline(placeholder, kLoginTimeMs);
  if (remoteAddress) placeholder->address = *remoteAddress;
  versionCheckPending_[conn] = true;
  versionMessages_[conn] = 0;
}

void Server::onConnectFailed(int) {}

void Server::onDisconnect(int, Connection3* conn, unsigned long routingId) {
  if (conn == lobbyConnection_) lobbyConnection_ = nullptr;
  SlotsPlayer* player = registry_.findByRoute(conn, routingId);
  VurozirIvo::serverConsole("** reelhost: Connection was dropped!\n");
  VurozirIvo::serverLog("%s", closedConnectionText(player).c_str());
  bool wasProxy = false;
  if (!player) {
    VurozirIvo::serverLog("WARNING: no user record found for connection %X (%d)", unsigned(uintptr_t(conn)), int(routingId));
  } else {
    wasProxy = (player->flags & SlotsPlayer::kProxy) != 0;
    removePlayer(player);
    if (registry_.countedUsers() == 0) qNetUtils::clientsDisconnected(options_.listenName.c_str());
  }
  if (routingId != 0) return;
  // The connection object is deleted below: no user may keep pointing at
  // it. Those are a proxy's users, and on any other connection none.
  int dropped = 0;
  for (SlotsPlayer* other : registry_.usersOf(conn)) {
    if (!registry_.contains(other)) continue;
    removePlayer(other);
    ++dropped;
  }
  if (wasProxy && dropped > 0) VurozirIvo::serverLog("WARNING: dropped %i users due to failed proxy server", dropped);
  if (dropped > 0 && registry_.countedUsers() == 0) qNetUtils::clientsDisconnected(options_.listenName.c_str());
  removeConnection(conn);
}

void Server::onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) {
  if (!bytes) return;
  bool isProxyName = bytes->size() >= sizeof kProxyIdentification &&
                     std::memcmp(bytes->data(), kProxyIdentification, sizeof kProxyIdentification) == 0;
  if (isProxyName && routingId == 0) {
    if (conn->isConnectionSafe()) {
      // Only the placeholder of a connection that has neither logged in nor
      // been refused becomes a proxy, once: a player cannot shed its
      // pending drop or its place in the user count this way.
      SlotsPlayer* own = registry_.findByRoute(conn, 0);
      if (own && own->userName().empty() && !own->refused && !(own->flags & SlotsPlayer::kProxy)) {
        registry_.setCounted(own, false);
        own->flags = SlotsPlayer::kProxy;
      } else {
        VurozirIvo::serverLog("Ignoring a proxy identification from connection %X", unsigned(uintptr_t(conn)));
      }
    } else {
      drop(conn, 0);
      VurozirIvo::serverConsole("** reelhost: got %s from unsafe connection!\n", kProxyIdentification);
    }
    return;
  }
  VurozirIvo::serverConsole("** reelhost: Got an unexpected string message \"%s\"!\n", bytes->c_str());
}

// --- messages --------------------------------------------------------------

bool Server::onMessage(int id, void* record, Connection3* conn, unsigned long routingId) {
  switch (id) {
    case msgid::HostSquelch:
    case msgid::HostKick:
    case msgid::HostSystemChat:
    case msgid::HostPrivateText:
    case msgid::HostCommandResult:
    case msgid::HostExtendWait:
      // Only the lobby server, over the connection of its seat requests, may send these.
      if (conn == lobbyConnection_ && conn->isConnectionSafe()) onHostMessage(id, record, conn);
      return true;
    case msgid::LobbyUserInfo:
      onLobbyUserInfo(conn, routingId, *static_cast<LobbyUserInfo*>(record));
      return true;
    case msgid::SlotsPing:
      if (SlotsPlayer* player = registry_.findByRoute(conn, routingId)) player->flags &= ~SlotsPlayer::kPingPending;
      return true;
    case msgid::SlotsUser:
      onUser(conn, routingId, static_cast<SlotsUser*>(record)->userName);
      return true;
    case msgid::SlotsUser3:
      onUser3(conn, routingId, *static_cast<SlotsUser3*>(record));
      return true;
    case msgid::SlotsMsg8004: {
      auto* msg = static_cast<SlotsMsg8004*>(record);
      SlotsPlayer* player = registry_.findByRoute(conn, routingId);
      if (player && player->isPlaying() && player->userName() == text(msg->userName) && dbLink_)
        dbLink_->requestUser(player->userName(), msg->value);
      return true;
    }
    case msgid::SlotsChat:
      onChat(conn, routingId, *static_cast<SlotsChat*>(record));
      return true;
    case msgid::SlotsGroupChat:
      onGroupChat(conn, *static_cast<SlotsGroupChat*>(record));
      return true;
    case msgid::SlotsProtocolVersion:
      onProtocolVersion(conn, routingId, static_cast<SlotsProtocolVersion*>(record)->protocolVersion);
      return true;
    case msgid::SlotsGroupRequest: {
      auto* msg = static_cast<SlotsGroupRequest*>(record);
      onGroupRequest(conn, routingId, text(msg->groupName), text(msg->text));
      return true;
    }
    case msgid::SlotsShowAbout:
      showAboutBox(static_cast<SlotsShowAbout*>(record)->show);
      return true;
    default:
      return handleGameMessage(*this, id, record, routingId, conn);
  }
}

// --- logins ----------------------------------------------------------------

// A route logs in once. Its placeholder gives way to the login; a route
// that already has a named user, a refused one or a proxy's own route
// takes no second login (a second record on the route would outlive the
// connection).
bool Server::routeMayLogIn(Connection3* conn, unsigned long routingId) {
  SlotsPlayer* current = registry_.findByRoute(conn, routingId);
  if (!current) return true;
  if (!current->userName().empty() || current->refused || (current->flags & SlotsPlayer::kProxy)) return false;
  removePlayer(current);
  return true;
}

void Server::onUser(Connection3* conn, unsigned long routingId, const char* rawName) {
  std::string name = text(rawName);
  SlotsPlayer* current = registry_.findByRoute(conn, routingId);
  if (current && !current->userName().empty() && current == registry_.findByName(name)) {
    userConnects(current);  // the same hello again
    return;
  }
  if (!routeMayLogIn(conn, routingId)) return;
  // One stored player has one live session, whatever screen name it uses.
  SlotsPlayer* player = registry_.findByName(name);
  if (!player) player = registry_.findByUserName(name);
  if (!player) {
    player = createPlayer(name, name, conn, routingId);
    player->flags = SlotsPlayer::kAwaitingSeatInfo;
    startDeadline(player, kSeatInfoTimeMs);
  } else if (!player->connection()) {
    registry_.attach(player, conn, routingId);
    player->flags &= ~(SlotsPlayer::kDisconnectPending | SlotsPlayer::kAwaitingUser);
  } else if (player->connection() != conn || player->routingId() != routingId) {
    refuse(conn, routingId, "You cannot connect to the same game server twice");
    return;
  }
  userConnects(player);
}

void Server::onUser3(Connection3* conn, unsigned long routingId, SlotsUser3 const& msg) {
  std::string userName = text(msg.userName);
  std::string screenName = text(msg.screenName);
  VurozirIvo::serverLog("Got a USER3 message from \"%s\".", userName.c_str());
  if (!routeMayLogIn(conn, routingId)) return;
  SlotsPlayer* player = registry_.findByName(screenName);
  // One stored player has one live session, whatever screen name it uses.
  SlotsPlayer* holder = screenName.empty() ? nullptr : registry_.findByUserName(userName);
  if (!player && holder && holder->connection()) {
    refuse(conn, routingId, "You cannot connect to the same game server twice");
    return;
  }
  if (!player) {
    std::string name;
    if (screenName.empty()) {
      if (!registry_.makeGuestName(name)) {
        refuse(conn, routingId, "Fatal Server Error: Unable to add guest user.");
        return;
      }
    } else if (!registry_.findByName(userName)) {
      name = userName;
    }
    VurozirIvo::serverLog("Creating new user for %s group %s", name.c_str(), text(msg.groupName));
    player = createPlayer(name, screenName, conn, routingId);
    player->seatWithUserName = text(msg.groupName);
    player->seatWithGroupName = text(msg.seatText);
    VurozirIvo::serverLog("Found new user %s (%s), group %s", player->userName().c_str(), player->secondName().c_str(),
                          player->seatWithUserName.empty() ? "(none)" : player->seatWithUserName.c_str());
    if (!player->secondName().empty()) {
      player->flags = SlotsPlayer::kAwaitingSeatInfo;
      startDeadline(player, kSeatInfoTimeMs);
    }
  }
  userConnects(player);
}

void Server::userConnects(SlotsPlayer* player) {
  if (player->flags & SlotsPlayer::kDisconnectPending) return;
  if (player->storedRecordRefused()) {
    // Its money is what the stored record holds, which stays in the file
    // for the operator: the session must not start on the defaults.
    VurozirIvo::serverLog("Refusing %s: the stored record cannot be loaded", player->userName().c_str());
    refuse(player->connection(), player->routingId(),
           "Your saved game could not be read. Please send a message to " + options_.supportAddress + ".");
    return;
  }
  player->flags &= ~SlotsPlayer::kAwaitingUser;
  if (player->isReady()) completeLogin(player);
}

bool Server::isGameClientConnection(Connection3* conn) const {
  for (SlotsPlayer* player : registry_.usersOf(conn))
    if (!player->userName().empty()) return true;
  return false;
}

// The lobby server connects with its own user name and the connection
// password of the settings; nothing else may seat players or send host
// messages.
bool Server::isLobbyLogin(Connection3* conn) const {
  return conn->isConnectionSafe() && options_.lobbyUserName == conn->getUserName() &&
         options_.lobbyPassword == conn->getPassword() && !isGameClientConnection(conn);
}

// The lobby server keeps its connection open for the next seat requests and
// for its host messages, and never logs in as a player: its placeholder is
// neither dropped as a login that never came nor counted or pinged as one.
void Server::keepLobbyConnection(Connection3* conn, unsigned long routingId) {
  lobbyConnection_ = conn;
  SlotsPlayer* own = registry_.findByRoute(conn, routingId);
  if (!own || !own->userName().empty() || own->refused || (own->flags & SlotsPlayer::kLobbyServer)) return;
  registry_.setCounted(own, false);
  own->flags = SlotsPlayer::kLobbyServer;
  own->deadline = 0;
}

void Server::onLobbyUserInfo(Connection3* conn, unsigned long routingId, LobbyUserInfo const& msg) {
  if (!isLobbyLogin(conn)) {
    VurozirIvo::serverLog("Dropping a connection that sent a seat request without the lobby's login");
    drop(conn, 0);
    return;
  }
  keepLobbyConnection(conn, routingId);
  VurozirIvo::serverLog("onLobbyUserInfo()");
  VurozirIvo::serverLog("    seatWithUserName:'%s'", text(msg.seatWithUserName));
  VurozirIvo::serverLog("    seatWithGroupName:'%s'", text(msg.seatWithGroupName));
  VurozirIvo::serverLog("    lobbyGroupName:'%s'", text(msg.lobbyGroupName));
  VurozirIvo::serverLog("    playerCount:%d", int(msg.playerCount));
  for (int i = 0; i < msg.playerCount; ++i) VurozirIvo::serverLog("        playername:'%s'", text(msg.players[i].playername));
  if (msg.reservationID && *msg.reservationID)
    VurozirIvo::serverLog("    reservationID:'%s'", msg.reservationID);
  else
    VurozirIvo::serverLog("    NO reservationID");
  VurozirIvo::serverLog("    privateGame:%d", int(msg.privateGame));
  if (msg.owner && *msg.owner)
    VurozirIvo::serverLog("    owner:'%s'", msg.owner);
  else
    VurozirIvo::serverLog("    no owner");
  VurozirIvo::serverLog("    joiner:%d", int(msg.joiner));
  VurozirIvo::serverLog("    practice:%d", int(msg.practice));
  if (msg.playerCount == 0) return;

  for (int i = 0; i < msg.playerCount; ++i) {
    LobbyUserInfoPlayer const& entry = msg.players[i];
    std::string name = text(entry.playername);
    std::string address = text(entry.address);
    SlotsPlayer* existing = registry_.findByName(name);
    if (existing && !existing->connection()) {
      removePlayer(existing);
      VurozirIvo::serverLog("Warning - LUI name collision half connected");
      existing = nullptr;
    }
    if (!existing) {
      SlotsPlayer* player = createPlayer(name, name, nullptr, 0);
      player->flags = entry.host ? SlotsPlayer::kAwaitingUser | SlotsPlayer::kHostRights
                      : entry.squelched ? SlotsPlayer::kAwaitingUser | SlotsPlayer::kSquelched
                                        : SlotsPlayer::kAwaitingUser;
      player->address = address;
    } else if (existing->flags & SlotsPlayer::kDisconnectPending) {
      VurozirIvo::serverLog("Warning - LUI name collision disconnecting");
    } else if (existing->address == address) {
      if (entry.host)
        existing->flags |= SlotsPlayer::kHostRights;
      else if (entry.squelched)
        existing->flags |= SlotsPlayer::kSquelched;
      existing->flags &= ~SlotsPlayer::kAwaitingSeatInfo;
    }
  }
  HostRequestDone done{msg.requestKey};
  conn->sendMessage(msgid::HostRequestDone, &done, routingId);
}

void Server::onProtocolVersion(Connection3* conn, unsigned long routingId, int version) {
  uint32_t& count = versionMessages_[conn];
  if (++count > 2) return;
  if (version >= lowestProtocol_ && version <= highestProtocol_) {
    versionCheckPending_[conn] = false;
  } else if (version < lowestProtocol_) {
    refuse(conn, routingId, "You have very old version of Slots, please Update it.");
  } else if (count == 1) {
    SlotsProtocolVersion answer{int16_t(highestProtocol_)};
    conn->sendMessage(msgid::SlotsProtocolVersion, &answer);
    new VersionCheckTimer(conn, routingId);
  }
}

void Server::versionCheckExpired(Connection3* conn, unsigned long routingId) {
  if (!ownsConnection(conn) || !versionCheckPending_[conn]) return;
  refuse(conn, routingId, "Protocol of your program doesn't match with server.");
}

void Server::onHostMessage(int id, void* record, Connection3* conn) {
  (void)conn;
  switch (id) {
    case msgid::HostSquelch: {
      auto* msg = static_cast<HostSquelch*>(record);
      SlotsPlayer* player = registry_.findByName(text(msg->userName));
      if (!player) return;
      if (msg->on) {
        sendText(player->connection(),
                 "You have been squelched, which means that you will no longer be able to chat.\n"
                 "If you think this is incorrect, please send a message to " + options_.supportAddress + ".");
        player->flags |= SlotsPlayer::kSquelched;
      } else {
        sendText(player->connection(),
                 "You have been un-squelched, which means that you will again be able to chat.");
        player->flags &= ~SlotsPlayer::kSquelched;
      }
      return;
    }
    case msgid::HostKick: {
      SlotsPlayer* player = registry_.findByName(text(static_cast<HostKick*>(record)->userName));
      if (!player) return;
      sendText(player->connection(),
               "You have been kicked off of this system.\nYou will be disconnected in five seconds.\n"
               "If you think this is incorrect, please send a message to " + options_.supportAddress + ".");
      player->flags = SlotsPlayer::kDisconnectPending;
      startDeadline(player, kKickTimeMs);
      return;
    }
    case msgid::HostSystemChat:
      distributeChat(nullptr, text(static_cast<HostSystemChat*>(record)->text));
      return;
    case msgid::HostPrivateText: {
      auto* msg = static_cast<HostPrivateText*>(record);
      SlotsPlayer* player = registry_.findByName(text(msg->from));
      if (!player) return;
      std::string sender = std::string(text(msg->to)) + " (private)";
      SlotsChat chat{2, 0, sender.c_str(), text(msg->text)};
      player->send(msgid::SlotsChat, &chat);
      return;
    }
    case msgid::HostCommandResult: {
      auto* msg = static_cast<HostCommandResult*>(record);
      SlotsPlayer* player = registry_.findByName(text(msg->userName));
      if (!player || !player->connection()) return;
      sendText(player->connection(), std::string("The server has processed your SYSOP command. The result was \"") +
                                       text(msg->result) + "\".");
      return;
    }
    case msgid::HostExtendWait: {
      SlotsPlayer* player = registry_.findByName(text(static_cast<HostExtendWait*>(record)->userName));
      if (player && (player->flags & SlotsPlayer::kAwaitingUser)) startDeadline(player, kExtendedWaitMs);
      return;
    }
    default:
      return;
  }
}

// --- heartbeat -------------------------------------------------------------

void Server::heartbeat(uint32_t now) {
  pingCheck(now);
  saveChangedPlayers();
  flushProgressiveClocks();
  flushMiniGameMeters();
}

// Every changed record, and every record of the players who left since the
// last heartbeat, in one file write, however many they are.
void Server::saveChangedPlayers() {
  std::vector<StoredPlayer> records;
  std::vector<SlotsPlayer*> changed;
  for (SlotsPlayer* player : registry_.takeChanged()) {
    if (std::optional<StoredPlayer> record = player->changedRecord()) {
      records.push_back(std::move(*record));
      changed.push_back(player);
    }
  }
  if (!records.empty() && database_.storeAll(records)) {
    for (SlotsPlayer* player : changed) player->markSaved();
  } else {
    // A write that failed is tried again at the next heartbeat.
    for (SlotsPlayer* player : changed) player->markChanged();
  }
  database_.flush();
}

void Server::pingCheck(uint32_t now) {
  bool skip = nextPingTime_ != 0 && !hasCome(nextPingTime_, now) && (pingDeadline_ == 0 || !hasCome(pingDeadline_, now));
  if (!skip) {
    bool pinged = false;
    for (SlotsPlayer* player : registry_.users()) {
      if (!registry_.contains(player) || !player->isReady()) continue;
      if (hasCome(pingDeadline_, now) && (player->flags & SlotsPlayer::kPingPending) && player->connection()) {
        VurozirIvo::serverConsole("** reelhost: Ping never received - %s\n", player->userName().c_str());
        drop(player->connection(), player->routingId());
        if (!registry_.contains(player)) continue;
      }
      if ((nextPingTime_ == 0 || hasCome(nextPingTime_, now)) && player->connection()) {
        player->flags |= SlotsPlayer::kPingPending;
        SlotsPing ping{pingCounter_++, now};
        player->send(msgid::SlotsPing, &ping);
        pinged = true;
      }
    }
    if (pinged) {
      nextPingTime_ = now + kPingIntervalMs;
      pingDeadline_ = now + kPingAnswerMs;
    } else if (hasCome(pingDeadline_, now)) {
      // The pass dropped whoever left its ping unanswered; until the next
      // round nothing is awaited, and a heartbeat reads no player.
      pingDeadline_ = 0;
    }
  }
  runDeadlines(now);
}

void Server::startDeadline(SlotsPlayer* player, uint32_t ms) {
  player->deadline = deadlineIn(ms);
  nextDeadline_ = earlierDeadline(nextDeadline_, player->deadline);
}

// Deadlines are rare beside idle players: a heartbeat before the earliest
// one passes none of them.
void Server::runDeadlines(uint32_t now) {
  if (!hasCome(nextDeadline_, now)) return;
  // The deadlines the pass's callbacks start lower the bound again.
  nextDeadline_ = 0;
  uint32_t left = registry_.runDeadlines(now);
  nextDeadline_ = earlierDeadline(nextDeadline_, left);
}

void Server::userTimerExpired(VurozirIvo::userQueue* user) {
  auto* player = static_cast<SlotsPlayer*>(user);
  std::string name = player->userName();
  VurozirIvo::serverConsole("** reelhost: Timed out \"%s\" databit=%X routingID=%d\n", name.c_str(), player->flags,
                            int(player->routingId()));
  if (player->flags & SlotsPlayer::kDisconnectPending) {
    VurozirIvo::serverConsole("** reelhost: Disconnect Pending timed out - %s databit=%X\n", name.c_str(), player->flags);
    if (player->connection())
      drop(player->connection(), player->routingId());
    else
      removePlayer(player);
    return;
  }
  if (player->flags & SlotsPlayer::kAwaitingDatabase) {
    VurozirIvo::serverConsole("** reelhost: Timed out waiting for db data - %s databit=%X\n", name.c_str(), player->flags);
    player->flags &= ~SlotsPlayer::kAwaitingDatabase;
  }
  if (player->flags & SlotsPlayer::kAwaitingSeatInfo) {
    VurozirIvo::serverConsole("** reelhost: Timed out waiting for lobby info - %s databit=%X\n", name.c_str(), player->flags);
    // The wait ends here and the player is served and pinged from now on,
    // but joins no group: only a login the lobby seated or a guest is
    // announced to a group, so idle players beside one another cost
    // nothing per arrival.
    player->flags &= ~SlotsPlayer::kAwaitingSeatInfo;
  }
  if (player->flags & SlotsPlayer::kAwaitingUser) {
    notifyAndDrop(player, "Fatal Client Error - reelhost never received a USER connection message.");
    VurozirIvo::serverConsole("** reelhost: Fatal Client Error - Server never received a USER connection message.\n");
  }
}

}  // namespace reelhostNS
