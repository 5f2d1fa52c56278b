// The lobby window as the player sees it: logged in online (to the
// in-process lobby server), with players, groups and chat lines coming in
// as the server's messages, against golden pictures at both window sizes;
// and stand-alone, with the games alone.

#include <gtest/gtest.h>

#include "chatPane.h"
#include "golden.h"
#include "headlessDisplay.h"
#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "panelFrames.h"
#include "qPopup.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyScreenTest);
CASES_IN_OWN_PROCESSES(ChatFrameTest);

namespace lobby_screen_test {

namespace {

using namespace lobbyClientNS;

class LobbyScreenTest : public LobbyProgramTest {
 protected:
  void logIn(std::string const& user, char const* resolution) {
    presetSettings(std::string("resolution=") + resolution + "\n");
    startOnline(user);
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    run(20);
  }
  static void deliver(int id, void* record) { client()->onMessage(id, record, nullptr, 0); }
  static void chat(char const* sender, char const* text) {
    LobbyChat line{0, sender, text};
    deliver(msgid::LobbyChat, &line);
  }
  static void player(char const* name) {
    LobbyLogin login{0, name, false, 0};
    deliver(msgid::LobbyLogin, &login);
  }
  static void groups(std::vector<char const*> names) {
    LobbyGroupList list{uint16_t(names.size()), names.data()};
    deliver(msgid::LobbyGroupList, &list);
  }
  // A lively evening in the lobby.
  static void fillTheLobby() {
    for (char const* name : {"bob", "carla", "dmitri", "KX host", "evelyn", "fatima", "gus"}) player(name);
    groups({"High Rollers", "Night Owls", "Lucky Sevens"});
    chat("System", "Happy hour: every machine pays bonus coins until midnight!");
    chat("bob", "evening all :-)");
    chat("carla", "just hit <b>three sevens</b> on Vantrel Slots!! :-D");
    chat("KX host", "Congratulations carla! Jackpot night ;-)");
    chat("dmitri", "<script>alert('hi')</script> nice try O:-)");
    chat("evelyn", "anyone for a group game? 8-)");
    chat("fatima", "<font color=\"#00C0FF\">blue is my lucky colour</font> :-P");
  }
  // The window's layer of the id on the display, or null.
  static qSh::qLayer* layer(unsigned long id) {
    for (qSh::qLayer* shown = qSh::qApp::display->getFirst(); shown; shown = shown->getNext())
      if (shown->getId() == id) return shown;
    return nullptr;
  }
  static void expectScreen(char const* name) {
    qSh::qApp::display->update();
    auto const& display = static_cast<qSh::headlessDisplay const&>(*qSh::qApp::display);
    ASSERT_NE(display.frame(), nullptr);
    golden::expectMatches(*display.frame(), name);
  }

  // The player joins a group where bob greets them and carla joins too.
  static void joinHighRollers() {
    LobbyJoinGroup joined{"High Rollers"};
    deliver(msgid::LobbyJoinGroup, &joined);
    LobbyGroupChat line{0, "bob", "glad you could make it ann :-)"};
    deliver(msgid::LobbyGroupChat, &line);
    LobbyGroupMemberChange change{"carla", true};
    deliver(msgid::LobbyGroupMemberChange, &change);
  }
};

TEST_F(LobbyScreenTest, LobbyAt800x600) {
  logIn("ann", "2");
  fillTheLobby();
  run(20);
  expectScreen("lobby_window_800");
}

TEST_F(LobbyScreenTest, LobbyWithGroupChatAt1024x768) {
  logIn("ann", "4");
  fillTheLobby();
  joinHighRollers();
  run(20);
  EXPECT_TRUE(client()->window()->groupView());
  expectScreen("lobby_window_1024_group");
}

TEST_F(LobbyScreenTest, LobbyWithGroupChatAt800x600) {
  logIn("ann", "2");
  fillTheLobby();
  joinHighRollers();
  run(20);
  EXPECT_TRUE(client()->window()->groupView());
  expectScreen("lobby_window_800_group");
}

// Online every control of the window stands at its own priority, over the
// frames and under the pop-ups as the window's table has it, and both Send
// buttons are 60 x 22.
TEST_F(LobbyScreenTest, OnlineEveryControlStandsAtItsPriority) {
  logIn("ann", "2");
  fillTheLobby();
  joinHighRollers();
  run(20);
  struct standing {
    unsigned long id;
    short priority;
  };
  standing const table[] = {
      {lobbyControls::kLobbyInput, 10},      {lobbyControls::kGroupInput, 10},       {lobbyControls::kLobbyPane, 17},
      {lobbyControls::kGroupPane, 17},       {lobbyControls::kPlayers, 7},           {lobbyControls::kGroups, 7},
      {lobbyControls::kLobbySend, 11},       {lobbyControls::kGroupSend, 12},        {lobbyControls::kCreateGroup, 14},
      {lobbyControls::kJoinGroup, 15},       {lobbyControls::kLeaveGroup, 15},       {lobbyControls::kGroupMembers, 16},
      {lobbyControls::kPageUp, 2204},        {lobbyControls::kPageDown, 2205},       {lobbyControls::kGameMenu, 13},
      {lobbyControls::kPlayerMenu, 13},      {lobbyControls::kOptionsMenu, 13},      {lobbyControls::kHelpMenu, 13},
      {lobbyControls::kLobbyLabel, 9},       {lobbyControls::kGroupInputLabel, 9},   {lobbyControls::kLobbyPaneLabel, 7},
      {lobbyControls::kGroupPaneLabel, 7},   {lobbyControls::kPlayersLabel, 8},      {lobbyControls::kGroupsLabel, 8},
      {lobbyControls::kGameAreaLabel, 7},    {lobbyControls::kGameAreaFrame, 20},    {lobbyControls::kPlayersFrame, 9},
      {lobbyControls::kGroupPaneFrame, 9},   {lobbyControls::kGroupInputFrame, 9},   {lobbyControls::kLobbyPaneFrame, 9},
      {lobbyControls::kLobbyInputFrame, 9},  {lobbyControls::kGroupsFrame, 9},
  };
  for (standing const& s : table) {
    qSh::qLayer* shown = layer(s.id);
    ASSERT_NE(shown, nullptr) << s.id;
    EXPECT_EQ(shown->getPriority(), s.priority) << s.id;
  }
  for (unsigned long send : {lobbyControls::kLobbySend, lobbyControls::kGroupSend}) {
    qSh::qRect<short> at = layer(send)->getBounds();
    EXPECT_EQ(at.width(), 60) << send;
    EXPECT_EQ(at.height(), 22) << send;
    EXPECT_EQ(at.left(), 800 - 252) << send;
  }
}

// Each chat pane's frame is its top strip, at the pane's top edge, and
// the pane starts under it; whatever the window's size or view.
struct chatFrames {
  char const* resolution;
  bool groupView;
};
void PrintTo(chatFrames const& c, std::ostream* out) { *out << c.resolution << (c.groupView ? " group" : ""); }
class ChatFrameTest : public LobbyScreenTest, public ::testing::WithParamInterface<chatFrames> {};

TEST_P(ChatFrameTest, EachChatPanesFrameIsItsTopStrip) {
  logIn("ann", GetParam().resolution);
  if (GetParam().groupView) joinHighRollers();
  run(20);
  struct framed {
    unsigned long frame, pane;
  };
  std::vector<framed> panes = {{lobbyControls::kLobbyPaneFrame, lobbyControls::kLobbyPane}};
  if (GetParam().groupView) panes.push_back({lobbyControls::kGroupPaneFrame, lobbyControls::kGroupPane});
  for (framed const& f : panes) {
    auto* frame = dynamic_cast<myGameContainerCtl*>(layer(f.frame));
    ASSERT_NE(frame, nullptr) << f.frame;
    ASSERT_GT(frame->stripHeight(), 0) << f.frame;
    qSh::qRect<short> at = frame->getBounds(), pane = layer(f.pane)->getBounds();
    EXPECT_EQ(at.height(), frame->stripHeight()) << f.frame;
    EXPECT_EQ(at.left(), pane.left()) << f.frame;
    EXPECT_EQ(at.width(), pane.width()) << f.frame;
    EXPECT_EQ(at.bottom(), pane.top()) << f.frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Lobby, ChatFrameTest,
                         ::testing::Values(chatFrames{"2", false}, chatFrames{"2", true}, chatFrames{"4", true}));

// Stand-alone there is nobody to chat with: no input lines, chat panes,
// lists, group buttons, their labels and frames, and no Player menu; the
// chat preferences are greyed out and the game list spans the window.
TEST_F(LobbyScreenTest, StandAloneTheWindowHoldsTheGamesAlone) {
  presetSettings("resolution=2\n");
  start("/u=ann /s");
  ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
  run(20);
  for (unsigned long absent :
       {lobbyControls::kLobbyInput, lobbyControls::kGroupInput, lobbyControls::kLobbyPane, lobbyControls::kGroupPane,
        lobbyControls::kPlayers, lobbyControls::kGroups, lobbyControls::kLobbySend, lobbyControls::kGroupSend,
        lobbyControls::kCreateGroup, lobbyControls::kJoinGroup, lobbyControls::kLeaveGroup,
        lobbyControls::kGroupMembers, lobbyControls::kLobbyLabel, lobbyControls::kGroupInputLabel,
        lobbyControls::kLobbyPaneLabel, lobbyControls::kGroupPaneLabel, lobbyControls::kPlayersLabel,
        lobbyControls::kGroupsLabel, lobbyControls::kPlayersFrame, lobbyControls::kGroupPaneFrame,
        lobbyControls::kGroupInputFrame, lobbyControls::kLobbyPaneFrame, lobbyControls::kLobbyInputFrame,
        lobbyControls::kGroupsFrame, lobbyControls::kPlayerMenu})
    EXPECT_EQ(layer(absent), nullptr) << absent;
  EXPECT_EQ(client()->window()->lobbyChat(), nullptr);
  EXPECT_EQ(client()->window()->groupChat(), nullptr);
  qSh::qLayer* area = layer(lobbyControls::kGameAreaFrame);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->getBounds().left(), 12);
  EXPECT_EQ(area->getBounds().width(), 800 - 24);
  // The Options menu follows Game at once.
  EXPECT_EQ(client()->window()->control(lobbyControls::kOptionsMenu)->getPosition().x(), 61);
  qSh::qApp::display->handleCtlEvent(client()->window()->control(lobbyControls::kOptionsMenu), 2);
  qSh::qPopup* options = client()->window()->openMenu();
  ASSERT_NE(options, nullptr);
  EXPECT_FALSE(options->isItemEnabled(22)) << "the chat preferences";
  options->setVisible(false);  // out of the picture
  run(20);
  expectScreen("lobby_window_800_standalone");
}

}  // namespace

}  // namespace lobby_screen_test
