// The two servers meet: the headless client logs into the lobby server
// loaded by name, lists its games, chats, leads a group of friends, asks
// for a game and is seated at the game server, where it plays. Its money
// is conserved, the game server ignores host messages sent on the
// player's connection, and what it ends with is what the game server
// stored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "clientRun.h"
#include "gameDefinitions.h"
#include "qFile.h"
#include "testFolder.h"
#include "testPaths.h"

namespace end_to_end_test {

using clientRun::finishClient;
using clientRun::startClient;

namespace {

int64_t number(std::map<std::string, std::string> const& summary, std::string const& key) {
  auto found = summary.find(key);
  return found == summary.end() ? -1 : std::strtoll(found->second.c_str(), nullptr, 10);
}

}  // namespace

TEST(EndToEnd, ALobbyUserIsSeatedAtTheGameServerAndItsMoneyIsConserved) {
#if !defined(REELCLIENT_PATH) || !defined(LOBBY_DEFINITIONS_PATH)
  GTEST_SKIP() << "the headless client or the default game definitions are not built";
#else
  TestFolder home;
  auto summary = finishClient(startClient({REELCLIENT_PATH, "--lobby", "hallhost3", "--name", "Wanda", "--friends",
                                           "2", "--game", "0", "--machine", "2001", "--spins", "1000", "--bet", "1",
                                           "--seed", "11",
                                           "--user-root", home.path().string()}));
  ASSERT_FALSE(summary.empty()) << "the client failed";

  // The games are the default definitions: a header and the one slots
  // game, on the game server with the game client module.
  std::ifstream file(LOBBY_DEFINITIONS_PATH, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  qSh::qIMemFile in(text.data(), text.size(), false);
  hallhostNS::gameBlock defaults;
  ASSERT_TRUE(hallhostNS::readGameBlock(in, defaults));
  // Each button leads somewhere of its own: no two shown games name the
  // same server and module, which would open the same game.
  std::set<std::pair<std::string, std::string>> shownGames;
  for (hallhostNS::gameEntry const& game : defaults.games) {
    EXPECT_EQ(game.serverName, "reelhost");
    EXPECT_EQ(game.moduleName, "reelface");
    if (!game.hidden) {
      EXPECT_TRUE(shownGames.insert({game.serverName, game.moduleName}).second) << game.title;
    }
  }
  EXPECT_EQ(shownGames.size(), 1u);
  EXPECT_EQ(number(summary, "lobby_games"), int64_t(defaults.games.size()));
  EXPECT_EQ(number(summary, "lobby_chat_echoes"), 1);
  EXPECT_EQ(number(summary, "lobby_group_members"), 3);
  EXPECT_EQ(number(summary, "lobby_seated"), 3);  // the leader seats the whole group
  EXPECT_EQ(summary["game_server"], "reelhost");
  EXPECT_EQ(summary["game_module"], "reelface");
  EXPECT_EQ(number(summary, "route"), 100001);  // the shown game: the list begins with its header

  EXPECT_EQ(number(summary, "spins"), 1000);
  EXPECT_EQ(number(summary, "refused"), 0);
  EXPECT_EQ(number(summary, "host_obeyed"), 0);
  EXPECT_EQ(number(summary, "losses_beyond_bet"), 0);
  int64_t coin = number(summary, "coin_value");
  EXPECT_EQ(number(summary, "start_bankroll") + (number(summary, "total_won") - number(summary, "total_bet")) * coin,
            number(summary, "bankroll"));

  // Straight to the game server again: the stored bankroll is the one the
  // session ended with.
  auto again = finishClient(startClient({REELCLIENT_PATH, "--name", "Wanda", "--spins", "0", "--user-root",
                                         home.path().string()}));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(number(again, "bankroll"), number(summary, "bankroll"));
#endif
}

}  // namespace end_to_end_test
