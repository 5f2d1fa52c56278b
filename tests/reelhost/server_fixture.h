#pragma once
// A game server on the headless application, with in-process clients that
// keep every message they receive, and a clock the test drives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "Connection3.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qMemory.h"
#include "qTimer.h"
#include "server.h"
#include "testFolder.h"

struct Received {
  int id;
  void* record;  // kept: freed by the client
  std::string text;  // for raw text messages
};

class TestClient : public ConnectionListener3, public MessageListener3 {
 public:
  explicit TestClient(MessageFactory& factory) : factory_(factory) {}
  virtual ~TestClient() {
    clear();
    if (conn) {
      conn->disconnect(0);
      delete conn;
    }
  }

  // The user name and password are what the connection presents to the
  // server (the lobby server's own login among them).
  void connect(const char* serverName = "reelhost", const char* userName = "", const char* password = "") {
    conn = Connection3::newConnection();
    conn->setUserName(userName);
    conn->setPassword(password);
    conn->connect(serverName, this, &factory_, this, Connection3::connDefault, 0);
  }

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

  template <typename T>
  bool send(int id, T record) { return conn->sendMessage(id, &record); }
  // Raw bytes, as a hostile client would send them.
  bool sendBytes(std::string bytes) { return conn->sendMessage(&bytes, false); }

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
  template <typename T>
  T const* last(int id) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->id == id) return static_cast<T const*>(it->record);
    return nullptr;
  }
  void clear() {
    for (Received& r : got) qSh::qMemory::freeA(r.record);
    got.clear();
  }

  Connection3* conn = nullptr;
  bool connected = false, failed = false, disconnected = false;
  std::vector<Received> got;

 private:
  MessageFactory& factory_;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, false);
    qSh::qApp::app->addIdleProc(&busy_);
    platform().setCurTime(1000);
  }
  void TearDown() override {
    clients_.clear();
    delete reelhostNS::theServer;
    qSh::qApp::app->removeIdle(&busy_);
    qSh::qApp::app->internalTerminate();
    endTestApplication();
  }

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }

  void startServer(uint32_t seed = 4242) {
    reelhostNS::ServerOptions options;
    options.dataFolder = folder.file("reeldata");
    options.randomSeed = seed;
    new reelhostNS::Server(options);
  }
  reelhostNS::Server& server() { return *reelhostNS::theServer; }

  // Moves the clock on by ms in steps of step ms, running what comes due.
  void advance(uint32_t ms, uint32_t step = 1) {
    for (uint32_t done = 0; done < ms; done += step) {
      platform().advanceTime(step);
      qSh::qApp::app->handleEvent();
    }
  }

  TestClient& newClient(const char* userName = "", const char* password = "") {
    clients_.push_back(std::make_unique<TestClient>(factory));
    clients_.back()->connect("reelhost", userName, password);
    advance(5);
    return *clients_.back();
  }
  // The lobby server's connection, with its login.
  TestClient& lobbyClient() { return newClient("#Lobby", "RizoDive"); }
  // A client that said hello with USER; without the lobby's seat request
  // it waits for the seat information.
  TestClient& loggedIn(const char* name) {
    TestClient& client = newClient();
    SlotsUser user{0, name};
    client.send(msgid::SlotsUser, user);
    advance(5);
    return client;
  }
  // A client the lobby seated first, as players come from the lobby: its
  // hello completes the login in a group at once.
  TestClient& seatedByLobby(const char* name) {
    if (!lobby_) lobby_ = &lobbyClient();
    LobbyUserInfoPlayer seat{};
    seat.playername = name;
    seat.address = "localhost";
    LobbyUserInfo info{};
    info.playerCount = 1;
    info.players = &seat;
    lobby_->send(msgid::LobbyUserInfo, info);
    advance(5);
    return loggedIn(name);
  }

  TestFolder folder;
  MessageFactory factory{reelhostMessages()};

 private:
  class BusyIdle : public qSh::qCycleKiller {
   public:
    void onIdle() override {}
  } busy_;
  std::vector<std::unique_ptr<TestClient>> clients_;
  TestClient* lobby_ = nullptr;
};
