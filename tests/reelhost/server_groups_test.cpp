/*
 * Drives the game server's group, chat, command, database queue and ping handling through
 * in-process clients, then checks what each client received and, where the effect is internal, the
 * server's own player or queue state. Every test starts its own server, sends a message and moves
 * the clock on before it looks at the result. Players enter in two ways: a hello with empty names
 * makes a guest, while named players log in, some after the lobby seated them. Clients are cleared
 * before the step under test, so that exact message lists hold only its consequences. Clearing
 * frees the records, so a pointer taken from a client must be used before that.
 */
#include "SlotsMachine.h"
#include "dbListener.h"
#include "server_fixture.h"
#include "slotsPlayer.h"

namespace server_groups_test {

using namespace reelhostNS;

class GroupTest : public ServerTest {};

TEST_F(GroupTest, LargeGroupsListMembersFiftyAtATime) {
  startServer();
  std::vector<TestClient*> clients;
  // Each newClient() moves the clock 5 ms, which also gives the previous client's hello time to be
  // handled, so the clients join one after another.
  for (int i = 0; i < 120; ++i) {
    TestClient& client = newClient();
    SlotsUser3 user3{};
    user3.userName = "";
    user3.screenName = "";
    client.send(msgid::SlotsUser3, user3);
    clients.push_back(&client);
  }
  // The last hello has had no clock step after it yet.
  advance(5);
  TestClient& last = *clients.back();
  std::vector<int> listSizes;
  for (Received const& r : last.got)
    if (r.id == msgid::SlotsUserList) listSizes.push_back(static_cast<SlotsUserList*>(r.record)->count);
  // The last client joins as member 120, so a full list is 50 + 50 + 20 with itself included. It
  // arrives twice because a join sends the user list two times.
  EXPECT_EQ(listSizes, (std::vector<int>{50, 50, 20, 50, 50, 20}));
}

TEST_F(GroupTest, OwnerLeavingHandsTheGroupOn) {
  startServer();
  TestClient& owner = newClient();
  SlotsUser3 guest3{};
  guest3.userName = "";
  guest3.screenName = "";
  owner.send(msgid::SlotsUser3, guest3);
  advance(5);
  // The joining order matters: second enters before third, which makes it the member that inherits
  // the group.
  TestClient& second = newClient();
  second.send(msgid::SlotsUser3, guest3);
  TestClient& third = newClient();
  third.send(msgid::SlotsUser3, guest3);
  advance(5);
  // Drops the join traffic, so that the exact lists below start with the owner's departure.
  second.clear();
  third.clear();
  owner.conn->disconnect(0);
  advance(5);
  EXPECT_EQ(second.ids(), (std::vector<int>{msgid::SlotsUserLeft, msgid::SlotsGroupInfo}));
  EXPECT_EQ(third.ids(), (std::vector<int>{msgid::SlotsUserLeft, msgid::SlotsGroupInfo}));
  // The group carries its owner's name, so the name changes with the owner. Guests here are
  // numbered from 2 in order of connection, which makes the second client Guest~3.
  EXPECT_STREQ(second.last<SlotsGroupInfo>(msgid::SlotsGroupInfo)->groupName, "Guest~3");
  EXPECT_TRUE(second.last<SlotsGroupInfo>(msgid::SlotsGroupInfo)->isOwner);
  EXPECT_FALSE(third.last<SlotsGroupInfo>(msgid::SlotsGroupInfo)->isOwner);
}

TEST_F(GroupTest, ChatReachesTheGroupButNotFromSquelchedOrCommandLines) {
  startServer();
  SlotsUser3 guest3{};
  guest3.userName = "";
  guest3.screenName = "";
  TestClient& a = newClient();
  a.send(msgid::SlotsUser3, guest3);
  TestClient& b = newClient();
  b.send(msgid::SlotsUser3, guest3);
  advance(5);
  a.clear();
  b.clear();
  // The server replaces the sender field with the name it knows for the connection, so "ignored"
  // must come out as Guest~2.
  a.send(msgid::SlotsChat, SlotsChat{0, 0, "ignored", "hello"});
  advance(5);
  ASSERT_EQ(b.count(msgid::SlotsChat), 1);
  EXPECT_STREQ(b.last<SlotsChat>(msgid::SlotsChat)->sender, "Guest~2");
  EXPECT_STREQ(b.last<SlotsChat>(msgid::SlotsChat)->text, "hello");
  EXPECT_EQ(a.count(msgid::SlotsChat), 1);  // the sender hears itself

  b.clear();
  a.send(msgid::SlotsChat, SlotsChat{0, 0, "", "/kick Guest~3"});  // no host rights
  advance(5);
  EXPECT_EQ(b.count(msgid::SlotsChat), 0);

  // Sets the flag directly on the server's player object; a's next line is ordinary text, so only
  // the flag can hold it back.
  for (SlotsPlayer* player : server().registry().users())
    if (player->userName() == "Guest~2") player->flags |= SlotsPlayer::kSquelched;
  a.send(msgid::SlotsChat, SlotsChat{0, 0, "", "still here?"});
  advance(5);
  EXPECT_EQ(b.count(msgid::SlotsChat), 0);
}

// The owner of a group splits a member off into a group of the member's own;
// requests from others, or naming nobody in the owner's group, go unanswered.
TEST_F(GroupTest, TheOwnerSplitsAMemberOffIntoANewGroup) {
  startServer();
  // Ann is seated and logs in first, so she founds the main group and owns it.
  TestClient& owner = seatedByLobby("Ann");
  TestClient& member = seatedByLobby("Bea");
  TestClient& other = seatedByLobby("Cid");
  auto clearAll = [&] { for (TestClient* c : {&owner, &member, &other}) c->clear(); };
  clearAll();
  // Cid is in the group but does not own it; Ann owns it but names no member. Either way all three
  // clients must hear nothing.
  for (auto [from, name] : {std::pair{&other, "Bea"}, {&owner, "nobody"}}) {
    from->send(msgid::SlotsGroupRequest, SlotsGroupRequest{name, "hi"});
    advance(5);
    for (TestClient* c : {&owner, &member, &other}) EXPECT_TRUE(c->got.empty()) << name;
  }

  // The member is found whatever the case of the name: "BEA" matches Bea.
  owner.send(msgid::SlotsGroupRequest, SlotsGroupRequest{"BEA", "welcome"});
  advance(5);
  // The member leaves the old group before joining the new one, and the owner's text comes last,
  // once the new group has been described.
  ASSERT_EQ(member.ids(), (std::vector<int>{msgid::SlotsGroupLeft, msgid::SlotsGroupJoined, msgid::SlotsUserList,
                                            msgid::SlotsUser, msgid::SlotsMsg8037, msgid::SlotsMsg8036}));
  EXPECT_STREQ(member.last<SlotsGroupLeft>(msgid::SlotsGroupLeft)->groupName, "Slots Players Main Group");
  EXPECT_STREQ(member.last<SlotsGroupJoined>(msgid::SlotsGroupJoined)->groupName, "Bea's New Group");
  EXPECT_STREQ(member.last<SlotsMsg8036>(msgid::SlotsMsg8036)->text, "welcome");
  // rfind with position 0 tests for a prefix, so the rest of the id is left unchecked.
  EXPECT_EQ(std::string(member.last<SlotsMsg8037>(msgid::SlotsMsg8037)->groupId).rfind("Bea\tOnline Slots\t1\t", 0), 0u);
  EXPECT_EQ(owner.ids(), (std::vector<int>{msgid::SlotsUserLeft}));
  EXPECT_EQ(other.ids(), (std::vector<int>{msgid::SlotsUserLeft}));

  clearAll();
  owner.send(msgid::SlotsGroupRequest, SlotsGroupRequest{"Bea", "again"});  // no longer in the owner's group
  advance(5);
  for (TestClient* c : {&owner, &member, &other}) EXPECT_TRUE(c->got.empty());
}

// A host's "/" line goes to the lobby server as a host command, under the
// host's normalised name, while the lobby's connection stands; without one
// the line reaches nobody.
TEST_F(GroupTest, HostCommandsGoToTheLobbyWhileItIsConnected) {
  startServer();
  TestClient& lobby = lobbyClient();
  LobbyUserInfoPlayer seat{};
  seat.playername = "Big Boss";
  // Host rights come from the lobby's seat, so the seat has to reach the server before the hello
  // from Big Boss.
  seat.host = true;
  seat.address = "localhost";
  LobbyUserInfo info{};
  info.playerCount = 1;
  info.players = &seat;
  lobby.send(msgid::LobbyUserInfo, info);
  advance(5);
  TestClient& host = loggedIn("Big Boss");
  lobby.clear();
  host.clear();
  host.send(msgid::SlotsChat, SlotsChat{0, 0, "", "/kick Cid"});
  advance(5);
  auto const* forward = lobby.last<HostForward>(msgid::HostForward);
  ASSERT_NE(forward, nullptr);
  EXPECT_STREQ(forward->userName, "big boss");
  EXPECT_STREQ(forward->text, "/kick Cid");
  EXPECT_EQ(host.count(msgid::SlotsChat), 0);

  lobby.conn->disconnect(0);
  advance(5);
  host.clear();
  host.send(msgid::SlotsChat, SlotsChat{0, 0, "", "/kick Cid"});
  advance(5);
  EXPECT_TRUE(host.got.empty());  // without a lobby connection the line is dropped
}

TEST_F(GroupTest, GameStateAndCommands) {
  startServer();
  TestClient& client = loggedIn("hank");
  client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1005, 0});
  advance(5);
  // This pointer is used to the end of the test, which relies on the client staying connected.
  SlotsPlayer* player = server().registry().findByName("hank");
  ASSERT_TRUE(player && player->currentMachine);

  struct Step { SlotsPlayerState state; int records; };
  SlotsPlayerState forcedHere{};
  forcedHere.fieldMask = 0x40000001;
  forcedHere.forcedOutcomes = 1;
  forcedHere.lastMachineId = 1005;
  SlotsPlayerState forcedElsewhere = forcedHere;
  forcedElsewhere.forcedOutcomes = 0;
  forcedElsewhere.lastMachineId = 1006;
  // Both requests change the flag, but only the one naming the selected machine, 1005, brings ten
  // new spin records.
  for (Step step : {Step{forcedHere, 10}, Step{forcedElsewhere, 0}}) {
    client.clear();
    client.send(msgid::SlotsPlayerState, step.state);
    advance(5);
    EXPECT_EQ(client.count(msgid::SlotsSpinRecord), step.records);
    EXPECT_EQ(player->forcedOutcomes, step.state.forcedOutcomes != 0);
  }

  // Invalid values change nothing; valid ones are taken, but never the
  // bankroll: a client cannot set its own money.
  SlotsPlayerState values{};
  values.fieldMask = 0x4000000E;  // coin value, credits, bankroll
  values.coinValue = 30;
  values.credits = -5;
  values.bankrollLow = -1;
  values.bankrollHigh = 0;
  int64_t bankroll = player->bankroll;
  client.send(msgid::SlotsPlayerState, values);
  advance(5);
  // 30 is refused as a coin value and -5 as credits, so the earlier 100 and 400 stand.
  EXPECT_EQ(player->coinValue, 100u);
  EXPECT_EQ(player->credits, 400);
  EXPECT_EQ(player->bankroll, bankroll);
  values.coinValue = 25;
  values.credits = 1000;
  values.bankrollLow = 500'000;
  client.send(msgid::SlotsPlayerState, values);
  advance(5);
  EXPECT_EQ(player->coinValue, 25u);
  EXPECT_EQ(player->credits, 1000);
  EXPECT_EQ(player->bankroll, bankroll);

  struct Command { std::vector<int32_t> args; int records; int32_t credits; };
  // The rows build on each other, starting from the 1000 credits set above. Command 101 sets the
  // credits: 100'001 is refused, 600 is taken. Command 102 only lowers them here: +50 leaves 600,
  // -50 gives 550, and -551 is refused because it would end at -1.
  for (Command c : {Command{{140, 0}, 0, 1000}, Command{{140, 1}, 10, 1000}, Command{{101, 100'001}, 0, 1000},
                    Command{{101, 600}, 0, 600}, Command{{102, 50}, 0, 600}, Command{{102, -50}, 0, 550},
                    Command{{102, -551}, 0, 550}}) {
    client.clear();
    client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{int16_t(c.args.size()), c.args.data()});
    advance(5);
    EXPECT_EQ(client.count(msgid::SlotsSpinRecord), c.records) << c.args[0];
    EXPECT_EQ(player->credits, c.credits) << c.args[0] << " " << c.args[1];
  }
}

TEST_F(GroupTest, DatabaseRequestsQueueAndSeatRequestsWithoutPlayersStayUnanswered) {
  startServer();
  TestClient& client = loggedIn("ivy");
  for (int i = 0; i < 3; ++i) client.send(msgid::SlotsMsg8004, SlotsMsg8004{"ivy", 7});
  // A request under a name other than the client's own is not queued, so the count stays at three;
  // the three identical ones are not merged.
  client.send(msgid::SlotsMsg8004, SlotsMsg8004{"somebody else", 7});
  advance(5);
  EXPECT_EQ(server().databaseLink().queuedRequests(), 3u);

  TestClient& lobby = lobbyClient();
  LobbyUserInfo empty{};
  empty.requestKey = 5;
  lobby.send(msgid::LobbyUserInfo, empty);
  advance(5);
  EXPECT_EQ(lobby.count(msgid::HostRequestDone), 0);
}

// A flood of requests leaves a bounded queue, whatever the length of the
// user name every request carries.
TEST_F(GroupTest, AFloodOfDatabaseRequestsKeepsBoundedMemory) {
  using reelhostNS::DbListener;
  struct Flood { std::size_t nameBytes; int requests; std::size_t kept; };
  startServer();
  // Short names run into the limit on the number of requests. With 60'000-byte names the byte
  // limit acts first: 300 requests would carry 18'000'000 bytes of names, and 4 are kept. Both
  // floods use one server, so the second must end at 4 in total although the first left the queue
  // full.
  for (Flood flood : {Flood{3, 1100, DbListener::kMaxQueuedRequests}, Flood{60'000, 300, 4}}) {
    std::string name(flood.nameBytes, 'f');
    // The login name must equal the name in the requests, since requests for another user are not
    // queued.
    TestClient& client = loggedIn(name.c_str());
    for (int i = 0; i < flood.requests; ++i) client.send(msgid::SlotsMsg8004, SlotsMsg8004{name.c_str(), 7});
    advance(5);
    EXPECT_EQ(server().databaseLink().queuedRequests(), flood.kept) << flood.nameBytes;
    EXPECT_LE(server().databaseLink().queuedBytes(), DbListener::kMaxQueuedBytes) << flood.nameBytes;
  }
}

TEST_F(GroupTest, UnansweredPingsDropThePlayer) {
  startServer();
  SlotsUser3 guest3{};
  guest3.userName = "";
  guest3.screenName = "";
  TestClient& answers = newClient();
  answers.send(msgid::SlotsUser3, guest3);
  TestClient& silent = newClient();
  silent.send(msgid::SlotsUser3, guest3);
  advance(1000, 10);  // the first heartbeat pings every ready player
  auto const* ping = answers.last<SlotsPing>(msgid::SlotsPing);
  ASSERT_NE(ping, nullptr);
  // The silent client must have been pinged too, or its disconnection would prove nothing about
  // unanswered pings.
  ASSERT_NE(silent.last<SlotsPing>(msgid::SlotsPing), nullptr);
  // Sending the received record back unchanged counts as the answer.
  answers.send(msgid::SlotsPing, *ping);
  // Runs past the 20 seconds that answers are awaited, but stays well short of the next ping
  // round.
  advance(21000, 10);
  EXPECT_FALSE(answers.disconnected);
  EXPECT_TRUE(silent.disconnected);
}

}  // namespace server_groups_test
