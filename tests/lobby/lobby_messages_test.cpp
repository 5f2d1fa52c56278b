// The lobby's answers to the server's messages, delivered as a server (or
// a hostile one) would send them to a lobby logged in online: where
// a found player is, who enters and leaves the players list, and where
// the game table's buttons are made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qList.h"
#include "windowDialogs.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyMessagesTest);

namespace lobby_messages_test {

namespace {

using namespace lobbyClientNS;

class LobbyMessagesTest : public LobbyProgramTest {
 protected:
  void logIn(bool online = true) {
    if (online) startOnline("ann");
    else start("/u=ann /s");
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    run(20);
  }
  static qSh::qList& players() { return *dynamic_cast<qSh::qList*>(client()->window()->control(lobbyControls::kPlayers)); }
  static bool listed(char const* name) { return players().itemPosition(name, -1, false, true) >= 0; }
};

// The find-player answer names where the player is: in the system
// message, or in the found-player dialog (which offers to join) when the
// player is at a game or in another lobby.
TEST_F(LobbyMessagesTest, AFoundPlayerIsToldWhereTheyAre) {
  struct findCase {
    char const* location;
    bool practice;
    char const* text;
    bool offersJoin;
  } const cases[] = {
      {"reelhost", true, "Player \"bob\" is at a practice game and can't be joined.", false},
      {"", false, "Player \"bob\" was not found on the system.", false},
      {"@lobby", false, "Player \"bob\" is in this lobby.", false},
      {"HallHost3", false, "Player \"bob\" is in another lobby.", true},
      {"REELHOST", false, "Player \"bob\" is playing Vantrel Slots.", true},
      {"elsewhere", false, "Player \"bob\" is playing elsewhere.", true},
  };
  logIn();
  for (findCase const& c : cases) {
    SCOPED_TRACE(c.location);
    LobbyJoinPlayerFailed3 found{"bob", c.location, "", "", c.practice};
    client()->onMessage(msgid::LobbyJoinPlayerFailed3, &found, nullptr, 0);
    run(5);
    foundUserDlg* dialog = client()->openDialog<foundUserDlg>();
    EXPECT_EQ(dialog != nullptr, c.offersJoin);
    if (dialog) {
      EXPECT_STREQ(dialog->getCtl(foundUserDlg::kMessage)->getText(), c.text);
      delete dialog;
    } else {
      EXPECT_EQ(shownMessage(), c.text);
      closeMessage();
    }
    run(5);
  }
}

// Only the entries of this lobby ("~") change the players list: codes 0
// and 2 add, 4 removes, others are ignored.
TEST_F(LobbyMessagesTest, PlayerUpdatesOfThisLobbyChangeThePlayersList) {
  logIn();
  LobbyPlayerUpdateItem here[] = {{"bob", 0, 0}, {"carla", 2, 0}, {"dmitri", 1, 0}, {"ann", 4, 0}};
  LobbyPlayerUpdateItem elsewhere[] = {{"evelyn", 0, 0}};
  LobbyPlayerUpdateEntry entries[] = {{"lobby", "~", false, 0, 4, here}, {"lobby", "other", false, 0, 1, elsewhere}};
  LobbyPlayerUpdate update{2, entries};
  client()->onMessage(msgid::LobbyPlayerUpdate, &update, nullptr, 0);
  for (auto [name, shown] : {std::pair{"bob", true}, {"carla", true}, {"dmitri", false}, {"ann", false},
                             {"evelyn", false}})
    EXPECT_EQ(listed(name), shown) << name;
}

// A game start names its game by a route value: above 100000 the table's
// position plus 100000 (1031 and 1042), otherwise the position itself (1042
// only). The table's own module is started; a position outside the table
// starts nothing. The table holds a game whose module is missing, then the
// test game (the default games follow).
TEST_F(LobbyMessagesTest, TheRouteValueNamesTheGameToStart) {
  std::filesystem::create_directories(prefsFolder() / "Lobby");
  auto game = [](std::string const& module, std::string const& title) {
    return "reelhost\n" + module + "\n" + title + "\n0x03020009\n0x03020009\ntestpkg\n\n0\n" + title + " label\n0\n";
  };
  std::ofstream(prefsFolder() / "Lobby" / "addon3hosting.txt")
      << "2\n50\n" << game("nosuchgame", "Missing Game") << game("lobbytestgame", "Test Game");
  installTestPackage();
  enum outcome { nothing, testGameRuns, missingModule };
  struct routeCase {
    int id;
    int32_t route;
    outcome expected;
  } const cases[] = {
      {msgid::LobbyGoToGame, 100001, testGameRuns}, {msgid::LobbyGameServer, 100001, testGameRuns},
      {msgid::LobbyGoToGame, 1, testGameRuns},      {msgid::LobbyGameServer, 1, nothing},
      {msgid::LobbyGoToGame, 0, missingModule},     {msgid::LobbyGoToGame, 50, nothing},
      {msgid::LobbyGoToGame, 100050, nothing},
  };
  logIn();
  for (routeCase const& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.route));
    LobbyGoToGame go{"reelhost", "notthismodule", c.route};
    client()->onMessage(c.id, &go, nullptr, 0);
    runUntil([] { return client()->game() || !shownMessage().empty(); }, 1000);
    EXPECT_EQ(client()->game() != nullptr, c.expected == testGameRuns);
    if (client()->game()) {
      EXPECT_EQ(client()->gameStatus(), 1) << "not the test game";
    }
    EXPECT_EQ(shownMessage(), c.expected == missingModule ? "Error: Couldn't find the game module nosuchgame." : "");
    if (client()->game()) {
      delete client()->game();
      ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && !client()->game(); }));
    }
    closeMessage();
    run(5);
  }
}

// The server hands the player to a server by its name: the same
// connection connects there and logs in again. Without a seat taken in
// between, a second hand-over is ignored.
TEST_F(LobbyMessagesTest, TheServerMovesThePlayerByName) {
  logIn();
  Connection3* connection = client()->connection();
  ASSERT_NE(connection, nullptr);
  auto moveTo = [&](char const* server) {
    LobbyReconnect move{server};
    client()->onMessage(msgid::LobbyReconnect, &move, connection, 0);
  };
  moveTo("hallhost3");
  EXPECT_EQ(client()->window()->entryCount(), 0) << "the lobby's contents wait for the new server";
  ASSERT_TRUE(runUntil([] { return client()->window()->entryCount() > 0; }));
  EXPECT_EQ(client()->connection(), connection);
  EXPECT_TRUE(listed("ann"));

  moveTo("hallhost3");
  EXPECT_GT(client()->window()->entryCount(), 0) << "moved once already";

  client()->joinPlayer("bob", true, false);
  moveTo("hallhost3");
  EXPECT_EQ(client()->window()->entryCount(), 0);
  EXPECT_TRUE(runUntil([] { return client()->window()->entryCount() > 0; }));
}

// Moving to the online games needs the online networking library: without
// it the player is told so and stays in this lobby.
TEST_F(LobbyMessagesTest, AMoveOnlineWithoutTheOnlineLibraryIsExplained) {
  logIn(false);
  LobbySwitchServer move{"", "games.example", "9100"};
  client()->onMessage(msgid::LobbySwitchServer, &move, client()->connection(), 0);
  run(5);
  EXPECT_EQ(shownMessage(), onlineTexts::cannotSwitch("games.example"));
  closeMessage();
  run(100);
  EXPECT_TRUE(loggedIn());
  EXPECT_TRUE(client()->connected());
  EXPECT_FALSE(client()->online());
  EXPECT_FALSE(shell().pendingServer.has_value());
}

// Buttons are made nine to a row, 52 pixels apart, from (12, 287).
TEST(LobbyGameButtons, AreMadeNineToARow) {
  struct placeCase {
    int n;
    short x, y;
  };
  for (placeCase c : {placeCase{0, 12, 287}, placeCase{8, 428, 287}, placeCase{9, 12, 339}, placeCase{19, 64, 391}}) {
    qSh::qRect<short> at = gameButtonRect(c.n);
    EXPECT_EQ(at.left(), c.x) << c.n;
    EXPECT_EQ(at.top(), c.y) << c.n;
    EXPECT_EQ(at.width(), 48) << c.n;
    EXPECT_EQ(at.height(), 48) << c.n;
  }
}

}  // namespace

}  // namespace lobby_messages_test
