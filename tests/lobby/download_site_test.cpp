// The lobby against a download site that serves the files themselves and
// nothing beside them (no listings): a game's package and the lobby's own
// update come from it and the updater installs them, and a game's button
// archive the lobby lacks is fetched from it for the next game table. The
// site is a real HTTP server on a loopback port.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "gamePackages.h"
#include "http_test_server.h"
#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qFileSystem.h"
#include "updatePackage.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(DownloadSiteTest);

namespace download_site_test {

using namespace lobbyClientNS;
namespace fs = std::filesystem;

namespace {

class DownloadSiteTest : public LobbyProgramTest {
 protected:
  void SetUp() override {
    LobbyProgramTest::SetUp();
    site_ = userRoot_ / "site";
    fs::create_directories(site_ / "Lobby");
    server_ = std::make_unique<httpTestServer>(site_.string());
    ASSERT_TRUE(server_->running()) << "the test server did not start";
    presetSettings("downloadHost=" + server_->host() + "\n");
    fs::create_directories(prefsFolder() / "Lobby");
    std::ofstream(prefsFolder() / "Lobby" / "addon3site.txt")
        << "2\n50\n" << game("Test Game") << game("Other Game");
  }
  static std::string game(std::string const& title) {
    return "reelhost\nlobbytestgame\n" + title + "\n0x03020009\n0x03020009\ntestpkg\n\n0\n" + title + " label\n0\n";
  }
  void logIn(std::string const& user) {
    start("/u=" + user + " /s");
    ASSERT_TRUE(runUntil(loggedIn));
  }
  // A package on the site as the site serves it: the archive alone.
  void putPackage(std::string const& name, std::vector<lobbyUpdater::packageFile> const& files) {
    lobbyUpdater::writePackage(site_ / name, files);
    fs::remove(fs::path(site_ / name) += ".sha256");
  }
  static std::vector<uint8_t> bytes(std::string const& text) { return {text.begin(), text.end()}; }
  static fs::path dataFolder() {
    qSh::qApp& app = *qSh::qApp::app;
    return fs::path(app.getFileSystem().toNativePath(app.getAppSupportDir().getFullPath()));
  }
  // Runs passes (a driven millisecond each) while the site answers and the
  // updater works in real time.
  bool runWhileServing(std::function<bool()> const& done, int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && !ended_ && std::chrono::steady_clock::now() < end) {
      run(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  static bool gameRuns() { return client() && client()->game(); }
  static uint32_t gameNamed(std::string const& title) {
    std::vector<lobbyGame> const& games = client()->games();
    for (std::size_t n = 0; n < games.size(); ++n)
      if (games[n].title == title) return uint32_t(n);
    ADD_FAILURE() << "no game " << title;
    return 0;
  }

  fs::path site_;
  std::unique_ptr<httpTestServer> server_;
};

TEST_F(DownloadSiteTest, AGamePackageFromTheSiteInstallsAndTheGameStarts) {
  fs::remove(prefsFolder() / "Lobby" / "testpkg.ini");  // no package installed: the whole one is fetched
  logIn("sited1");
  putPackage("testpkg.SUI",
             {{"Lobby/testpkg.ini", bytes("[testpkg]\r\nPkgVersion=" + std::to_string(kTestPackageVersion) + "\r\n")}});
  uint32_t game = gameNamed("Test Game");
  ASSERT_TRUE(client()->goToGame(game, client()->games()[game].label));
  ASSERT_TRUE(runWhileServing(gameRuns)) << shownMessage();
  EXPECT_EQ(readPackageVersion(dataFolder() / "Lobby", "testpkg"), kTestPackageVersion);
  EXPECT_TRUE(fs::exists(dataFolder() / "Lobby" / "testpkg.SUI"));
  EXPECT_FALSE(fs::exists(dataFolder() / "Lobby" / "testpkg.SUI.sha256"));
}

TEST_F(DownloadSiteTest, TheLobbysOwnUpdateFromTheSiteInstallsAndTheLobbyEnds) {
  installTestPackage();
  logIn("sited2");
  putPackage("LobbyClientNew.SUI", {{"Lobby/lobbyNews.txt", bytes("the new lobby\n")}});
  LobbyUpdatePackage update{"LobbyClientNew.SUI", 1};
  client()->onMessage(msgid::LobbyUpdatePackage, &update, nullptr, 0);
  EXPECT_TRUE(runWhileServing([this] { return ended_; })) << "the lobby did not end for its update: "
                                                          << shownMessage();
  fs::path installed = dataFolder() / "Lobby" / "lobbyNews.txt", marker = dataFolder() / "Lobby" / "LobbyClientNew.txt";
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(marker)) << "the updater did not finish";
  std::ifstream in(installed);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the new lobby\n");
}

// A game whose button archive the lobby lacks gets no button, and the
// archive is fetched from the site's Lobby folder (once for the games that
// share it); the next game table draws the buttons from it.
TEST_F(DownloadSiteTest, AMissingButtonArchiveIsFetchedForTheNextTable) {
  installTestPackage();
  logIn("sited3");
  fs::copy_file(lobbyDataFolder() / "GameButtonsN.SUI", site_ / "Lobby" / "GameButtons7.SUI");
  std::vector<gameDefinition> games;
  for (char const* title : {"Seven One", "Seven Two"})
    games.push_back(gameDefinition{uint32_t(games.size()), "reelhost", "lobbytestgame", 0x03020009, 0x03020009,
                                   "testpkg", title, "Lobby/GameButtons7.SUI", 9, "", false});
  auto sendTable = [&] {
    LobbyGameList list{uint16_t(games.size()), games.data()};
    client()->onMessage(msgid::LobbyGameList, &list, nullptr, 0);
  };
  auto caption = [](int n) {
    char const* text = client()->window()->gameButton(n)->getText();
    return std::string(text ? text : "");
  };
  sendTable();
  EXPECT_EQ(client()->window()->entryCount(), 0) << "a button without its archive";
  fs::path fetched = dataFolder() / "Lobby" / "GameButtons7.SUI";
  ASSERT_TRUE(runWhileServing([&] { return fs::exists(fetched) && !client()->downloadDialog(); }));
  std::ifstream a(fetched, std::ios::binary), b(site_ / "Lobby" / "GameButtons7.SUI", std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}));

  sendTable();
  run(20);
  EXPECT_EQ(caption(0), "") << "the button is drawn from the fetched archive";
  EXPECT_EQ(caption(1), "");
  EXPECT_EQ(shownMessage(), "");
}

// A button archive the lobby server names as one of the programs' own
// files in the Lobby folder (the statistics page, the lobby's own update,
// an update step, a partial download) is never fetched over it: the
// refusal is logged, and the archive named after it is still fetched.
TEST_F(DownloadSiteTest, AButtonArchiveNamedAsAProgramsOwnFileIsNotFetched) {
  installTestPackage();
  logIn("sited4");
  qSh::qApp::app->enableLogging(true);
  char const* const kReserved[] = {"LastStats.htm", "lobbyclientnew.sui", "ren0001.ren", "GameButtons8.SUI.part"};
  fs::create_directories(dataFolder() / "Lobby");
  std::vector<gameDefinition> games;
  for (char const* name : kReserved) {
    std::ofstream(site_ / "Lobby" / name) << "from the site\n";
    std::ofstream(dataFolder() / "Lobby" / name) << "the program's own\n";
  }
  std::vector<std::string> archives;
  for (char const* name : kReserved) archives.push_back(std::string("Lobby/") + name);
  archives.push_back("Lobby/GameButtons7.SUI");
  fs::copy_file(lobbyDataFolder() / "GameButtonsN.SUI", site_ / "Lobby" / "GameButtons7.SUI");
  for (std::string const& archive : archives)
    games.push_back(gameDefinition{uint32_t(games.size()), "reelhost", "lobbytestgame", 0x03020009, 0x03020009,
                                   "testpkg", "A Game", archive.c_str(), 9, "", false});
  LobbyGameList list{uint16_t(games.size()), games.data()};
  client()->onMessage(msgid::LobbyGameList, &list, nullptr, 0);
  fs::path fetched = dataFolder() / "Lobby" / "GameButtons7.SUI";
  ASSERT_TRUE(runWhileServing([&] { return fs::exists(fetched) && !client()->downloadDialog(); }));

  std::ifstream log(prefsFolder() / "lobby_tests.log", std::ios::binary);
  std::string logged(std::istreambuf_iterator<char>(log), {});
  for (char const* name : kReserved) {
    SCOPED_TRACE(name);
    std::ifstream kept(dataFolder() / "Lobby" / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the program's own\n");
    EXPECT_NE(logged.find(std::string("ERROR: the lobby server names a download ") + name), std::string::npos) << logged;
  }
}

// A game whose package the lobby server names as no plain file name of the
// Lobby folder (a way out of it, a path, a line break, another control
// character) fetches nothing: the refusal is logged on one line, the
// player is told as of a download that failed, and the lobby takes
// requests again.
TEST_F(DownloadSiteTest, AGamePackageNamedAsNoPlainFileNameIsRefusedAndTheLobbyComesBack) {
  fs::remove(prefsFolder() / "Lobby" / "testpkg.ini");
  logIn("sited5");
  qSh::qApp::app->enableLogging(true);
  struct Case {
    char const* package;
    char const* logged;  // the download's name as the log shows it
  };
  Case const cases[] = {{"../testpkg", "../testpkg.SUI"},       {"games/testpkg", "games/testpkg.SUI"},
                        {"/tmp/testpkg", "/tmp/testpkg.SUI"},     {"test\npkg", "test\\x0Apkg.SUI"},
                        {"test\rpkg", "test\\x0Dpkg.SUI"},      {"test\x01pkg", "test\\x01pkg.SUI"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.logged);
    gameDefinition game{0, "reelhost", "lobbytestgame", 0x03020009, 0x03020009, c.package, "Odd Game", "", 0,
                        "Odd Game label", false};
    LobbyGameList list{1, &game};
    client()->onMessage(msgid::LobbyGameList, &list, nullptr, 0);
    ASSERT_TRUE(client()->goToGame(0, "Odd Game label"));
    run(5);
    EXPECT_FALSE(client()->gameUpdatePending()) << "the lobby waits for an update it never fetches";
    ASSERT_GT(client()->window()->entryCount(), 0);
    EXPECT_TRUE(client()->window()->gameButton(0)->isEnabled()) << "the lobby stays locked";
    EXPECT_NE(shownMessage().find("File that was to be downloaded was"), std::string::npos) << shownMessage();
    closeMessage();
  }
  std::ifstream log(prefsFolder() / "lobby_tests.log", std::ios::binary);
  std::string logged(std::istreambuf_iterator<char>(log), {});
  for (Case const& c : cases)
    EXPECT_NE(logged.find(std::string("ERROR: the lobby server names a download ") + c.logged + ", which is no plain "),
              std::string::npos)
        << logged;
}

}  // namespace

}  // namespace download_site_test
