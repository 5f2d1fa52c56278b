// The lobby window worked with key and control events as the display
// delivers them: typing and sending chat lines through the in-process lobby
// server, recalling them, the lines the chat panes keep, copying a player's
// name with a right click, the group buttons, and quitting with Control+Q.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "chatPane.h"
#include "lobby_fixture.h"
#include "lobbyDialogs.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qDisplay.h"
#include "qEditCtl.h"
#include "qList.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyInputTest);
CASES_IN_OWN_PROCESSES(LobbyPaneTest);

namespace lobby_input_test {

namespace {

using namespace lobbyClientNS;
using qSh::qKbdEvent;

std::string repeated(std::string const& piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) text += piece;
  return text;
}

class LobbyInputTest : public LobbyProgramTest {
 protected:
  void logIn(std::string const& user) {
    startOnline(user);
    ASSERT_TRUE(runUntil([] { return loggedIn() && client()->window() && client()->window()->entryCount() > 0; }));
    run(20);
  }
  static lobbyControls& window() { return *client()->window(); }
  static qSh::qEditCtl& input() { return *dynamic_cast<qSh::qEditCtl*>(window().control(lobbyControls::kLobbyInput)); }
  static std::string inputText() { return input().getText() ? input().getText() : ""; }
  static std::size_t paneLines() { return window().lobbyChat()->lineCount(); }
  // A key pressed and released, with the characters it types.
  static void key(qKbdEvent::qVirtkey code, char const* typed = "", int qualifiers = 0) {
    int count = int(std::strlen(typed));
    auto state = qSh::qEvent::keyQualState(qualifiers);
    qSh::qApp::display->handleKbd(qKbdEvent(true, false, code, state, count, typed));
    qSh::qApp::display->handleKbd(qKbdEvent(false, false, code, state, 0, ""));
  }
  static void type(std::string const& text) {
    for (char c : text) {
      char typed[2] = {c, 0};
      key(qKbdEvent::vkA, typed);
    }
  }
  void send(std::string const& text) {
    type(text);
    key(qKbdEvent::vkReturn);
    run(30);
  }
  static void click(unsigned long id) {
    qSh::qApp::display->handleCtlEvent(window().control(id), 2);
  }
};

TEST_F(LobbyInputTest, EnterSendsTheLineAndTheServerEchoesItIntoThePane) {
  logIn("ann");
  std::size_t before = paneLines();
  send("hello lobby :-)");
  EXPECT_EQ(inputText(), "");
  ASSERT_TRUE(runUntil([&] { return paneLines() == before + 1; }, 2000));
  // An empty line sends nothing, and Enter still leaves the line empty.
  send("");
  run(200);
  EXPECT_EQ(paneLines(), before + 1);
}

TEST_F(LobbyInputTest, UpAndDownRecallTheLinesSent) {
  logIn("ann");
  for (char const* line : {"first", "second", "third"}) send(line);
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "third");  // the line just sent
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "second");
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "first");
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "third");  // the oldest wraps to the newest
  key(qKbdEvent::vkDown);
  EXPECT_EQ(inputText(), "first");
}

// A line sent with the Send button goes out but is not recalled: Up and
// Down bring back what was sent with Enter only.
TEST_F(LobbyInputTest, ALineSentWithTheSendButtonIsNotRecalled) {
  logIn("ann");
  send("by key");
  std::size_t before = paneLines();
  input().setText("by button");
  click(lobbyControls::kLobbySend);
  EXPECT_EQ(inputText(), "");
  ASSERT_TRUE(runUntil([&] { return paneLines() == before + 1; }, 2000)) << "the line was not sent";
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "by key");
  key(qKbdEvent::vkUp);
  EXPECT_EQ(inputText(), "by key") << "the history holds the one line sent with Enter";
}

// Control+A selects the whole line: typing then replaces it, Backspace
// and Delete remove it.
TEST_F(LobbyInputTest, ControlASelectsTheWholeLine) {
  logIn("ann");
  struct selectCase {
    char const* then;  // typed text, or "Back" / "Del"
    char const* left;
  };
  selectCase const cases[] = {{"new", "new"}, {"Back", ""}, {"Del", ""}};
  for (selectCase const& c : cases) {
    SCOPED_TRACE(c.then);
    input().setText("");
    type("old words");
    key(qKbdEvent::vkA, "", qSh::qEvent::kqControl | qSh::qEvent::kqControlBase);
    int start = -1, length = -1;
    input().getSelect(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 9);
    if (std::string(c.then) == "Back") key(qKbdEvent::vkBackspace);
    else if (std::string(c.then) == "Del") key(qKbdEvent::vkDelete);
    else type(c.then);
    EXPECT_EQ(inputText(), c.left);
  }
}

// The message line takes 128 bytes, far below the chat line cap, and no
// key or paste that would nest its markup deeper than 8 tags: such a key
// leaves the line as it was.
TEST_F(LobbyInputTest, TheMessageLineKeepsToTheChatCaps) {
  logIn("ann");
  struct typedCase {
    char const* label;
    std::string typed, pasted, line;
  };
  typedCase const cases[] = {
      {"depth at the cap", repeated("<b>", 8) + "x", "", repeated("<b>", 8) + "x"},
      {"depth one over: the '>' is refused", repeated("<i>", 9) + "x", "", repeated("<i>", 8) + "<ix"},
      {"a closed tag frees its level", repeated("<b>", 8) + "</b><i>x", "", repeated("<b>", 8) + "</b><i>x"},
      {"unclosed tags are the player's", "<b><i>x", "", "<b><i>x"},
      {"a paste over the depth", "ab", repeated("<b>", 9), "ab"},
      {"a paste at the depth", "ab", repeated("<b>", 8), "ab" + repeated("<b>", 8)},
      {"the text limit", std::string(140, 'a'), "", std::string(lobbyControls::kInputLimit, 'a')},
  };
  for (typedCase const& c : cases) {
    SCOPED_TRACE(c.label);
    input().setText("");
    type(c.typed);
    if (!c.pasted.empty()) {
      platform().setPlatformClipboard(c.pasted);
      key(qKbdEvent::qVirtkey(qKbdEvent::vkA + ('V' - 'A')), "", qSh::qEvent::kqControl | qSh::qEvent::kqControlBase);
    }
    EXPECT_EQ(inputText(), c.line);
  }
}

TEST_F(LobbyInputTest, HistoryKeepsThirtyLinesAndRepeatsMakeAnOldLineCurrent) {
  inputHistory history;
  EXPECT_FALSE(history.recall(false));
  for (int n = 1; n <= 31; ++n) history.add("line " + std::to_string(n));
  EXPECT_EQ(*history.recall(false), "line 31");
  EXPECT_EQ(*history.recall(true), "line 2");  // line 1 was dropped: the newest wraps to the oldest
  history.add("LINE 10");  // any case: not added again, made current
  EXPECT_EQ(*history.recall(false), "line 10");
  EXPECT_EQ(*history.recall(false), "line 9");
  history.add("");
  EXPECT_EQ(*history.recall(true), "line 10");
}

TEST_F(LobbyInputTest, TypingWhileAListHasTheFocusGoesToTheInputLine) {
  logIn("ann");
  window().control(lobbyControls::kPlayers)->grabFocus();
  type("hi");
  EXPECT_EQ(inputText(), "hi");
  EXPECT_EQ(qSh::qApp::display->getKbdFocus(), &input());
}

TEST_F(LobbyInputTest, TheLobbyGreetsThePlayerAndListsThemAmongThePlayers) {
  logIn("ann");
  auto& players = *dynamic_cast<qSh::qList*>(window().control(lobbyControls::kPlayers));
  ASSERT_EQ(players.numItems(), 1);
  EXPECT_EQ(players.itemPosition("ann", -1, false, true), 0);
  EXPECT_EQ(paneLines(), 1u);  // the welcome line
}

// A join asked for and never answered gives the buttons back after ten
// seconds; an answer in time keeps its state.
TEST_F(LobbyInputTest, AnUnansweredJoinFallsBackAfterTenSeconds) {
  logIn("ann");
  client()->setGroupState(2);
  EXPECT_FALSE(window().control(lobbyControls::kCreateGroup)->isEnabled());
  run(9900);
  EXPECT_EQ(client()->groupState(), 2);
  run(200);
  EXPECT_EQ(client()->groupState(), 0);
  EXPECT_TRUE(window().control(lobbyControls::kCreateGroup)->isEnabled());
  EXPECT_TRUE(window().gameButton(1)->isEnabled());
  client()->setGroupState(2);
  LobbyJoinGroup joined{"Night Owls"};
  client()->onMessage(msgid::LobbyJoinGroup, &joined, nullptr, 0);
  run(10200);
  EXPECT_EQ(client()->groupState(), 1);
}

// A new display size lays the window out again: the lobby's input line
// and its Send button reach the new right edge.
TEST_F(LobbyInputTest, TheWindowFollowsANewDisplaySize) {
  logIn("ann");
  auto rightEdge = [] {
    qSh::qRect<short> send = window().control(lobbyControls::kLobbySend)->getBounds();
    return send.left() + send.width();
  };
  int before = rightEdge();
  EXPECT_LE(before, 800);
  changeDisplayModeUnconfirmed(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768);
  run(50);
  EXPECT_GT(rightEdge(), 800);
  EXPECT_EQ(rightEdge() - before, 224);
}

TEST_F(LobbyInputTest, ControlQQuits) {
  logIn("ann");
  key(qKbdEvent::qVirtkey(qKbdEvent::vkA + ('Q' - 'A')), "", qSh::qEvent::kqControl | qSh::qEvent::kqControlBase);
  run(50);
  EXPECT_TRUE(ended_ || !client());
}

}  // namespace

namespace {

class LobbyGameButtonTest : public LobbyInputTest {};

TEST_F(LobbyGameButtonTest, TheSlotGamesButtonStartsTheGame) {
  logIn("ann");
  EXPECT_EQ(window().poppedGroup(), "Slot Machines");  // the first header with a label opens
  send("hello");  // typing first leaves the buttons as they were
  qSh::qPushButton* vantrel = window().gameButton(1);
  ASSERT_NE(vantrel, nullptr);
  EXPECT_TRUE(vantrel->isVisible());
  EXPECT_TRUE(vantrel->isEnabled());
  // A real press and release of the left button over it.
  qSh::qRect<short> at = vantrel->getBounds();
  int x = at.left() + at.width() / 2, y = at.top() + at.height() / 2;
  using qSh::qMouseEvent;
  qSh::qLayer* under = qSh::qApp::display->findLayer({short(x), short(y)});
  EXPECT_EQ(under, vantrel);
  qSh::qApp::display->handleMouse(
      qMouseEvent(qMouseEvent::leftDown, qSh::qEvent::mbLeft, qSh::qEvent::kqNone, x, y, false, under));
  qSh::qApp::display->handleMouse(
      qMouseEvent(qMouseEvent::leftUp, qSh::qEvent::mbNone, qSh::qEvent::kqNone, x, y, false, under));
  EXPECT_TRUE(runUntil([] { return client()->game() != nullptr; }, 5000)) << shownMessage();
}

}  // namespace

namespace {

class LobbyPaneTest : public LobbyInputTest {
 protected:
  static std::string paneText(unsigned long id) {
    char const* text = window().control(id)->getText();
    return text ? text : "";
  }
  static std::string numbered(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "msg-%04d", n);
    return text;
  }
};

// Each pane keeps only its last lines, oldest dropped first; the pane may
// grow past them for a while, and a rebuild leaves exactly the kept lines.
TEST_F(LobbyPaneTest, EachPaneKeepsItsLastLinesInOrder) {
  logIn("ann");
  struct paneCase {
    bool group;
    int posted;
    bool rebuilt;  // the last line made the pane rebuild from its kept lines
  };
  paneCase const cases[] = {
      {false, 1, false},  {false, 49, false}, {false, 50, false}, {false, 51, false},
      {false, 74, true},  {false, 99, true},  {false, 130, false}, {true, 1, false},
      {true, 20, false},  {true, 21, false},  {true, 29, true},   {true, 39, true},
      {true, 45, false},
  };
  for (paneCase const& c : cases) {
    SCOPED_TRACE(std::string(c.group ? "group" : "lobby") + " pane, lines posted: " + std::to_string(c.posted));
    cChatQueue& queue = c.group ? *window().groupChat() : *window().lobbyChat();
    unsigned long pane = c.group ? lobbyControls::kGroupPane : lobbyControls::kLobbyPane;
    int limit = c.group ? cChatQueue::kGroupLines : cChatQueue::kLobbyLines;
    queue.resetText();
    for (int n = 0; n < c.posted; ++n) queue.postLine("bob", numbered(n), 0);
    int kept = std::min(c.posted, limit);
    EXPECT_EQ(queue.lineCount(), std::size_t(kept));
    std::string shown = paneText(pane);
    std::size_t at = 0;
    for (int n = c.posted - kept; n < c.posted; ++n) {
      std::size_t found = shown.find(numbered(n), at);
      ASSERT_NE(found, std::string::npos) << numbered(n) << " missing or out of order";
      at = found;
    }
    int lines = 0;
    for (std::size_t p = shown.find("msg-"); p != std::string::npos; p = shown.find("msg-", p + 1)) ++lines;
    EXPECT_LE(lines, limit + limit / 2 - 1);
    if (c.rebuilt) {
      EXPECT_EQ(lines, limit);
      EXPECT_EQ(shown.find(numbered(c.posted - kept - 1)), std::string::npos);
    }
  }
}

// A flood of hostile lines at the server's rate (five at once, then one a
// second, the clock does not matter to the pane) costs the pane the same
// for every line: each line hands the pane a bounded piece of markup,
// however long the line that came and whatever came before it, and the
// pane never holds more than its rebuild limit of such pieces.
TEST_F(LobbyPaneTest, AFloodOfHostileLinesCostsEveryLineTheSame) {
  logIn("ann");
  // The longest text a chat record carries, nested as deep as it goes; a
  // line at the caps with the most markup and pictures per byte; a line of
  // nothing but emoticons.
  std::vector<std::string> const hostile = {repeated("<b>", 65534 / 3),
                                            repeated("<b>", 7) + repeated("<i>:)</i>", 56),
                                            repeated(":)", 40000)};
  // The group pane, whose lower limit brings the rebuilds sooner.
  cChatQueue& queue = *window().groupChat();
  queue.resetText();
  int const limit = cChatQueue::kGroupLines;
  std::size_t const emptyPage = paneText(lobbyControls::kGroupPane).size();
  // What one line at the caps can become: every byte an entity or part of a
  // picture, the sender and colours around it.
  std::size_t const pieceBound = 12 * 512 + 128;
  std::vector<std::size_t> pieces(hostile.size(), 0);
  for (int n = 0; n < 45; ++n) {  // two rebuilds
    std::size_t kind = std::size_t(n) % hostile.size();
    std::size_t before = paneText(lobbyControls::kGroupPane).size();
    queue.postLine("mallory", hostile[kind], 0);
    std::size_t after = paneText(lobbyControls::kGroupPane).size();
    ASSERT_LE(after, emptyPage + std::size_t(limit + limit / 2 - 1) * pieceBound) << "line " << n;
    if (after < before) continue;  // the pane was rebuilt from its kept lines
    std::size_t piece = after - before;
    ASSERT_LE(piece, pieceBound) << "line " << n;
    if (pieces[kind] == 0) pieces[kind] = piece;
    ASSERT_EQ(piece, pieces[kind]) << "line " << n << ": the same line cost more after " << n << " lines";
  }
}

// A right click on a player copies the name, less one leading blank, to the
// clipboard as other programs see it; a left click or a click on no player
// leaves the clipboard alone.
TEST_F(LobbyPaneTest, RightClickingAPlayerCopiesTheName) {
  logIn("ann");
  auto& players = *dynamic_cast<qSh::qList*>(window().control(lobbyControls::kPlayers));
  ASSERT_EQ(players.numItems(), 1);
  qSh::qRect<short> at = players.getBounds();
  int x = at.left() + at.width() / 2;
  int onItem = at.top() + 2 + players.getItemHeight() / 2, belowItems = at.bottom() - 4;
  ASSERT_GT(belowItems, onItem + players.getItemHeight());
  using qSh::qMouseEvent;
  struct clickCase {
    char const* item;
    qMouseEvent::mouseEvType release;
    bool onAPlayer;
    char const* clipboard;
  };
  clickCase const cases[] = {
      {"ann", qMouseEvent::rightUp, true, "ann"},
      {" ann", qMouseEvent::rightUp, true, "ann"},
      {"  ann", qMouseEvent::rightUp, true, " ann"},
      {" ", qMouseEvent::rightUp, true, ""},
      {"ann\xe9", qMouseEvent::rightUp, true, "ann\xc3\xa9"},
      {" ann", qMouseEvent::rightUp, false, "before"},
      {" ann", qMouseEvent::middleUp, true, "before"},
  };
  for (clickCase const& c : cases) {
    SCOPED_TRACE(std::string("item \"") + c.item + "\"");
    players.setItemText(players.idAtPosition(0), c.item);
    platform().setPlatformClipboard("before");
    int y = c.onAPlayer ? onItem : belowItems;
    qSh::qLayer* under = qSh::qApp::display->findLayer({short(x), short(y)});
    ASSERT_EQ(under, &players);
    qSh::qApp::display->handleMouse(qMouseEvent(c.release, qSh::qEvent::mbNone, qSh::qEvent::kqNone, x, y, false, under));
    ASSERT_TRUE(platform().platformClipboard().has_value());
    EXPECT_EQ(*platform().platformClipboard(), c.clipboard);
  }
}

}  // namespace

}  // namespace lobby_input_test
