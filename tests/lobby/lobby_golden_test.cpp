// What the player sees first: the login dialog on the lobby's display, as
// the headless display presents it, against its golden picture.

#include <gtest/gtest.h>

#include "golden.h"
#include "headlessDisplay.h"
#include "lobby_fixture.h"
#include "ownProcesses.h"
#include "shell.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyGoldenTest);

namespace {

class LobbyGoldenTest : public LobbyProgramTest {};

TEST_F(LobbyGoldenTest, LoginDialog) {
  presetSettings("user1=ann\nuser2=bob\nusername=bob\n");
  start("");
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  run(50);
  qSh::qApp::display->update();
  auto const& display = static_cast<qSh::headlessDisplay const&>(*qSh::qApp::display);
  ASSERT_NE(display.frame(), nullptr);
  golden::expectMatches(*display.frame(), "lobby_login_dialog");
}

// The splash before the login: the casino's marquee centred on the
// display, its bulbs chasing round.
TEST_F(LobbyGoldenTest, Splash) {
  presetSettings("Quiet=0\n");
  start("");
  ASSERT_TRUE(run(500));
  ASSERT_NE(lobbyClientNS::shell().splash, nullptr);
  qSh::qApp::display->update();
  auto const& display = static_cast<qSh::headlessDisplay const&>(*qSh::qApp::display);
  ASSERT_NE(display.frame(), nullptr);
  golden::expectMatches(*display.frame(), "lobby_splash");
}

}  // namespace
