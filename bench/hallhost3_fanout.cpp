// The lobby server with its logged-in users in one process: one chat line
// fanned out to 1,000 of them, and one ping sweep, against the cost of
// encoding and delivering a single message. Each benchmark counts users
// (or messages) as items, so items per second compare directly: the
// per-user cost of a fan-out or a sweep divided by the cost of one message
// is the ratio to report (target: at most 2).
//
// The server's ticks (a ping sweep, a heartbeat with nothing to do, the
// drop of connections whose time to log in ran out), and connections that
// end before they log in, also run at 1,000, 4,000 and 16,000 connections.
// Each visits a connection once, so the work per connection is the same at
// every count; the time per connection still grows by up to about 2.7x at
// 16,000, where the connections' records no longer fit in the caches.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Connection3.h"
#include "Connection_SA.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qModule.h"
#include "qTimer.h"
#include "server.h"

namespace {

constexpr int kUsers = 1000;

class BusyIdle : public qSh::qCycleKiller {
 public:
  void onIdle() override {}
};

// A lobby user that counts what arrives, answers pings (or the server
// would drop it), and lets the connection free what arrived.
class User final : public ConnectionListener3, public MessageListener3 {
 public:
  void onConnect(Connection3*, unsigned long, std::string*) override {}
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3*, unsigned long) override {}
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    ++received;
    if (id == msgid::LobbyPing && answerPings) conn->sendMessage(id, record);
    return true;
  }
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

  Connection3* conn = nullptr;
  long received = 0;
  static inline bool answerPings = true;
};

// One application, one lobby server and its users for the whole program.
class Lobby {
 public:
  Lobby() {
    qSh::headlessIFace::choose();
    qSh::qApp::internalInitQShell();
    program_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(program_, true);
    qSh::qApp::app->addIdleProc(&busy_);
    platform().setCurTime(10'000'000);
    hallhostNS::module().definitionFiles.scanAddonFiles();
    new hallhostNS::Server();
    setUsers(kUsers);
  }

  // Logs users in, or the last ones out, until the given number are in.
  void setUsers(std::size_t count) {
    while (users.size() < count) {
      User& user = users.emplace_back();
      user.conn = Connection3::newConnection();
      user.conn->connect("hallhost3", &user, &factory, &user, Connection3::connDefault, 0);
      pass(2);
      std::string name = "user" + std::to_string(users.size() - 1);
      LobbyLogin5 login{0, name.c_str(), false, 0x03020009, 1, "", "", "", "", name.c_str()};
      user.conn->sendMessage(msgid::LobbyLogin5, &login);
    }
    while (users.size() > count) {
      users.back().conn->disconnect(0);
      delete users.back().conn;
      users.pop_back();
    }
    deliverAll();
    if (std::size_t(server().userCount()) != count) {
      std::fprintf(stderr, "%d users logged in instead of %zu\n", int(server().userCount()), count);
      std::exit(1);
    }
  }

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
  static void pass(uint32_t ms) {
    platform().advanceTime(ms);
    qSh::qApp::app->handleEvent();
  }
  // Every message is due within two milliseconds of its sending.
  static void deliverAll() {
    for (int i = 0; i < 3; ++i) pass(1);
  }

  hallhostNS::Server& server() { return *hallhostNS::theServer; }
  hallhostNS::userDataQueue* record(int i) {
    return server().findUserByRoute(server().users().users()[std::size_t(i)]->connection(), 0);
  }

  MessageFactory factory{lobbyMessages()};
  std::deque<User> users;  // stays in place as it grows: each is a listener

 private:
  qSh::qModule* program_ = nullptr;
  BusyIdle busy_;
};

// The lobby with the given number of logged-in users.
Lobby& lobby(std::size_t users = kUsers) {
  static Lobby* theLobby = new Lobby;
  theLobby->setUsers(users);
  return *theLobby;
}

// 1,000, 4,000 and 16,000 connections.
void connectionCounts(benchmark::internal::Benchmark* b) {
  b->ArgName("connections");
  for (int count : {1000, 4000, 16000}) b->Arg(count);
}

// One message from the server to one user: encoded, queued, delivered,
// decoded and handed to the user.
void BM_OneMessage(benchmark::State& state) {
  Lobby& l = lobby();
  hallhostNS::userDataQueue* user = l.record(0);
  LobbyChat chat{0, "user1", "one line of lobby chat for everyone"};
  for (auto _ : state) {
    l.server().sendToUser(user, msgid::LobbyChat, &chat);
    Lobby::deliverAll();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneMessage);

// One chat line from a user, relayed to every user, each copy delivered.
// The server passes on at most a line a second from one user after a short
// burst, so the lines come from each user in turn, and a second passes
// (untimed) before the first user speaks again.
void BM_ChatFanOut(benchmark::State& state) {
  Lobby& l = lobby();
  LobbyChat chat{0, "", "one line of lobby chat for everyone"};
  std::size_t sender = 0;
  long const before = l.users[0].received;
  for (auto _ : state) {
    if (sender == l.users.size()) {
      state.PauseTiming();
      Lobby::pass(1000);
      sender = 0;
      state.ResumeTiming();
    }
    l.users[sender++].conn->sendMessage(msgid::LobbyChat, &chat);
    Lobby::deliverAll();
  }
  // Every user hears every line but its own: a server holding lines back
  // would leave the benchmark timing nothing.
  long const spoken = long(state.iterations()), ownLines = spoken / long(l.users.size()) + 1;
  if (l.users[0].received - before < spoken - ownLines) state.SkipWithError("the server held chat lines back");
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ChatFanOut);

// One ping sweep over every user, each ping delivered (the answers are the
// users' own traffic and are not sent). The outstanding bits are cleared
// between sweeps so that nobody dies of missed pings.
void BM_PingSweep(benchmark::State& state) {
  auto const count = std::size_t(state.range(0));
  Lobby& l = lobby(count);
  User::answerPings = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (hallhostNS::userQueue* user : l.server().users().users())
      user->flags &= ~hallhostNS::userFlag::pingOutstanding;
    Lobby::platform().advanceTime(hallhostNS::Server::pingSweepMs);
    state.ResumeTiming();
    l.server().heartbeat(qSh::qTimer::getCurTime());
    Lobby::deliverAll();
  }
  User::answerPings = true;
  state.SetItemsProcessed(state.iterations() * std::int64_t(count));
  state.SetComplexityN(std::int64_t(count));
}
BENCHMARK(BM_PingSweep)->Apply(connectionCounts)->Complexity(benchmark::oN);

// A heartbeat with nothing due: no sweep, no check of missed pings, no
// deadline. Counted per logged-in user, as the other ticks.
void BM_QuietHeartbeat(benchmark::State& state) {
  auto const count = std::size_t(state.range(0));
  Lobby& l = lobby(count);
  uint32_t const now = qSh::qTimer::getCurTime();
  l.server().heartbeat(now);  // whatever is due runs now, and nothing at the same time again
  for (auto _ : state) l.server().heartbeat(now);
  state.SetItemsProcessed(state.iterations() * std::int64_t(count));
  state.SetComplexityN(std::int64_t(count));
}
BENCHMARK(BM_QuietHeartbeat)->Apply(connectionCounts)->Complexity(benchmark::oN);

// Connects as many connections that never log in as the benchmark's
// argument says, beside the logged-in users, times how endThem ends them
// all, and deletes the clients' ends untimed. The figure per connection is
// to stay flat as the count grows (complexity reported as O(N)).
template <typename End>
void timeEndsOfSilentConnections(benchmark::State& state, End&& endThem) {
  Lobby& l = lobby();
  auto const count = std::size_t(state.range(0));
  std::vector<User> silent(count);
  for (auto _ : state) {
    state.PauseTiming();
    for (User& user : silent) {
      user.conn = Connection3::newConnection();
      user.conn->connect("hallhost3", &user, &l.factory, &user, Connection3::connDefault, 0);
    }
    Lobby::deliverAll();
    state.ResumeTiming();
    endThem(l, silent);
    state.PauseTiming();
    if (std::size_t(l.server().userCount()) != kUsers) state.SkipWithError("the server kept connections that ended");
    for (User& user : silent) delete user.conn;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(count));
  state.SetComplexityN(std::int64_t(count));
}

// Each connection ended by its client.
void BM_DropNeverLoggedIn(benchmark::State& state) {
  timeEndsOfSilentConnections(state, [](Lobby&, std::vector<User>& silent) {
    for (User& user : silent) user.conn->disconnect(0);
  });
}
BENCHMARK(BM_DropNeverLoggedIn)->Apply(connectionCounts)->Complexity(benchmark::oN);

// All dropped by the server's own tick once their time to log in has run
// out: the tick walks the users, and each connection whose time is up is
// disconnected and its records removed.
void BM_LoginTimeoutTick(benchmark::State& state) {
  timeEndsOfSilentConnections(state, [](Lobby& l, std::vector<User>&) {
    l.server().users().runUserTimers(qSh::qTimer::getCurTime() + hallhostNS::Server::loginTimeMs);
  });
}
BENCHMARK(BM_LoginTimeoutTick)->Apply(connectionCounts)->Complexity(benchmark::oN);

// The floor under the ticks: reading a few cache lines at random for each
// connection, in as many bytes for each as its two connection objects and
// its user record take. A tick that touches each connection's objects once
// grows from 1,000 to 16,000 connections at least as this does: what it
// shows is the working set outgrowing the caches, not the server's work.
void BM_RandomLinesPerConnection(benchmark::State& state) {
  constexpr std::size_t kLinesPerConnection = 8;
  struct line {
    std::uint64_t words[8];
  };
  auto const count = std::size_t(state.range(0));
  std::size_t const bytes = 2 * sizeof(Connection_SA) + sizeof(hallhostNS::userDataQueue);
  std::vector<line> memory(count * bytes / sizeof(line));
  std::vector<std::uint32_t> touched(count * kLinesPerConnection);
  std::mt19937 random(1);
  for (std::uint32_t& at : touched) at = std::uint32_t(random() % memory.size());
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::uint32_t at : touched) sum += memory[at].words[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(count));
  state.counters["bytesPerConnection"] = double(bytes);
}
BENCHMARK(BM_RandomLinesPerConnection)->Apply(connectionCounts);

}  // namespace

BENCHMARK_MAIN();
