#pragma once
// The link to a database server that would serve user records. Nothing in
// this system connects it: it keeps its connection object and codec, and
// queues the requests it is asked for until the server goes.

#include <cstdint>
#include <deque>
#include <string>

#include "Connection3.h"

class MessageFactory;

namespace reelhostNS {

class DbListener : public MessageListener3, public ConnectionListener3 {
 public:
  DbListener();
  DbListener(DbListener const&) = delete;
  DbListener& operator=(DbListener const&) = delete;
  virtual ~DbListener();

  // Queues (or, when connected, sends) a request for a user's record.
  void requestUser(std::string const& userName, uint16_t value);
  std::size_t queuedRequests() const { return requests_.size(); }
  std::size_t queuedBytes() const { return queuedBytes_; }

  // A flood of requests keeps only the newest ones, in a bounded number of
  // bytes: the user name is the player's own choice, and as long as the
  // message that carried it.
  static constexpr std::size_t kMaxQueuedRequests = 1024;
  static constexpr std::size_t kMaxQueuedBytes = 256 * 1024;

  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) override;
  void onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;

 private:
  void makeConnection();
  void dropOldestRequest();

  Connection3* connection_ = nullptr;
  bool connected_ = false;
  bool connectionMade_ = false;
  MessageFactory* factory_ = nullptr;
  unsigned long routingId_ = 0;
  std::deque<std::string*> requests_;
  std::size_t queuedBytes_ = 0;
};

}  // namespace reelhostNS
