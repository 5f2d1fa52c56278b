// The lobby program in its real window on a private X server, worked with
// the keyboard and the mouse as a player works it: the login dialog
// refuses a name too long, Enter closes the refusal and the keys go back
// to the name; a shorter name typed, Enter logs in stand-alone, and with a
// table of several games the lobby window shows (its title names the
// player) with the games alone, and Control+Q ends the program with status
// 0 and the settings saved; with the default table's one game the game
// comes at once.

#include "lobby_window.h"

namespace lobby_window_test {

using namespace window_test;

namespace {

// Where the online window has its message line.
constexpr Area kMessageLineOnline{178, 540, 360, 16};

TEST_F(LobbyWindowTest, LogInStandAloneAndQuit) {
  offerMoreGames();
  std::string lobby = startAndLogIn("guest42", std::string(21, 'g'));
  ASSERT_FALSE(lobby.empty());
  // Stand-alone the games stand at the left, and where the online window
  // has its message line the game area stays black; Control+Q quits.
  ASSERT_TRUE(gamesListed(lobby)) << "no games at the left of the window";
  EXPECT_LT(litShare(area(lobby, kMessageLineOnline)), 0.01) << "a message line stand-alone";
  ASSERT_TRUE(xdotool({"key", "--delay", "80", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
  std::string saved = savedSettings();
  for (char const* line : {"username=guest42", "user1=guest42", "resolution=2", "soundenabled=1"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

// Where things stand in the 800 x 600 window: the menu buttons Options
// and Help (Game, Options and Help side by side stand-alone) and their
// items once a menu pops up; the help's link and Done.
constexpr Point kOptionsMenu{96, 589}, kHelpMenu{156, 589}, kChatPrefsItem{144, 561}, kLobbyHelpItem{186, 540},
    kGroupsAndChatLink{226, 316}, kHelpDone{619, 114};
// The machine's MAX BET and SPIN, in its 640 x 480 art beside the drawer
// pinned open.
constexpr Point kMaxBet{414, 501}, kSpin{550, 501};
// The places of the two menus' items (over the game area before a menu
// pops up); the help dialog's page; where the chat preferences would
// stand.
constexpr Area kLobbyHelpItemRow{136, 534, 100, 12}, kChatPrefsItemRow{86, 555, 110, 12},
    kHelpPage{140, 145, 515, 175}, kChatPrefsFace{300, 300, 250, 50};
// The least share of light pixels of a help page: its text leaves at
// least 70 % of the page's top part light (the chat and groups page, the
// densest, about 76 %).
constexpr double kPageLight = 0.7;

// Stand-alone the Options menu's "Set chat preferences..." is greyed out:
// a click on it opens nothing. The help opens from the Help menu and a
// link of its contents shows another page.
TEST_F(LobbyWindowTest, HelpAndNoChatPreferencesStandAlone) {
  offerMoreGames();
  std::string lobby = startAndLogIn("walter");
  ASSERT_FALSE(lobby.empty());
  ASSERT_TRUE(gamesListed(lobby));

  std::vector<uint32_t> noDialog = area(lobby, kChatPrefsFace);
  clickMenuItem(lobby, kOptionsMenu, kChatPrefsItemRow, kChatPrefsItem);
  // The Help menu popping up tells that the click before it was handled.
  std::vector<uint32_t> beforeHelp = area(lobby, kLobbyHelpItemRow);
  ASSERT_TRUE(click(lobby, kHelpMenu.x, kHelpMenu.y));
  ASSERT_TRUE(areaTurns(lobby, kLobbyHelpItemRow, [&](auto const& a) { return changedShare(a, beforeHelp) > 0.2; }))
      << "the Help menu does not pop up";
  EXPECT_LT(changedShare(area(lobby, kChatPrefsFace), noDialog), 0.01) << "the chat preferences opened";

  // Help > Lobby Help..., then the contents' "Groups and chat" link.
  ASSERT_TRUE(click(lobby, kLobbyHelpItem.x, kLobbyHelpItem.y));
  ASSERT_TRUE(areaTurns(lobby, kHelpPage, [](auto const& a) { return lightShare(a) > kPageLight; }))
      << "the help page did not open";
  std::vector<uint32_t> contents = area(lobby, kHelpPage);
  ASSERT_TRUE(click(lobby, kGroupsAndChatLink.x, kGroupsAndChatLink.y));
  EXPECT_TRUE(areaTurns(lobby, kHelpPage, [&](auto const& a) { return lightShare(a) > kPageLight && a != contents; }))
      << "the link did not show its page";
  ASSERT_TRUE(click(lobby, kHelpDone.x, kHelpDone.y));
  EXPECT_TRUE(areaTurns(lobby, kHelpPage, [](auto const& a) { return lightShare(a) < kPageLight; })) << "Done left the help open";

  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

// A click acts though it comes straight after the window has gained the
// focus, as a click-to-focus window manager gives it, or as the window
// system does when the program shows its window with no window manager
// running: the game button's click, sent together with the focus, starts
// the game.
TEST_F(LobbyWindowTest, AClickThatComesWithTheFocusActs) {
  offerMoreGames();
  std::string lobby = startAndLogIn("clicker");
  ASSERT_FALSE(lobby.empty());
  ASSERT_TRUE(gamesListed(lobby));
  std::string root = firstLineOf("xdotool search --maxdepth 0 --name '' 2>/dev/null");
  ASSERT_FALSE(root.empty()) << "no root window";
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", root}));
  ASSERT_TRUE(xdotool({"windowfocus", lobby, "mousemove", "--window", lobby, std::to_string(kSlotGameButton.x),
                       std::to_string(kSlotGameButton.y), "click", "1"}));
  EXPECT_TRUE(waitForLog("the machine lobby is open")) << "the click was dropped:\n" << log();
}

// The default table's one game comes at the login, with no game button to
// click; a cabinet of its machine lobby, then MAX BET and SPIN on the
// machine: the machine's screen shows in the window, before and after a
// play.
TEST_F(LobbyWindowTest, TheGameComesAtTheLoginAndAMachineSpins) {
  std::string lobby = startAndLogIn("spinner");
  ASSERT_FALSE(lobby.empty());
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

// Help where the player stands, and controls that cannot act shown greyed.
// The login's Help opens the lobby's help at its page on logging in, and
// Done or Escape gives the login back with the keyboard; the machine lobby's RETURN is greyed while no
// machine stands behind it (a click on it leaves the lobby as it is) and
// its HELP opens the game's help; at a machine that fits the window the
// map's TOP is greyed, and the drawer's HELP opens the game's help too.
TEST_F(LobbyWindowTest, HelpIsAtHandAndWhatCannotActIsGreyed) {
  constexpr Point kLoginHelp{292, 372}, kReturnPoint{582, 516}, kLobbyHelp{582, 567},
      kFirstCabinet{168, 246}, kDrawerHelp{731, 223};
  // The help's page left of where the drawer pinned open stands over it.
  constexpr Area kReturnFace{530, 505, 100, 24}, kForwardFace{668, 505, 100, 24}, kMapTop{10, 25, 20, 14},
      kHelpPageLeft{140, 145, 480, 175};
  auto helpShows = [&](std::string const& window) {
    return areaTurns(window, kHelpPageLeft, [](auto const& a) { return lightShare(a) > kPageLight; });
  };
  auto closeHelp = [&](std::string const& window) {
    EXPECT_TRUE(click(window, kHelpDone.x, kHelpDone.y));
    EXPECT_TRUE(areaTurns(window, kHelpPageLeft, [](auto const& a) { return lightShare(a) < kPageLight; }))
        << "Done left the help open";
  };
  program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM, "/q"});
  ASSERT_TRUE(program_->started());
  std::string login = waitForWindow("^Kestovar -$");
  ASSERT_FALSE(login.empty()) << program_->transcript();
  ASSERT_TRUE(areaTurns(login, kLoginName, [](auto const& a) { return lightShare(a) > 0.9; })) << "no login dialog";
  ASSERT_TRUE(click(login, kLoginHelp.x, kLoginHelp.y));
  ASSERT_TRUE(helpShows(login)) << "the login's Help opened no help";
  closeHelp(login);
  ASSERT_TRUE(areaTurns(login, kLoginName, [](auto const& a) { return lightShare(a) > 0.9; }))
      << "the login dialog is gone with its help";
  // Without a click the login dialog has the keyboard again: the name is
  // typed into it; and after Escape closes the help as Done does, Enter
  // logs in.
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "helper"}));
  ASSERT_TRUE(click(login, kLoginHelp.x, kLoginHelp.y));
  ASSERT_TRUE(helpShows(login)) << "the login's Help opened no help the second time";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(areaTurns(login, kHelpPageLeft, [](auto const& a) { return lightShare(a) < kPageLight; }))
      << "Escape left the help open";
  ASSERT_TRUE(xdotool({"key", "Return"}));
  std::string lobby = waitForWindow("^Kestovar - helper$");
  ASSERT_FALSE(lobby.empty()) << program_->transcript();
  ASSERT_TRUE(waitForLog("the machine lobby shows stop 1 of")) << log();

  EXPECT_GT(greyShare(area(lobby, kReturnFace)), 0.9) << "RETURN is not greyed";
  EXPECT_LT(greyShare(area(lobby, kForwardFace)), 0.5) << "FORWARD is greyed";
  ASSERT_TRUE(click(lobby, kReturnPoint.x, kReturnPoint.y));
  ASSERT_TRUE(click(lobby, kLobbyHelp.x, kLobbyHelp.y));
  ASSERT_TRUE(helpShows(lobby)) << "the machine lobby's HELP opened no help (or RETURN left the lobby)";
  closeHelp(lobby);

  ASSERT_TRUE(click(lobby, kFirstCabinet.x, kFirstCabinet.y));
  std::string machine = waitForWindow("^Vantrel Slots Orbitfolk \\[ ");
  ASSERT_FALSE(machine.empty()) << program_->transcript();
  ASSERT_TRUE(machineLit(machine));
  EXPECT_TRUE(areaTurns(machine, kMapTop, [](auto const& a) { return greyShare(a) > 0.9; }))
      << "the map's TOP is not greyed beside a machine that fits";
  ASSERT_TRUE(click(machine, kDrawerHelp.x, kDrawerHelp.y));
  EXPECT_TRUE(helpShows(machine)) << "the drawer's HELP opened no help";
}

}  // namespace

}  // namespace lobby_window_test
