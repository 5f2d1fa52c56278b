// A small server module for the networking tests: it listens under the name
// it was loaded by, records what it is told, echoes every record it
// receives, and reports its last client gone when asked to.

#include <algorithm>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "../test_probe.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace wirlotest {

class Server final : public ConnectionListener3, public MessageListener3 {
 public:
  explicit Server(const char* name) : listener_(Connection3::newConnection()) {
    listener_->listen(name, this, Connection3::connDefault, &factory_, this);
  }
  ~Server() {
    for (Connection3* client : clients_) delete client;
    delete listener_;
  }

  void onConnect(Connection3* conn, unsigned long, std::string* address) override {
    clients_.push_back(conn);
    probe().acceptedSinceLoad++;
    probe().events.push_back("server connect " + (address ? *address : std::string("-")));
  }
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3* conn, unsigned long) override {
    InModule inside;
    probe().events.push_back("server disconnect");
    std::erase(clients_, conn);
    delete conn;
    if (clients_.empty() && !probe().lastClientReport.empty()) {
      qNetUtils::clientsDisconnected(probe().lastClientReport.c_str());
    }
  }
  bool onMessage(int id, void* record, Connection3* conn, unsigned long) override {
    InModule inside;
    probe().events.push_back("server message " + std::to_string(id));
    conn->sendMessage(id, record);
    return true;
  }
  // "drop": the server closes the connection the text came on.
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long) override {
    InModule inside;
    probe().events.push_back("server string " + *bytes);
    if (*bytes == "drop") {
      std::erase(clients_, conn);
      delete conn;
    }
  }

 private:
  static WirloTestProbe& probe() { return *wirloTestProbe(); }
  struct InModule {
    InModule() { probe().handlerDepth++; }
    ~InModule() { probe().handlerDepth--; }
  };

  MessageFactory factory_{reelhostMessages()};
  Connection3* listener_;
  std::vector<Connection3*> clients_;
};

// Rebuilt by every load: the module's whole state starts afresh.
Server* server = nullptr;

// Like the system's servers, the module counts its entries: a second entry
// (another spelling of its name) keeps the running server, and the server
// ends with the clean-up that balances the first entry.
int openEntries = 0;

}  // namespace wirlotest

MODULE_EXPORT void serverEntryPoint(ServerEntryBlock* block) {
  WirloTestProbe& probe = *wirloTestProbe();
  probe.entries++;
  if (wirlotest::openEntries++ == 0) probe.acceptedSinceLoad = 0;
  if (probe.listenOnEntry && !wirlotest::server) wirlotest::server = new wirlotest::Server(block->name);
}

MODULE_EXPORT void serverCleanupEntry() {
  WirloTestProbe& probe = *wirloTestProbe();
  probe.cleanups++;
  if (probe.handlerDepth > 0) probe.cleanupInsideHandler = true;
  if (--wirlotest::openEntries > 0) return;
  wirlotest::openEntries = 0;
  delete wirlotest::server;
  wirlotest::server = nullptr;
}
