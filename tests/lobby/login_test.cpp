// Logging in as a player does: the login dialog, the command line's
// direct login, and what the player is told when a name is refused or
// the link fails; against the lobby server running in-process.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "http_test_server.h"
#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "panelFrames.h"
#include "qBitmap.h"
#include "qSuitCase.h"
#include "qApp.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(OnlineLoginTest);
CASES_IN_OWN_PROCESSES(LoginTest);
CASES_IN_OWN_PROCESSES(LocationDownloadTest);

namespace login_test {

using namespace lobbyClientNS;

namespace {

class LoginTest : public LobbyProgramTest {
 protected:
  // A key pressed and released on the display, as the keyboard sends it.
  static void press(qSh::qKbdEvent::qVirtkey key) {
    qSh::qApp::display->handleKbd(qSh::qKbdEvent(true, false, key, qSh::qEvent::kqNone, 0, ""));
    qSh::qApp::display->handleKbd(qSh::qKbdEvent(false, false, key, qSh::qEvent::kqNone, 0, ""));
  }
  // The name server in "config.txt", or no file when the host is null.
  void expectConfig(char const* host, char const* port) const {
    std::ifstream in(prefsFolder() / "config.txt");
    std::stringstream text;
    text << in.rdbuf();
    if (!host) {
      EXPECT_FALSE(in.is_open()) << text.str();
      return;
    }
    EXPECT_NE(text.str().find("[Server]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("nameServerURL=" + std::string(host) + "\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("nameServerPort=" + std::string(port) + "\r\n"), std::string::npos) << text.str();
  }
};

TEST_F(LoginTest, StandAloneFromTheDialog) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_EQ(client(), nullptr);
  loginAs("guest7");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(client()->userName(), "guest7");  // a guest name of the server's form is kept
  EXPECT_FALSE(client()->online());
  ASSERT_NE(client()->window(), nullptr);
  EXPECT_EQ(loginDialog(), nullptr);
  EXPECT_GT(client()->visibleGames(), 0);
}

// The login dialog stands on the lobby's background (the tiled display,
// the top bar with the logo, the bottom bar) with an empty game area
// between the bars; the login takes them away for the window's own.
TEST_F(LoginTest, TheDialogStandsOnTheLobbyBackground) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  auto gameAreas = [] {
    std::vector<qSh::qLayer*> found;
    for (qSh::qLayer* layer = qSh::qApp::display->getFirst(); layer; layer = layer->getNext())
      if (layer->getId() == loginBackdrop::kGameAreaId) found.push_back(layer);
    return found;
  };
  std::unique_ptr<qSh::qSuitCase> tiles = openLobbyArchive("Lobby/BgTiles.sui");
  ASSERT_NE(tiles, nullptr);
  auto height = [&](int entry) {
    qSh::qBitmap* picture = loadPicture(tiles.get(), entry);
    short h = picture ? picture->getSize().height() : 0;
    if (picture) picture->release();
    return h;
  };
  short top = height(14), bottom = height(13);
  ASSERT_GT(top, 0);
  ASSERT_GT(bottom, 0);
  ASSERT_EQ(gameAreas().size(), 1u);
  EXPECT_EQ(gameAreas()[0]->getBounds(), qSh::qRect<short>(12, short(top + 6), 800 - 24, short(600 - top - bottom - 17)));
  EXPECT_NE(qSh::qApp::display->getBgTile(), nullptr);
  EXPECT_EQ(gameAreas()[0], shell().loginBackground->gameArea());

  loginAs("guest8");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(shell().loginBackground, nullptr);
  EXPECT_EQ(gameAreas().size(), 1u) << "the window's game area only";
}

TEST_F(LoginTest, OneLetterIsAGuestNamedByTheServer) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginAs("x");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(client()->userName().rfind("Guest~", 0), 0u) << client()->userName();
}

TEST_F(LoginTest, NamedUserKeepsTheTrimmedName) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginAs("  Ann\x01 Lee");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(client()->userName(), "Ann Lee");
  run(1100);  // the settings are written a second after they change
  EXPECT_NE(savedSettings().find("username=Ann Lee"), std::string::npos) << savedSettings();
  EXPECT_NE(savedSettings().find("user1=Ann Lee"), std::string::npos);
}

TEST_F(LoginTest, RefusedNamesKeepTheDialog) {
  struct refusal {
    std::string name;
    char const* text;
  } const cases[] = {
      {"   ", loginTexts::kInvalidName},
      {"\x01\x02", loginTexts::kInvalidName},
      {std::string(21, 'a'), loginTexts::kNameTooLong},
  };
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  for (refusal const& c : cases) {
    SCOPED_TRACE(c.name);
    loginAs(c.name);
    run(5);
    EXPECT_EQ(shownMessage(), c.text);
    EXPECT_NE(loginDialog(), nullptr);
    EXPECT_EQ(client(), nullptr);
    closeMessage();
    run(5);
    // The keys go back to the login dialog, where the player mends the name.
    EXPECT_EQ(qSh::qDialog::getActive(), loginDialog());
    qSh::qCtl* field = loginDialog()->getCtl(checkOnline::kUserNameId);
    field->setText("ab");
    press(qSh::qKbdEvent::vkEnd);
    press(qSh::qKbdEvent::vkBackspace);
    EXPECT_STREQ(field->getText(), "a");
  }
  loginAs(std::string(20, 'a'));
  EXPECT_TRUE(runUntil(loggedIn));
}

TEST_F(LoginTest, DirectLoginFromTheCommandLine) {
  start("/u=guest12 /p=Secret99 /s");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(loginDialog(), nullptr);
  EXPECT_EQ(client()->userName(), "guest12");
  run(1100);
  // The password is kept for the confirmation codes only: never written.
  EXPECT_NE(savedSettings().find("username=guest12"), std::string::npos);
  EXPECT_EQ(savedSettings().find("Secret99"), std::string::npos);
  for (auto const& entry : std::filesystem::recursive_directory_iterator(userRoot_)) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("Secret99"), std::string::npos) << entry.path();
  }
}

// The login names platform 1. The lobby server names the lobby's update
// packages by it: platform 1's carry no suffix, as the full package the
// lobby falls back to does (3 would ask for ".Lnx" packages instead).
TEST_F(LoginTest, TheLoginNamesPlatformOne) {
  static std::vector<uint16_t> platforms;
  struct LoginWatch : online_test::OnlineConnection {
    using Connection_SA::sendMessage;
    bool sendMessage(int id, void* record, unsigned long routingId) override {
      if (id == msgid::LobbyLogin4) platforms.push_back(static_cast<LobbyLogin4 const*>(record)->platform);
      return OnlineConnection::sendMessage(id, record, routingId);
    }
  };
  start("/u=ann /p=secret /o");
  Connection3* (*make)() = []() -> Connection3* { return new LoginWatch; };
  onlineLibrary_ = new online_test::TestModule("wirloOL", {{"newConnection3", reinterpret_cast<void*>(make)},
                                                           {"Cleanup", reinterpret_cast<void*>(&Cleanup)}});
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_TRUE(client()->online());
  EXPECT_EQ(platforms, std::vector<uint16_t>{1});
}

TEST_F(LoginTest, OnlineAskedForWithoutOnlinePlayLogsInStandAlone) {
  start("/u=guest3 /p=pw /o");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_FALSE(client()->online());
}

TEST_F(LoginTest, NameAndPasswordWithoutModeShowTheDialog) {
  start("/u=guest3 /p=pw");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_EQ(client(), nullptr);
}

TEST_F(LoginTest, RememberedNamesAndForgetting) {
  presetSettings("user1=ann\nuser2=bob\nuser3=cy\nusername=bob\n");
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  auto* names = dynamic_cast<qSh::qComboCtl*>(loginDialog()->getCtl(checkOnline::kUserNameId));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->numItems(), 3);
  EXPECT_STREQ(names->getText(), "bob");
  loginDialog()->handleCtlEvent(loginDialog()->getCtl(checkOnline::kForgetId), 2);
  EXPECT_EQ(rememberedUsers(), (std::vector<std::string>{"ann", "cy"}));
  EXPECT_EQ(names->numItems(), 2);
  EXPECT_STREQ(names->getText(), "cy");  // the entry now at the forgotten one's place
}

TEST_F(LoginTest, LostLinkShowsTheTextAndLogsInAgain) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginAs("guest5");
  ASSERT_TRUE(runUntil(loggedIn));
  Client* first = client();
  first->onDisconnect(0, nullptr, 0);  // not its connection: nothing happens
  EXPECT_EQ(client(), first);
  // The lobby server goes away: unloading the networking library's
  // servers drops every link.
  auto cleanup = reinterpret_cast<CleanupFn>(netModule()->getEntryPoint("Cleanup"));
  ASSERT_NE(cleanup, nullptr);
  cleanup();
  ASSERT_TRUE(runUntil([] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), linkTexts::kLost);
  run(2000);  // the open message holds the restart back
  EXPECT_EQ(client(), first);
  EXPECT_EQ(loginDialog(), nullptr);
  closeMessage();
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_EQ(client(), nullptr);
  loginAs("guest5");
  EXPECT_TRUE(runUntil(loggedIn));
}

TEST_F(LoginTest, ConnectFailuresInStandAlone) {
  // The networking library reports that the lobby server cannot be reached.
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginAs("guest5");
  ASSERT_TRUE(runUntil([] { return client() != nullptr; }));
  client()->onConnectFailed(2);
  EXPECT_EQ(shownMessage(), linkTexts::kStillNotFound);  // stand-alone has no locations to fetch
  closeMessage();
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_EQ(client(), nullptr);
}

// The online networking library finds the lobby server through
// "config.txt": written at an online login when the host or the port is
// known, the default host standing in for a missing one. (This system has
// no online library, so the program then ends.)
struct configCase {
  char const* name;
  char const* commandLine;
  char const* host;  // null: no file
  char const* port;
};
class OnlineLoginTest : public LoginTest, public ::testing::WithParamInterface<configCase> {};

TEST_P(OnlineLoginTest, WritesWhereTheLobbyServerIs) {
  start(GetParam().commandLine);
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_FALSE(startSession("ann", "pw", true, false)) << "no online networking library";
  expectConfig(GetParam().host, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    HostAndPort, OnlineLoginTest,
    ::testing::Values(configCase{"NeitherKnown", "", nullptr, nullptr},
                      configCase{"PortKnown", "/t=9100", "lobby.kestovar.example", "9100"},
                      configCase{"HostKnown", "/v=games.example", "games.example", "9001"}),
    [](auto const& info) { return std::string(info.param.name); });

// After an online connect failed, the next online login first fetches the
// server locations and logs in with what they name; when they cannot be
// had, the player is told and the last location serves.
struct locationCase {
  char const* name;
  char const* site;  // below the test server's "/locs/", or a whole address
  bool instantMessenger;
  char const* host;  // null: no file
  char const* port;
  char const* message;
};
class LocationDownloadTest : public LoginTest, public ::testing::WithParamInterface<locationCase> {};

TEST_P(LocationDownloadTest, LogsInWhereTheLocationsSay) {
  locationCase const& c = GetParam();
  httpTestServer server;
  ASSERT_TRUE(server.running()) << "the test server did not start";
  std::string site = std::string(c.site).rfind("http", 0) == 0 ? c.site : "http://" + server.host() + "/locs/" + c.site;
  presetSettings(std::string(c.instantMessenger ? "aimLocationSite=" : "locationSite=") + site + "\n");
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  shell().downloadLocations = true;
  EXPECT_TRUE(startSession("ann", "pw", true, c.instantMessenger));
  EXPECT_EQ(client(), nullptr) << "the login waits for the locations";
  for (auto began = std::chrono::steady_clock::now();
       shell().downloadLocations && std::chrono::steady_clock::now() - began < std::chrono::minutes(2);)
    if (run(5)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(shell().downloadLocations);
  expectConfig(c.host, c.port);
  EXPECT_EQ(shownMessage(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, LocationDownloadTest,
    ::testing::Values(locationCase{"Normal", "full", false, "lobby.example", "9100", ""},
                      locationCase{"InstantMessenger", "full", true, "aim.example", "9200", ""},
                      locationCase{"InstantMessengerFallsBack", "no-aim", true, "lobby.example", "9100",
                                   loginTexts::kNoAimServer},
                      locationCase{"NotToBeHad", "http://127.0.0.1:1", false, nullptr, nullptr, loginTexts::kNoLocations}),
    [](auto const& info) { return std::string(info.param.name); });

// An instant-messenger login takes its dialogs from the instant
// messenger's archive: the stand-alone login where online play is not
// installed (as here), and otherwise its own dialog, which only tells the
// player where to sign in.
TEST_F(LoginTest, TheInstantMessengerLoginHasItsOwnDialogs) {
  start("/aim");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  EXPECT_EQ(loginDialog()->getCtl(checkOnline::kPasswordId), nullptr) << "not the stand-alone login";
  std::unique_ptr<qSh::qSuitCase> archive = openLobbyArchive("Lobby/AIMDlgs.sui");
  ASSERT_NE(archive, nullptr);
  auto* dialog = new aimLogin(*archive);
  EXPECT_TRUE(dialog->isVisible());
  qSh::qCtl* text = dialog->getCtl(76);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text->getText()).find("Sign in to your instant messenger"), std::string::npos);
  EXPECT_FALSE(dialog->handleCtlEvent(dialog, 1)) << "the instant messenger drives the login";
  delete dialog;
}

// Help is at hand before the login: the lobby's help at its page on
// logging in; closing it leaves the login as it was, and the login takes
// the help away with it.
TEST_F(LoginTest, TheLoginDialogsHelpOpensAtItsPage) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  checkOnline* login = loginDialog();
  auto clickHelp = [&] { login->handleCtlEvent(login->getCtl(checkOnline::kHelpId), 2); };
  clickHelp();
  auto* help = findShown<helpDialog>();
  ASSERT_NE(help, nullptr);
  std::string page = help->getCtl(helpDialog::kPage)->getText();
  EXPECT_NE(page.find("Logging in"), std::string::npos) << page;
  EXPECT_TRUE(help->getCtl(helpDialog::kSearch)->isEnabled()) << "the help file was not found";
  help->handleCtlEvent(help->getCtl(helpDialog::kDone), 2);
  run(10);
  EXPECT_EQ(findShown<helpDialog>(), nullptr);
  ASSERT_EQ(loginDialog(), login);
  EXPECT_TRUE(login->isVisible());
  clickHelp();
  loginAs("guest9");
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(findShown<helpDialog>(), nullptr) << "the help outlived the login";
}

TEST_F(LoginTest, QuitFromTheLoginDialogEndsTheProgram) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginDialog()->handleCtlEvent(loginDialog()->getCtl(checkOnline::kQuitId), 2);
  EXPECT_FALSE(run(10));
  EXPECT_EQ(qSh::qApp::exValue, 0);
}

}  // namespace

}  // namespace login_test
