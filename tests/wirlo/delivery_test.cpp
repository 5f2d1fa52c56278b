// Messages between paired connections: timing, order, ownership, raw bytes.

#include <string>
#include <vector>

#include "Connection_SA.h"
#include "net_test.h"
#include "ownProcesses.h"
#include "qApp.h"
#include "qMemory.h"

// Each case makes an application object and ends it as a program does, once.
CASES_IN_OWN_PROCESSES(DeliveryTest);

using Events = std::vector<std::string>;

namespace {

// A listener and a client paired under a local name, both told.
class DeliveryTest : public NetTest {
 protected:
  // The base fixture comes first because connections need the running application. After one
  // millisecond both sides have been told and the server side can be picked up. Clearing the
  // timeline removes the connect notices, so tests compare only their own events.
  void SetUp() override {
    NetTest::SetUp();
    listener = Connection3::newConnection();
    listener->listen("local", &server, Connection3::connDefault, &factory, &server);
    client = Connection3::newConnection();
    client->connect("local", &clientSide, &factory, &clientSide, Connection3::connDefault, 0);
    advanceClock(1);
    accepted = server.lastConnected;
    timeline().clear();
  }
  // Connections are deleted while the application still runs. A test that has already deleted one
  // of them sets its pointer to null, which makes the delete here do nothing.
  void TearDown() override {
    delete client;
    delete accepted;
    delete listener;
    NetTest::TearDown();
  }

  // As members, the recorders outlive the connections that TearDown deletes and that report to
  // them.
  Recorder server{"server"}, clientSide{"client"};
  Connection3* listener = nullptr;
  Connection3* client = nullptr;
  Connection3* accepted = nullptr;
};

TEST_F(DeliveryTest, RecordsArriveInSendingOrderWithinTwoMilliseconds) {
  for (char const* text : {"one", "two", "three", "four", "five", "six"}) {
    EXPECT_TRUE(sendText(client, text));
  }
  EXPECT_EQ(timeline(), Events{}) << "nothing is delivered inside sendMessage";
  advanceClock(2);
  EXPECT_EQ(timeline(), (Events{"server message 8002 one", "server message 8002 two",
                                "server message 8002 three", "server message 8002 four",
                                "server message 8002 five", "server message 8002 six"}));
}

// The handler queues its reply and then notes "server handled". That note comes before the
// client's message, which shows that sending from a handler does not deliver in the middle of it.
// Four milliseconds allow two for each direction.
TEST_F(DeliveryTest, ReplyFromInsideOnMessageArrivesAfterTheDeliveryReturns) {
  server.afterMessage = [&](void* record, Connection3* conn) {
    sendText(conn, ("re " + textOf(record)).c_str());
    timeline().push_back("server handled");
    return true;
  };
  sendText(client, "ping");
  advanceClock(4);
  EXPECT_EQ(timeline(), (Events{"server message 8002 ping", "server handled",
                                "client message 8002 re ping"}));
}

// Returning false from onMessage passes ownership of the record to the listener, which must free
// it with qMemory::freeA; returning true leaves it to the connection.
TEST_F(DeliveryTest, ListenerThatReturnsFalseKeepsTheRecord) {
  void* kept = nullptr;
  server.afterMessage = [&](void* record, Connection3*) {
    kept = record;
    return false;
  };
  sendText(client, "keep me");
  advanceClock(2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(textOf(kept), "keep me");  // still allocated: the sanitizer would object
  qSh::qMemory::freeA(kept);
}

TEST_F(DeliveryTest, RawBytesArriveUnchangedOwnedOrCopied) {
  // The explicit length keeps the zero byte inside: 5 + 1 + 5 = 11. Without it the string would
  // end at "hello".
  std::string borrowed("hello\0world", 11);
  // With false the caller keeps its string and the bytes are copied, so the change made before
  // delivery must not show. With true the connection takes the string over.
  EXPECT_TRUE(client->sendMessage(&borrowed, false));
  EXPECT_TRUE(client->sendMessage(newOwnedString("owned"), true));
  borrowed.assign("changed after sending");
  advanceClock(2);
  EXPECT_EQ(timeline(), (Events{"server string " + std::string("hello\0world", 11),
                                "server string owned"}));
}

// Without a factory a connection can neither encode records nor decode them: sending one fails,
// and one sent to it arrives through onStringMessage.
TEST_F(DeliveryTest, ReceiverWithoutFactoryGetsRecordsAsBytes) {
  Connection3* plain = Connection3::newConnection();
  Recorder bare("bare");
  plain->connect("local", &bare, nullptr, &bare, Connection3::connDefault, 0);
  advanceClock(1);
  EXPECT_FALSE(sendText(plain, "no codec to encode with"));
  sendText(server.lastConnected, "to bare");
  advanceClock(2);
  // The server's connect notice, the client's connect notice, then the bytes at index 2.
  ASSERT_EQ(timeline().size(), 3u);
  EXPECT_EQ(timeline()[2].rfind("bare string ", 0), 0u);
  delete server.lastConnected;
  delete plain;
}

TEST_F(DeliveryTest, ReceiverThatDisconnectsMidwayGetsNoMoreWhileOthersDo) {
  Connection3* other = Connection3::newConnection();
  Recorder otherSide("other");
  other->connect("local", &otherSide, &factory, &otherSide, Connection3::connDefault, 0);
  advanceClock(1);
  Connection3* otherAccepted = server.lastConnected;
  timeline().clear();

  // Disconnects while "b" and "c" for the same connection are still waiting. They must be dropped
  // without holding up the messages for the other client.
  clientSide.afterMessage = [&](void*, Connection3* conn) {
    conn->disconnect(0);
    return true;
  };
  for (char const* text : {"a", "b", "c"}) {
    sendText(accepted, text);
    sendText(otherAccepted, text);
  }
  advanceClock(3);
  Events forClient, forOther;
  // Sorted by receiver, because the test checks the order within each connection and not how the
  // two are interleaved.
  for (std::string const& event : timeline()) {
    if (event.rfind("client message", 0) == 0) forClient.push_back(event);
    if (event.rfind("other message", 0) == 0) forOther.push_back(event);
  }
  EXPECT_EQ(forClient, Events{"client message 8002 a"});
  EXPECT_EQ(forOther, (Events{"other message 8002 a", "other message 8002 b",
                              "other message 8002 c"}));
  delete otherAccepted;
  delete other;
}

// The rest of its messages are freed with it, and nothing touches it again
// (the sanitizer reports any use after its deletion).
TEST_F(DeliveryTest, ReceiverThatDestroysItsConnectionMidwayGetsNoMore) {
  clientSide.afterMessage = [&](void*, Connection3* conn) {
    delete conn;
    // TearDown deletes client as well, so the pointer must be cleared here to avoid a second
    // delete.
    client = nullptr;
    return true;
  };
  for (char const* text : {"a", "b", "c"}) sendText(accepted, text);
  advanceClock(3);
  EXPECT_EQ(timeline(), (Events{"client message 8002 a", "server disconnect"}));
}

// Ownership passes even when the send fails: bytes given with true are freed by the failing call,
// while a borrowed string stays with the caller, unchanged.
TEST_F(DeliveryTest, SendingWithoutPeerFailsAndFreesOwnedBytes) {
  client->disconnect(0);
  EXPECT_FALSE(client->sendMessage(newOwnedString("lost"), true));  // freed, or a leak shows
  EXPECT_FALSE(sendText(client, "lost"));
  std::string mine("mine");
  EXPECT_FALSE(client->sendMessage(&mine, false));
  EXPECT_EQ(mine, "mine");
}

// The message is still waiting when its receiver is deleted. It never reaches the server recorder;
// only the client hears of the disconnect.
TEST_F(DeliveryTest, MessagesForADestroyedConnectionAreDropped) {
  sendText(client, "never read");
  delete accepted;
  accepted = nullptr;
  advanceClock(3);  // the sanitizer reports the bytes if they were not freed
  EXPECT_EQ(timeline(), Events{"client disconnect"});
}

// The client logs what it sends and the server side what it receives. Setting the bits again with
// a null prefix takes "srv " away but leaves the logging on.
TEST_F(DeliveryTest, LogBitsChooseWhatTrafficIsLogged) {
  qSh::qApp::app->enableLogging(true);
  client->setLogBits(Connection3::logSentLines, "cli ");
  accepted->setLogBits(Connection3::logReceivedLines | Connection3::logReceivedBytes, "srv ");
  accepted->setLogBits(Connection3::logReceivedLines | Connection3::logReceivedBytes, nullptr);
  sendText(client, "logged");
  sendRaw(client, "raw text");   // raw bytes are not logged by the sender
  sendText(accepted, "quiet");   // log bits 0: nothing
  advanceClock(2);
  std::string log = logText();
  // Counts the places where the text occurs, starting each search one character after the last
  // hit.
  auto count = [&](std::string const& text) {
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" cli SND: packet 8002"), 1u) << log;
  EXPECT_EQ(count("SND:"), 1u) << log;
  EXPECT_EQ(count(" RCV: packet 8002"), 1u) << log;  // the prefix was removed
  EXPECT_EQ(count(" RCV: packet 0"), 1u) << log;     // raw bytes that do not decode
  EXPECT_EQ(count("RCV:"), 2u) << log;
  EXPECT_EQ(count("*raw text"), 1u) << log;          // the received bytes' dump
}

// The module notes only the id of what it receives, whereas the player's recorder adds the text,
// so the two events differ in form. Four milliseconds cover the way there and the echo back.
TEST_F(DeliveryTest, TrafficThroughTheTestServerModuleIsEchoed) {
  Recorder player("player");
  Connection3* conn = Connection3::newConnection();
  conn->connect("wirlotest", &player, &factory, &player, Connection3::connDefault, 0);
  advanceClock(1);
  timeline().clear();
  sendText(conn, "echo");
  advanceClock(4);
  EXPECT_EQ(timeline(), (Events{"server message 8002", "player message 8002 echo"}));
  delete conn;
}

}  // namespace
