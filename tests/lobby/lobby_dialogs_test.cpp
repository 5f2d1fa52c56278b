// The lobby window's dialogs as the player meets them: opened by the
// window's buttons and menus or by the server's questions, answered with
// their buttons, and each one's look against a golden picture.

#include <gtest/gtest.h>

#include <algorithm>

#include "golden.h"
#include "headlessDisplay.h"
#include "http_test_server.h"
#include "lobby_fixture.h"
#include "login.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "panelFrames.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qList.h"
#include "qPopup.h"
#include "qSuitCase.h"
#include "reservations.h"
#include "windowDialogs.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyDialogGoldenTest);
CASES_IN_OWN_PROCESSES(SavedFrameTest);
CASES_IN_OWN_PROCESSES(LobbyDialogsTest);

namespace lobby_dialogs_test {

namespace {

using namespace lobbyClientNS;

class LobbyDialogsTest : public LobbyProgramTest {
 protected:
  void logIn(std::string const& user = "ann", bool online = true) {
    if (online) startOnline(user);
    else start("/u=" + user + " /s");
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    run(20);
  }
  static lobbyControls& window() { return *client()->window(); }
  static void click(qSh::qDialog& dialog, unsigned long id) { dialog.handleCtlEvent(dialog.getCtl(id), 2); }
  static void type(qSh::qDialog& dialog, unsigned long id, char const* text) {
    dialog.getCtl(id)->setText(text);
    dialog.handleCtlEvent(dialog.getCtl(id), 1);
  }
  // Chooses an item of a window menu as the player does.
  static void choose(unsigned long menuButton, unsigned long item) {
    qSh::qApp::display->handleCtlEvent(window().control(menuButton), 2);
    qSh::qPopup* menu = window().openMenu();
    ASSERT_NE(menu, nullptr);
    menu->selectItemAtPos(menu->itemPosition(item, 0), qSh::qList::select, false, true);
    qSh::qApp::display->handleCtlEvent(menu, 2);
  }
  static void expectScreen(char const* name) {
    qSh::qApp::display->update();
    auto const& display = static_cast<qSh::headlessDisplay const&>(*qSh::qApp::display);
    ASSERT_NE(display.frame(), nullptr);
    golden::expectMatches(*display.frame(), name);
  }
};

// The system's "about" request opens the lobby's about box once, and
// leaves the event to other handlers.
TEST_F(LobbyDialogsTest, TheAboutRequestOpensTheAboutBox) {
  logIn("ann", false);
  for (int i = 0; i < 2; ++i)
    qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evAbout), nullptr));
  run(10);
  auto const& open = client()->dialogs();
  EXPECT_EQ(std::count_if(open.begin(), open.end(), [](lobbyDlg* d) { return dynamic_cast<aboutBox*>(d) != nullptr; }), 1);
}

TEST_F(LobbyDialogsTest, CreatingAGroupOpensTheGroupChat) {
  logIn();
  qSh::qApp::display->handleCtlEvent(window().control(lobbyControls::kCreateGroup), 2);
  auto* dialog = client()->openDialog<createGroup>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->getCtl(createGroup::kCreate)->isEnabled());
  type(*dialog, createGroup::kName, "  Night Owls  ");
  EXPECT_TRUE(dialog->getCtl(createGroup::kCreate)->isEnabled());
  click(*dialog, createGroup::kCreate);
  EXPECT_EQ(client()->openDialog<createGroup>(), nullptr);
  ASSERT_TRUE(runUntil([] { return window().groupView(); }, 2000));
  EXPECT_EQ(client()->groupName(), "Night Owls");  // sent without the blanks around it
}

// A new link starts outside the group the old one had.
TEST_F(LobbyDialogsTest, AReconnectLeavesTheGroup) {
  logIn();
  client()->createGroup("Night Owls", false, 4);
  ASSERT_TRUE(runUntil([] { return client()->groupState() == 1 && client()->leader(); }, 2000));
  client()->connect(true);
  EXPECT_EQ(client()->groupState(), 0);
  EXPECT_FALSE(client()->leader());
}

TEST_F(LobbyDialogsTest, AGroupNameOfBlanksIsRefused) {
  logIn();
  client()->showCreateGroup();
  auto* dialog = client()->openDialog<createGroup>();
  ASSERT_NE(dialog, nullptr);
  type(*dialog, createGroup::kName, "    ");
  click(*dialog, createGroup::kCreate);
  EXPECT_EQ(shownMessage(), "Error: group names may not consist solely of spaces.");
  run(300);
  EXPECT_FALSE(window().groupView());
}

TEST_F(LobbyDialogsTest, ChatPreferencesSendTheChosenMode) {
  logIn();
  choose(lobbyControls::kOptionsMenu, 22);
  auto* prefs = client()->openDialog<chatPref>();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(prefs->getCtl(chatPref::kObserver)->isVisible());
  prefs->getCtl(chatPref::kRaw)->setSelected(true);
  click(*prefs, chatPref::kOk);
  EXPECT_EQ(client()->chatMode(), 2);
  EXPECT_EQ(client()->openDialog<chatPref>(), nullptr);
}

TEST_F(LobbyDialogsTest, HelpShowsItsPagesAndFollowsLinks) {
  logIn();
  choose(lobbyControls::kHelpMenu, 19);
  auto* help = client()->openDialog<helpDialog>();
  ASSERT_NE(help, nullptr);
  auto* page = dynamic_cast<qSh::qEnhEditCtl*>(help->getCtl(helpDialog::kPage));
  ASSERT_NE(page, nullptr);
  EXPECT_NE(std::string(page->getText()).find("Welcome to the Kestovar lobby"), std::string::npos);
  EXPECT_TRUE(help->getCtl(helpDialog::kSearch)->isEnabled());
  page->OpenHTMLPage("", 4, true);  // the "Groups and chat" link
  EXPECT_NE(std::string(page->getText()).find("Groups and chat (online only)"), std::string::npos);
  EXPECT_TRUE(help->getCtl(helpDialog::kBack)->isEnabled());
  click(*help, helpDialog::kBack);
  EXPECT_NE(std::string(page->getText()).find("Welcome"), std::string::npos);
}

TEST_F(LobbyDialogsTest, AMissingHelpFileShowsItsPathAsText) {
  logIn();
  client()->showLobbyHelp("Lobby/<b>Missing</b>.SUI");
  auto* help = client()->openDialog<helpDialog>();
  ASSERT_NE(help, nullptr);
  std::string text = help->getCtl(helpDialog::kPage)->getText();
  EXPECT_NE(text.find("Error - help file \"Lobby/&lt;b&gt;Missing&lt;/b&gt;.SUI\" couldn't be found."),
            std::string::npos);
  EXPECT_FALSE(help->getCtl(helpDialog::kSearch)->isEnabled());
}

TEST(LobbyPlayerList, JoinableLines) {
  struct lineCase {
    char const* line;
    bool joinable;
  };
  for (lineCase c : {lineCase{"    bob", true}, {"bob", false}, {"     ", false}, {"    ", false}, {"   bob", false},
                     {"    !x", true}, {"Vantrel Slots:", false}})
    EXPECT_EQ(listPlayersDlg::isPlayerLine(c.line), c.joinable) << '"' << c.line << '"';
}

TEST_F(LobbyDialogsTest, TheServersJoinQuestionIsAnsweredNoWithTheCloseBox) {
  logIn();
  LobbyJoinAsk ask{"High Rollers", "bob"};
  client()->onMessage(msgid::LobbyJoinAsk, &ask, nullptr, 0);
  auto* question = client()->openDialog<askJoinGroup>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(std::string(question->getCtl(askJoinGroup::kText)->getText()),
            "bob would like to join your group.\nIs that OK?");
  question->handleCtlEvent(question, 2);
  EXPECT_EQ(client()->openDialog<askJoinGroup>(), nullptr);
}

// A challenge without a question is answered at once; the in-process
// server refuses every answer with a question of its own, which the
// confirmation dialog asks; its answer takes at most ten characters, and
// Quit ends the program.
TEST_F(LobbyDialogsTest, TheServersChallengeIsAnsweredAndItsQuestionAsked) {
  logIn();
  LobbyConfirmResult challenge{"", 0, nullptr, false};
  client()->onMessage(msgid::LobbyConfirmResult, &challenge, nullptr, 0);
  EXPECT_EQ(client()->openDialog<getConfirmation>(), nullptr);
  ASSERT_TRUE(runUntil([] { return client()->openDialog<getConfirmation>() != nullptr; }, 2000));
  auto* question = client()->openDialog<getConfirmation>();
  EXPECT_NE(std::string(question->getCtl(getConfirmation::kPrompt)->getText()).find("Invalid userDataRecord"),
            std::string::npos);
  auto* field = dynamic_cast<qSh::qEnhEditCtl*>(question->getCtl(getConfirmation::kText));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetTextLimit(), 10);
  field->setText("abc");
  click(*question, getConfirmation::kOk);
  EXPECT_EQ(client()->openDialog<getConfirmation>(), nullptr);
  ASSERT_TRUE(runUntil([] { return client()->openDialog<getConfirmation>() != nullptr; }, 2000));
  click(*client()->openDialog<getConfirmation>(), getConfirmation::kQuit);
  run(50);
  EXPECT_TRUE(ended_ || !client());
}

// The lobby's own update package: the download dialog shows the lobby's
// text, the connecting line, then the bytes received; Cancel closes it and
// the login starts over.
TEST_F(LobbyDialogsTest, TheLobbysOwnUpdateShowsItsProgress) {
  logIn();
  client()->downloads().downloadStarted("LobbyClientNew.SUI");
  dlProgress* dialog = client()->downloadDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->getCtl(dlProgress::kText)->getText(),
               "The Lobby program requires a software update. Please wait while we get it.");
  EXPECT_STREQ(dialog->getCtl(dlProgress::kMessage)->getText(), "Connecting to download site...");
  client()->downloads().downloadSize("LobbyClientNew.SUI", 3);
  client()->downloads().downloadProgress("LobbyClientNew.SUI", 2);
  EXPECT_STREQ(dialog->getCtl(dlProgress::kMessage)->getText(), "Received 2 of 3 bytes.");
  EXPECT_EQ(dialog->bar().filledWidth(), (2 * dialog->bar().innerWidth() + 1) / 3);
  Client* before = client();
  click(*dialog, dlProgress::kCancel);
  EXPECT_EQ(before->downloadDialog(), nullptr);
  EXPECT_TRUE(runUntil([before] { return client() != before; }, 3000));
}

// The bar's fill, rounded by a third of the total, never past its width
// and never a division by zero.
TEST_F(LobbyDialogsTest, TheDownloadBarFillsInProportion) {
  logIn();
  client()->downloads().downloadStarted("game.SUI");
  dlProgress* dialog = client()->downloadDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->getCtl(dlProgress::kText)->getText(),
               "The game you requested requires a software upgrade. Please wait while we get it...");
  progBar& bar = dialog->bar();
  int inner = bar.innerWidth();
  ASSERT_GT(inner, 0);
  struct fillCase {
    uint32_t total, progress;
    int filled;
  };
  for (fillCase c : {fillCase{3, 0, 0}, fillCase{3, 2, (2 * inner + 1) / 3}, fillCase{0, 0, 0},
                     fillCase{0, 10, inner}, fillCase{5, 5, inner}, fillCase{UINT32_MAX, UINT32_MAX, inner},
                     fillCase{UINT32_MAX, UINT32_MAX / 2, inner / 2}}) {
    bar.setTotal(c.total);
    bar.setProgress(c.progress);
    EXPECT_EQ(bar.filledWidth(), c.filled) << c.progress << " of " << c.total;
  }
}

// The display settings open on the current mode; choosing it again changes
// nothing, another size is taken.
TEST_F(LobbyDialogsTest, DisplaySettingsChangeTheModeOnlyWhenItDiffers) {
  logIn();
  auto radio = [](setDisplay& dialog, unsigned long id) { return dynamic_cast<qSh::qButCtl*>(dialog.getCtl(id)); };
  choose(lobbyControls::kOptionsMenu, 12);
  setDisplay* dialog = client()->openDialog<setDisplay>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(radio(*dialog, setDisplay::kWindow800)->isSelected());
  EXPECT_EQ(dialog->chosenMode(), std::make_pair(int(qSh::qDisplay::windowed), 2));
  click(*dialog, setDisplay::kOk);
  EXPECT_EQ(client()->openDialog<setDisplay>(), nullptr);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez800x600);
  client()->showDisplaySettings();
  dialog = client()->openDialog<setDisplay>();
  ASSERT_NE(dialog, nullptr);
  radio(*dialog, setDisplay::kWindow800)->setSelected(false);
  radio(*dialog, setDisplay::kWindow640)->setSelected(true);
  click(*dialog, setDisplay::kOk);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez640x480);
  EXPECT_EQ(qSh::qApp::display->getMode(), qSh::qDisplay::windowed);
}

// A kept seat the server offers names its place and game; either answer
// closes the question.
TEST_F(LobbyDialogsTest, AKeptSeatIsOfferedWithItsPlaceAndGame) {
  logIn();
  for (unsigned long answer : {askRejoinDlg::kYes, askRejoinDlg::kNo}) {
    LobbyRejoinSeat seat{"R17", "Vantrel Slots", "machine 8119"};
    client()->onMessage(msgid::LobbyRejoinSeat, &seat, nullptr, 0);
    auto* question = client()->openDialog<askRejoinDlg>();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(std::string(question->getCtl(askRejoinDlg::kText)->getText())
                  .find("You have a reserved seat at:\nmachine 8119 on Vantrel Slots\nWould you like"),
              std::string::npos);
    click(*question, answer);
    EXPECT_EQ(client()->openDialog<askRejoinDlg>(), nullptr);
  }
}

// Back to the lobby after a game with a kept seat: the seat is forgotten
// and the lobby connects again.
TEST_F(LobbyDialogsTest, ReconnectingToTheLobbyForgetsTheSeat) {
  logIn();
  keptReservation() = "R17";
  auto* question = new askReconnectDlg(*lobbyDialogSuitcase(), client()->dialogOwner());
  click(*question, askReconnectDlg::kLobby);
  EXPECT_EQ(client()->openDialog<askReconnectDlg>(), nullptr);
  EXPECT_EQ(keptReservation(), "");
  EXPECT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
}

// With a statistics site the page is fetched over HTTP for the player and
// game (URL-encoded, "Overall" when no game is named) and shown in the
// statistics dialog, which waits meanwhile; no download dialog opens. A
// site that cannot be reached is told and the statistics dialog closes.
TEST_F(LobbyDialogsTest, TheStatisticsPageComesFromTheStatisticsSite) {
  httpTestServer server;
  ASSERT_TRUE(server.running()) << "the test server did not start";
  struct statsCase {
    bool reachable;
    char const *game, *player, *shown;
  };
  std::string closedPort = "http://127.0.0.1:1";
  presetSettings("statsSite=http://" + server.host() + "\n");
  logIn();
  for (statsCase c : {statsCase{true, "Vantrel Slots", "ann lee", "UserName=ann+lee game=Vantrel+Slots"},
                      statsCase{true, "", "bob", "UserName=bob game=Overall"},
                      statsCase{false, "Vantrel Slots", "ann", "Unrecoverable error connecting"}}) {
    SCOPED_TRACE(c.player);
    if (!c.reachable) qSh::qApp::app->setProfileString("Lobby", "statsSite", closedPort.c_str());
    client()->showStats(c.game, c.player);
    statsDialog* dialog = client()->openDialog<statsDialog>();
    ASSERT_NE(dialog, nullptr);
    auto page = [] { return std::string(client()->openDialog<statsDialog>()->getCtl(statsDialog::kPage)->getText()); };
    EXPECT_EQ(page(), statsDialog::kWaiting);
    if (c.reachable) {
      EXPECT_TRUE(runUntil([&] { return page().find(c.shown) != std::string::npos; }, 20000)) << page();
      EXPECT_EQ(client()->downloadDialog(), nullptr);
      if (c.game[0]) expectScreen("dialog_statistics_page");
      click(*dialog, statsDialog::kDone);
    } else {
      EXPECT_TRUE(runUntil([] { return client()->openDialog<statsDialog>() == nullptr; }, 20000));
      EXPECT_NE(shownMessage().find(c.shown), std::string::npos) << shownMessage();
      closeMessage();
    }
    run(5);
  }
}

// A server move: the stand-alone lobby has no other server and ignores it;
// online the player is told, and OK connects to the new name server,
// whose location is written for the online networking library (which this
// installation lacks, so the connection then fails quietly).
TEST_F(LobbyDialogsTest, AServerMoveIsToldOnlineAndLeadsToTheNewServer) {
  logIn("ann", false);
  LobbyMoveServer move{"", "lobby2.kestovar.example", "9101"};
  client()->onMessage(msgid::LobbyMoveServer, &move, nullptr, 0);
  EXPECT_EQ(client()->openDialog<tellMigrateDlg>(), nullptr);
  EXPECT_FALSE(shell().pendingServer.has_value());

  client()->unloadNet(true);
  EXPECT_FALSE(client()->connect(true));
  ASSERT_TRUE(client()->online());
  client()->onMessage(msgid::LobbyMoveServer, &move, nullptr, 0);
  auto* told = client()->openDialog<tellMigrateDlg>();
  ASSERT_NE(told, nullptr);
  EXPECT_NE(std::string(told->getCtl(tellMigrateDlg::kText)->getText()).find("due to a software update"),
            std::string::npos);
  ASSERT_TRUE(shell().pendingServer.has_value());
  EXPECT_EQ(shell().pendingServer->host, "lobby2.kestovar.example");
  EXPECT_EQ(shell().pendingServer->port, "9101");
  click(*told, tellMigrateDlg::kOk);
  EXPECT_EQ(client()->openDialog<tellMigrateDlg>(), nullptr);
  ASSERT_TRUE(runUntil([] { return !shell().pendingServer.has_value(); }, 3000));
  std::ifstream in(prefsFolder() / "config.txt");
  std::stringstream config;
  config << in.rdbuf();
  EXPECT_NE(config.str().find("nameServerURL=lobby2.kestovar.example"), std::string::npos) << config.str();
  EXPECT_NE(config.str().find("nameServerPort=9101"), std::string::npos) << config.str();
  // The notice's close box leads there as well.
  client()->onMessage(msgid::LobbyMoveServer, &move, nullptr, 0);
  told = client()->openDialog<tellMigrateDlg>();
  ASSERT_NE(told, nullptr);
  told->handleCtlEvent(told, 2);
  EXPECT_EQ(client()->openDialog<tellMigrateDlg>(), nullptr);
  EXPECT_TRUE(runUntil([] { return !shell().pendingServer.has_value(); }, 3000));
}

// The statistics and help frames come back where the player left them,
// kept on the display; none stored centres them.
struct savedFrameCase {
  char const* prefix;
  qSh::qDialog2* (*open)();
  qSh::qRect<short> stored, frame;
};
void PrintTo(savedFrameCase const& c, std::ostream* out) {
  *out << c.prefix << " " << c.stored.left() << "," << c.stored.top() << "," << c.stored.width() << ","
       << c.stored.height();
}
class SavedFrameTest : public LobbyDialogsTest, public ::testing::WithParamInterface<savedFrameCase> {};

TEST_P(SavedFrameTest, IsPlacedFromTheProfileAndSavedThere) {
  savedFrameCase const& c = GetParam();
  std::string p = c.prefix;
  presetSettings(p + "Left=" + std::to_string(c.stored.left()) + "\n" + p + "Top=" + std::to_string(c.stored.top()) +
                 "\n" + p + "Width=" + std::to_string(c.stored.width()) + "\n" + p +
                 "Height=" + std::to_string(c.stored.height()) + "\n");
  logIn();
  qSh::qDialog2* dialog = c.open();
  ASSERT_NE(dialog, nullptr);
  qSh::qRect<short> frame = dialog->getFrameBounds(false), expected = c.frame;
  EXPECT_EQ(frame.left(), expected.left());
  EXPECT_EQ(frame.top(), expected.top());
  EXPECT_EQ(frame.width(), expected.width());
  EXPECT_EQ(frame.height(), expected.height());
  // Moved and made larger, then closed: the profile keeps where it was left.
  qSh::qRect<short> moved(short(expected.left() / 2), short(expected.top() / 2), short(expected.width() - 10),
                          short(expected.height() - 20));
  dialog->setFrameBounds(moved, false);
  static_assert(statsDialog::kDone == helpDialog::kDone);
  click(*dialog, statsDialog::kDone);
  run(1100);
  for (auto [key, value] : {std::pair{"Left=", moved.left()}, std::pair{"Top=", moved.top()},
                            std::pair{"Width=", moved.width()}, std::pair{"Height=", moved.height()}})
    EXPECT_NE(savedSettings().find(p + key + std::to_string(value)), std::string::npos) << savedSettings();
}

qSh::qDialog2* openStats() {
  shell().client->showStats("Vantrel Slots", "ann");
  statsDialog* dialog = shell().client->openDialog<statsDialog>();
  // The server's page replaces the one shown; the frame stays.
  LobbyStatsPage page{"Vantrel Slots", "<html><body><p>12 plays</p></body></html>"};
  if (dialog) shell().client->onMessage(msgid::LobbyStatsPage, &page, nullptr, 0);
  return dialog;
}

qSh::qDialog2* openHelp() {
  shell().client->showLobbyHelp(helpDialog::kLobbyHelp);
  return shell().client->openDialog<helpDialog>();
}

INSTANTIATE_TEST_SUITE_P(
    Lobby, SavedFrameTest,
    ::testing::Values(savedFrameCase{"Stats", openStats, {40, 30, 420, 300}, {40, 30, 420, 300}},
                      // Taller than the display: as high as the display.
                      savedFrameCase{"Stats", openStats, {40, 0, 420, 900}, {40, 0, 420, 600}},
                      // Past the bottom and the right: moved back on.
                      savedFrameCase{"Stats", openStats, {700, 500, 420, 300}, {380, 300, 420, 300}},
                      savedFrameCase{"Help", openHelp, {40, 30, 420, 300}, {40, 30, 420, 300}},
                      savedFrameCase{"Help", openHelp, {700, 500, 420, 900}, {380, 0, 420, 600}}));

Client* client() { return shell().client; }

// Each dialog over the lobby window, as the player sees it.
struct dialogCase {
  char const* golden;
  void (*open)();
  // Stand-alone, where a page needs no statistics site.
  bool online = true;
};
void PrintTo(dialogCase const& c, std::ostream* out) { *out << c.golden; }
class LobbyDialogGoldenTest : public LobbyDialogsTest, public ::testing::WithParamInterface<dialogCase> {};

TEST_P(LobbyDialogGoldenTest, LooksRight) {
  logIn("ann", GetParam().online);
  GetParam().open();
  run(30);
  expectScreen(GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(
    Lobby, LobbyDialogGoldenTest,
    ::testing::Values(
        dialogCase{"dialog_create_group", [] { client()->showCreateGroup(); }},
        dialogCase{"dialog_ask_join_group",
                   [] {
                     LobbyJoinAsk ask{"High Rollers", "bob"};
                     client()->onMessage(msgid::LobbyJoinAsk, &ask, nullptr, 0);
                   }},
        dialogCase{"dialog_find_player", [] { client()->showFindPlayer(true); }},
        dialogCase{"dialog_found_player",
                   [] {
                     LobbyJoinPlayerFailed3 found{"bob", "reelhost", "", "", false};
                     client()->onMessage(msgid::LobbyJoinPlayerFailed3, &found, nullptr, 0);
                   }},
        dialogCase{"dialog_stats_name", [] { client()->showStats("Vantrel Slots", ""); }},
        dialogCase{"dialog_player_list",
                   [] {
                     LobbyListPlayers list{"Vantrel Slots:\n    bob\n    carla\nClassic Slots:\n    dmitri\n", false};
                     client()->onMessage(msgid::LobbyListPlayers, &list, nullptr, 0);
                   }},
        dialogCase{"dialog_about", [] { client()->showAboutBox(); }},
        dialogCase{"dialog_chat_preferences", [] { client()->showChatPrefs({}); }},
        dialogCase{"dialog_help", [] { client()->showLobbyHelp(""); }},
        // Stand-alone, the help's chat and groups page says it is for online play.
        dialogCase{"dialog_help_groups_standalone",
                   [] {
                     client()->showLobbyHelp("");
                     auto* help = client()->openDialog<helpDialog>();
                     if (auto* page = help ? dynamic_cast<qSh::qEnhEditCtl*>(help->getCtl(helpDialog::kPage)) : nullptr)
                       page->OpenHTMLPage("", 4, true);
                   },
                   false},
        dialogCase{"dialog_download_progress",
                   [] {
                     client()->downloads().downloadStarted("LobbyClientNew.SUI");
                     client()->downloads().downloadSize("LobbyClientNew.SUI", 20u << 20);
                     client()->downloads().downloadProgress("LobbyClientNew.SUI", 7u << 20);
                   }},
        dialogCase{"dialog_display_settings", [] { client()->showDisplaySettings(); }},
        dialogCase{"dialog_rejoin",
                   [] {
                     LobbyRejoinSeat seat{"R17", "Vantrel Slots", "machine 8119"};
                     client()->onMessage(msgid::LobbyRejoinSeat, &seat, nullptr, 0);
                   }},
        dialogCase{"dialog_reconnect", [] { new askReconnectDlg(*lobbyDialogSuitcase(), client()->dialogOwner()); }},
        dialogCase{"dialog_migrate",
                   [] { new tellMigrateDlg(false, *lobbyDialogSuitcase(), client()->dialogOwner()); }},
        dialogCase{"dialog_migrate_scheduled",
                   [] { new tellMigrateDlg(true, *lobbyDialogSuitcase(), client()->dialogOwner()); }},
        dialogCase{"dialog_statistics", [] { client()->showStats("Vantrel Slots", "ann"); }, false},
        dialogCase{"dialog_confirmation",
                   [] {
                     LobbyConfirmResult challenge{"Please type the word shown on your welcome card.", 0, nullptr, true};
                     client()->onMessage(msgid::LobbyConfirmResult, &challenge, nullptr, 0);
                   }},
        dialogCase{"dialog_aim_login", [] { new aimLogin(*openLobbyArchive("Lobby/AIMDlgs.sui")); }}),
    [](auto const& info) { return std::string(info.param.golden); });

}  // namespace

}  // namespace lobby_dialogs_test
