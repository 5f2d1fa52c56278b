#pragma once
// A lobby server on the headless application, with in-process lobby
// clients that keep every message they receive, a stand-in game server,
// definition files in the preference folder's "Lobby" folder, and a clock
// the test drives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "qMemory.h"
#include "qModule.h"
#include "qTimer.h"
#include "server.h"
#include "testFolder.h"

// Each case starts the lobby server as a program does, once.
CASES_IN_OWN_PROCESSES(LobbyTest);

struct Received {
  int id;
  void* record;      // kept: freed by the client
  std::string text;  // for raw texts
};

// Keeps what arrives; records are freed with the client.
class Recorder : public ConnectionListener3, public MessageListener3 {
 public:
  Recorder() = default;
  Recorder(Recorder const&) = delete;
  virtual ~Recorder() { clear(); }

  void onConnect(Connection3*, unsigned long, std::string*) override { connected = true; }
  void onConnectFailed(int) override { failed = true; }
  void onDisconnect(int, Connection3*, unsigned long) override { disconnected = true; }
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    got.push_back({id, record, {}});
    return false;
  }
  void onStringMessage(std::string* bytes, Connection3*, unsigned long) override {
    got.push_back({-1, nullptr, *bytes});
  }

  std::vector<int> ids() const {
    std::vector<int> list;
    for (Received const& r : got) list.push_back(r.id);
    return list;
  }
  int count(int id) const {
    int n = 0;
    for (Received const& r : got) n += r.id == id;
    return n;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> list;
    for (Received const& r : got)
      if (r.id == -1) list.push_back(r.text);
    return list;
  }
  template <typename T>
  T const* last(int id) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->id == id) return static_cast<T const*>(it->record);
    return nullptr;
  }
  template <typename T>
  std::vector<T const*> all(int id) const {
    std::vector<T const*> list;
    for (Received const& r : got)
      if (r.id == id) list.push_back(static_cast<T const*>(r.record));
    return list;
  }
  void clear() {
    for (Received& r : got) qSh::qMemory::freeA(r.record);
    got.clear();
  }

  bool connected = false, failed = false, disconnected = false;
  std::vector<Received> got;
};

class LobbyClient : public Recorder {
 public:
  explicit LobbyClient(MessageFactory& factory) : factory_(factory) {}
  ~LobbyClient() override {
    if (conn) {
      conn->disconnect(0);
      delete conn;
    }
  }
  void connect(const char* serverName = "hallhost3") {
    conn = Connection3::newConnection();
    conn->connect(serverName, this, &factory_, this, Connection3::connDefault, 0);
  }
  template <typename T>
  bool send(int id, T record) { return conn->sendMessage(id, &record); }
  bool sendRaw(std::string bytes) { return conn->sendMessage(&bytes, false); }

  Connection3* conn = nullptr;

 private:
  MessageFactory& factory_;
};

// Stands in for a game server: listens under a name, keeps the seat
// requests and, while answering is on, says each one is done.
class StubGameServer : public Recorder {
 public:
  explicit StubGameServer(const char* name) {
    listener = Connection3::newConnection();
    listener->listen(name, this, Connection3::connDefault, &factory, this);
  }
  ~StubGameServer() override {
    for (Connection3* conn : accepted) {
      conn->disconnect(0);
      delete conn;
    }
    listener->disconnect(0);
    delete listener;
  }
  void onConnect(Connection3* conn, unsigned long, std::string*) override {
    ++connects;
    accepted.push_back(conn);
  }
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override {
    if (id == msgid::LobbyUserInfo && answering) {
      HostRequestDone done{static_cast<LobbyUserInfo*>(record)->requestKey};
      conn->sendMessage(msgid::HostRequestDone, &done, routingId);
    }
    return Recorder::onMessage(id, record, conn, routingId);
  }

  MessageFactory factory{hallhost3Messages()};
  Connection3* listener = nullptr;
  std::vector<Connection3*> accepted;
  int connects = 0;
  bool answering = true;
};

inline uint32_t packedVersion(uint32_t major, uint32_t minor, uint32_t revision, uint32_t build) {
  return (major << 24) | (minor << 16) | (revision << 8) | build;
}

class LobbyTest : public ::testing::Test {
 protected:
  // The clock starts far from 0, as a running machine's would.
  static constexpr uint32_t kStartTime = 50'000'000;

  void SetUp() override {
    ::setenv("KESTOVAR_USER_ROOT", folder.path().c_str(), 1);
    qSh::qApp::internalInitQShell();
    programModule_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(programModule_, false);
    qSh::qApp::app->addIdleProc(&busy_);
    platform().setCurTime(kStartTime);
  }
  void TearDown() override {
    clients_.clear();
    delete hallhostNS::theServer;
    hallhostNS::resetModuleState();
    qSh::qApp::app->removeIdle(&busy_);
    qSh::qApp::app->internalTerminate();
    programModule_->release();
    qSh::qApp::internalTermQShell();
  }

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }

  std::filesystem::path lobbyFolder() const {
    qSh::qApp& app = *qSh::qApp::app;
    return std::filesystem::path(app.getFileSystem().toNativePath(app.getPrefsDir().getFullPath())) / "Lobby";
  }
  // Writes a definition file and lists it for the next server.
  void writeDefinition(std::string const& name, std::string const& content) {
    std::filesystem::create_directories(lobbyFolder());
    std::ofstream(lobbyFolder() / name, std::ios::binary) << content;
    hallhostNS::module().definitionFiles.collectAddonFile(name.c_str());
  }
  // Ten lines of one game on the given server.
  static std::string gameLines(std::string const& title, std::string const& server = "stubgame") {
    return server + "\nreelface\n" + title + "\n1\n2\nslots.pkg\nbuttons.sui\n3\n" + title + " label\n0\n";
  }

  void startServer() {
    if (hallhostNS::module().definitionFiles.names().empty())
      writeDefinition("addon3test.txt", "2\n" + gameLines("Poker") + gameLines("Keno"));
    new hallhostNS::Server();
  }
  hallhostNS::Server& server() { return *hallhostNS::theServer; }

  // Moves the clock on by ms in steps of step ms, running what comes due.
  void advance(uint32_t ms, uint32_t step = 1) {
    for (uint32_t done = 0; done < ms; done += step) {
      platform().advanceTime(step);
      qSh::qApp::app->handleEvent();
    }
  }

  LobbyClient& newClient() {
    clients_.push_back(std::make_unique<LobbyClient>(factory));
    clients_.back()->connect();
    advance(5);
    return *clients_.back();
  }
  // Logs in with LobbyLogin5; the account text decides between a named
  // user and a guest.
  LobbyClient& login(const char* name, const char* account = nullptr, uint32_t version = packedVersion(3, 2, 0, 9),
                     uint16_t platformCode = 1) {
    LobbyClient& client = newClient();
    LobbyLogin5 login{0, name, false, version, platformCode, "secret", "", "", "", account ? account : name};
    client.send(msgid::LobbyLogin5, login);
    advance(5);
    return client;
  }
  // The leader creates the group and lets each member in.
  void formGroup(LobbyClient& leader, std::string const& group, std::vector<LobbyClient*> const& members,
                 bool isPrivate = false) {
    leader.send(msgid::LobbyCreateGroup, LobbyCreateGroup{group.c_str(), uint16_t(isPrivate), 0, 100});
    advance(5);
    for (LobbyClient* member : members) {
      member->send(msgid::LobbyJoinGroup, LobbyJoinGroup{group.c_str()});
      advance(5);
      auto const* ask = leader.last<LobbyJoinAsk>(msgid::LobbyJoinAsk);
      ASSERT_NE(ask, nullptr);
      leader.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{group.c_str(), ask->userName, true});
      advance(5);
    }
  }
  void drop(LobbyClient& client) {
    client.conn->disconnect(0);
    advance(5);
  }

  TestFolder folder;
  MessageFactory factory{lobbyMessages()};

 private:
  qSh::qModule* programModule_ = nullptr;
  class BusyIdle : public qSh::qCycleKiller {
   public:
    void onIdle() override {}
  } busy_;
  std::vector<std::unique_ptr<LobbyClient>> clients_;
};
