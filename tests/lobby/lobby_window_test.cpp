// The lobby program in its real window on a private X server, worked with
// the keyboard as a player works it: the login dialog refuses a name too
// long, Enter closes the refusal and the keys go back to the name; a
// shorter name typed, Enter logs in stand-alone, the lobby window shows
// (its title names the player) and Control+Q ends the program with status
// 0 and the settings saved.

#include "lobby_window.h"

namespace lobby_window_test {

using namespace window_test;

namespace {

TEST_F(LobbyWindowTest, LogInStandAloneAndQuit) {
  std::string lobby = startAndLogIn("guest42", std::string(21, 'g'));
  ASSERT_FALSE(lobby.empty());
  // A chat line sent with Enter and recalled with Up, then Control+Q quits.
  ASSERT_TRUE(lobbyTakesTyping(lobby)) << "the input line is not empty and light";
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "hello :-)"}));
  ASSERT_TRUE(xdotool({"key", "--delay", "80", "Return", "Up", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
  std::string saved = savedSettings();
  for (char const* line : {"username=guest42", "user1=guest42", "resolution=2", "soundenabled=1"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

// Where things stand in the 800 x 600 window.
constexpr Point kCreateGroup{95, 207}, kCreateInDialog{384, 364}, kHelpMenu{219, 589}, kLobbyHelpItem{250, 540},
    kGroupsAndChatLink{226, 274}, kHelpDone{619, 114}, kOptionsMenu{159, 589}, kChatPrefsItem{208, 561},
    kBlockAllChat{238, 222}, kChatPrefsOk{409, 386};
// The machine's MAX BET and SPIN, in its 640 x 480 art beside the drawer
// pinned open.
constexpr Point kMaxBet{414, 501}, kSpin{550, 501};
// The row where the group chat's input label stands once the group chat
// shows (the lobby chat's white pane before); the create group dialog's
// dark face left of its buttons and the start of its name field; the
// places of the two menus' items (over the input line and the frame
// before a menu pops up); the help dialog's page; the chat preferences'
// radios and their dialog's dark face under them.
constexpr Area kGroupInputLabel{180, 186, 120, 14}, kCreateGroupFace{230, 330, 90, 50}, kGroupNameField{258, 236, 120, 14},
    kLobbyHelpItemRow{200, 534, 100, 12}, kChatPrefsItemRow{150, 555, 110, 12}, kHelpPage{140, 145, 515, 175},
    kChatModeRadios{229, 214, 18, 68}, kChatPrefsFace{300, 300, 250, 50};

bool inked(std::vector<uint32_t> const& pixels) { return lightShare(pixels) < 0.97; }
bool dark(std::vector<uint32_t> const& pixels) { return lightShare(pixels) < 0.2; }

// A player's first minutes in the lobby, in one run of the program: a chat
// line typed and sent with Enter shows in the lobby chat and Up brings it
// back; a group created with the Create group button opens the group
// chat; the help opens from the Help menu and a link of its contents
// shows another page; the chat preferences keep the mode chosen.
TEST_F(LobbyWindowTest, ChatGroupHelpAndChatPreferences) {
  std::string lobby = startAndLogIn("walter");
  ASSERT_FALSE(lobby.empty());
  ASSERT_TRUE(areaTurns(lobby, kInputLine, [](auto const& a) { return lightShare(a) > 0.99; }))
      << "the input line is not empty and light";
  std::vector<uint32_t> emptyInput = area(lobby, kInputLine);
  ASSERT_FALSE(inked(area(lobby, kFirstChatRow))) << "the pane has a line before any was sent";

  ASSERT_TRUE(xdotool({"type", "--delay", "40", "good evening all :-)"}));
  ASSERT_TRUE(areaTurns(lobby, kInputLine, inked)) << "the typed text does not show in the input line";
  std::vector<uint32_t> typed = area(lobby, kInputLine);
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(areaTurns(lobby, kFirstChatRow, inked)) << "the line sent does not show in the lobby chat";
  EXPECT_TRUE(areaTurns(lobby, kInputLine, [&](auto const& a) { return a == emptyInput; }))
      << "the input line is not emptied by Enter";
  ASSERT_TRUE(xdotool({"key", "Up"}));
  EXPECT_TRUE(areaTurns(lobby, kInputLine, [&](auto const& a) { return a == typed; }))
      << "Up does not bring the line sent back";
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(areaTurns(lobby, kInputLine, [&](auto const& a) { return a == emptyInput; }));

  // Create group, a name, Create: the group chat opens above the lobby chat.
  ASSERT_GT(lightShare(area(lobby, kGroupInputLabel)), 0.97);
  ASSERT_TRUE(click(lobby, kCreateGroup.x, kCreateGroup.y));
  ASSERT_TRUE(areaTurns(lobby, kCreateGroupFace, dark)) << "the create group dialog does not show";
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "Night Owls"}));
  ASSERT_TRUE(areaTurns(lobby, kGroupNameField, inked)) << "the group's name does not show in its field";
  ASSERT_TRUE(click(lobby, kCreateInDialog.x, kCreateInDialog.y));
  EXPECT_TRUE(areaTurns(lobby, kGroupInputLabel, [](auto const& a) { return lightShare(a) < 0.5; }))
      << "the group chat did not open";

  // Help > Lobby Help..., then the contents' "Groups and chat" link.
  clickMenuItem(lobby, kHelpMenu, kLobbyHelpItemRow, kLobbyHelpItem);
  ASSERT_TRUE(areaTurns(lobby, kHelpPage, [](auto const& a) { return lightShare(a) > 0.8; }))
      << "the help page did not open";
  std::vector<uint32_t> contents = area(lobby, kHelpPage);
  ASSERT_TRUE(click(lobby, kGroupsAndChatLink.x, kGroupsAndChatLink.y));
  EXPECT_TRUE(areaTurns(lobby, kHelpPage, [&](auto const& a) { return lightShare(a) > 0.8 && a != contents; }))
      << "the link did not show its page";
  ASSERT_TRUE(click(lobby, kHelpDone.x, kHelpDone.y));
  EXPECT_TRUE(areaTurns(lobby, kHelpPage, [](auto const& a) { return lightShare(a) < 0.8; })) << "Done left the help open";

  // Options > Set chat preferences...: Block all chat, OK; opened again the
  // dialog shows the mode chosen.
  auto openChatPrefs = [&] {
    clickMenuItem(lobby, kOptionsMenu, kChatPrefsItemRow, kChatPrefsItem);
    EXPECT_TRUE(areaTurns(lobby, kChatPrefsFace, dark)) << "the chat preferences do not show";
  };
  auto chatPrefsGone = [](auto const& a) { return lightShare(a) > 0.6; };
  openChatPrefs();
  std::vector<uint32_t> filterChosen = area(lobby, kChatModeRadios);
  ASSERT_TRUE(click(lobby, kBlockAllChat.x, kBlockAllChat.y));
  ASSERT_TRUE(areaTurns(lobby, kChatModeRadios, [&](auto const& a) { return a != filterChosen; }))
      << "the radio clicked is not chosen";
  std::vector<uint32_t> blockChosen = area(lobby, kChatModeRadios);
  ASSERT_TRUE(click(lobby, kChatPrefsOk.x, kChatPrefsOk.y));
  ASSERT_TRUE(areaTurns(lobby, kChatPrefsFace, chatPrefsGone)) << "OK left the chat preferences open";
  openChatPrefs();
  EXPECT_TRUE(areaTurns(lobby, kChatModeRadios, [&](auto const& a) { return a == blockChosen; }))
      << "the chat preferences do not show the mode chosen before";
  ASSERT_TRUE(click(lobby, kChatPrefsOk.x, kChatPrefsOk.y));
  ASSERT_TRUE(areaTurns(lobby, kChatPrefsFace, chatPrefsGone)) << "OK left the chat preferences open";

  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

// The game button, a cabinet of the machine lobby, then MAX BET and SPIN on
// the machine: the machine's screen shows in the window, before and after
// a play.
TEST_F(LobbyWindowTest, ClickTheSlotGameAndSpinAMachine) {
  std::string lobby = startAndLogIn("spinner");
  ASSERT_FALSE(lobby.empty());
  // A chat line typed and sent first leaves the game buttons working.
  ASSERT_TRUE(lobbyTakesTyping(lobby)) << "the input line is not empty and light";
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "good luck :-)"}));
  ASSERT_TRUE(xdotool({"key", "--window", lobby, "Return"}));
  ASSERT_TRUE(areaTurns(lobby, kFirstChatRow, inked)) << "the line sent does not show in the lobby chat";
  std::string machine = openFirstMachine(lobby);
  ASSERT_FALSE(machine.empty());
  // MAX BET plays at once; SPIN, once that play has ended, plays again.
  ASSERT_TRUE(machineTakesPlay(machine)) << "the machine shows no credits";
  ASSERT_TRUE(click(machine, kMaxBet.x, kMaxBet.y));
  ASSERT_TRUE(waitForLog("script: play of", 1)) << log();
  ASSERT_TRUE(click(machine, kSpin.x, kSpin.y));
  ASSERT_TRUE(waitForLog("script: play of", 2)) << log();
  EXPECT_TRUE(machineLit(machine)) << "the machine's screen is dark after a spin";
}

}  // namespace

}  // namespace lobby_window_test
