#pragma once
// The lobby server object: it listens under the lobby server's name, logs
// players in behind the version gate, relays lobby and group chat, keeps
// the groups, pings its users, sends the game table and hands players on
// to game servers. One exists while the module is loaded; all its work
// runs in the networking library's callbacks and in its heartbeat.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "gameDefinitions.h"
#include "lobbyRecords.h"
#include "messageRecords.h"
#include "versionGate.h"

namespace hallhostNS {

class gameConnection;

// Every login variant in the fields the server reads. The password and the
// other texts of a login are never looked at, kept or logged.
struct loginInfo {
  std::string userName;
  uint32_t packedVersion = 0;
  uint16_t platform = 1;  // 2 Mac, 3 Linux, anything else Windows
  std::string accountText;
};

// What lives as long as the module is loaded, across servers.
struct moduleState {
  std::string nameOverride;  // the name the entry record gave
  addonFileList definitionFiles;
  clientVersion clientVersionLimit;
  uint32_t pingSequence = 1;
  uint32_t requestKeyCounter = 1;
};
moduleState& module();
// Everything as when the module was first loaded.
void resetModuleState();

// The connection passwords and the name a proxy identifies itself with
// are settings of section "Hallhost", never constants in the code.
std::string connectionPassword();
std::string proxyIdentification();

class Server : public MessageListener3, public ConnectionListener3, public userMessageListener {
 public:
  static constexpr uint32_t heartbeatMs = 1000;
  static constexpr uint32_t pingSweepMs = 30000;
  static constexpr uint32_t missCheckMs = 15000;
  static constexpr uint32_t missedPingLimit = 4;
  static constexpr uint32_t loginTimeMs = 25000;
  static constexpr uint32_t placeholderTimeMs = 5000;

  // Listens under the name override, or the resolved name of "hallhost3";
  // reads the version limit and the game table. Throws when the
  // connection cannot be made.
  Server();
  Server(Server const&) = delete;
  Server& operator=(Server const&) = delete;
  virtual ~Server();

  // MessageListener3
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) override;
  // ConnectionListener3
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int) override {}
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;
  // userMessageListener
  void groupDetached(userQueue*, groupQueue*) override {}
  void userTimerExpired(userQueue* user) override;

  void heartbeat(uint32_t now);
  // Throws a user out: disconnects it and handles that as its own end.
  void disconnectUser(userDataQueue* user);
  // Removes one user record and its group membership.
  void dropUser(userDataQueue* user, bool proxy);

  std::string const& name() const { return name_; }
  userList& users() { return users_; }
  groupList& groups() { return groups_; }
  std::vector<gameEntry> const& games() const { return games_; }
  int32_t userCount() const { return userCount_; }
  bool privateGames() const { return privateGames_; }
  MessageFactory& factory() { return *factory_; }
  std::vector<std::unique_ptr<gameConnection>> const& gameConnections() const { return gameConnections_; }

  // Sends a message, or a raw text, on the user's connection and route.
  void sendToUser(userDataQueue* user, int id, void const* record);
  void sendTextToUser(userDataQueue* user, std::string const& text);
  // Sends one message to each of the users, encoding it once.
  void sendToUsers(std::vector<userQueue*> const& users, int id, void const* record);
  userDataQueue* findUserByRoute(Connection3* conn, unsigned long routingId) const;
  userDataQueue* findLoggedInUser(std::string const& name) const;

 private:
  class heartbeatTimer;

  // Login and the version gate.
  void handleLogin(loginInfo const& login, Connection3* conn, unsigned long routingId, userDataQueue* found);
  void refuseConnection(std::string const& text, Connection3* conn, unsigned long routingId);
  void addPlaceholder(Connection3* conn, unsigned long routingId, std::string const& name, uint32_t deadlineMs);
  void completeLogin(userDataQueue* user);
  void finishLoginIfReady(userDataQueue* user);

  // Requests of logged-in users.
  bool dispatchMessage(int id, void* record, userDataQueue* user);
  bool mayChat(userDataQueue* user, std::string const& line);
  void broadcastChat(userDataQueue* sender, const char* text);
  void groupChat(userDataQueue* sender, const char* text);
  void createGroup(userDataQueue* user, LobbyCreateGroup const& request);
  void askToJoin(userDataQueue* user, const char* groupName);
  void answerJoin(userDataQueue* sender, LobbyJoinAnswer const& answer);
  void withdrawJoinRequests(userDataQueue* user);
  void leaveGroupRequest(userDataQueue* user, const char* groupName);
  void listGroup(userDataQueue* user, const char* groupName);
  void refuseJoin(userDataQueue* user, std::string const& groupName, const char* reason, bool thenLeave);
  // Takes the user out of its group, telling the others and the new leader.
  void leaveLobbyGroup(userDataQueue* user);

  // Hand-off to a game server.
  void goToGame(userDataQueue* user, LobbyGoToGameRequest const& request);
  void expireGameRequests(uint32_t now);

  // Logged in, neither a proxy nor a client that is updating.
  bool isServedUser(userQueue const* user) const;
  // Every record but a connection still logging in: a user, a proxy, or a
  // client that is updating.
  bool isPingedUser(userQueue const* user) const;
  void answerPing(userDataQueue* user, LobbyPing const& answer);

  std::string name_;
  connectionList connections_;
  userList users_;
  groupList groups_;
  Connection3* listener_ = nullptr;
  std::unique_ptr<MessageFactory> factory_;
  int32_t userCount_ = 0;
  heartbeatTimer* heartbeat_ = nullptr;
  uint32_t lastPingSweep_ = 0;
  uint32_t missCheck_ = 0;
  std::vector<gameEntry> games_;
  bool privateGames_ = false;
  std::vector<std::unique_ptr<gameConnection>> gameConnections_;
};

// The module's one server, or null.
extern Server* theServer;

}  // namespace hallhostNS
