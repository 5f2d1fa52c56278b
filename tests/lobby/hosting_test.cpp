// Hosting a game: the lobby asks the server for a game, loads the module
// the server names, hands it the game entry record, steps aside while the
// game runs and comes back when the game is gone. The games are a small
// test module's (tests/modules/lobbytestgame.cpp) on the real game server.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "chatPane.h"
#include "http_test_server.h"
#include "lobby_fixture.h"
#include "ownProcesses.h"
#include "qFileSystem.h"
#include "testPaths.h"
#include "windowDialogs.h"
#include "qDisplay.h"
#include "qEditCtl.h"
#include "qSound.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(ChatPrefsServiceTest);
CASES_IN_OWN_PROCESSES(DisplayModeServiceTest);
CASES_IN_OWN_PROCESSES(PackageVersionTest);
CASES_IN_OWN_PROCESSES(StartFailureTest);
CASES_IN_OWN_PROCESSES(HostingTest);
CASES_IN_OWN_PROCESSES(PackageCheckTest);
CASES_IN_OWN_PROCESSES(PackageCheckInOddFolderTest);
CASES_IN_OWN_PROCESSES(KeptChoiceTest);
CASES_IN_OWN_PROCESSES(WayBackTest);

namespace hosting_test {

using namespace lobbyClientNS;

namespace {

class HostingTest : public LobbyProgramTest {
 protected:
  void SetUp() override {
    LobbyProgramTest::SetUp();
    std::filesystem::create_directories(prefsFolder() / "Lobby");
    std::ofstream(prefsFolder() / "Lobby" / "addon3hosting.txt")
        << "3\n50\n" << game("lobbytestgame", "Test Game") << game("nosuchgame", "Missing Game")
        << game("testmodule", "No Game");
    installTestPackage();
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
  // A key pressed and released on the lobby window, with the characters it types.
  static void key(qSh::qKbdEvent::qVirtkey code, char const* typed = "") {
    int count = int(std::strlen(typed));
    qSh::qApp::display->handleKbd(qSh::qKbdEvent(true, false, code, qSh::qEvent::kqNone, count, typed));
    qSh::qApp::display->handleKbd(qSh::qKbdEvent(false, false, code, qSh::qEvent::kqNone, 0, ""));
  }
  static std::string lobbyInput() {
    auto* input = dynamic_cast<qSh::qEditCtl*>(client()->window()->control(lobbyControls::kLobbyInput));
    char const* text = input ? input->getText() : nullptr;
    return text ? text : "";
  }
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

// The player comes back from a game to the chat as it was before it: each
// pane keeps its lines once, with the welcome the first login gave, the
// lobby's new lines follow them, and Up recalls what was sent before.
TEST_F(HostingTest, TheChatIsKeptAcrossAGame) {
  startOnline("ann");
  ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
  lobbyControls& before = *client()->window();
  for (char c : std::string("sent before the game")) {
    char typed[2] = {c, 0};
    key(qSh::qKbdEvent::vkA, typed);
  }
  key(qSh::qKbdEvent::vkReturn);
  ASSERT_EQ(lobbyInput(), "");
  ASSERT_TRUE(runUntil([&] { return before.lobbyChat()->lineCount() >= 2; }));
  before.addLobbyChatLine("bob", "said before the game <b>:-)", false, false);
  before.addLobbyChatLine("", "a system note", true, false);
  before.addGroupChatLine("cat", "group talk");
  std::vector<chatLine> lobbyLines = before.lobbyChat()->keptLines(), groupLines = before.groupChat()->keptLines();
  ASSERT_GE(lobbyLines.size(), 3u);  // the welcome line and ours
  ASSERT_TRUE(client()->goToGame(0, "Test Game label"));
  ASSERT_TRUE(runUntil(gameRuns));
  ASSERT_TRUE(run(5));
  ASSERT_EQ(client()->window(), nullptr);
  delete client()->game();
  ASSERT_TRUE(runUntil([] { return backInTheLobby() && client()->window()->entryCount() > 0; }));
  run(50);
  cChatQueue& lobby = *client()->window()->lobbyChat();
  std::vector<chatLine> now = lobby.keptLines();
  ASSERT_GE(now.size(), lobbyLines.size());
  for (std::size_t n = 0; n < lobbyLines.size(); ++n) {
    EXPECT_EQ(now[n].sender, lobbyLines[n].sender);
    EXPECT_EQ(now[n].text, lobbyLines[n].text);
    EXPECT_EQ(now[n].colour, lobbyLines[n].colour);
  }
  std::string shown = client()->window()->control(lobbyControls::kLobbyPane)->getText();
  EXPECT_NE(shown.find("said before the game <b>"), std::string::npos) << shown;
  EXPECT_NE(shown.find("a system note"), std::string::npos);
  EXPECT_EQ(client()->window()->groupChat()->keptLines().size(), groupLines.size());
  auto welcomes = std::count_if(now.begin(), now.end(), [](chatLine const& line) {
    return line.text.starts_with("Welcome to Kestovar, ann!");
  });
  EXPECT_EQ(welcomes, 1) << "the welcome is printed again after the game";
  key(qSh::qKbdEvent::vkUp);
  EXPECT_EQ(lobbyInput(), "sent before the game");
}

// The settings, help and statistics a game opened go with it; other lobby
// dialogs stay.
TEST_F(HostingTest, LeavingTheGameClosesTheDialogsItOpened) {
  enter("guest22");
  ASSERT_TRUE(runUntil(gameRuns));
  Client* lobby = client();
  lobby->showChatPrefs({});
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
                      failure{"guest31", "Missing Game", "Error: Couldn't find the game module nosuchgame."},
                      // a module without a game entry point
                      failure{"guest32", "No Game", "Failed to load game module testmodule."}),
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

// While a game runs, the player makes one choice (as the game's options do,
// on the display or the sound manager); a second later the program is
// killed outright. The next start has that choice, and only it: each is
// on disk in time by itself.
struct keptChoice {
  char const* user;
  bool largerDisplay, soundOff;
};
void PrintTo(keptChoice const& c, std::ostream* out) { *out << c.user; }
class KeptChoiceTest : public HostingTest, public ::testing::WithParamInterface<keptChoice> {};

TEST_P(KeptChoiceTest, AChoiceMadeInAGameOutlivesAKill) {
  keptChoice const& c = GetParam();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first program, killed: it reports a step it could not take by
    // its exit status, as the test's checks cannot reach the test's process.
    start("/u=" + std::string(c.user) + " /s /g=\"Test Game\"");
    if (!runUntil(loggedIn) || !runUntil(gameRuns)) ::_exit(2);
    if (qSh::qApp::display->getRez() == qSh::qDisplay::rez1024x768 || qSh::qApp::sound->soundDisabled()) ::_exit(3);
    if (c.largerDisplay) qSh::qApp::display->setDisplayMode(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768, false);
    if (c.soundOff) qSh::qApp::sound->disableSound(true);
    // The change is handled in the next pass and written a second after it.
    run(1001);
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the first program did not get as far as the kill: status " << status;
  start("/s");
  EXPECT_EQ(qSh::qApp::display->getRez() == qSh::qDisplay::rez1024x768, c.largerDisplay) << savedSettings();
  EXPECT_EQ(qSh::qApp::sound->soundDisabled(), c.soundOff) << savedSettings();
}

INSTANTIATE_TEST_SUITE_P(Hosting, KeptChoiceTest,
                         ::testing::Values(keptChoice{"display1", true, false}, keptChoice{"sound1", false, true}),
                         [](auto const& info) { return std::string(info.param.user); });

// A mute chosen in a game is the game's: leaving the game turns the sound
// on again, and the settings say so.
TEST_F(HostingTest, LeavingTheGameEndsItsMute) {
  enter("muted1");
  ASSERT_TRUE(runUntil(gameRuns));
  qSh::qApp::sound->disableSound(true);
  run(1001);
  ASSERT_NE(savedSettings().find("soundenabled=0"), std::string::npos) << savedSettings();
  delete client()->game();
  EXPECT_FALSE(qSh::qApp::sound->soundDisabled());
  run(1001);
  EXPECT_NE(savedSettings().find("soundenabled=1"), std::string::npos) << savedSettings();
}

// After a game the link's picture stands behind the way back (the question
// about the kept seat, the move to another server, the wait for the lobby)
// until the lobby is there again; the one game of a table of one goes back
// to the login without it.
struct wayBack {
  char const* user;
  bool oneGame;
};
void PrintTo(wayBack const& c, std::ostream* out) { *out << c.user; }
constexpr unsigned long kConnectingPicture = 1234;
class WayBackTest : public HostingTest, public ::testing::WithParamInterface<wayBack> {};

TEST_P(WayBackTest, TheLinksPictureStandsBehindTheWayBackFromAGame) {
  wayBack const& c = GetParam();
  if (c.oneGame) {
    if (!std::filesystem::exists(std::filesystem::path(KESTOVAR_MODULE_FOLDER) / "reelface.so"))
      GTEST_SKIP() << "the game client module reelface is not built";
    for (char const* tests : {"addon3hosting.txt", "addon3moregames.txt"})
      std::filesystem::remove(prefsFolder() / "Lobby" / tests);
    startOnline(c.user);
  } else {
    startOnline(c.user);
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    ASSERT_TRUE(client()->goToGame(0, "Test Game label"));
  }
  ASSERT_TRUE(runUntil([] { return gameRuns() || !shownMessage().empty(); }, 10000));
  ASSERT_TRUE(gameRuns()) << shownMessage();
  ASSERT_TRUE(run(5));
  ASSERT_EQ(shownPicture(kConnectingPicture), nullptr);
  delete client()->game();
  if (c.oneGame) {
    // Until the way back to the login begins.
    bool seen = false;
    for (int ms = 0; ms < 1000; ++ms, run(1)) seen = seen || shownPicture(kConnectingPicture);
    EXPECT_FALSE(seen);
    return;
  }
  EXPECT_NE(shownPicture(kConnectingPicture), nullptr);
  ASSERT_TRUE(run(1000));
  EXPECT_NE(shownPicture(kConnectingPicture), nullptr) << "the picture went before the lobby came back";
  ASSERT_TRUE(runUntil(backInTheLobby));
  EXPECT_EQ(shownPicture(kConnectingPicture), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosting, WayBackTest,
                         ::testing::Values(wayBack{"many1", false}, wayBack{"single1", true}),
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

// The default game definitions alone: their one game, which holds every
// machine, starts as soon as the player has logged in, told that it is the
// only one; leaving it goes back to the login, with no lobby window.
TEST_F(HostingTest, TheDefaultTablesOneGameStartsAtTheLogin) {
  if (!std::filesystem::exists(std::filesystem::path(KESTOVAR_MODULE_FOLDER) / "reelface.so"))
    GTEST_SKIP() << "the game client module reelface is not built";
  for (char const* tests : {"addon3hosting.txt", "addon3moregames.txt"})
    std::filesystem::remove(prefsFolder() / "Lobby" / tests);
  start("/u=guest46 /s");
  ASSERT_TRUE(runUntil([] { return gameRuns() || !shownMessage().empty(); }, 10000));
  ASSERT_TRUE(gameRuns()) << shownMessage();
  std::vector<lobbyGame> const& games = client()->games();
  EXPECT_EQ(std::count_if(games.begin(), games.end(), [](lobbyGame const& g) { return !g.hidden; }), 1);
  EXPECT_EQ(client()->info().serverName, std::string("reelhost"));
  EXPECT_TRUE(client()->info().singleGame);
  run(2000);
  delete client()->game();
  EXPECT_TRUE(runUntil([] { return loginDialog() != nullptr; }, 10000)) << "the login did not come back";
  EXPECT_EQ(client(), nullptr);
}


// The dialogs a game opens through its record's services: at most one of
// each, closed again by "hide", and nothing at all once the lobby
// connection object is gone.
TEST_F(HostingTest, TheGamesDialogServicesOpenTheLobbysDialogs) {
  enter("guest23");
  ASSERT_TRUE(runUntil(gameRuns));
  Client* lobby = client();
  gameInfo& info = lobby->info();
  EXPECT_EQ(info.showDisplayDialog(true), 1);
  EXPECT_TRUE(info.showGameDisplayDialog(true));
  EXPECT_EQ(lobby->dialogs().size(), 1u);  // the second asks for the one already open
  EXPECT_EQ(info.showDisplayDialog(false), 0);
  EXPECT_EQ(lobby->openDialog<setDisplay>(), nullptr);

  EXPECT_EQ(info.showHelp(true, nullptr, 0), 1);
  helpDialog* help = lobby->openDialog<helpDialog>();
  EXPECT_EQ(info.showHelpAlt(true, helpDialog::kLobbyHelp, 2), 1);
  EXPECT_EQ(lobby->openDialog<helpDialog>(), help);  // the open one turns to the topic
  EXPECT_EQ(info.showHelp(false, nullptr, 0), 0);

  info.showStats(true, nullptr, nullptr);  // the player and the game being played
  statsDialog* stats = lobby->openDialog<statsDialog>();
  ASSERT_NE(stats, nullptr);
  std::string page = stats->getCtl(statsDialog::kPage)->getText() ? stats->getCtl(statsDialog::kPage)->getText() : "";
  EXPECT_NE(page.find("guest23"), std::string::npos) << page;
  EXPECT_NE(page.find("Test Game"), std::string::npos) << page;
  info.showStatsAlt(false, nullptr, nullptr);
  EXPECT_EQ(lobby->openDialog<statsDialog>(), nullptr);

  Client* kept = std::exchange(shell().client, nullptr);
  EXPECT_EQ(info.showDisplayDialog(true), 0);
  EXPECT_EQ(info.showHelp(true, nullptr, 0), 0);
  info.showStats(true, "ann", "Test Game");
  info.showChatPrefs(true, true, true, nullptr);
  EXPECT_TRUE(lobby->dialogs().empty());
  shell().client = kept;
}

// The chat preferences a game asks for: its options shown with their
// values, its callback told the choice, the lobby told the chat mode.
struct chatPrefsCase {
  char const* user;
  bool extended, showObserver, observer, showTable, table;
  char const* told;  // what the game's callback heard
};
void PrintTo(chatPrefsCase const& c, std::ostream* out) { *out << c.user; }
class ChatPrefsServiceTest : public HostingTest, public ::testing::WithParamInterface<chatPrefsCase> {
 protected:
  static inline std::string told;
};

TEST_P(ChatPrefsServiceTest, TheGameHearsTheChoice) {
  chatPrefsCase const& c = GetParam();
  enter(c.user);
  ASSERT_TRUE(runUntil(gameRuns));
  Client* lobby = client();
  told.clear();
  auto heard = [](int mode, bool observer) { told = std::to_string(mode) + (observer ? " observer" : ""); };
  auto heardEx = [](int mode, bool observer, bool table) {
    told = std::to_string(mode) + (observer ? " observer" : "") + (table ? " table" : "");
  };
  if (c.extended) lobby->info().showChatPrefsEx(true, c.showObserver, c.observer, c.showTable, c.table, heardEx);
  else lobby->info().showChatPrefs(true, c.showObserver, c.observer, heard);
  lobby->info().showChatPrefsExAlt(true, true, true, true, true, heardEx);  // one is open already
  chatPref* dialog = lobby->openDialog<chatPref>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(lobby->dialogs().size(), 1u);
  EXPECT_EQ(dialog->getCtl(chatPref::kObserver)->isVisible(), c.showObserver);
  EXPECT_EQ(dialog->getCtl(chatPref::kTable)->isVisible(), c.showTable);
  dialog->getCtl(chatPref::kRaw)->setSelected(true);
  dialog->handleCtlEvent(dialog->getCtl(chatPref::kOk), 2);
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(lobby->chatMode(), 2);
  EXPECT_EQ(lobby->openDialog<chatPref>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Hosting, ChatPrefsServiceTest,
    ::testing::Values(chatPrefsCase{"chat1", false, true, true, false, false, "2 observer"},
                      chatPrefsCase{"chat2", false, false, true, false, false, "2"},  // a hidden box counts as off
                      chatPrefsCase{"chat3", true, false, false, true, true, "2 table"},
                      chatPrefsCase{"chat4", true, true, false, true, false, "2"}),
    [](auto const& info) { return std::string(info.param.user); });

// The package check before a game: the tests' games ask for version
// 3.2.0.9 of package "testpkg" (minimum and version alike). A package that
// does not fit is fetched from the download host (the test server, which
// answers every ".SUI") and handed to the updater; the game waits for the
// updater's marker.
class PackageCheckTest : public HostingTest {
 protected:
  void SetUp() override {
    HostingTest::SetUp();
    ASSERT_TRUE(server_.running()) << "the test server did not start";
    presetSettings("downloadHost=" + server_.host() + "\n");
  }
  static std::filesystem::path downloadFolder() {
    qSh::qApp& app = *qSh::qApp::app;
    return std::filesystem::path(app.getFileSystem().toNativePath(app.getAppSupportDir().getFullPath())) / "Lobby";
  }
  // Runs passes (a driven millisecond each) while the test server answers
  // in real time.
  bool runWhileServing(std::function<bool()> const& done, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && !ended_ && std::chrono::steady_clock::now() < end) {
      run(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  // Enters the test game with the package at `installed` (0: no package
  // file) and waits until the update has been fetched.
  void enterAndFetch(std::string const& user, uint32_t installed, std::string const& package) {
    if (installed) installTestPackage(installed);
    else std::filesystem::remove(prefsFolder() / "Lobby" / "testpkg.ini");
    enter(user);
    ASSERT_TRUE(runWhileServing([&] { return std::filesystem::exists(downloadFolder() / package); }))
        << "no " << package << " was fetched";
  }
  static bool windowLocked() { return !client()->window()->gameButton(0)->isEnabled(); }
  // What the updater does with a real package: the new package file, then
  // the marker.
  static void finishAsTheUpdater(std::string const& package) {
    std::ofstream(downloadFolder() / "testpkg.ini") << "[testpkg]\nPkgVersion=" << kTestPackageVersion << "\n";
    std::ofstream(downloadFolder() / (package + ".txt")) << "done\n";
  }
  httpTestServer server_;
};

struct versionCase {
  char const* user;
  uint32_t installed;   // 0: no package file
  char const* package;  // the update fetched, or "" when the game starts at once
};
void PrintTo(versionCase const& c, std::ostream* out) { *out << c.user; }
class PackageVersionTest : public PackageCheckTest, public ::testing::WithParamInterface<versionCase> {};

TEST_P(PackageVersionTest, TheGameStartsOrWaitsForItsUpdate) {
  versionCase const& c = GetParam();
  if (!*c.package) {
    installTestPackage(c.installed);
    enter(c.user);
    EXPECT_TRUE(runUntil(gameRuns));
    return;
  }
  enterAndFetch(c.user, c.installed, c.package);
  EXPECT_TRUE(client()->gameUpdatePending()) << shownMessage();
  EXPECT_TRUE(windowLocked());
  EXPECT_FALSE(gameRuns());
}

INSTANTIATE_TEST_SUITE_P(Hosting, PackageVersionTest,
                         ::testing::Values(versionCase{"fits1", 0x03020009, ""},
                                           versionCase{"missing1", 0, "testpkg.SUI"},
                                           // below the minimum: from the installed version to the required one
                                           versionCase{"older1", 0x03020008, "testpkg32083209.SUI"},
                                           // above the version: the whole package again
                                           versionCase{"newer1", 0x0302000A, "testpkg.SUI"}),
                         [](auto const& info) { return std::string(info.param.user); });

// The updater's marker ends the wait: the stored request goes out and the
// game starts.
TEST_F(PackageCheckTest, TheGameStartsOnceTheUpdaterIsDone) {
  enterAndFetch("waiter1", 0x03020008, "testpkg32083209.SUI");
  EXPECT_STREQ(qSh::qApp::app->getProfileString("LastPkg", "LastPkg", ""), "testpkg");
  ASSERT_TRUE(run(1000));
  EXPECT_FALSE(gameRuns());
  finishAsTheUpdater("testpkg32083209");
  EXPECT_TRUE(runUntil(gameRuns));
  EXPECT_FALSE(client()->gameUpdatePending());
}

// A data folder with ".SUI" in the name of a folder on its way: the lobby
// waits for the marker the updater writes beside the package, named after
// the package's file name alone.
class PackageCheckInOddFolderTest : public PackageCheckTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "games.SUI-XXXXXX").string();
    oddFolder_ = ::mkdtemp(pattern.data());
    char const* was = std::getenv("TMPDIR");
    std::string saved = was ? was : "";
    ::setenv("TMPDIR", oddFolder_.c_str(), 1);
    PackageCheckTest::SetUp();
    if (was) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  void TearDown() override {
    PackageCheckTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(oddFolder_, ignored);
  }
  std::filesystem::path oddFolder_;
};

TEST_F(PackageCheckInOddFolderTest, TheGameStartsOnceTheUpdaterIsDone) {
  enterAndFetch("waiter3", 0x03020008, "testpkg32083209.SUI");
  ASSERT_NE(downloadFolder().string().find(".SUI"), std::string::npos) << downloadFolder();
  finishAsTheUpdater("testpkg32083209");
  EXPECT_TRUE(runUntil(gameRuns));
  EXPECT_FALSE(client()->gameUpdatePending());
}

// An updater that never writes its marker does not hold the lobby for
// ever: the player is told and may choose again.
TEST_F(PackageCheckTest, AnUnfinishedUpdateGivesTheLobbyBack) {
  enterAndFetch("waiter2", 0, "testpkg.SUI");
  for (uint32_t waited = 0; waited < Client::kGameUpdateWaitMs - 1000; waited += 100) {
    platform().advanceTime(100);
    ASSERT_TRUE(qSh::qApp::app->handleEvent());
  }
  EXPECT_TRUE(client()->gameUpdatePending());
  EXPECT_TRUE(windowLocked());
  ASSERT_TRUE(run(2000));
  EXPECT_EQ(shownMessage(), Client::kUpdateTimedOut);
  EXPECT_FALSE(client()->gameUpdatePending());
  EXPECT_FALSE(windowLocked());
  EXPECT_FALSE(gameRuns());
}

// A download host that cannot be reached: the incremental package falls
// back to the full one once, whose failure the player is told; the lobby
// takes requests again.
TEST_F(HostingTest, AnUpdateThatCannotBeFetchedIsToldAndTheLobbyComesBack) {
  presetSettings("downloadHost=127.0.0.1:1\n");
  installTestPackage(0x03020008);
  enter("unfetched1");
  ASSERT_TRUE(runUntil([] { return !shownMessage().empty(); }, 60000));
  EXPECT_NE(shownMessage().find("File that was to be downloaded was: \"testpkg.SUI\"."), std::string::npos)
      << shownMessage();
  EXPECT_FALSE(client()->gameUpdatePending());
  EXPECT_TRUE(client()->window()->gameButton(0)->isEnabled());
  EXPECT_FALSE(gameRuns());
}

}  // namespace

}  // namespace hosting_test
