// The server object and the module's entry points: entries and clean-ups,
// the heartbeat's pings and ping death, and the end of users.

#include <algorithm>

#include "lobby_fixture.h"

extern "C" void serverEntryPoint(ServerEntryBlock* block);
extern "C" void serverCleanupEntry();

namespace server_test {

using namespace hallhostNS;

TEST_F(LobbyTest, ASecondEntryOnlyRescansAndTheSecondCleanupDestroys) {
  writeDefinition("addon3a.txt", "1\n" + gameLines("Poker"));
  ServerEntryBlock block{0, "hallhost3", 0};
  serverEntryPoint(&block);
  Server* first = theServer;
  ASSERT_NE(first, nullptr);
  writeDefinition("addon3b.txt", "1\n" + gameLines("Keno"));
  serverEntryPoint(&block);
  EXPECT_EQ(theServer, first);
  std::vector<std::string> names = module().definitionFiles.names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "addon3b.txt"), 1);  // found by the second scan
  serverCleanupEntry();
  EXPECT_EQ(theServer, first);
  EXPECT_TRUE(module().definitionFiles.names().empty());
  serverCleanupEntry();
  EXPECT_EQ(theServer, nullptr);
}

TEST_F(LobbyTest, TheEntryRecordNamesTheServerAndItsDefinitionFiles) {
  struct Case {
    ServerEntryBlock block;
    const char* listensAs;
    const char* prefix;
  } cases[] = {
      {{0, "HALLHOSTWC", 0}, "HALLHOSTWC", "wcaddon3"},
      {{1, "hallhostWC", 0}, "hallhost3", "addon3"},
      {{0, "lobbyserver", 0}, "lobbyserver", "addon3"},
  };
  writeDefinition("addon3a.txt", "1\n" + gameLines("Poker"));
  writeDefinition("wcaddon3a.txt", "1\n" + gameLines("Poker"));
  for (Case& c : cases) {
    serverEntryPoint(&c.block);
    ASSERT_NE(theServer, nullptr);
    EXPECT_EQ(theServer->name(), c.listensAs);
    EXPECT_EQ(module().definitionFiles.prefix(), c.prefix);
    serverCleanupEntry();
    EXPECT_EQ(theServer, nullptr);
  }
}

TEST_F(LobbyTest, TheFirstHeartbeatPingsEveryLoggedInUser) {
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  advance(1000, 10);
  ASSERT_EQ(ann.count(msgid::LobbyPing), 1);
  ASSERT_EQ(bob.count(msgid::LobbyPing), 1);
  uint32_t first = ann.last<LobbyPing>(msgid::LobbyPing)->counter;
  EXPECT_EQ(bob.last<LobbyPing>(msgid::LobbyPing)->counter, first + 1);

  // The answer clears the outstanding bit and counts the reply time.
  ann.send(msgid::LobbyPing, *ann.last<LobbyPing>(msgid::LobbyPing));
  advance(5);
  auto* record = static_cast<userDataQueue*>(server().users().findUser("ann", ""));
  EXPECT_EQ(record->flags & userFlag::pingOutstanding, 0u);
  EXPECT_EQ(record->replyCount, 1u);
}

// Sweeps every 30 s, each answered (or not) by the check 15 s later.
TEST_F(LobbyTest, FourUnansweredSweepsInARowEndAUser) {
  startServer();
  LobbyClient& silent = login("Sid");
  LobbyClient& answering = login("Amy");
  LobbyClient& once = login("Ona");
  int answered = 0;
  for (int second = 0; second < 140; ++second) {
    advance(1000, 50);
    for (LobbyClient* client : {&answering, &once}) {
      auto pings = client->all<LobbyPing>(msgid::LobbyPing);
      bool answer = client == &answering || (client == &once && pings.size() == 3 && answered == 0);
      if (answer && !pings.empty()) {
        client->send(msgid::LobbyPing, *pings.back());
        if (client == &once) ++answered;
      }
      if (answer) {
        client->clear();
      }
    }
    if (second == 100) {
      EXPECT_FALSE(silent.disconnected) << "thrown out before the fourth check";
    }
  }
  EXPECT_TRUE(silent.disconnected);
  EXPECT_FALSE(answering.disconnected);
  EXPECT_FALSE(once.disconnected);  // one answer in between reset its count
  EXPECT_EQ(server().userCount(), 2);
}

TEST_F(LobbyTest, TheLastUserTakesItsGroupAlong) {
  startServer();
  LobbyClient& ann = login("Ann");
  ann.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Club", 0, 0, 100});
  advance(5);
  drop(ann);
  EXPECT_EQ(server().userCount(), 0);
  EXPECT_EQ(server().groups().size(), 0u);
  EXPECT_EQ(server().users().size(), 0u);
}

// The networking library loads the module for the first client and
// unloads it when the last one goes; the next client loads it afresh.
TEST_F(LobbyTest, TheModuleIsLoadedForItsFirstUserAndUnloadedAfterItsLast) {
  writeDefinition("addon3a.txt", "1\n" + gameLines("Poker"));
  for (int round = 0; round < 2; ++round) {
    auto client = std::make_unique<LobbyClient>(factory);
    client->connect();
    advance(5);
    ASSERT_TRUE(client->connected) << "round " << round;
    EXPECT_EQ(theServer, nullptr);  // the module holds its own server
    LobbyLogin5 login{0, "Zed", false, packedVersion(3, 2, 0, 9), 1, "pw", "", "", "", ""};  // a guest
    client->send(msgid::LobbyLogin5, login);
    advance(5);
    ASSERT_NE(client->last<LobbyNameChanged>(msgid::LobbyNameChanged), nullptr);
    EXPECT_STREQ(client->last<LobbyNameChanged>(msgid::LobbyNameChanged)->newName, "Guest~2");  // a fresh counter
    client.reset();
    advance(5);
  }
}

// A second client names the server in capitals while the first is served.
// The module behind both spellings is one: the second connect fails, and
// when the first client leaves the module ends with its server and its
// heartbeat, so the ticks that follow find nothing of it.
TEST_F(LobbyTest, AnotherSpellingOfTheServerLeavesTheModuleWhole) {
  writeDefinition("addon3a.txt", "1\n" + gameLines("Poker"));
  auto first = std::make_unique<LobbyClient>(factory);
  first->connect("hallhost3");
  advance(5);
  ASSERT_TRUE(first->connected);
  first->send(msgid::LobbyLogin5, LobbyLogin5{0, "Zed", false, packedVersion(3, 2, 0, 9), 1, "pw", "", "", "", ""});
  advance(5);
  auto second = std::make_unique<LobbyClient>(factory);
  second->connect("HALLHOST3");
  advance(5);
  EXPECT_TRUE(second->failed);
  first.reset();
  advance(3000, 10);
  first = std::make_unique<LobbyClient>(factory);
  first->connect("hallhost3");
  advance(5);
  first->send(msgid::LobbyLogin5, LobbyLogin5{0, "Zed", false, packedVersion(3, 2, 0, 9), 1, "pw", "", "", "", ""});
  advance(5);
  ASSERT_NE(first->last<LobbyNameChanged>(msgid::LobbyNameChanged), nullptr);
  EXPECT_STREQ(first->last<LobbyNameChanged>(msgid::LobbyNameChanged)->newName, "Guest~2");  // a fresh module
}

// A proxy is no user, but the users it carries end with it: each is dropped
// and counted down, whether it had logged in or not.
TEST_F(LobbyTest, TheUsersBehindAProxyEndWithIt) {
  startServer();
  login("Kim");
  LobbyClient& proxy = newClient();
  proxy.sendRaw(std::string("ZEBRAHOOD", 10));  // with its NUL
  advance(5);
  Connection3* proxySide = nullptr;
  for (userQueue* user : server().users().users())
    if (user->flags == userFlag::proxy) proxySide = user->connection();
  ASSERT_NE(proxySide, nullptr);
  std::string address = "proxied";
  server().onConnect(proxySide, 5, &address);
  server().onConnect(proxySide, 6, &address);
  LobbyLogin5 rita{0, "Rita", false, packedVersion(3, 2, 0, 9), 1, "pw", "", "", "", "Rita"};
  server().onMessage(msgid::LobbyLogin5, &rita, proxySide, 5);
  EXPECT_NE(server().users().findUser("rita", ""), nullptr);
  EXPECT_EQ(server().userCount(), 3);

  drop(proxy);
  EXPECT_EQ(server().userCount(), 1);
  ASSERT_EQ(server().users().size(), 1u);
  EXPECT_EQ(server().users().firstUser()->userName(), "Kim");
}

}  // namespace server_test
