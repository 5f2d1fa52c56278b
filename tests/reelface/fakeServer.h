#pragma once
// A game server that a test or a test program speaks for, registered with
// the networking library under a name of its own.

#include <string>
#include <utility>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace reelfaceNS {

// A game server the test speaks for: it keeps what the client sends.
class FakeServer final : public ConnectionListener3, public MessageListener3 {
 public:
  explicit FakeServer(char const* name = "fakehost") : factory_(reelhostMessages()) {
    listener_ = Connection3::newConnection();
    listener_->listen(name, this, Connection3::connDefault, &factory_, this);
  }
  ~FakeServer() {
    for (auto& [id, record] : got) qSh::qMemory::freeA(record);
    delete listener_;
  }

  void onConnect(Connection3* conn, unsigned long routingId, std::string*) override {
    peer = conn;
    route = routingId;
  }
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3*, unsigned long) override { peer = nullptr; }
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    got.emplace_back(id, record);
    return false;
  }
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

  template <typename T>
  bool send(int id, T record) { return peer && peer->sendMessage(id, &record, route); }
  int count(int id) const {
    int n = 0;
    for (auto const& entry : got) n += entry.first == id;
    return n;
  }
  template <typename T>
  T const* last(int id) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->first == id) return static_cast<T const*>(it->second);
    return nullptr;
  }
  void disconnect() {
    if (peer) peer->disconnect(route);
    peer = nullptr;
  }

  Connection3* peer = nullptr;
  unsigned long route = 0;
  std::vector<std::pair<int, void*>> got;

 private:
  MessageFactory factory_;
  Connection3* listener_;
};

}  // namespace reelfaceNS
