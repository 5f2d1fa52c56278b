#pragma once
// The lobby server's part before a game starts: it connects to the game
// server under the lobby's login, has the server seat the player with the
// seat request the lobby server sends, and learns from the server's answer
// that the player is seated. Only then does a lobby send its player to the
// game, whose hello then finds its seat. The connection stays open while
// the game runs, as the lobby server's does.

#include <cstdint>
#include <string>

#include "Connection3.h"
#include "MessageFactory.h"

namespace qSh {
class qModule;
}

class LobbySeat : public MessageListener3, public ConnectionListener3 {
 public:
  // Connects to the server through the networking library and sends the
  // request once connected.
  LobbySeat(qSh::qModule& network, std::string const& server, std::string const& player, uint32_t requestKey);
  LobbySeat(LobbySeat const&) = delete;
  LobbySeat& operator=(LobbySeat const&) = delete;
  virtual ~LobbySeat();

  // No answer yet, and the connection neither failed nor was lost.
  bool waiting() const { return !seated_ && !failed_; }
  bool seated() const { return seated_; }

  // ConnectionListener3
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;
  // MessageListener3
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

 private:
  MessageFactory factory_;
  Connection3* connection_ = nullptr;
  std::string player_;
  uint32_t requestKey_;
  bool seated_ = false;
  bool failed_ = false;
};
