// Going to a game: the seat request to the game's server, its answer or
// failure, the rate limit, groups, and shared game connections.

#include "gameConnection.h"
#include "lobby_fixture.h"

namespace handoff_test {

using namespace hallhostNS;

namespace {

// The fixture's games need package version 1 to 2.
LobbyGoToGameRequest goTo(uint32_t index, const char* package = "slots.pkg", uint32_t version = 1) {
  // The index is a position in the merged game table, hidden entries included. The defaults fit
  // the fixture's games, with version 1 exactly at their minimum.
  return {index, package, version};
}

}  // namespace

TEST_F(LobbyTest, ASeatRequestIsAnsweredWithWhereToGo) {
  StubGameServer game("stubgame");
  // Definitions must be written before startServer, which adds its own Poker and Keno only when no
  // file is listed yet. Slots is the fourth game here, so it has index 3.
  writeDefinition("addon3a.txt", "4\n" + gameLines("Poker") + gameLines("Keno") + gameLines("Dice") + gameLines("Slots"));
  startServer();
  LobbyClient& ann = login("Ann");
  ann.clear();
  // Index 3 travels through the whole exchange: it is f10 in the seat request, and the route sent
  // back to the client is 100000 + 3 = 100003.
  ann.send(msgid::LobbyGoToGameRequest, goTo(3));
  advance(10);
  ASSERT_EQ(game.count(msgid::LobbyUserInfo), 1);
  auto const* seat = game.last<LobbyUserInfo>(msgid::LobbyUserInfo);
  EXPECT_EQ(seat->requestKey, 1u);
  ASSERT_EQ(seat->playerCount, 1);
  EXPECT_STREQ(seat->players[0].playername, "Ann");
  EXPECT_STREQ(seat->players[0].address, "localhost");
  EXPECT_EQ(seat->players[0].f6, 1);
  EXPECT_STREQ(seat->f8, "slots.pkg");
  EXPECT_EQ(seat->f10, 3u);
  EXPECT_STREQ(seat->f16, "hallhost3");
  EXPECT_FALSE(seat->privateGame);

  auto const* go = ann.last<LobbyGoToGame>(msgid::LobbyGoToGame);
  ASSERT_NE(go, nullptr);
  EXPECT_STREQ(go->gameServerName, "stubgame");
  EXPECT_STREQ(go->gameModuleName, "reelface");
  EXPECT_EQ(go->routeValue, 100003);
}

TEST_F(LobbyTest, BadGoToGameRequestsAreRefusedWithTexts) {
  startServer();
  LobbyClient& ann = login("Ann");
  ann.clear();
  ann.send(msgid::LobbyGoToGameRequest, goTo(0, ""));
  // The default table has indexes 0 and 1, so 2 is just past its end. This request follows the
  // first at once and still gets its own text: a refused request doesn't start the five-second
  // wait.
  ann.send(msgid::LobbyGoToGameRequest, goTo(2));
  advance(5);
  std::vector<std::string> expected = {"~!$Error: can't go to a game because you haven't set any options.",
                                       "~!$Error: Invalid option for this game."};
  EXPECT_EQ(ann.texts(), expected);
}

// A hidden entry heads a list of games and is not one; a package older
// than the game's minimum is to be updated first. Neither reaches the game
// server.
TEST_F(LobbyTest, HiddenGamesAndPackagesBelowTheMinimumAreNotHandedOut) {
  StubGameServer game("stubgame");
  // The last line, 1, hides this entry, yet it keeps its place in the table: it is index 0 and
  // Poker is index 1.
  std::string header = "stubgame\nreelface\nTable games\n1\n2\nslots.pkg\nbuttons.sui\n3\n\n1\n";
  writeDefinition("addon3a.txt", "2\n" + header + gameLines("Poker"));
  startServer();
  struct Case {
    uint32_t index;
    uint32_t version;
    const char* text;  // null: seated
  } cases[] = {
      {0, 1, "~!$Error: Invalid option for this game."},
      {1, 0, "~!@The game \"Poker\" is not correctly installed."},
      {1, 2, nullptr},
  };
  for (Case const& c : cases) {
    // A new user for each row keeps the rate limit of one row from holding back the next.
    LobbyClient& ann = login(("Ann" + std::to_string(c.index) + std::to_string(c.version)).c_str());
    ann.clear();
    ann.send(msgid::LobbyGoToGameRequest, goTo(c.index, "slots.pkg", c.version));
    advance(10);
    SCOPED_TRACE(c.index * 10 + c.version);
    if (c.text) {
      EXPECT_EQ(ann.texts(), std::vector<std::string>{c.text});
      EXPECT_EQ(ann.count(msgid::LobbyGoToGame), 0);
    } else {
      EXPECT_EQ(ann.count(msgid::LobbyGoToGame), 1);
    }
  }
  // Three requests were made, but only the last one, with a valid game and version, got as far as
  // the game server.
  EXPECT_EQ(game.count(msgid::LobbyUserInfo), 1);
}

TEST_F(LobbyTest, ASecondRequestWithinFiveSecondsGetsNoAnswerButAMemberHasLeftItsGroup) {
  StubGameServer game("stubgame");
  startServer();
  LobbyClient& lea = login("Lea");
  LobbyClient& max = login("Max");
  formGroup(lea, "Club", {&max});

  max.send(msgid::LobbyGoToGameRequest, goTo(0));
  advance(10);
  EXPECT_EQ(max.count(msgid::LobbyGoToGame), 1);
  // Going to a game alone took Max out of the group, so he has to join again before the second
  // request can show the same effect.
  max.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Club"});
  advance(5);
  lea.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Max", true});
  advance(5);
  max.send(msgid::LobbyGoToGameRequest, goTo(0));  // leaves the group, then is held back
  // This ends about 4820 ms after the accepted request, still inside the five seconds; the 300 ms
  // further down bring it to about 5120, and the next request is accepted.
  advance(4800, 100);
  EXPECT_EQ(max.count(msgid::LobbyGoToGame), 1);
  EXPECT_EQ(game.count(msgid::LobbyUserInfo), 1);
  EXPECT_EQ(server().groups().findGroup("Club")->memberCount(), 1);
  EXPECT_EQ(lea.count(msgid::LobbyGroupMemberChange), 4);  // joined and left twice
  advance(300, 100);  // five seconds after the accepted one
  max.send(msgid::LobbyGoToGameRequest, goTo(1));
  advance(10);
  EXPECT_EQ(max.count(msgid::LobbyGoToGame), 2);
}

TEST_F(LobbyTest, ALeaderSeatsTheGroupAndMembersWhoLeftAreSkipped) {
  StubGameServer game("stubgame");
  // The stub stays silent so that the seat request remains open until the test answers it by hand,
  // after a member has gone.
  game.answering = false;
  startServer();
  server().onMessage(0, nullptr, nullptr, 0);  // nothing for an unknown route
  LobbyClient& lea = login("Lea");
  LobbyClient& max = login("Max");
  LobbyClient& ned = login("Ned");
  formGroup(lea, "Club", {&max, &ned}, true);
  lea.send(msgid::LobbyGoToGameRequest, goTo(1));
  advance(10);
  auto const* seat = game.last<LobbyUserInfo>(msgid::LobbyUserInfo);
  ASSERT_NE(seat, nullptr);
  ASSERT_EQ(seat->playerCount, 3);
  EXPECT_STREQ(seat->players[2].playername, "Ned");
  EXPECT_STREQ(seat->lobbyGroupName, "Club");
  EXPECT_TRUE(seat->privateGame);

  // The request already names three players. Ned leaves before the answer, which then has to reach
  // the two who remain without failing on him.
  drop(ned);
  // The answer is matched to its waiting request by this key, so it has to be the one the game
  // server received.
  HostRequestDone done{seat->requestKey};
  game.accepted.front()->sendMessage(msgid::HostRequestDone, &done, 0);
  advance(5);
  EXPECT_EQ(lea.count(msgid::LobbyGoToGame), 1);
  EXPECT_EQ(max.count(msgid::LobbyGoToGame), 1);
  EXPECT_EQ(max.last<LobbyGoToGame>(msgid::LobbyGoToGame)->routeValue, 100001);
}

TEST_F(LobbyTest, GamesOnOneServerShareItsConnection) {
  StubGameServer game("stubgame");
  // The second server name differs only in case and must lead to the same connection.
  writeDefinition("addon3a.txt", "2\n" + gameLines("Poker") + gameLines("Keno", "STUBGAME"));
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  bob.send(msgid::LobbyGoToGameRequest, goTo(0));
  // Two steps are enough to start the connect but leave it open, so Ann's request has to join the
  // one Bob is waiting for. One connect and two seat requests are the result.
  advance(2);  // the connect is under way
  // Unlike an empty package name, this one isn't refused: Ann is seated, but with route 0 and not
  // 100001.
  ann.send(msgid::LobbyGoToGameRequest, goTo(1, "\x80"));  // a package name from 128 up counts as none
  advance(10);
  EXPECT_EQ(server().gameConnections().size(), 1u);
  EXPECT_EQ(game.connects, 1);
  EXPECT_EQ(game.count(msgid::LobbyUserInfo), 2);
  auto const* go = ann.last<LobbyGoToGame>(msgid::LobbyGoToGame);
  ASSERT_NE(go, nullptr);
  EXPECT_STREQ(go->gameServerName, "stubgame");  // the first game's names
  EXPECT_EQ(go->routeValue, 0);  // the connection's own game
}

TEST_F(LobbyTest, AnUnreachableGameServerFailsEveryWaitingRequest) {
  // Nothing listens under this server name, so the connect itself fails, and both users must be
  // told.
  writeDefinition("addon3a.txt", "1\n" + gameLines("Poker", "nosuchserver"));
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  ann.send(msgid::LobbyGoToGameRequest, goTo(0));
  bob.send(msgid::LobbyGoToGameRequest, goTo(0));
  advance(10);
  std::string failure = "~!@The game \"Poker\" is not correctly installed.";
  EXPECT_EQ(ann.texts(), std::vector<std::string>{failure});
  EXPECT_EQ(bob.texts(), std::vector<std::string>{failure});
  // The failed connection stays in the server's list, only not connected.
  EXPECT_FALSE(server().gameConnections().front()->connected());
}

TEST_F(LobbyTest, ARequestWithoutAnswerFailsAfterTenSeconds) {
  StubGameServer game("stubgame");
  game.answering = false;
  startServer();
  LobbyClient& ann = login("Ann");
  // Timeouts are noticed on a coarse tick, so the request is started away from it to keep the two
  // checks below clear of the boundary.
  advance(200);  // off the heartbeat's second
  ann.send(msgid::LobbyGoToGameRequest, goTo(0));
  advance(10);
  ann.clear();
  // About 9810 ms have passed since the request and nothing may have been said yet. The next 1200
  // bring it to about 11010, past the ten seconds with a full second to spare for the tick.
  advance(9800, 100);
  EXPECT_TRUE(ann.texts().empty());
  advance(1200, 100);
  EXPECT_EQ(ann.texts(), std::vector<std::string>{"~!@The game \"Poker\" is not correctly installed."});
  // A late answer finds nothing.
  HostRequestDone late{1};
  // Key 1 belonged to the server's first request, which has just failed and been given up, so this
  // answer must not send Ann to the game after she was told it failed.
  game.accepted.front()->sendMessage(msgid::HostRequestDone, &late, 0);
  advance(5);
  EXPECT_EQ(ann.count(msgid::LobbyGoToGame), 0);
}

}  // namespace handoff_test
