#pragma once
// The dialogs the lobby window and the lobby server's questions open: the
// family of small lobby dialogs (groups, finding and joining players, the
// player list, the statistics name, the about box, seats and server
// transfers) and the settings, help and statistics dialogs. Each is built
// from the lobby's dialog archive, anchored to the display and shown; the
// lobby connection object keeps a list of them and closes them when it goes.
// The dialogs call back only through the lobbyDialogOwner that object
// gives them; the download dialog's cancel goes to the downloads.

#include <functional>
#include <string>
#include <utility>

#include "gameInfo.h"
#include "qDialog.h"
#include "qStaticCtl.h"

namespace qSh {
class qSuitCase;
}

namespace lobbyClientNS {

class openDialogs;

// What the dialogs need of the lobby connection that owns them: the list
// of open dialogs (each registers there when made and unregisters when
// deleted; every handler starts by noting the player's activity there),
// the state they show, and where the player's answers go. sendToLobby
// sends nothing without a connection. An owner of dialogs that need none
// of the lobby's services (the login's help) names only the list.
struct lobbyDialogOwner {
  openDialogs& dialogs;
  std::function<bool()> connected{};
  std::function<bool()> gameRuns{};
  std::function<void(int id, void const* record)> sendToLobby{};
  // The state the dialogs read.
  std::function<std::string const&()> userName{};
  std::function<int()> chatMode{};
  // The player's statistics for the game; with no player named, a dialog
  // asks for one.
  std::function<void(std::string const& game, std::string const& player)> showStats{};
  std::function<void(std::string const&)> showText{};
  std::function<void()> quit{};
  // The answers.
  std::function<void(std::string const& name, bool isPrivate, int capacity)> createGroup{};
  std::function<void(std::string const& group, std::string const& user, bool yes)> answerJoinRequest{};
  std::function<void(std::string const& name, bool join, bool observe)> joinPlayer{};
  std::function<void(int mode)> sendChatMode{};
  std::function<void(std::string const& text)> sendConfirmation{};
  // The lobby connects again shortly.
  std::function<void()> reconnectSoon{};
  // One of the owner's dialogs closed (not when they go with the owner).
  std::function<void()> dialogClosed{};
};

class lobbyDlg : public qSh::qDialog2 {
 public:
  lobbyDlg(qSh::qSuitCase& archive, int entry, bool flag, lobbyDialogOwner const* owner);
  ~lobbyDlg() override;
  // The owner went first: the dialog forgets it.
  void forgetOwner() { owner_ = nullptr; }
  // A game's screen keeps its furniture (the slot game's drawer pinned
  // open, its meters) under this layer, where its own dialogs stand.
  static constexpr short kOverGamePriority = 32100;

 protected:
  void show();
  // Notes the player's activity; every handler starts with it.
  void noteActivity();
  // The dialog deletes itself.
  void close();
  std::string fieldText(unsigned long id);
  void enable(unsigned long id, bool on);
  lobbyDialogOwner const* owner_;
};

class createGroup : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 42, kName = 58, kMaxMembers = 75, kPrivate = 106, kCreate = 41, kCancel = 32 };
  createGroup(qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

class askJoinGroup : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 59, kText = 138, kYes = 143, kNo = 84 };
  askJoinGroup(std::string const& shownName, qSh::qSuitCase& archive, lobbyDialogOwner const* owner,
               std::string const& user, std::string const& group);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

 private:
  std::string user_, group_;
};

class findUserDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 52, kName = 81, kFind = 50, kCancel = 32 };
  findUserDlg(bool join, qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

 private:
  bool join_;
};

class foundUserDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 51, kMessage = 9, kJoin = 7, kDone = 3 };
  foundUserDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const* message,
               std::string const* player);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

 private:
  std::string player_;
  bool havePlayer_;
};

class statsGetNameDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 134, kName = 81, kGetStats = 4, kCancel = 32 };
  statsGetNameDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& game);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

 private:
  std::string game_;
};

class listPlayersDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 60, kList = 73, kObserve = 85, kJoin = 67, kDone = 47 };
  listPlayersDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // The server's text, cut into list lines.
  void fillPlayerList(std::string const& text);
  // A line indented by four blanks names a player who can be joined.
  static bool isPlayerLine(std::string const& line);

 private:
  std::string selectedLine();
};

class aboutBox : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 23, kText = 1, kOk = 92 };
  aboutBox(qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

// A seat kept for the player at a game: Yes takes it, No gives it up.
class askRejoinDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 26, kText = 2, kYes = 8, kNo = 6 };
  askRejoinDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& reservation,
               std::string const& game, std::string const& place);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

 private:
  std::string reservation_;
};

// After a game with a kept seat ended: back to the game, to the lobby
// (the seat forgotten), or out of the program.
class askReconnectDlg : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 25, kGame = 8, kLobby = 5, kExit = 6 };
  askReconnectDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

// The player is told that the lobby moves to another server: after a
// software update (the server's request in the lobby) or on a scheduled
// upgrade (after a game); OK connects to it.
class tellMigrateDlg : public lobbyDlg {
 public:
  enum : unsigned long { kAskMigrate = 24, kMigrate = 78, kText = 80, kOk = 79 };
  tellMigrateDlg(bool scheduled, qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

// The server's confirmation question: the player's text (at most ten
// characters) goes back with the deciphered code; Quit ends the program.
class getConfirmation : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 39, kPrompt = 76, kText = 38, kOk = 92, kQuit = 68 };
  getConfirmation(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& prompt);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
};

// A player's statistics page: its frame where the player left it, the
// page filling it above Done.
class statsDialog : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 135, kPage = 10, kDone = 47 };
  static constexpr char kWaiting[] = "<html>\n<body>\n<p>Loading statistics, please wait.</p>\n</body>\n</html>";
  statsDialog(qSh::qSuitCase& archive, lobbyDialogOwner const* owner);
  ~statsDialog() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  bool validateResize(qSh::qSize<short> const& size) override;
  // Shows the page (the waiting text when there is none).
  void showStatsPage(std::string const* page);

 private:
  void arrange();
};

// The size of the lobby's window or screen: one radio per display mode,
// the ones the display cannot show disabled, the recommended one marked.
class setDisplay : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 44, kWindow640 = 141, kWindow800 = 142, kWindow1024 = 140, kFull640 = 55,
                         kFull800 = 56, kFull1024 = 54, kOk = 92, kCancel = 32 };
  setDisplay(lobbyDialogOwner const* owner, qSh::qSuitCase& archive);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // The screen mode and size code of the chosen radio; the current ones
  // when none is chosen.
  std::pair<int, int> chosenMode();
};

// The bar of the download dialog: green, filled in proportion to the bytes
// received, rounded by a third of the total.
class progBar : public qSh::qUserCtl {
 public:
  static constexpr unsigned long kId = 107;
  progBar(uint32_t total, qSh::qDialog* placeholder);
  void setProgress(uint32_t value);
  void setTotal(uint32_t value);
  int filledWidth() const { return filled_; }
  int innerWidth() const { return inner_; }
  bool render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const& update) override;

 private:
  void recompute();
  int inner_;
  uint32_t total_ = 1, progress_ = 0;
  int filled_ = 0;
};

// What a running download has received; Cancel drops the download.
class dlProgress : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 46, kBar = 107, kText = 124, kCancel = 32, kMessage = 45 };
  // Cancel calls `cancel`, which serves as long as the owner lives.
  dlProgress(uint32_t total, lobbyDialogOwner const* owner, std::function<void()> cancel, qSh::qSuitCase& archive,
             std::string const* text);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  void showReceived(uint32_t bytes);
  void showConnecting();
  void setTotal(uint32_t bytes);
  progBar& bar() { return *bar_; }

 private:
  progBar* bar_;
  std::function<void()> cancel_;
  uint32_t total_;
};

// What a game asks of the chat preferences: the observer and table
// options, and the callback told the choice (the lobby window's own dialog
// has neither).
struct chatPrefOptions {
  gameInfo::chatPrefsCallback callback = nullptr;
  gameInfo::chatPrefsExCallback callbackEx = nullptr;
  bool showObserver = false, observer = false, showTable = false, table = false;
};

class chatPref : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 35, kBlock = 28, kFilter = 49, kRaw = 110, kObserver = 86, kTable = 33, kOk = 92,
                         kCancel = 32 };
  chatPref(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, chatPrefOptions const& options = {});
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // 0 block, 2 raw, 1 filter (also with nothing selected).
  int chosenMode();

 private:
  // A shown box's state; a hidden one counts as off.
  bool boxChecked(unsigned long id);
  chatPrefOptions options_;
};

class helpDialog : public lobbyDlg {
 public:
  enum : unsigned long { kDialog = 63, kBack = 27, kForward = 53, kSearch = 117, kDone = 47, kPage = 64 };
  static constexpr char kLobbyHelp[] = "Lobby/LobbyHelp.SUI";
  // The help file opens at its entry `topic` (0: its first page).
  helpDialog(std::string const& path, qSh::qSuitCase& archive, lobbyDialogOwner const* owner, int topic = 0);
  ~helpDialog() override;
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // Opens another help file in the open dialog.
  void openHelpFile(std::string const& path, int topic = 0);

 private:
  void arrange();
  bool open(std::string const& path, int topic);
};

}  // namespace lobbyClientNS
