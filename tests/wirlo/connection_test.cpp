// Connecting, disconnecting, and server modules loaded and unloaded by name.

#include <algorithm>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "Connection_SA.h"
#include "net_test.h"
#include "ownProcesses.h"
#include "qModule.h"

// Each case makes an application object and ends it as a program does, once.
CASES_IN_OWN_PROCESSES(ConnectionTest);
CASES_IN_OWN_PROCESSES(FailedConnectTest);

using Events = std::vector<std::string>;

namespace {

// Connecting to this name both loads the module and finds its listener, because the module listens
// under the name it was entered with.
constexpr char const* serverName = "wirlotest";

// Adds a ready-made client to the NetTest fixture. The caller owns the returned connection and has
// to delete it before its Recorder goes out of scope, since the connection reports to that
// recorder.
class ConnectionTest : public NetTest {
 protected:
  // A client connected to the test server, both sides told.
  Connection3* connectClient(Recorder& client) {
    Connection3* conn = Connection3::newConnection();
    conn->setUserName("player");
    conn->setPassword("secret");
    // The recorder is passed twice because it takes both the connection notices and the messages.
    conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
    // Connect notices come with the next millisecond, so without this step the client would be
    // returned before either side had been told.
    advanceClock(1);
    return conn;
  }
};

// The module is entered during connect itself, but both notices wait for the clock. The server is
// told first and sees the address "localhost"; the client gets a null address, which the recorder
// writes as "-".
TEST_F(ConnectionTest, ConnectLoadsServerAndTellsServerSideFirst) {
  Recorder client("client");
  Connection3* conn = Connection3::newConnection();
  conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
  EXPECT_EQ(probe().entries, 1);
  EXPECT_EQ(timeline(), Events{}) << "nobody is told inside connect";
  advanceClock(1);
  EXPECT_EQ(timeline(), (Events{"server connect localhost", "client connect -"}));
  EXPECT_EQ(client.lastConnected, conn);
  EXPECT_TRUE(conn->isConnectionSafe());
  delete conn;
}

// The lobby's way in: the library loaded by name, its two exports looked up.
TEST_F(ConnectionTest, LibraryLoadedByNameServesThroughItsExports) {
  qSh::qModule* library = qSh::qModule::load("wirlo");
  ASSERT_NE(library, nullptr);
  // Entry points come back without their function type, so each is cast to the signature of the
  // export before it is called.
  auto makeConnection = reinterpret_cast<NewConnection3Fn>(library->getEntryPoint("newConnection3"));
  auto cleanup = reinterpret_cast<CleanupFn>(library->getEntryPoint("Cleanup"));
  ASSERT_NE(makeConnection, nullptr);
  ASSERT_NE(cleanup, nullptr);
  Recorder client("client");
  Connection3* conn = makeConnection();
  conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
  advanceClock(1);
  EXPECT_EQ(timeline(), (Events{"server connect localhost", "client connect -"}));
  // Cleaning up through the export ends the server module while the client connection still
  // exists; the client is deleted afterwards.
  cleanup();
  EXPECT_EQ(probe().cleanups, 1);
  delete conn;
  // Released last, because the connection was made by the library's own export and is deleted
  // while the library is still held.
  library->release();
}

// The second connect finds the name already listened to, so the module is not entered again: one
// entry, two accepted connections.
TEST_F(ConnectionTest, SecondClientFindsTheListenerAndGetsItsOwnServerSide) {
  Recorder first("first"), second("second");
  Connection3* a = connectClient(first);
  Connection3* b = connectClient(second);
  EXPECT_EQ(probe().entries, 1);
  EXPECT_EQ(probe().acceptedSinceLoad, 2);
  delete a;
  delete b;
}

// One way for a connect to fail. With listenOnEntry false the module loads and is entered but
// opens no listener; the other cases fail because of the name.
struct FailedConnect {
  char const* label;
  char const* name;
  bool listenOnEntry;
};

// GoogleTest finds this function by argument lookup when it prints a parameter. The quotes keep
// the empty name visible.
void PrintTo(FailedConnect const& failed, std::ostream* out) { *out << '"' << failed.name << '"'; }

class FailedConnectTest : public ConnectionTest,
                          public ::testing::WithParamInterface<FailedConnect> {};

// Whatever the reason, the client sees the same thing: nothing inside connect, code 2 after one
// millisecond, and a connection that refuses to send.
TEST_P(FailedConnectTest, ReportsCodeTwoOneMillisecondLater) {
  probe().listenOnEntry = GetParam().listenOnEntry;
  Recorder client("client");
  Connection3* conn = Connection3::newConnection();
  conn->connect(GetParam().name, &client, &factory, &client, Connection3::connDefault, 0);
  EXPECT_EQ(timeline(), Events{});
  advanceClock(1);
  EXPECT_EQ(timeline(), Events{"client failed 2"});
  // Five more milliseconds show that the failure is reported once and not repeated.
  advanceClock(5);
  EXPECT_EQ(timeline(), Events{"client failed 2"});
  EXPECT_FALSE(sendText(conn, "hello"));
  delete conn;
}

// The label becomes the end of the test's name, where GoogleTest accepts no dots or slashes, so
// names such as ".." need a label of their own.
INSTANTIATE_TEST_SUITE_P(
    Names, FailedConnectTest,
    ::testing::Values(FailedConnect{"NoModule", "nosuchserver", true},
                      FailedConnect{"NoEntryPoint", "wirlonoentry", true},
                      FailedConnect{"EntryPointDoesNotListen", "wirlotest", false},
                      FailedConnect{"Folder", "../bin/wirlotest", true},
                      FailedConnect{"Extension", "wirlotest.so", true},
                      FailedConnect{"DotDot", "..", true}, FailedConnect{"Empty", "", true}),
    [](auto const& info) { return std::string(info.param.label); });

// The same connection is used again after its failure. Two entries show that the second connect
// entered the module anew, and an accepted count of 1 that the listener then took the client.
TEST_F(ConnectionTest, ModuleThatDidNotListenIsReleasedAndLoadsAgain) {
  probe().listenOnEntry = false;
  Recorder client("client");
  Connection3* conn = Connection3::newConnection();
  conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
  advanceClock(1);
  probe().listenOnEntry = true;
  conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
  advanceClock(1);
  EXPECT_EQ(probe().entries, 2);
  EXPECT_EQ(probe().acceptedSinceLoad, 1);
  delete conn;
}

// The server never heard of the connection, so it is not told of its end
// either: nobody would own the server side, which goes with its client.
TEST_F(ConnectionTest, DisconnectInFirstMillisecondTellsNobodyAndLeavesNothing) {
  // Repeating the cycle shows that a withdrawn connect leaves nothing behind that would disturb
  // the next one.
  for (int cycle = 0; cycle < 3; ++cycle) {
    Recorder client("client");
    Connection3* conn = Connection3::newConnection();
    conn->connect(serverName, &client, &factory, &client, Connection3::connDefault, 0);
    std::size_t paired = Connection_SA::liveCount();  // the client and its server side among them
    conn->disconnect(0);
    // Goes past the millisecond in which the connect notices would have come.
    advanceClock(3);
    EXPECT_TRUE(timeline().empty());
    delete conn;
    // Deleting the client takes its untold server side along, hence two connections fewer.
    EXPECT_EQ(Connection_SA::liveCount(), paired - 2);
  }
}

// First the client goes, then the server side. In both cases only the surviving end is told, and
// the one that deletes its connection hears nothing about it.
TEST_F(ConnectionTest, DestroyingEitherEndTellsTheOther) {
  Recorder client("client");
  Connection3* conn = connectClient(client);
  timeline().clear();
  delete conn;
  EXPECT_EQ(timeline(), Events{"server disconnect"});

  Recorder second("second");
  Connection3* other = connectClient(second);
  timeline().clear();
  // Raw bytes reach the module's onStringMessage, which takes "drop" as the order to delete the
  // connection they came on.
  sendRaw(other, "drop");  // the server deletes its side
  advanceClock(2);
  EXPECT_EQ(timeline(), (Events{"server string drop", "second disconnect"}));
  EXPECT_FALSE(sendText(other, "anyone?"));
  delete other;
}

// The module reports its last client gone from inside its own onDisconnect. The clean-up has to
// wait for that handler to return, yet be done before disconnect returns, as the clock is not
// advanced here.
TEST_F(ConnectionTest, LastClientReportUnloadsRightAfterTheNotification) {
  probe().lastClientReport = "WIRLOTEST";  // matched without regard to case
  Recorder client("client");
  Connection3* conn = connectClient(client);
  conn->disconnect(0);
  EXPECT_EQ(probe().cleanups, 1);
  EXPECT_FALSE(probe().cleanupInsideHandler);
  delete conn;
}

// Covers two reports that must not unload the module: one made while no disconnect notice is being
// delivered, and one made inside a notice but naming another server.
TEST_F(ConnectionTest, ReportOutsideANotificationDoesNothing) {
  Recorder client("client");
  Connection3* conn = connectClient(client);
  qNetUtils::clientsDisconnected(serverName);
  probe().lastClientReport = "someoneelse";
  delete conn;
  EXPECT_EQ(probe().cleanups, 0);
}

// The module reports only once its client list is empty, so the first delete leaves it loaded and
// the second ends it. The next connect enters it again, and the accepted count restarts: 2 before,
// 1 after.
TEST_F(ConnectionTest, ReloadedModuleStartsWithFreshState) {
  probe().lastClientReport = serverName;
  Recorder client("client");
  Connection3* conn = connectClient(client);
  Connection3* second = connectClient(client);
  EXPECT_EQ(probe().acceptedSinceLoad, 2);
  delete conn;
  delete second;
  EXPECT_EQ(probe().cleanups, 1);

  conn = connectClient(client);
  EXPECT_EQ(probe().entries, 2);
  EXPECT_EQ(probe().acceptedSinceLoad, 1);
  delete conn;
  EXPECT_EQ(probe().cleanups, 2);
}

// Module names match files in any letter case, so "WIRLOTEST" enters the
// module that already serves "wirlotest". Nobody listens under that
// spelling: the connect fails, the entry is balanced at once, and the
// module still ends with its last client, its server gone with it.
TEST_F(ConnectionTest, AnotherSpellingOfALoadedModuleBalancesItsEntry) {
  probe().lastClientReport = serverName;
  Recorder client("client"), other("other");
  Connection3* conn = connectClient(client);
  Connection3* upper = Connection3::newConnection();
  upper->connect("WIRLOTEST", &other, &factory, &other, Connection3::connDefault, 0);
  advanceClock(1);
  EXPECT_TRUE(other.lastConnected == nullptr);
  // Two entries and one clean-up leave the module's own count at 1, so the running server is kept
  // and can still echo to the first client.
  EXPECT_EQ(probe().entries, 2);
  EXPECT_EQ(probe().cleanups, 1);
  ASSERT_TRUE(sendText(conn, "still served"));
  advanceClock(5);
  EXPECT_EQ(timeline().back(), "client message 8002 still served");

  // The last client leaves and its report brings the second clean-up, which takes the module's
  // count from 1 to 0 and deletes the server.
  delete conn;
  EXPECT_EQ(probe().cleanups, 2);
  conn = connectClient(client);
  EXPECT_EQ(probe().entries, 3);
  EXPECT_EQ(probe().acceptedSinceLoad, 1) << "the module was loaded afresh";
  delete conn;
  delete upper;
}

// The server drops one client from inside its own message handler; that
// client's owner then closes the server's last other client, and the
// server reports its last client gone while its handler is still running.
TEST_F(ConnectionTest, UnloadWaitsUntilModuleCodeHasLeftTheStack) {
  probe().lastClientReport = serverName;
  Recorder dropped("dropped"), other("other");
  Connection3* first = connectClient(dropped);
  Connection3* second = connectClient(other);
  // This hook runs inside the module's onStringMessage. Closing the second client calls the
  // module's onDisconnect one level deeper, with handlerDepth going from 1 to 2, and the client
  // list is empty by then because "drop" erased the first entry before deleting it.
  dropped.afterDisconnect = [&](Connection3*) { second->disconnect(0); };
  sendRaw(first, "drop");
  advanceClock(2);
  // The clean-up must happen exactly once, and only after handlerDepth is back at 0; otherwise the
  // module would be unloaded under its own running handler.
  EXPECT_EQ(probe().cleanups, 1);
  EXPECT_FALSE(probe().cleanupInsideHandler);
  delete first;
  delete second;
}

// Cleanup makes the server delete its clients, so the client is told of a disconnect and can no
// longer send. The client object itself survives and still belongs to the test. A later connect
// enters the module again.
TEST_F(ConnectionTest, CleanupEndsEveryLoadedServerAndAllowsALaterLoad) {
  Recorder client("client");
  Connection3* conn = connectClient(client);
  timeline().clear();
  Cleanup();
  EXPECT_EQ(probe().cleanups, 1);
  EXPECT_EQ(timeline(), Events{"client disconnect"});
  EXPECT_FALSE(sendText(conn, "after cleanup"));
  delete conn;

  conn = connectClient(client);
  EXPECT_EQ(probe().entries, 2);
  delete conn;
}

// The second listen opens no listener of its own: it redirects the holder's notices to
// secondServer. That is why the client's arrival is reported as "second", while deleting the
// holder, not the latecomer, ends the listening.
TEST_F(ConnectionTest, ListeningUnderATakenNameRebindsTheHolder) {
  Recorder firstServer("first"), secondServer("second"), client("client");
  Connection3* holder = Connection3::newConnection();
  Connection3* latecomer = Connection3::newConnection();
  holder->listen("local", &firstServer, Connection3::connDefault, &factory, &firstServer);
  latecomer->listen("local", &secondServer, Connection3::connDefault, &factory, &secondServer);
  Connection3* conn = Connection3::newConnection();
  conn->connect("local", &client, &factory, &client, Connection3::connDefault, 0);
  advanceClock(1);
  EXPECT_EQ(timeline(), (Events{"second connect localhost", "client connect -"}));

  timeline().clear();
  delete holder;  // ends the listening and its accepted connections
  EXPECT_EQ(timeline(), Events{"client disconnect"});
  // The accepted connection outlives the listener as an object, and its owner still has to delete
  // it.
  delete secondServer.lastConnected;
  delete latecomer;
  delete conn;
}

// Hundreds of clients of one listener, half of them leaving in a shuffled
// order: every one left is still found, receives what is sent to it, and
// is told when the listener goes; nothing is left behind.
TEST_F(ConnectionTest, ManyClientsLeaveInAnyOrderAndTheRestStayServed) {
  constexpr int kClients = 600;
  const std::size_t before = Connection_SA::liveCount();
  Recorder server("server"), client("client");
  // Stands in for a server that owns its accepted connections: when a client leaves, its server
  // side is deleted from inside the notice.
  server.afterDisconnect = [](Connection3* serverSide) { delete serverSide; };
  auto* holder = new Connection_SA;
  holder->listen("local", &server, Connection3::connDefault, &factory, &server);
  struct Pair {
    Connection3* client;
    Connection3* serverSide;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < kClients; ++i) {
    Connection3* conn = Connection3::newConnection();
    conn->connect("local", &client, &factory, &client, Connection3::connDefault, 0);
    // One step per connect, so that lastConnected is the server side of the client just made and
    // each pair is matched correctly.
    advanceClock(1);
    pairs.push_back({conn, server.lastConnected});
  }
  // The fixed seed gives the same order on every run with the same standard library, so a failure
  // can be repeated.
  std::shuffle(pairs.begin(), pairs.end(), std::mt19937(7));
  // Each delete also removes the server side through afterDisconnect, so 300 deletes end 600
  // connections. The entries erased next hold only dangling pointers.
  for (int i = 0; i < kClients / 2; ++i) delete pairs[i].client;
  pairs.erase(pairs.begin(), pairs.begin() + kClients / 2);
  // The listener counts for 1 and the 300 remaining pairs for 600, so 601 connections more than at
  // the start.
  EXPECT_EQ(Connection_SA::liveCount(), before + 1 + pairs.size() * 2);

  timeline().clear();
  for (Pair const& pair : pairs) EXPECT_TRUE(sendText(pair.client, "still here"));
  advanceClock(2);
  EXPECT_EQ(std::count(timeline().begin(), timeline().end(),
                       "server message " + std::to_string(textMessageId) + " still here"),
            kClients / 2);

  timeline().clear();
  // Only the clients are told when the listener goes. The server recorder hears nothing, so its
  // hook does not run and the loop below has to delete both ends of every pair.
  delete holder;
  EXPECT_EQ(timeline(), Events(kClients / 2, "client disconnect"));
  for (Pair const& pair : pairs) {
    delete pair.serverSide;
    delete pair.client;
  }
  EXPECT_EQ(Connection_SA::liveCount(), before);
}

TEST_F(ConnectionTest, ServerSideConnectionDescribesItself) {
  Recorder server("server"), client("client");
  // Declared after the recorders, so it is destroyed before them and cannot report to a recorder
  // that is gone.
  Connection_SA listener;
  listener.listen("local", &server, Connection3::connDefault, &factory, &server);
  Connection3* conn = Connection3::newConnection();
  conn->connect("local", &client, &factory, &client, Connection3::connDefault, 0);
  advanceClock(1);
  // The downcast reaches members that Connection3 does not offer; it relies on accepted
  // connections being Connection_SA objects.
  auto* accepted = static_cast<Connection_SA*>(server.lastConnected);
  EXPECT_TRUE(accepted->needsNotification());
  EXPECT_FALSE(static_cast<Connection_SA*>(conn)->needsNotification());
  char address[10];
  accepted->getIPAddress(address);
  EXPECT_STREQ(address, "127.0.0.1");
  EXPECT_TRUE(accepted->isConnectionSafe());
  delete accepted;
  delete conn;
}

// 300 characters go in and the first 255 come back, so a long name is cut rather than refused.
TEST_F(ConnectionTest, CredentialsKeepAtMost255Characters) {
  Connection_SA conn;
  conn.setUserName(std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(conn.getUserName()), std::string(255, 'x'));
}

}  // namespace
