#include <algorithm>
#include <deque>

#include "SlotsMachine.h"
#include "server_fixture.h"
#include "slotsPlayer.h"

using namespace reelhostNS;

namespace {

constexpr uint32_t kSeatWaitMs = 5000;

}  // namespace

TEST_F(ServerTest, FirstLoginSendsTheGroupMessagesInOrder) {
  startServer();
  // The lobby seated alice: her hello completes the login in the main
  // group, which she founds.
  TestClient& client = seatedByLobby("alice");
  std::vector<int> founded = {msgid::SlotsGroupJoined, msgid::SlotsUserList, msgid::SlotsUser,
                              msgid::SlotsMsg8037, msgid::SlotsGroupInfo, msgid::SlotsUserList,
                              msgid::SlotsUser};
  EXPECT_EQ(client.ids(), founded);

  TestClient& bob = newClient();
  SlotsUser3 user3{};
  user3.userName = "bob";
  user3.screenName = "";  // a guest is ready at once
  bob.send(msgid::SlotsUser3, user3);
  advance(5);
  std::vector<int> expected = {msgid::SlotsGroupJoined, msgid::SlotsUserList, msgid::SlotsUser,
                               msgid::SlotsMsg8037, msgid::SlotsGroupInfo, msgid::SlotsUserList,
                               msgid::SlotsUser};
  EXPECT_EQ(bob.ids(), expected);
  auto const* info = bob.last<SlotsGroupInfo>(msgid::SlotsGroupInfo);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->groupName, "alice");  // the owner's name
  EXPECT_FALSE(info->isOwner);
  std::string groupId = bob.last<SlotsMsg8037>(msgid::SlotsMsg8037)->groupId;
  EXPECT_EQ(groupId.rfind("alice\tOnline Slots\t1\t", 0), 0u);
  EXPECT_EQ(std::count(groupId.begin(), groupId.end(), '\t'), 5);
}

TEST_F(ServerTest, SilentConnectionsAndDuplicateLoginsAreDropped) {
  startServer();
  TestClient& silent = newClient();
  advance(9990, 10);
  EXPECT_FALSE(silent.disconnected);
  advance(20, 10);
  EXPECT_TRUE(silent.disconnected);

  TestClient& first = loggedIn("carol");
  TestClient& second = loggedIn("carol");
  auto const* notice = second.last<SlotsNoticeText>(msgid::SlotsNoticeText);
  ASSERT_NE(notice, nullptr);
  EXPECT_STREQ(notice->text, "You cannot connect to the same game server twice");
  advance(5100, 50);
  EXPECT_TRUE(second.disconnected);
  EXPECT_FALSE(first.disconnected);
}

TEST_F(ServerTest, ProtocolVersionCheck) {
  startServer();
  TestClient& newer = newClient();
  newer.send(msgid::SlotsProtocolVersion, SlotsProtocolVersion{2});
  advance(5);
  ASSERT_NE(newer.last<SlotsProtocolVersion>(msgid::SlotsProtocolVersion), nullptr);
  EXPECT_EQ(newer.last<SlotsProtocolVersion>(msgid::SlotsProtocolVersion)->protocolVersion, 1);
  newer.send(msgid::SlotsProtocolVersion, SlotsProtocolVersion{1});
  TestClient& stubborn = newClient();
  stubborn.send(msgid::SlotsProtocolVersion, SlotsProtocolVersion{2});
  TestClient& old = newClient();
  old.send(msgid::SlotsProtocolVersion, SlotsProtocolVersion{0});
  advance(5100, 50);
  EXPECT_EQ(newer.count(msgid::SlotsNoticeText), 0);
  ASSERT_NE(stubborn.last<SlotsNoticeText>(msgid::SlotsNoticeText), nullptr);
  EXPECT_STREQ(stubborn.last<SlotsNoticeText>(msgid::SlotsNoticeText)->text,
               "Protocol of your program doesn't match with server.");
  ASSERT_NE(old.last<SlotsNoticeText>(msgid::SlotsNoticeText), nullptr);
  EXPECT_STREQ(old.last<SlotsNoticeText>(msgid::SlotsNoticeText)->text,
               "You have very old version of Slots, please Update it.");
}

TEST_F(ServerTest, CatalogueAndMachineSelection) {
  startServer();
  TestClient& client = loggedIn("dave");
  client.send(msgid::SlotsCatalogRequest, SlotsCatalogRequest{0});
  advance(5);
  auto const* catalog = client.last<SlotsCatalog>(msgid::SlotsCatalog);
  ASSERT_NE(catalog, nullptr);
  ASSERT_EQ(catalog->count, 239);
  EXPECT_EQ(catalog->entries[0].machineId, 8101u);
  EXPECT_STREQ(catalog->entries[0].groups[0].groupName, "VantrelSlots");

  struct Case { uint32_t id; int records; uint32_t built; };
  // An id without a model plays model 1001; model 2014 draws twenty records
  // ahead, model 7002 sixty.
  for (Case c : {Case{9999, 10, 1001}, Case{1017, 10, 1017}, Case{7002, 60, 7002}, Case{2014, 20, 2014}}) {
    client.clear();
    client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{c.id, 0});
    advance(5);
    EXPECT_EQ(client.count(msgid::SlotsMachineLayout), 1) << c.id;
    EXPECT_EQ(client.count(msgid::SlotsSpinRecord), c.records) << c.id;
    SlotsPlayer* player = server().registry().findByName("dave");
    ASSERT_TRUE(player && player->currentMachine);
    EXPECT_EQ(player->currentMachine->machineId, c.built) << c.id;
    EXPECT_EQ(player->spinQueue.size(), std::size_t(c.records));
  }
}

TEST_F(ServerTest, PlayStateAndRestart) {
  startServer();
  TestClient& client = loggedIn("erin");
  client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
  advance(5);
  client.clear();
  int32_t play[] = {110, 0, 1};
  client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{3, play});
  advance(5);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 1);
  SlotsPlayer* player = server().registry().findByName("erin");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->spinQueue.size(), 10u);
  EXPECT_EQ(player->spinCount, 2u);
  int32_t credits = player->credits;
  int64_t bankroll = player->bankroll;

  SlotsPlayerState request{};
  request.fieldMask = 0x80000004;
  client.send(msgid::SlotsPlayerState, request);
  advance(5);
  auto const* reply = client.last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->fieldMask, 0x40000004u);
  EXPECT_EQ(reply->credits, credits);

  // A refused bet draws and sends its record but moves no money.
  int32_t tooMuch[] = {110, 0, 4};
  client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{3, tooMuch});
  advance(5);
  EXPECT_EQ(player->credits, credits);
  EXPECT_EQ(player->bankroll, bankroll);

  // The record is saved within a second, and read back by a new server.
  advance(1100, 50);
  std::optional<StoredPlayer> saved = server().database().find("erin");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->values[pvCredits], uint32_t(credits));
  delete reelhostNS::theServer;
  startServer();
  TestClient& again = loggedIn("erin");
  (void)again;
  SlotsPlayer* reloaded = server().registry().findByName("erin");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->credits, credits);
  EXPECT_EQ(reloaded->bankroll, bankroll);
  EXPECT_EQ(reloaded->lastMachineId, 1001u);
}

TEST_F(ServerTest, HostMessagesOnlyFromTheLobbyConnection) {
  startServer();
  TestClient& player = loggedIn("frank");
  advance(kSeatWaitMs + 100, 50);
  player.clear();  // the login it completed
  // A game client cannot kick.
  player.send(msgid::HostKick, HostKick{"frank"});
  advance(5);
  EXPECT_TRUE(player.got.empty());

  TestClient& lobby = lobbyClient();
  LobbyUserInfoPlayer seat{};
  seat.playername = "gina";
  seat.address = "localhost";
  LobbyUserInfo info{};
  info.requestKey = 77;
  info.playerCount = 1;
  info.players = &seat;
  lobby.send(msgid::LobbyUserInfo, info);
  advance(5);
  auto const* done = lobby.last<HostRequestDone>(msgid::HostRequestDone);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->requestKey, 77u);
  lobby.send(msgid::HostKick, HostKick{"frank"});
  advance(5);
  ASSERT_EQ(player.got.size(), 1u);
  EXPECT_EQ(player.got[0].text.rfind("You have been kicked off of this system.", 0), 0u);
}

// The lobby server never logs in as a player: its seat connection stays
// open past the login time for the next seat request and its host
// messages, and is not pinged as a player.
TEST_F(ServerTest, TheLobbyServersSeatConnectionStaysOpen) {
  startServer();
  TestClient& lobby = lobbyClient();
  LobbyUserInfoPlayer seat{};
  seat.playername = "ivy";
  seat.address = "localhost";
  LobbyUserInfo info{};
  info.requestKey = 5;
  info.playerCount = 1;
  info.players = &seat;
  lobby.send(msgid::LobbyUserInfo, info);
  advance(5);
  ASSERT_NE(lobby.last<HostRequestDone>(msgid::HostRequestDone), nullptr);
  advance(15000, 50);
  EXPECT_FALSE(lobby.disconnected) << "the seat connection was dropped as a login that never came";
  EXPECT_EQ(lobby.count(msgid::SlotsPing), 0);

  TestClient& player = loggedIn("hank");
  advance(kSeatWaitMs + 100, 50);
  player.clear();
  lobby.send(msgid::HostKick, HostKick{"hank"});
  advance(5);
  ASSERT_EQ(player.got.size(), 1u);
  EXPECT_EQ(player.got[0].text.rfind("You have been kicked off of this system.", 0), 0u);
}

// A ping round's answers are awaited for 20 seconds. Once that time is
// over nothing is awaited until the next round, five minutes on, so the
// heartbeats between rounds have nothing to do with the players.
TEST_F(ServerTest, NothingIsAwaitedBetweenPingRounds) {
  startServer();
  TestClient& player = seatedByLobby("ann");
  advance(1100, 50);  // the heartbeat that pings her
  SlotsPing const* ping = player.last<SlotsPing>(msgid::SlotsPing);
  ASSERT_NE(ping, nullptr);
  EXPECT_TRUE(server().awaitsPingAnswers());
  player.send(msgid::SlotsPing, *ping);
  advance(21000, 50);
  EXPECT_FALSE(player.disconnected);
  EXPECT_FALSE(server().awaitsPingAnswers());
  player.clear();
  advance(280000, 1000);  // the next round
  advance(5);
  ASSERT_EQ(player.count(msgid::SlotsPing), 1);
  EXPECT_TRUE(server().awaitsPingAnswers());
}

// Players who said hello without the lobby idle side by side: another one
// arriving and leaving, and heartbeats in which nothing changed, send them
// nothing, however many they are. Were each arrival announced to all of
// them, the server's work would grow with the square of the players.
class IdlePlayersTest : public ServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(IdlePlayersTest, HearNothingOfArrivalsLeavesOrQuietHeartbeats) {
  startServer();
  std::vector<TestClient*> idle;
  for (int i = 0; i < GetParam(); ++i) idle.push_back(&loggedIn(("idle" + std::to_string(i)).c_str()));
  // The heartbeat after the wait finds them ready, and pings those it finds.
  advance(kSeatWaitMs + 2000, 50);
  for (TestClient* client : idle) client->clear();
  TestClient& arrival = loggedIn("arrival");
  advance(kSeatWaitMs + 1100, 50);  // the wait, and the heartbeat that ends it
  ASSERT_TRUE(server().registry().findByName("arrival")->isReady());
  arrival.conn->disconnect(0);
  advance(3000, 50);
  ASSERT_EQ(server().registry().findByName("arrival"), nullptr);
  for (TestClient* client : idle) {
    EXPECT_TRUE(client->got.empty()) << ::testing::PrintToString(client->ids());
    EXPECT_FALSE(client->disconnected);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, IdlePlayersTest, ::testing::Values(1, 8, 40),
                         [](auto const& info) { return std::to_string(info.param) + "Idle"; });

// The operator's console gets the server's fixed line for every closed
// connection; the log says who went.
TEST_F(ServerTest, AClosedConnectionWritesTheConsoleLineAndWhoWent) {
  startServer();
  TestClient& player = loggedIn("hank");
  player.conn->disconnect(0);
  advance(5);
  std::deque<std::string> const& lines = platform().recentLogLines();
  auto dropped = std::find(lines.begin(), lines.end(), "** reelhost: Connection was dropped!");
  ASSERT_NE(dropped, lines.end());
  EXPECT_NE(std::find(dropped, lines.end(), "\"hank\" disconnected"), lines.end());
}
