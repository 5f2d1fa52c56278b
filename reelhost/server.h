#pragma once
// The game server object: it listens under its name, keeps the players and
// their groups, answers logins, pings, the version check, chat and the
// lobby server's host messages itself, and hands the game messages to the
// game message handler. One exists while the module is loaded.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Connection3.h"
#include "messageRecords.h"
#include "playerDatabase.h"
#include "playerRegistry.h"
#include "programFiles.h"
#include "dbListener.h"
#include "qTimer.h"
#include "serverLists.h"

class MessageFactory;

namespace reelhostNS {

class DbListener;
class SlotsPlayer;

struct ServerOptions {
  std::string listenName = "reelhost";
  // The folder of the player database and the progressive clock file.
  std::string dataFolder = programFiles::kServerDataFolder;
  uint32_t randomSeed = 1;
  bool screenNamesOn = false;
  // Where the squelch and kick notices tell players to write.
  std::string supportAddress = "support@kestovar.example";
  // The password of the listening connection: a setting, not a constant.
  std::string listenPassword = "FernMoss";
  // What the lobby server's connection presents: only it gets host rights.
  std::string lobbyUserName = "#Lobby";
  std::string lobbyPassword = "RizoDive";
  // A testing setting, off in play: lets a practice player queue model
  // 7001's preset spins.
  bool presetSpins = false;
};

// The options a loaded module runs with: its preferences and the clock.
ServerOptions moduleServerOptions();

class Server : public MessageListener3, public ConnectionListener3, public VurozirIvo::userMessageListener {
 public:
  explicit Server(ServerOptions options);
  Server(Server const&) = delete;
  Server& operator=(Server const&) = delete;
  virtual ~Server();

  // MessageListener3
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) override;
  // ConnectionListener3
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;

  // The heartbeat: pings, deadlines, and saving what changed.
  void heartbeat(uint32_t now);
  void versionCheckExpired(Connection3* conn, unsigned long routingId);
  // userMessageListener: a group going away needs nothing here; a user's
  // deadline passed.
  void groupDetached(VurozirIvo::userQueue*, VurozirIvo::groupQueue*) override {}
  void userTimerExpired(VurozirIvo::userQueue* user) override;

  PlayerRegistry& registry() { return registry_; }
  PlayerDatabaseFile const& database() const { return database_; }
  Connection3* listeningConnection() const { return listener_; }
  bool ownsConnection(Connection3* conn) const { return connections_.contains(conn); }
  uint32_t userCount() const { return registry_.countedUsers(); }
  DbListener const& databaseLink() const { return *dbLink_; }
  bool presetSpinsAllowed() const { return options_.presetSpins; }
  // A ping round's answers are still awaited: until they are, each
  // heartbeat looks at the players.
  bool awaitsPingAnswers() const { return pingDeadline_ != 0; }

  // Sends a raw text to a connection (no routing id).
  void sendText(Connection3* conn, std::string const& text);

 private:
  friend class GameMessageHandler;

  void release();

  // Connections and users.
  void addConnection(Connection3* conn);
  void removeConnection(Connection3* conn);
  void drop(Connection3* conn, unsigned long routingId);
  void refuse(Connection3* conn, unsigned long routingId, std::string const& text);
  void notifyAndDrop(SlotsPlayer* player, std::string const& text);
  SlotsPlayer* createPlayer(std::string name, std::string key, Connection3* conn, unsigned long routingId);
  void removePlayer(SlotsPlayer* player);
  bool routeMayLogIn(Connection3* conn, unsigned long routingId);

  // Logins and the protocol.
  void onUser(Connection3* conn, unsigned long routingId, const char* name);
  void onUser3(Connection3* conn, unsigned long routingId, SlotsUser3 const& msg);
  void userConnects(SlotsPlayer* player);
  void onLobbyUserInfo(Connection3* conn, unsigned long routingId, LobbyUserInfo const& msg);
  void keepLobbyConnection(Connection3* conn, unsigned long routingId);
  void onProtocolVersion(Connection3* conn, unsigned long routingId, int version);
  void onHostMessage(int id, void* record, Connection3* conn);
  void pingCheck(uint32_t now);
  // Gives the player a deadline ms from now.
  void startDeadline(SlotsPlayer* player, uint32_t ms);
  void runDeadlines(uint32_t now);
  void saveChangedPlayers();

  // Groups and chat.
  std::string uniqueGroupId(std::string const& ownerName);
  SlotsGroup* createGroup(std::string const& owner, std::string const& groupId, std::string const& name,
                          bool userGroup);
  void quietLeave(SlotsPlayer* player);
  void leaveGroup(SlotsPlayer* player, bool tell);
  void joinGroup(SlotsPlayer* player, SlotsGroup* group);
  void announceMembers(SlotsPlayer* player, SlotsGroup* group);
  void completeLogin(SlotsPlayer* player);
  void onGroupRequest(Connection3* conn, unsigned long routingId, const char* name, const char* text);
  void onChat(Connection3* conn, unsigned long routingId, SlotsChat const& msg);
  void distributeChat(Connection3* conn, const char* text);
  void onGroupChat(Connection3* conn, SlotsGroupChat const& msg);
  bool reachable(SlotsPlayer const* player) const;
  bool isGameClientConnection(Connection3* conn) const;
  bool isLobbyLogin(Connection3* conn) const;

  class HeartbeatTimer;
  class VersionCheckTimer;

  ServerOptions options_;
  PlayerDatabaseFile database_;
  PlayerRegistry registry_;
  Connection3* listener_ = nullptr;
  Connection3* lobbyConnection_ = nullptr;
  MessageFactory* factory_ = nullptr;
  VurozirIvo::connectionList connections_;
  HeartbeatTimer* heartbeat_ = nullptr;
  uint32_t pingDeadline_ = 0;
  // No player's deadline comes before it (0: no player has one), so that
  // a heartbeat before it reads no player.
  uint32_t nextDeadline_ = 0;
  uint32_t nextPingTime_ = 0;
  uint32_t pingCounter_ = 1;
  std::unique_ptr<DbListener> dbLink_;
  uint8_t highestProtocol_ = 1;
  uint8_t lowestProtocol_ = 1;
  // Hashed: a connection coming or going costs the same however many
  // others there are.
  std::unordered_map<Connection3*, bool> versionCheckPending_;
  std::unordered_map<Connection3*, uint32_t> versionMessages_;
};

// The module's one server, or null.
extern Server* theServer;

}  // namespace reelhostNS
