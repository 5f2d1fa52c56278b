// Messages through the in-process queue: how many one pair of connections
// moves per second, and what one delivery costs while messages for other
// connections wait in the queue at the same time.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qTimer.h"

namespace {

constexpr int userMessage = 8002;

// Keeps every pass of the loop polling instead of waiting for input.
class BusyIdle : public qSh::qCycleKiller {
 public:
  void onIdle() override {}
};

// One headless application for the whole program.
class HeadlessApp {
 public:
  HeadlessApp() {
    qSh::headlessIFace::choose();
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, true);
    qSh::qApp::app->addIdleProc(&busy_);
  }
  // Lets the clock move on and runs one pass of the loop.
  void pass(uint32_t ms) {
    qSh::headlessIFace::running().advanceTime(ms);
    qSh::qApp::app->handleEvent();
  }

 private:
  BusyIdle busy_;
};

HeadlessApp& app() {
  static HeadlessApp* theApp = new HeadlessApp;
  return *theApp;
}

class CountingListener : public ConnectionListener3, public MessageListener3 {
 public:
  void onConnect(Connection3* conn, unsigned long, std::string* address) override {
    if (address) accepted.push_back(conn);
  }
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3*, unsigned long) override {}
  bool onMessage(int, void*, Connection3*, unsigned long) override {
    ++received;
    return true;
  }
  void onStringMessage(std::string*, Connection3*, unsigned long) override { ++received; }

  std::vector<Connection3*> accepted;
  long received = 0;
};

// A listener with `clients` paired clients, every side connected.
class Network {
 public:
  explicit Network(int clients) : factory_(new MessageFactory(reelhostMessages())) {
    app();  // timers need the application
    listener_ = Connection3::newConnection();
    listener_->listen("bench", &server, Connection3::connDefault, factory_, &server);
    for (int i = 0; i < clients; ++i) {
      Connection3* client = Connection3::newConnection();
      client->connect("bench", &this->clients, factory_, &this->clients, Connection3::connDefault,
                      0);
      clientConnections.push_back(client);
    }
    app().pass(1);
  }
  ~Network() {
    for (Connection3* conn : clientConnections) delete conn;
    for (Connection3* conn : server.accepted) delete conn;
    delete listener_;
    delete factory_;
  }

  CountingListener server, clients;
  std::vector<Connection3*> clientConnections;

 private:
  MessageFactory* factory_;
  Connection3* listener_;
};

SlotsUser userRecord() {
  SlotsUser record{};
  record.userId = 7;
  record.userName = "benchmark player";
  return record;
}

// Records from one client to its server, a batch per pass of the loop.
void BM_PairRecords(benchmark::State& state) {
  Network net(1);
  SlotsUser record = userRecord();
  long const batch = state.range(0);
  for (auto _ : state) {
    for (long i = 0; i < batch; ++i) net.clientConnections[0]->sendMessage(userMessage, &record);
    app().pass(2);
  }
  if (net.server.received != batch * static_cast<long>(state.iterations())) {
    state.SkipWithError("messages were lost");
  }
  state.SetItemsProcessed(net.server.received);
}
BENCHMARK(BM_PairRecords)->ArgName("count")->Arg(1)->Arg(16);

// The same traffic as raw bytes, without the codec: the queue alone.
void BM_PairRawBytes(benchmark::State& state) {
  Network net(1);
  std::string text(40, 'x');
  long const batch = state.range(0);
  for (auto _ : state) {
    for (long i = 0; i < batch; ++i) net.clientConnections[0]->sendMessage(&text, false);
    app().pass(2);
  }
  state.SetItemsProcessed(net.server.received);
}
BENCHMARK(BM_PairRawBytes)->ArgName("count")->Arg(1)->Arg(16);

// One message for each of `others` further connections is queued ahead of
// the message for the measured connection, and all are delivered in the
// same pass. The cost per delivered message stays flat as the backlog grows
// when a delivery does not walk past the other connections' messages.
void BM_DeliveryBehindBacklog(benchmark::State& state) {
  int const others = static_cast<int>(state.range(0));
  Network net(others + 1);
  SlotsUser record = userRecord();
  for (auto _ : state) {
    for (Connection3* conn : net.server.accepted) conn->sendMessage(userMessage, &record);
    app().pass(2);
  }
  state.SetItemsProcessed(net.clients.received);
  state.counters["pending_for_others"] = others;
}
BENCHMARK(BM_DeliveryBehindBacklog)->ArgName("count")->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
