// Logging in as a player does: the login dialog, the command line's
// direct login, and what the player is told when a name is refused or
// the link fails; against the lobby server running in-process.

#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "qApp.h"

using namespace lobbyClientNS;

namespace {

class LoginTest : public LobbyProgramTest {};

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

TEST_F(LoginTest, QuitFromTheLoginDialogEndsTheProgram) {
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  loginDialog()->handleCtlEvent(loginDialog()->getCtl(checkOnline::kQuitId), 2);
  EXPECT_FALSE(run(10));
  EXPECT_EQ(qSh::qApp::exValue, 0);
}

}  // namespace
