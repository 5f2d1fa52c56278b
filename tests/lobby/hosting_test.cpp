// Hosting a game: the lobby asks the server for a game, loads the module
// the server names, hands it the game entry record, steps aside while the
// game runs and comes back when the game is gone. The games are a small
// test module's (tests/modules/lobbytestgame.cpp) on the real game server.

#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "windowDialogs.h"
#include "qDisplay.h"

using namespace lobbyClientNS;

namespace {

class HostingTest : public LobbyProgramTest {
 protected:
  void SetUp() override {
    LobbyProgramTest::SetUp();
    std::filesystem::create_directories(prefsFolder() / "Lobby");
    std::ofstream(prefsFolder() / "Lobby" / "addon3hosting.txt")
        << "2\n50\n" << game("lobbytestgame", "Test Game") << game("nosuchgame", "Missing Game");
  }
  static std::string game(std::string const& module, std::string const& title) {
    return "reelhost\n" + module + "\n" + title + "\n0x03020009\n0x03020009\ntestpkg\n\n0\n" + title + " label\n0\n";
  }
  // Logs in as the user and asks for the game at once.
  void enter(std::string const& user, std::string const& title = "Test Game") {
    start("/u=" + user + " /s /g=\"" + title + "\"");
    ASSERT_TRUE(runUntil(loggedIn));
  }
  static bool gameRuns() { return client() && client()->game(); }
  static bool backInTheLobby() { return loggedIn() && client()->window() && !client()->game(); }
};

TEST_F(HostingTest, TheGameRunsAndTheLobbyComesBack) {
  enter("guest21");
  ASSERT_TRUE(runUntil(gameRuns));
  EXPECT_EQ(client()->gameStatus(), 1);  // the record held what the game needs
  ASSERT_TRUE(run(5));
  EXPECT_EQ(client()->window(), nullptr);  // the lobby steps aside
  EXPECT_FALSE(client()->loggedIn());
  EXPECT_NE(netModule(), nullptr);  // kept for the game
  Client* lobby = client();
  lobby->startGame("lobbytestgame", "reelhost");  // a second start while a game runs does nothing
  gameClient* running = lobby->game();
  delete running;  // the player leaves the game
  EXPECT_EQ(lobby->game(), nullptr);
  ASSERT_TRUE(runUntil(backInTheLobby));
  EXPECT_EQ(client(), lobby);
  EXPECT_EQ(client()->gameStatus(), 0);
}

// The settings, help and statistics a game opened go with it; other lobby
// dialogs stay.
TEST_F(HostingTest, LeavingTheGameClosesTheDialogsItOpened) {
  enter("guest22");
  ASSERT_TRUE(runUntil(gameRuns));
  Client* lobby = client();
  lobby->showChatPrefs();
  lobby->showDisplaySettings();
  lobby->showLobbyHelp("");
  lobby->showStats("Test Game", "guest22");
  lobby->showAboutBox();
  delete lobby->game();
  EXPECT_EQ(lobby->openDialog<chatPref>(), nullptr);
  EXPECT_EQ(lobby->openDialog<setDisplay>(), nullptr);
  EXPECT_EQ(lobby->openDialog<helpDialog>(), nullptr);
  EXPECT_EQ(lobby->openDialog<statsDialog>(), nullptr);
  EXPECT_NE(lobby->openDialog<aboutBox>(), nullptr);
}

// Each start is a process of its own: the application is made once per process.
struct failure {
  char const* user;
  char const* title;
  char const* text;
};
void PrintTo(failure const& c, std::ostream* out) { *out << c.user; }
class StartFailureTest : public HostingTest, public ::testing::WithParamInterface<failure> {};

TEST_P(StartFailureTest, TheLobbyTellsAndStays) {
  failure const& c = GetParam();
  enter(c.user, c.title);
  ASSERT_TRUE(runUntil([] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), c.text);
  EXPECT_EQ(client()->game(), nullptr);
  ASSERT_NE(client()->window(), nullptr);
  EXPECT_TRUE(client()->window()->gameButton(0)->isEnabled());  // the lobby takes requests again
}

INSTANTIATE_TEST_SUITE_P(
    Hosting, StartFailureTest,
    ::testing::Values(failure{"nostart1", "Test Game", "The test game cannot start."},  // the game's own last text
                      failure{"silent1", "Test Game", "Failed to load game module lobbytestgame."},
                      failure{"guest31", "Missing Game", "Error: Couldn't find the game module nosuchgame."}),
    [](auto const& info) { return std::string(info.param.user); });

struct modeCase {
  char const* user;
  int rez;
};
void PrintTo(modeCase const& c, std::ostream* out) { *out << c.user; }
class DisplayModeServiceTest : public HostingTest, public ::testing::WithParamInterface<modeCase> {};

TEST_P(DisplayModeServiceTest, SizeCodes) {
  enter(GetParam().user);
  ASSERT_TRUE(runUntil(gameRuns));
  if (GetParam().rez)
    EXPECT_EQ(qSh::qApp::display->getRez(), GetParam().rez);
  else  // the largest size: the display gives the largest the screen has room for
    EXPECT_GT(qSh::qApp::display->getRez(), qSh::qDisplay::rez1024x768);
}

INSTANTIATE_TEST_SUITE_P(Hosting, DisplayModeServiceTest,
                         ::testing::Values(modeCase{"mode3", qSh::qDisplay::rez800x600},  // not one size: no change
                                           modeCase{"mode0", qSh::qDisplay::rez640x480},
                                           modeCase{"mode1", qSh::qDisplay::rez640x480},
                                           modeCase{"mode64", 0}),
                         [](auto const& info) { return std::string(info.param.user); });

TEST_F(HostingTest, TheGameCanQuitTheLobby) {
  enter("quitter1");
  ASSERT_TRUE(runUntil([this] { return ended_; }));
  EXPECT_EQ(qSh::qApp::exValue, 0);
  finish();
  EXPECT_NE(savedSettings().find("soundenabled=1"), std::string::npos) << savedSettings();
}

}  // namespace

namespace {

// The real game client module, when the build has it, on the default game
// definitions.
TEST_F(HostingTest, TheGameClientModuleRuns) {
  if (!std::filesystem::exists(std::filesystem::path(KESTOVAR_MODULE_FOLDER) / "reelface.so"))
    GTEST_SKIP() << "the game client module reelface is not built";
  enter("guest44", "Vantrel Slots");
  ASSERT_TRUE(runUntil([] { return gameRuns() || !shownMessage().empty(); }, 10000));
  ASSERT_TRUE(gameRuns()) << shownMessage();
  run(2000);
  ASSERT_TRUE(gameRuns());
  delete client()->game();
  EXPECT_TRUE(runUntil(backInTheLobby));
}

}  // namespace
