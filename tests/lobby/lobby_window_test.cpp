// The lobby program in its real window on a private X server, worked with
// the keyboard as a player works it: the login dialog takes a typed name,
// Enter logs in stand-alone, the lobby window shows (its title names the
// player) and Control+Q ends the program with status 0 and the
// settings saved.

#include "lobby_window.h"

using namespace window_test;

namespace {

TEST_F(LobbyWindowTest, LogInStandAloneAndQuit) {
  std::string lobby = startAndLogIn("guest42");
  ASSERT_FALSE(lobby.empty());
  // A chat line sent with Enter and recalled with Up, then Control+Q quits.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "hello :-)"}));
  ASSERT_TRUE(xdotool({"key", "--delay", "80", "Return", "Up", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(20000), 0) << program_->transcript();
  std::string saved = savedSettings();
  for (char const* line : {"username=guest42", "user1=guest42", "resolution=2", "soundenabled=1"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

// The game button, a cabinet of the machine lobby, then MAX BET and SPIN on
// the machine: the machine's screen shows in the window, before and after
// a play.
TEST_F(LobbyWindowTest, ClickTheSlotGameAndSpinAMachine) {
  std::string lobby = startAndLogIn("spinner");
  ASSERT_FALSE(lobby.empty());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // A chat line typed and sent first leaves the game buttons working.
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "good luck :-)"}));
  ASSERT_TRUE(xdotool({"key", "--window", lobby, "Return"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string machine = openFirstMachine(lobby);
  ASSERT_FALSE(machine.empty());
  ASSERT_TRUE(xdotool({"mousemove", "--window", machine, "494", "501", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(xdotool({"mousemove", "--window", machine, "631", "501", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(machineLit(machine)) << "the machine's screen is dark after a spin";
}

}  // namespace
