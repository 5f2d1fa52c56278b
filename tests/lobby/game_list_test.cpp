// The game list at the right of the lobby window, fed game tables as the
// lobby server sends them: its pages (the arrows, a group longer than a
// page going on over the next pages), header clicks and scrolling to an
// entry. Each table is written as letters: T a top-level game, H a group
// header, M a game of the group before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden.h"
#include "headlessDisplay.h"
#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qDisplay.h"
#include "qSprite.h"
#include "windowDialogs.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(GameListTest);
CASES_IN_OWN_PROCESSES(GameListPages);
CASES_IN_OWN_PROCESSES(GameListVisible);

namespace game_list_test {

namespace {

using namespace lobbyClientNS;

// The button art of headers and top-level games; labelled games have
// their own.
constexpr char kHeaderArt[] = "Lobby/GameButtonsN.SUI";

struct Table {
  std::string letters;
  std::vector<std::string> titles, labels;
  std::vector<gameDefinition> games;
};

Table makeTable(std::string const& letters) {
  Table table{letters, {}, {}, {}};
  table.titles.reserve(letters.size());
  table.labels.reserve(letters.size());
  for (std::size_t n = 0; n < letters.size(); ++n) {
    table.titles.push_back(std::string(1, letters[n]) + std::to_string(n));
    table.labels.push_back(letters[n] == 'T' ? "" : "label " + std::to_string(n));
  }
  for (std::size_t n = 0; n < letters.size(); ++n)
    table.games.push_back(gameDefinition{uint32_t(n), "reelhost", "lobbytestgame", 0x03020009, 0x03020009, "testpkg",
                                         table.titles[n].c_str(), kHeaderArt, 0, table.labels[n].c_str(),
                                         letters[n] == 'H'});
  return table;
}

std::string repeat(char letter, int count) { return std::string(std::size_t(count), letter); }

class GameListTest : public LobbyProgramTest {
 protected:
  void logIn() {
    startOnline("ann");
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    run(20);
  }
  void send(Table const& table) {
    LobbyGameList list{uint16_t(table.games.size()), const_cast<gameDefinition*>(table.games.data())};
    client()->onMessage(msgid::LobbyGameList, &list, nullptr, 0);
    run(20);
  }
  static lobbyControls& window() { return *client()->window(); }
  static bool shown(int n) { return window().gameButton(n)->isVisible(); }
  static bool arrowShown(unsigned long id) { return window().control(id)->isVisible(); }
  static void press(unsigned long id) {
    qSh::qApp::display->handleCtlEvent(window().control(id), 2);
    run1();
  }
  static void clickEntry(int n) {
    qSh::qApp::display->handleCtlEvent(window().gameButton(n), 2);
    run1();
  }
  static void run1() { platform().advanceTime(1), qSh::qApp::app->handleEvent(); }
  // Two groups of games beside the lobby server's own.
  void serveGroups() {
    std::filesystem::create_directories(prefsFolder() / "Lobby");
    std::ofstream(prefsFolder() / "Lobby" / "addon3groups.txt")
        << "4\n5\n" << definition("Group A", "A", true) << definition("A one", "A one", false)
        << definition("Group B", "B", true) << definition("B one", "B one", false);
  }
  // A game definition of the lobby server, in a group of games or heading one.
  static std::string definition(std::string const& title, std::string const& label, bool header) {
    return "reelhost\nlobbytestgame\n" + title + "\n0x03020009\n0x03020009\ntestpkg\n" + kHeaderArt + "\n0\n" +
           label + "\n" + (header ? "1" : "0") + "\n";
  }
  // The entry of the game table with that title, or -1.
  static int entryTitled(std::string const& title) {
    std::vector<lobbyGame> const& games = client()->games();
    for (std::size_t n = 0; n < games.size(); ++n)
      if (games[n].title == title) return int(n);
    return -1;
  }
  // The program's log file as it stands.
  std::string loggedText() const {
    std::ifstream in(prefsFolder() / "lobby_tests.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // What the player should see of the table: top-level entries and the
  // games of the popped group.
  static std::vector<bool> entriesToShow(Table const& table, int poppedHeader) {
    std::vector<bool> show(table.letters.size());
    int group = -1;
    for (std::size_t n = 0; n < show.size(); ++n) {
      if (table.letters[n] != 'M') group = int(n);
      show[n] = table.letters[n] != 'M' || group == poppedHeader;
    }
    return show;
  }

  // The page on the display: exactly the entries of [first, end) that the
  // player should see, top to bottom, above the menu row.
  static void checkPage(std::vector<bool> const& show) {
    lobbyControls& w = window();
    ASSERT_LT(w.firstVisible(), w.endIndex()) << "an empty page";
    int lastTop = -1;
    for (int n = 0; n < w.entryCount(); ++n) {
      bool onPage = n >= w.firstVisible() && n < w.endIndex() && show[std::size_t(n)];
      ASSERT_EQ(shown(n), onPage) << "entry " << n << " on the page " << w.firstVisible() << ".." << w.endIndex();
      if (!onPage) continue;
      qSh::qRect<short> at = w.gameButton(n)->getBounds();
      EXPECT_GT(at.top(), lastTop) << "entry " << n;
      EXPECT_LE(at.bottom(), 600 - 49 + 10) << "entry " << n << " runs into the menu row";
      lastTop = at.top();
    }
    // The arrows show while there is more to see before or after the page.
    EXPECT_EQ(arrowShown(lobbyControls::kPageUp), w.firstVisible() > 0);
    bool more = std::find(show.begin() + w.endIndex(), show.end(), true) != show.end();
    EXPECT_EQ(arrowShown(lobbyControls::kPageDown), more);
  }

  // Pages down to the end and up again: every page shows what it should,
  // each starts where the one before ended, and together they show every
  // entry the player should see. The pages met going down, by first entry.
  static std::vector<int> walkPages(std::vector<bool> const& show) {
    lobbyControls& w = window();
    std::vector<int> firsts;
    std::vector<bool> seen(show.size());
    for (int page = 0; page < 100; ++page) {
      checkPage(show);
      if (::testing::Test::HasFatalFailure()) return firsts;
      firsts.push_back(w.firstVisible());
      for (int n = w.firstVisible(); n < w.endIndex(); ++n) seen[std::size_t(n)] = seen[std::size_t(n)] || shown(n);
      if (!arrowShown(lobbyControls::kPageDown)) break;
      int end = w.endIndex();
      press(lobbyControls::kPageDown);
      EXPECT_LE(w.firstVisible(), end) << "the page skipped entries";
      EXPECT_GT(w.firstVisible(), firsts.back()) << "the page did not move";
    }
    for (std::size_t n = 0; n < show.size(); ++n) EXPECT_EQ(seen[n], bool(show[n])) << "entry " << n;
    for (int page = 0; page < 100 && w.firstVisible() > 0; ++page) {
      int first = w.firstVisible();
      press(lobbyControls::kPageUp);
      EXPECT_LT(w.firstVisible(), first) << "page up did not move";
      checkPage(show);
    }
    EXPECT_EQ(w.firstVisible(), 0);
    return firsts;
  }
};

struct ListCase {
  char const* name;
  std::string letters;
  int poppedHeader;  // the header the list opens with popped (the first with a label), -1 for none
};

class GameListPages : public GameListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(GameListPages, EveryEntryIsReachedPageByPage) {
  ListCase const& c = GetParam();
  logIn();
  Table table = makeTable(c.letters);
  send(table);
  ASSERT_EQ(window().entryCount(), int(c.letters.size()));
  if (c.poppedHeader >= 0) {
    ASSERT_EQ(window().poppedGroup(), table.titles[std::size_t(c.poppedHeader)]);
    // The list opens on the page with the popped header.
    EXPECT_TRUE(shown(c.poppedHeader));
  }
  window().scrollToEntry(0);
  walkPages(entriesToShow(table, c.poppedHeader));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GameListPages,
    ::testing::Values(ListCase{"one_page", "TTH" + repeat('M', 5) + "HMMT", 2},
                      ListCase{"group_of_forty", "H" + repeat('M', 40), 0},
                      ListCase{"closed_group_of_forty", "TTTHMMH" + repeat('M', 40) + "TT", 3},
                      ListCase{"long_group_further_down", repeat('T', 12) + "H" + repeat('M', 40) + "TT", 12},
                      ListCase{"two_long_groups", "H" + repeat('M', 30) + "TH" + repeat('M', 30), 0},
                      ListCase{"top_level_games_only", repeat('T', 60), -1}),
    [](auto const& info) { return std::string(info.param.name); });

// A click on a closed header pops its group (closing the other) on the
// page that shows the header; a click on the popped header changes nothing.
// Every game of the group is reached from there.
TEST_F(GameListTest, AHeaderClickOpensItsGroup) {
  logIn();
  Table table = makeTable("TTTHMMH" + repeat('M', 40) + "TT");
  send(table);
  ASSERT_EQ(window().poppedGroup(), table.titles[3]);
  struct Click {
    int header;
    bool changes;
  };
  for (Click click : {Click{6, true}, Click{6, false}, Click{3, true}, Click{6, true}}) {
    SCOPED_TRACE("header " + std::to_string(click.header));
    int first = window().firstVisible(), end = window().endIndex();
    clickEntry(click.header);
    EXPECT_EQ(window().poppedGroup(), table.titles[std::size_t(click.header)]);
    if (!click.changes) {
      EXPECT_EQ(window().firstVisible(), first);
      EXPECT_EQ(window().endIndex(), end);
    }
    EXPECT_TRUE(shown(click.header));
    EXPECT_TRUE(shown(click.header + 1)) << "the group's first game";
    checkPage(entriesToShow(table, click.header));
  }
  window().scrollToEntry(0);
  walkPages(entriesToShow(table, 6));
}

// The popped group is kept in the settings: the window of the next login
// (after a change of player, or the program's next start) opens it again
// when the lobby server's table has its header.
TEST_F(GameListTest, ThePoppedGroupIsKeptOverARestart) {
  serveGroups();
  presetSettings("PoppedGroup=Group B\n");
  logIn();
  EXPECT_EQ(window().poppedGroup(), "Group B") << "the group of the program's last run";
  EXPECT_TRUE(shown(entryTitled("B one")));
  int groupA = entryTitled("Group A");
  clickEntry(groupA);
  ASSERT_EQ(window().poppedGroup(), "Group A");

  client()->changePlayer();
  ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  run(1100);  // the settings are written a second after they change
  EXPECT_NE(savedSettings().find("PoppedGroup=Group A"), std::string::npos) << savedSettings();
  loginAs("ann");
  ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
  run(20);
  EXPECT_EQ(window().poppedGroup(), "Group A");
  EXPECT_TRUE(shown(entryTitled("A one")));
  EXPECT_FALSE(shown(entryTitled("B one")));
}

// A kept group whose header the table no longer has gives way to the
// first header with a label.
TEST_F(GameListTest, AGoneGroupGivesWayToTheFirstHeaderWithALabel) {
  serveGroups();
  presetSettings("PoppedGroup=Gone Group\n");
  logIn();
  std::vector<lobbyGame> const& games = client()->games();
  auto first = std::find_if(games.begin(), games.end(), [](lobbyGame const& g) { return g.hidden && !g.label.empty(); });
  ASSERT_NE(first, games.end());
  EXPECT_EQ(window().poppedGroup(), first->title);
  EXPECT_TRUE(shown(int(first - games.begin())));
}

// A click on a group's divider asks the lobby server for the name of the
// game at the header's position (request 1025 with that position), but
// not while the download progress or the player list is open.
TEST_F(GameListTest, ADividerClickAsksForTheGamesName) {
  logIn();
  Table table = makeTable("TTTHMMHMMT");
  send(table);
  ASSERT_EQ(window().poppedGroup(), "H3");
  qSh::qSprite* divider = window().divider(3);
  ASSERT_NE(divider, nullptr);
  ASSERT_TRUE(divider->isVisible());
  qSh::qApp::app->enableLogging(true);
  client()->connection()->setLogBits(Connection3::logSentLines | Connection3::logSentBytes, "lobby ");
  // A real press and release of the left button over the divider.
  auto clickDivider = [divider] {
    qSh::qRect<short> at = divider->getBounds();
    int x = at.left() + at.width() / 2, y = at.top() + at.height() / 2;
    qSh::qLayer* under = qSh::qApp::display->findLayer({short(x), short(y)});
    ASSERT_EQ(under, divider);
    using qSh::qMouseEvent;
    qSh::qApp::display->handleMouse(
        qMouseEvent(qMouseEvent::leftDown, qSh::qEvent::mbLeft, qSh::qEvent::kqNone, x, y, false, under));
    qSh::qApp::display->handleMouse(
        qMouseEvent(qMouseEvent::leftUp, qSh::qEvent::mbNone, qSh::qEvent::kqNone, x, y, false, under));
  };
  struct Case {
    char const* open;
    void (*openDialog)();
    void (*closeDialog)();
    bool asks;
  };
  Case const cases[] = {
      {"nothing", [] {}, [] {}, true},
      {"the download progress", [] { client()->downloads().downloadStarted("game.SUI"); },
       [] { client()->closeDialog<dlProgress>(); }, false},
      {"the player list",
       [] {
         LobbyListPlayers list{"Vantrel Slots:\n    bob\n", false};
         client()->onMessage(msgid::LobbyListPlayers, &list, nullptr, 0);
       },
       [] { client()->closeDialog<listPlayersDlg>(); }, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string("open: ") + c.open);
    c.openDialog();
    std::size_t before = loggedText().size();
    clickDivider();
    run(20);
    std::string log = loggedText().substr(before);
    c.closeDialog();
    std::size_t sent = log.find("lobby SND: packet 1025");
    if (!c.asks) {
      EXPECT_EQ(sent, std::string::npos) << log;
      continue;
    }
    ASSERT_NE(sent, std::string::npos) << log;
    EXPECT_EQ(log.find("lobby SND: packet 1025", sent + 1), std::string::npos) << "one request per click";
    std::size_t dump = log.find('\n', sent) + 1;
    EXPECT_NE(log.substr(dump, log.find('\n', dump) - dump).find("00000003"), std::string::npos)
        << "the header's position: " << log;
  }
}

// Scrolling to an entry brings the page that shows it; 0 goes back to the
// very first entry.
TEST_F(GameListTest, ScrollToEntryShowsTheEntry) {
  logIn();
  std::string letters = repeat('T', 12) + "H" + repeat('M', 40) + "TT";
  Table table = makeTable(letters);
  send(table);
  std::vector<bool> show = entriesToShow(table, 12);
  for (int entry : {54, 0, 40, 13, 52, 12, 0}) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    window().scrollToEntry(entry);
    EXPECT_TRUE(shown(entry));
    checkPage(show);
  }
  EXPECT_EQ(window().firstVisible(), 0);
}

// A game whose button archive is missing has no button until a later table
// (an archive outside the Lobby folder is not even fetched): the others
// keep their records, their ids and priorities 1000 and up by position in
// the table, and the column's buttons stand inside the game column.
TEST_F(GameListTest, AGameWithoutItsButtonArchiveIsLeftOut) {
  logIn();
  Table table = makeTable("TTHMMMT");
  table.games[0].buttonSuitcase = "Extra/GameButtons7.SUI";
  send(table);
  lobbyControls& w = window();
  ASSERT_EQ(w.entryCount(), 6);
  // The game column: 175 pixels wide, 12 from the window's right edge.
  int right = qSh::qApp::display->getPortSize().width() - 12, left = right - lobbyControls::kColumnWidth;
  for (int n = 0; n < w.entryCount(); ++n) {
    SCOPED_TRACE("entry " + std::to_string(n));
    qSh::qPushButton* button = w.gameButton(n);
    unsigned long record = button->getId() - lobbyControls::kGameButtonBase;
    EXPECT_EQ(record, unsigned(n + 1));
    EXPECT_EQ(button->getPriority(), 1000 + int(record));
    qSh::qRect<short> at = button->getBounds();
    if (!button->isVisible()) continue;
    EXPECT_GE(at.left(), left);
    EXPECT_LE(at.right(), right);
  }
  EXPECT_EQ(w.poppedGroup(), "H2");
  EXPECT_TRUE(shown(2)) << "the popped group's first game";
  run(20);
  qSh::qApp::display->update();
  auto const& display = static_cast<qSh::headlessDisplay const&>(*qSh::qApp::display);
  ASSERT_NE(display.frame(), nullptr);
  golden::expectMatches(*display.frame(), "lobby_game_list_archive_missing");
}

// Only a game with its button counts as visible: two games of which one
// lacks its button archive leave the other as the one game, which is
// asked for at once with the list hidden; with both archives the player
// chooses.
struct VisibleCase {
  char const* name;
  char const* secondArchive;
  int visible;
  bool hidden;
};

class GameListVisible : public GameListTest, public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(GameListVisible, OnlyAGameWithItsButtonCounts) {
  VisibleCase const& c = GetParam();
  logIn();
  Table table = makeTable("TT");
  table.games[1].buttonSuitcase = c.secondArchive;
  LobbyGameList list{uint16_t(table.games.size()), table.games.data()};
  client()->onMessage(msgid::LobbyGameList, &list, nullptr, 0);
  EXPECT_EQ(client()->visibleGames(), c.visible);
  EXPECT_EQ(window().hiddenForGame(), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(Tables, GameListVisible,
                         ::testing::Values(VisibleCase{"both_archives", kHeaderArt, 2, false},
                                           VisibleCase{"second_archive_missing", "Extra/GameButtons7.SUI", 1, true}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace game_list_test
