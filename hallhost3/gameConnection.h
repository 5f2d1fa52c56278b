#pragma once
// The lobby server's own client connection to one game server. It carries
// the seat requests (LobbyUserInfo) of every game whose definition names
// that server, keeps each until the game server answers that it is done,
// and then tells the waiting players where to go. A request fails when the
// game server cannot be reached, the connection is lost, or no answer
// comes within ten seconds.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Connection3.h"
#include "messageRecords.h"
#include "seatRequest.h"

class MessageFactory;

namespace hallhostNS {

class Server;

// What a player hears when a game cannot be had: its server failed, or the
// player's copy of the game is too old.
std::string gameNotInstalledText(std::string const& title);

class gameConnection : public MessageListener3, public ConnectionListener3 {
 public:
  static constexpr int32_t packageRouteBase = 100000;

  gameConnection(Server& server, std::string serverName, std::string moduleName, std::string title,
                 int32_t gameIndex, LobbyUserInfo const& firstRequest);
  gameConnection(gameConnection const&) = delete;
  gameConnection& operator=(gameConnection const&) = delete;
  // Disconnects and fails every request still waiting.
  virtual ~gameConnection();

  // ConnectionListener3
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;
  // MessageListener3
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

  // Sends the request now, or once connected.
  void sendRequest(LobbyUserInfo const& request);
  // Fails every request whose deadline has come.
  void expireGameRequests(uint32_t now);

  std::string const& serverName() const { return serverName_; }
  bool connected() const { return connected_; }
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  struct freeRecord {
    void operator()(LobbyUserInfo* record) const;
  };
  struct pendingRequest {
    std::unique_ptr<LobbyUserInfo, freeRecord> request;  // the queue's own copy
    bool sent;
    uint32_t deadline;
  };

  void connectToGame();
  void queueRequest(LobbyUserInfo const& request, bool sent);
  void answerGameRequest(LobbyUserInfo const& request, bool success);
  void completeGameRequest(uint32_t requestKey);
  void failGameRequests();
  void dropConnection();

  Server& server_;
  Connection3* connection_ = nullptr;
  bool connected_ = false;
  bool connecting_ = false;
  std::string serverName_, moduleName_, title_;
  int32_t gameIndex_;
  std::list<pendingRequest> pending_;
};

}  // namespace hallhostNS
