// The game server with many clients in one process, all through the
// networking library on the headless clock: the cost of a play, of the
// one-second heartbeat and of a login, and the memory an idle player
// takes, from 1 to 16,000 connected clients.
//
// A play is the whole round trip: the command is encoded and queued, the
// server decodes and plays it, and the spin record it sends back reaches
// the client. BM_OnePlay plays from one client while the others idle;
// BM_EveryClientPlays has every client play once per iteration, so that
// as many messages and timers are in flight as there are clients (its
// items per second are plays per second). The clock is wound back after
// each iteration so that the heartbeat, measured on its own below, does
// not fall into the plays: on a clock that runs a play in two
// milliseconds it would come every 500 plays instead of every second.
//
// The heartbeat is measured when no player changed (the ping and deadline
// passes alone), when every player changed (those passes and one write of
// the player file holding every record), and when a ping round falls due
// (a ping sent to every player).
//
// BM_LogIn logs in as many new clients as there are idle ones, beside
// them: each connects, says hello and waits out the lobby's word, as the
// idle ones did. BM_IdlePlayerMemory is the resident memory the idle
// players took, each connected, logged in and at a machine.
//
// What must stay flat as the clients grow is each figure per client
// (cpu_per_client, resident_per_client) and the plays per second of
// BM_OnePlay: a player arriving, idling or leaving costs the others
// nothing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Connection3.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qModule.h"
#include "residentMemory.h"
#include "server.h"
#include "slotsPlayer.h"

using namespace reelhostNS;

namespace {

constexpr uint32_t kModel = 1001;
// The wait for the lobby's word, and the heartbeat that ends it.
constexpr uint32_t kSeatWaitMs = 5000 + 1000;
constexpr uint32_t kPingIntervalMs = 300'000;
constexpr char kMainGroupName[] = "Slots Players Main Group";

qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }

void pass(uint32_t ms) {
  platform().advanceTime(ms);
  qSh::qApp::app->handleEvent();
}

class BusyIdle : public qSh::qCycleKiller {
 public:
  void onIdle() override {}
};

// A game client: it answers pings (or the server would drop it), counts
// the spin records it receives and lets the connection free what arrived.
class Client final : public ConnectionListener3, public MessageListener3 {
 public:
  // The user name and password are what the connection presents: the
  // lobby server's own, for the connection that seats players.
  Client(MessageFactory& factory, std::string name, const char* userName = "", const char* password = "")
      : name_(std::move(name)) {
    conn = Connection3::newConnection();
    conn->setUserName(userName);
    conn->setPassword(password);
    conn->connect("reelhost", this, &factory, this, Connection3::connDefault, 0);
  }
  ~Client() {
    conn->disconnect(0);
    delete conn;
  }
  void onConnect(Connection3*, unsigned long, std::string*) override {}
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3*, unsigned long) override { dropped = true; }
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    ++received;
    if (id == msgid::SlotsSpinRecord) ++records;
    if (id == msgid::SlotsPing && answerPings) conn->sendMessage(id, record);
    return true;
  }
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

  // A hello without seat information: the player is ready once the
  // lobby's word is given up on, and joins no group, so that the set-up
  // does not announce every player to every other.
  void logIn() {
    SlotsUser user{0, name_.c_str()};
    conn->sendMessage(msgid::SlotsUser, &user);
  }
  void selectMachine() {
    SlotsSelectMachine select{kModel, 0};
    conn->sendMessage(msgid::SlotsSelectMachine, &select);
  }
  void play() {
    int32_t args[] = {110, 0, 1};
    SlotsPlayerCommand command{3, args};
    conn->sendMessage(msgid::SlotsPlayerCommand, &command);
  }
  void chat(const char* line) {
    SlotsChat chat{0, 0, "", line};
    conn->sendMessage(msgid::SlotsChat, &chat);
  }
  // As the lobby server asks the game server to seat a player.
  void seat(const char* playerName) {
    LobbyUserInfoPlayer entry{};
    entry.playername = playerName;
    entry.address = "localhost";
    LobbyUserInfo request{};
    request.requestKey = 1;
    request.playerCount = 1;
    request.players = &entry;
    conn->sendMessage(msgid::LobbyUserInfo, &request);
  }

  std::string const& name() const { return name_; }
  Connection3* conn = nullptr;
  long records = 0;
  long received = 0;
  bool dropped = false;
  static inline bool answerPings = true;

 private:
  std::string name_;
};

// One application and one game server for the whole program; the idle
// clients grow in number as the benchmarks ask for more.
class Load {
 public:
  Load() {
    qSh::headlessIFace::choose();
    qSh::qApp::internalInitQShell();
    program_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(program_, true);
    qSh::qApp::app->addIdleProc(&busy_);
    platform().setCurTime(10'000'000);
    folder_ = std::filesystem::temp_directory_path() / ("reelhost-load-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    ServerOptions options;
    options.dataFolder = (folder_ / "reeldata").string();
    options.randomSeed = 20261214;
    new Server(options);
    residentWithoutClients_ = residentBytes();
  }
  // The program ends without letting the idle clients go: their records
  // need no save.
  void removeFolder() { std::filesystem::remove_all(folder_); }

  // Connects, logs in and seats more idle clients.
  void growTo(std::size_t count) {
    std::size_t first = clients_.size();
    if (first >= count) return;
    while (clients_.size() < count)
      clients_.push_back(std::make_unique<Client>(factory_, "player" + std::to_string(clients_.size())));
    logIn(clients_, first);
    for (std::size_t i = first; i < count; ++i) clients_[i]->selectMachine();
    deliverAll();
    for (auto& client : clients_) {
      if (!client->dropped && player(*client)) continue;
      std::fprintf(stderr, "%s was not seated\n", client->name().c_str());
      std::exit(1);
    }
  }

  // Connects and logs in count new clients beside the idle ones.
  std::vector<std::unique_ptr<Client>> arrive(std::size_t count) {
    std::vector<std::unique_ptr<Client>> arrivals;
    for (std::size_t i = 0; i < count; ++i)
      arrivals.push_back(std::make_unique<Client>(factory_, "arrival" + std::to_string(i)));
    logIn(arrivals, 0);
    return arrivals;
  }
  // They leave, and the heartbeat saves their records.
  void leave(std::vector<std::unique_ptr<Client>>& arrivals) {
    arrivals.clear();
    deliverAll();
    server().heartbeat(platform().getCurTime());
  }

  // Every message is due within two milliseconds of its sending.
  static void deliverAll() {
    for (int i = 0; i < 3; ++i) pass(1);
  }

  // The server's record of the client, topped up outside the bet rules so
  // that it never runs dry.
  SlotsPlayer* player(Client const& client) { return theServer->registry().findByName(client.name()); }
  void keepPlaying(Client const& client) {
    SlotsPlayer* record = player(client);
    if (record->bankroll < 1'000'000) record->addToBankroll(SlotsPlayer::kDefaultBankroll);
    if (record->credits < 10) record->setCredits(10'000);
  }

  // Every idle client a member of one group, as players the lobby seats
  // together are: the main group, made here when there is none.
  SlotsGroup& groupOfAll() {
    PlayerRegistry& players = server().registry();
    SlotsGroup* group = players.findGroup(kMainGroupName);
    if (!group) group = players.createGroup(kMainGroupName, "Anonymous Group on Server 1", false, "player0", "benchmark");
    for (auto& client : clients_)
      if (SlotsPlayer* member = player(*client); member->group() != group) players.join(member, group);
    return *group;
  }
  // The lobby server's connection, made at its first use.
  Client& lobby() {
    if (!lobby_) {
      lobby_ = std::make_unique<Client>(factory_, "#Lobby", "#Lobby", "RizoDive");
      deliverAll();
    }
    return *lobby_;
  }
  MessageFactory& factory() { return factory_; }

  Client& client(std::size_t i) { return *clients_[i]; }
  std::size_t size() const { return clients_.size(); }
  Server& server() { return *theServer; }
  double residentWithoutClients() const { return residentWithoutClients_; }

 private:
  // Says hello from the clients from first on, and waits until the server
  // has given up on the lobby's word for them.
  static void logIn(std::vector<std::unique_ptr<Client>>& clients, std::size_t first) {
    deliverAll();
    for (std::size_t i = first; i < clients.size(); ++i) clients[i]->logIn();
    for (uint32_t waited = 0; waited < kSeatWaitMs; waited += 10) pass(10);
  }

  qSh::qModule* program_ = nullptr;
  BusyIdle busy_;
  MessageFactory factory_{reelhostMessages()};
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::unique_ptr<Client> lobby_;
  double residentWithoutClients_ = 0;
};

Load* theLoad = nullptr;

Load& load(std::size_t clients) {
  if (!theLoad) theLoad = new Load;
  theLoad->growTo(clients);
  return *theLoad;
}

// Runs the clock until every client has the records it waits for, then
// winds it back to where the iteration began.
void awaitRecords(Load& l, std::vector<long> const& awaited, uint32_t start) {
  for (std::size_t i = 0; i < awaited.size(); ++i)
    while (l.client(i).records < awaited[i]) pass(1);
  platform().setCurTime(start);
}

// The CPU time of an iteration divided by the clients.
benchmark::Counter perClient(std::size_t clients) {
  return benchmark::Counter(double(clients), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OnePlay(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  Client& client = l.client(0);
  for (auto _ : state) {
    uint32_t start = platform().getCurTime();
    l.keepPlaying(client);
    long awaited = client.records + 1;
    client.play();
    while (client.records < awaited) pass(1);
    platform().setCurTime(start);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EveryClientPlays(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  std::vector<long> awaited(l.size());
  for (auto _ : state) {
    uint32_t start = platform().getCurTime();
    for (std::size_t i = 0; i < l.size(); ++i) {
      l.keepPlaying(l.client(i));
      awaited[i] = l.client(i).records + 1;
      l.client(i).play();
    }
    awaitRecords(l, awaited, start);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(l.size()));
}

enum class Heartbeat { nothingChanged, everyoneChanged, pingRound };

void heartbeats(benchmark::State& state, Heartbeat kind) {
  Load& l = load(std::size_t(state.range(0)));
  // A ping round is due at every heartbeat when the clock moves on by the
  // ping interval; outside the timing the pings are delivered, unanswered,
  // and the outstanding marks cleared, so that nobody is dropped.
  Client::answerPings = kind != Heartbeat::pingRound;
  uint32_t now = platform().getCurTime();
  for (auto _ : state) {
    if (kind == Heartbeat::everyoneChanged) {
      state.PauseTiming();
      for (SlotsPlayer* player : l.server().registry().users()) player->markChanged();
      state.ResumeTiming();
    }
    if (kind == Heartbeat::pingRound) {
      state.PauseTiming();
      Load::deliverAll();
      for (SlotsPlayer* player : l.server().registry().users()) player->flags &= ~SlotsPlayer::kPingPending;
      now += kPingIntervalMs + 1;
      platform().setCurTime(now);
      state.ResumeTiming();
    }
    l.server().heartbeat(now);
  }
  Client::answerPings = true;
  Load::deliverAll();
  state.SetItemsProcessed(state.iterations());
  state.counters["cpu_per_client"] = perClient(l.size());
}

void BM_HeartbeatNothingChanged(benchmark::State& state) { heartbeats(state, Heartbeat::nothingChanged); }

// A heartbeat with nothing due, half-way between two ping rounds: the
// last round was answered by everybody and its time to answer is over.
void BM_HeartbeatBetweenPingRounds(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  uint32_t now = platform().getCurTime() + kPingIntervalMs + 1;
  platform().setCurTime(now);
  l.server().heartbeat(now);  // the round
  Load::deliverAll();         // its pings
  Load::deliverAll();         // and their answers
  now += kPingIntervalMs / 2;
  platform().setCurTime(now);
  l.server().heartbeat(now);  // past the time to answer
  if (l.client(0).dropped) state.SkipWithError("a client that answered its ping was dropped");
  for (auto _ : state) l.server().heartbeat(now);
  state.SetItemsProcessed(state.iterations());
  state.counters["cpu_per_client"] = perClient(l.size());
}
void BM_HeartbeatEveryoneChanged(benchmark::State& state) { heartbeats(state, Heartbeat::everyoneChanged); }
void BM_HeartbeatPingRound(benchmark::State& state) { heartbeats(state, Heartbeat::pingRound); }

void BM_LogIn(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  for (auto _ : state) {
    std::vector<std::unique_ptr<Client>> arrivals = l.arrive(l.size());
    state.PauseTiming();
    l.leave(arrivals);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(l.size()));
  state.counters["cpu_per_client"] = perClient(l.size());
}

// A player the lobby seated arrives in a group of all the idle players
// and leaves again: every member is told of the arrival twice (as the
// arrival joins the group and as its login completes) and of the
// departure once, and the arrival gets the member list twice.
void BM_SeatedArrivalInGroup(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  SlotsGroup& group = l.groupOfAll();
  Client& lobby = l.lobby();
  Client& member = l.client(0);
  long const before = member.received;
  for (auto _ : state) {
    lobby.seat("arrival");
    Load::deliverAll();
    Client arrival(l.factory(), "arrival");
    Load::deliverAll();
    arrival.logIn();
    Load::deliverAll();
    arrival.conn->disconnect(0);
    Load::deliverAll();
  }
  Load::deliverAll();
  if (member.received - before < 3 * long(state.iterations()))
    state.SkipWithError("the members were not told of every arrival and departure");
  state.SetItemsProcessed(state.iterations());
  state.counters["cpu_per_member"] = perClient(group.memberCount());
}

// One chat line from a member of a group of all the idle players, which
// every member receives (the sender too).
void BM_GroupChat(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  SlotsGroup& group = l.groupOfAll();
  Client& last = l.client(l.size() - 1);
  long const before = last.received;
  for (auto _ : state) {
    l.client(0).chat("one line of chat for the whole group");
    Load::deliverAll();
  }
  Load::deliverAll();  // the last line's copies
  if (last.received - before < long(state.iterations())) state.SkipWithError("the members did not hear every line");
  state.SetItemsProcessed(state.iterations());
  state.counters["cpu_per_member"] = perClient(group.memberCount());
}

void BM_IdlePlayerMemory(benchmark::State& state) {
  Load& l = load(std::size_t(state.range(0)));
  double resident = 0;
  for (auto _ : state) resident = residentBytes();
  state.counters["resident_MB"] = resident / 1e6;
  state.counters["resident_per_client"] = (resident - l.residentWithoutClients()) / double(l.size());
}

}  // namespace

// By client count, so that the idle clients only ever grow in number; the
// memory first, before the arrivals of BM_LogIn have come and gone.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  struct Family {
    const char* name;
    void (*run)(benchmark::State&);
  };
  for (int clients : {1, 100, 1000, 5000, 16000}) {
    benchmark::RegisterBenchmark("BM_IdlePlayerMemory", BM_IdlePlayerMemory)
        ->Arg(clients)
        ->ArgName("clients")
        ->Iterations(1);
    for (Family family : {Family{"BM_OnePlay", BM_OnePlay}, Family{"BM_EveryClientPlays", BM_EveryClientPlays},
                          Family{"BM_HeartbeatNothingChanged", BM_HeartbeatNothingChanged},
                          Family{"BM_HeartbeatEveryoneChanged", BM_HeartbeatEveryoneChanged},
                          Family{"BM_HeartbeatBetweenPingRounds", BM_HeartbeatBetweenPingRounds},
                          Family{"BM_HeartbeatPingRound", BM_HeartbeatPingRound}, Family{"BM_LogIn", BM_LogIn},
                          Family{"BM_SeatedArrivalInGroup", BM_SeatedArrivalInGroup},
                          Family{"BM_GroupChat", BM_GroupChat}})
      benchmark::RegisterBenchmark(family.name, family.run)->Arg(clients)->ArgName("clients")->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (theLoad) theLoad->removeFolder();
}
