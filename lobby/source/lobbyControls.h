#pragma once
// The lobby window: everything the player sees between login and a game.
// Game buttons on the right, the lobby chat with its input line in the
// middle, the groups and players lists with the group buttons on the left,
// a group chat shown while the player is in a group, and the menu buttons
// along the bottom edge. It is a set of framework controls placed on the
// display; it receives their events as an event handler of the
// application. The lobby connection object creates, feeds and deletes it;
// the window calls back only through the lobbyWindowOwner that object
// gives it, and knows nothing else of it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobbyGame.h"
#include "qEvent.h"
#include "qGeometry.h"

namespace qSh {
class qBitmap;
class qLayer;
class qCtl;
class qEditCtl;
class qList;
class qPopup;
class qPushButton;
class qSprite;
class qTheme;
}  // namespace qSh

namespace lobbyClientNS {

class cChatQueue;
class chatPaneCtl;
class myGameContainerCtl;
class myTabCtl;
class windowBackground;

// The lines sent from one input line, oldest first, for recalling with the
// arrow keys.
class inputHistory {
 public:
  static constexpr std::size_t kLines = 30;
  void add(std::string const& text);
  // The line Up (forward false) or Down (forward true) shows; none when
  // nothing was sent yet.
  std::optional<std::string> recall(bool forward);

 private:
  std::deque<std::string> lines_;
  std::size_t current_ = 0;
  bool justAdded_ = false;
};

// What the window needs of the lobby connection that owns it: what it
// shows and decides by, and what the player's clicks and keys ask for.
// Every click and key the window gets counts as the player's activity.
struct lobbyWindowOwner {
  std::function<void()> noteUserActivity;
  // The state the window reads.
  std::function<std::string const&()> userName;
  std::function<std::vector<lobbyGame> const&()> games;
  std::function<bool()> hasGameTable;
  // Group state: 0 in no group, 1 member, 2 join requested.
  std::function<int()> groupState;
  std::function<bool()> leader;
  std::function<std::string const&()> groupName;

  // Requests to the lobby server; sendToLobby sends nothing without a
  // connection. goToGame is false for a group header, which is not asked
  // for; requestGameName takes -1 for all games.
  std::function<bool()> connected;
  std::function<void(int id, void const* record)> sendToLobby;
  std::function<bool(uint32_t index, std::string const& label)> goToGame;
  std::function<void(int index)> requestGameName;
  // The window sets state 2 when it sends a join request.
  std::function<void(int state)> setGroupState;

  // What the window's buttons and menus open: the help file (the lobby's
  // own when empty) at its entry `topic`; the player's statistics for the
  // game, a dialog asking for the player when none is named.
  std::function<void(std::string const& file, int topic)> showLobbyHelp;
  std::function<void(std::string const& game, std::string const& player)> showStats;
  std::function<void()> showDisplaySettings;
  std::function<void()> showChatPrefs;
  std::function<void()> showCreateGroup;
  std::function<void()> showAboutBox;
  std::function<void(bool join)> showFindPlayer;

  // The window's controls go dead and the login starts over shortly.
  std::function<void()> changePlayer;
  std::function<void()> quit;
};

class lobbyControls : public qSh::qEvHandler {
 public:
  // Control ids.
  enum : unsigned long {
    kLobbyLabel = 1100, kLobbyInput = 1101, kGroupSend = 1102, kLobbySend = 1103, kLobbyPaneLabel = 1104,
    kLobbyPane = 1105, kPlayersLabel = 1106, kPlayers = 1107, kCreateGroup = 1108, kJoinGroup = 1109,
    kLeaveGroup = 1110, kGroupMembers = 1111, kGameMenu = 1112, kPlayerMenu = 1113, kGameAreaLabel = 1114,
    kGroupInput = 1115, kGroupPane = 1116, kGroupPaneLabel = 1117, kHelpMenu = 1121, kOptionsMenu = 1122,
    kPageUp = 1123, kPageDown = 1124, kGroups = 1125, kGroupsLabel = 1126, kGroupInputLabel = 999,
    kGameAreaFrame = 12345, kPlayersFrame = 12346, kGroupPaneFrame = 12347, kGroupInputFrame = 12348,
    kLobbyPaneFrame = 12349, kLobbyInputFrame = 12350, kGroupsFrame = 12351,
  };
  // Game buttons and header dividers have ranges of their own, far from the
  // window's ids however long the game table is.
  static constexpr unsigned long kGameButtonBase = 100000, kDividerBase = 200000, kMaxGameEntries = 65536;
  static constexpr int kInputLimit = 128;
  static constexpr short kColumnWidth = 175;

  lobbyControls(std::string const& userName, bool online, lobbyWindowOwner owner, bool directStart);
  ~lobbyControls() override;
  lobbyControls(lobbyControls const&) = delete;
  lobbyControls& operator=(lobbyControls const&) = delete;

  void layout();
  void setControlsEnabled(bool enabled, int groupState, bool leader);
  void enableMenuButtons(bool enabled);
  void setGroupState(int groupState, bool leader);
  void setLocked(bool locked);
  void hideForGame();
  void clearLobbyContents();
  // Appends a game-list entry; with no button the list is complete.
  void addGameButton(qSh::qPushButton* button, int gameIndex, std::string const& label);
  void addHelpTopic(std::string const& name, std::string const& file);
  void addLobbyChatLine(std::string const& sender, std::string const& text, bool red, bool green);
  void addGroupChatLine(std::string const& sender, std::string const& text);
  void addPlayer(std::string const& name, unsigned long itemId);
  void removePlayer(std::string const& name);
  void addGroup(std::string const& name, unsigned long itemId);
  void removeGroup(std::string const& name);

  // The game list's paging.
  void pageUp();
  void pageDown();
  void scrollToEntry(int index);

  // Chat and histories.
  void sendLobbyChat(std::string const& text);
  void sendGroupChat(std::string const& text);

  bool onCtlEvent(qSh::qCtlEvent const& event) override;
  bool onKbdEvent(qSh::qKbdEvent const& event) override;
  // A group's divider is a picture, not a control: a click on it reaches
  // the window as a mouse event over it.
  bool onMouseEvent(qSh::qMouseEvent const& event) override;

  // For the lobby connection object and tests.
  qSh::qCtl* control(unsigned long id) const;
  qSh::qPushButton* gameButton(int n) const;
  qSh::qSprite* divider(int n) const;
  int entryCount() const { return int(entries_.size()); }
  int firstVisible() const { return first_; }
  int endIndex() const { return end_; }
  std::string const& poppedGroup() const { return poppedGroup_; }
  bool groupView() const { return groupView_; }
  bool hiddenForGame() const { return hiddenForGame_; }
  cChatQueue* lobbyChat() const { return lobbyQueue_.get(); }
  cChatQueue* groupChat() const { return groupQueue_.get(); }
  std::vector<std::pair<std::string, std::string>> const& helpTopics() const { return helpTopics_; }
  // The input lines' recall, which the same player's next window takes
  // over after a game.
  inputHistory const& lobbyRecall() const { return lobbyHistory_; }
  inputHistory const& groupRecall() const { return groupHistory_; }
  void restoreRecall(inputHistory const& lobby, inputHistory const& group) {
    lobbyHistory_ = lobby;
    groupHistory_ = group;
  }
  qSh::qPopup* openMenu() const { return menu_; }

 private:
  struct gameEntry {
    qSh::qPushButton* button;
    qSh::qSprite* divider;
    int gameIndex;
    int record;  // the entry's position in the game table
    std::string label;
  };
  lobbyGame const* recordOf(int n) const;
  qSh::qLayer* layer(unsigned long id) const;
  myTabCtl* label(unsigned long id) const;
  myGameContainerCtl* frame(unsigned long id) const;
  short labelHeight(unsigned long id) const;
  short stripHeight(unsigned long id) const;
  void buildControls();
  void layoutChat(short W, short H);
  void layoutLists(short H);
  void layoutMenuRow(short H);
  // Lays the game list out from the first visible entry and returns the end
  // index; a dry pass only measures, touching no layer.
  int layoutGameList(qSh::qRect<short> const& area, bool dry = false);
  int measureFrom(int first);
  bool isMember(int n) const;
  bool isHeader(int n) const;
  bool isPoppedHeader(int n) const;
  // The header of the popped group that member n belongs to, else -1.
  int poppedGroupOf(int n) const;
  // Pages start at top-level entries and inside the popped group.
  bool canStartPage(int n) const;
  void showEntry(int n, bool shown);
  qSh::qRect<short> gameListArea() const;
  void clickGameButton(int record);
  void openMenuFor(unsigned long buttonId);
  void menuCommand(int item);
  void sendGroupMessage(int id, std::string const& groupName);
  std::string selectedGroup() const;
  qSh::qEditCtl* activeInput() const;
  // Sends the line and empties it; `record` keeps it in the line's history.
  void sendFromInput(qSh::qEditCtl* input, bool group, bool record);
  void update() const;
  void copyPlayerName();
  void cipherTimingTest();

  lobbyWindowOwner owner_;
  std::string userName_;
  bool online_, directStart_;
  // The chat panes, input lines, lists, group buttons and their labels and
  // frames exist: only online, and not when a game was named to start at
  // once. A stand-alone player has the game list across the window.
  bool chat_;
  std::vector<qSh::qCtl*> controls_;
  std::vector<myTabCtl*> labels_;
  std::vector<myGameContainerCtl*> frames_;
  std::unique_ptr<windowBackground> background_;
  std::unique_ptr<cChatQueue> lobbyQueue_, groupQueue_;
  std::vector<gameEntry> entries_;
  int first_ = 0, end_ = 0;
  qSh::qBitmap* dividerPicture_ = nullptr;
  std::string poppedGroup_;
  std::vector<std::pair<std::string, std::string>> helpTopics_;
  inputHistory lobbyHistory_, groupHistory_;
  bool quitArmed_ = false;
  bool groupView_ = false, groupLineActive_ = false, locked_ = false, hiddenForGame_ = false;
  qSh::qPopup* menu_ = nullptr;
};

}  // namespace lobbyClientNS
