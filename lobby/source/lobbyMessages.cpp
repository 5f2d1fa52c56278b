// The lobby connection object's reactions to the lobby server's messages.
#include <strings.h>

#include <cctype>
#include <utility>

#include "gamePackages.h"
#include "lobbyClient.h"
#include "lobbyControls.h"
#include "lobbyDialogs.h"
#include "messageRecords.h"
#include "panelFrames.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qFont2.h"
#include "qFileSystem.h"
#include "qSuitCase.h"
#include "reservations.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

// Turns the lobby server's messages into changes of the lobby window, the player's session and the
// move into a game. onMessage picks the case by message id and hands longer work to a handler.
// Text from a record passes through text(), so a null string reads as empty. onGameList replaces
// games_, the table that goToGame and onGameServer later look games up in by position. goToGame
// asks for a seat and onGameServer handles the server's answer; both check the game's package
// first and leave a needed update to downloads_. Most window work is skipped when window_ is null.
char const* text(char const* s) { return s ? s : ""; }

// Compares only as many characters as the prefix has. A string shorter than the prefix does not
// match, because its terminating zero differs from the prefix's next character.
bool startsWithNoCase(std::string const& s, char const* prefix) {
  return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

constexpr char kLabelledButtons[] = "Lobby/GameButtonsN.SUI";
// Every labelled game shares this one picture and is told apart by the caption drawn on it.
constexpr int kLabelledButtonPicture = 29;
// Counted in bytes; a longer name is cut before it is kept in groupName_.
constexpr std::size_t kLongestGroupName = 255;

}  // namespace

// The caption font of labelled game buttons, made for one game table.
class captionFont {
 public:
  // The font may come back null. Drawing then uses whatever font the picture has, so each later
  // use of font_ is guarded.
  captionFont() : font_(qSh::qFont2::create(qSh::qFont2::sansBold, 9, 800, 1000)) {}
  ~captionFont() {
    if (font_) font_->release();
  }
  // A copy would release the same font a second time.
  captionFont(captionFont const&) = delete;
  captionFont& operator=(captionFont const&) = delete;
  // Draws the title centred on the picture in the state's colour.
  void draw(std::string const& title, qSh::qBitmap& picture, int state) const {
    // One ink for each button state. The state is used as the index unchecked, so it must be 0, 1
    // or 2.
    static constexpr uint32_t kInk[3] = {0xFF000000u, 0xFF004000u, 0xFF808080u};
    qSh::qSize<short> size = picture.getSize();
    // Leaves a margin of 2 on every side. The clamp keeps a picture narrower or lower than 4 from
    // giving a negative size.
    qSh::qRect<short> box(2, 2, short(std::max(0, size.width() - 4)), short(std::max(0, size.height() - 4)));
    std::string caption = gameButtonCaption(title);
    if (font_) picture.pushFont(font_);
    picture.setTextColor(qSh::qColorSpec(kInk[state]));
    qSh::qRect<short> measured = box;
    // This first pass is there for the height it leaves in `measured`; the second call below does
    // the drawing. A copy of the box is passed so that the box itself stays whole for the placing.
    picture.textOut(caption.c_str(), measured, qSh::qBitmap::justCenter, true, 0);
    int spareHeight = box.height() - measured.height();
    // The caption sits 3 above the true middle, but never above the box. With a box height of 44
    // and a text height of 20, 24 is spare, so the text starts 24 / 2 - 3 = 9 below the box's top.
    // With 4 spare the sum is -1 and the clamp makes it 0.
    qSh::qRect<short> shown(box.left(), short(box.top() + std::max(0, spareHeight / 2 - 3)), box.width(), box.height());
    picture.textOut(caption.c_str(), shown, qSh::qBitmap::justCenter, false, 0);
    if (font_) picture.popFont();
  }

 private:
  qSh::qFont2* font_;
};


// Nine buttons to a row, filled from the left, each 48 square with a gap of 4. Button 10 is in the
// second column of the second row: x = 12 + 52 = 64, y = 287 + 52 = 339.
qSh::qRect<short> gameButtonRect(int n) { return {short(12 + 52 * (n % 9)), short(287 + 52 * (n / 9)), 48, 48}; }

// Redirects certain pictures of the older archives to the labelled archive. The archive name
// matches in any case, but the index must match exactly: index 4 of GameButtons1 becomes picture 3
// of the labelled archive, while index 5 stays as it is. The result is the first of three
// consecutive pictures, one per state.
std::pair<std::string, int> mapGameButtonArt(std::string const& archive, int index) {
  struct row {
    char const* archive;
    int index, mapped;
  };
  static constexpr row kRows[] = {{"Lobby/GameButtons1.SUI", 0, 9},  {"Lobby/GameButtons1.SUI", 4, 3},
                                  {"Lobby/GameButtons1.SUI", 8, 18}, {"Lobby/GameButtons1.SUI", 12, 0},
                                  {"Lobby/GameButtons1.SUI", 16, 24}, {"Lobby/GameButtons2.SUI", 0, 21},
                                  {"Lobby/GameButtons3.SUI", 0, 12}, {"Lobby/GameButtons5.SUI", 0, 6}};
  for (row const& r : kRows)
    if (strcasecmp(archive.c_str(), r.archive) == 0 && index == r.index) return {kLabelledButtons, r.mapped};
  return {archive, index};
}

std::string gameButtonCaption(std::string const& title) {
  std::string caption = title;
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& c : caption) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Compared after the upper-casing, so the title matches however the server writes it.
  if (caption == "REELS I") return "VANTREL SLOTS";
  if (caption == "REELS III") return "SLOTS FROM CORVANE GAMING";
  return caption;
}

// sendMessage takes a pointer to non-const, hence the cast. Records built by the callers here
// point into their strings and vectors, so those must live until this call returns.
void Client::sendToLobby(int id, void const* record) {
  if (connection_) connection_->sendMessage(id, const_cast<void*>(record), routingId_);
}

void Client::addLobbyLine(std::string const& sender, std::string const& line, bool red, bool green) {
  if (window_) window_->addLobbyChatLine(sender, line, red, green);
}

// The id alone decides which type the record is cast to, so each case must name the type that
// belongs to its id. A null record is dropped before any case sees it. The result is true for
// every message, unknown ids included; what onGameList returns is not passed on.
bool Client::onMessage(int id, void* record, Connection3* conn, unsigned long routingId) {
  if (!record) return true;
  auto groupStateShown = [this] {
    if (window_) window_->setGroupState(groupState_, leader_);
  };
  switch (id) {
    case msgid::LobbyPing:
      // The ping goes back unchanged on the connection and route it came by, which need not be the
      // lobby's own connection_.
      if (conn) conn->sendMessage(msgid::LobbyPing, record, routingId);
      break;
    case msgid::LobbyLogin:
      // Players and groups draw their item numbers from the same counter, so no number is given
      // out twice between the two lists.
      if (window_) window_->addPlayer(text(static_cast<LobbyLogin*>(record)->userName), nextListItem_++);
      break;
    case msgid::LobbyChat: {
      auto const& chat = *static_cast<LobbyChat*>(record);
      std::string sender = text(chat.sender);
      bool staff = sender.size() > 2 && startsWithNoCase(sender, "KX ");
      bool system = strcasecmp(sender.c_str(), "system") == 0;
      // A line from "system" sets both the red and the green flag; a staff line sets only the
      // green one.
      addLobbyLine(sender, text(chat.text), system, staff || system);
      break;
    }
    case msgid::LobbyGroupChat: {
      auto const& chat = *static_cast<LobbyGroupChat*>(record);
      if (window_) window_->addGroupChatLine(text(chat.sender), text(chat.text));
      break;
    }
    case msgid::LobbyPlayerGone:
      if (window_) window_->removePlayer(text(static_cast<LobbyPlayerGone*>(record)->userName));
      break;
    case msgid::LobbyJoinGroup: {
      std::string name = text(static_cast<LobbyJoinGroup*>(record)->groupName);
      setGroupState(1);
      redLine("You are now a member of group \"" + name + "\"");
      // Only the kept name is cut; the line shown above has the full one.
      groupName_ = name.substr(0, kLongestGroupName);
      break;
    }
    case msgid::LobbyLeaveGroup:
      setGroupState(0);
      break;
    case msgid::LobbyGroupMembers: {
      auto const& members = *static_cast<LobbyGroupMembers*>(record);
      redLine("Members of group \"" + std::string(text(members.groupName)) + "\":");
      for (uint16_t n = 0; n < members.count; ++n) redLine("     " + std::string(text(members.members[n].userName)));
      redLine("");
      break;
    }
    case msgid::LobbyGroupList: {
      auto const& groups = *static_cast<LobbyGroupList*>(record);
      if (window_)
        for (uint16_t n = 0; n < groups.count; ++n) window_->addGroup(text(groups.groupNames[n]), nextListItem_++);
      break;
    }
    case msgid::LobbyGroupGone:
      if (window_) window_->removeGroup(text(static_cast<LobbyGroupGone*>(record)->groupName));
      groupStateShown();
      break;
    case msgid::LobbyJoinAsk: {
      auto const& ask = *static_cast<LobbyJoinAsk*>(record);
      showJoinRequest(text(ask.groupName), text(ask.userName));
      break;
    }
    case msgid::LobbyStartGame: {
      auto const& start = *static_cast<LobbyStartGame*>(record);
      startGame(text(start.moduleName), text(start.serverName));
      break;
    }
    case msgid::LobbyLoginDone:
      loggedIn_ = static_cast<LobbyLoginDone*>(record)->success;
      break;
    case msgid::LobbyNameChanged:
      userName_ = text(static_cast<LobbyNameChanged*>(record)->newName);
      qSh::qApp::display->setTitle(("Kestovar - " + userName_).c_str());
      break;
    case msgid::LobbyFatalText: {
      auto const& fatal = *static_cast<LobbyFatalText*>(record);
      // Must come before showText, so that it is already in force when the text is shown.
      if (fatal.f2) noLostText();
      showText(text(fatal.text));
      break;
    }
    case msgid::LobbyJoinPlayerFailed: {
      auto const& found = *static_cast<LobbyJoinPlayerFailed*>(record);
      // This older form of the answer is passed on without a practice flag, so it can never lead
      // to the practice text.
      onFindAnswer(text(found.userName), text(found.location), false);
      break;
    }
    case msgid::LobbyJoinPlayerFailed2: {
      auto const& found = *static_cast<LobbyJoinPlayerFailed2*>(record);
      onFindAnswer(text(found.userName), text(found.location), found.practice);
      break;
    }
    case msgid::LobbyJoinPlayerFailed3: {
      auto const& found = *static_cast<LobbyJoinPlayerFailed3*>(record);
      onFindAnswer(text(found.userName), text(found.location), found.practice);
      break;
    }
    case msgid::LobbyListPlayers:
      showPlayerList(text(static_cast<LobbyListPlayers*>(record)->userName));
      break;
    case msgid::LobbyGroupLeader: {
      auto const& lead = *static_cast<LobbyGroupLeader*>(record);
      // Leadership means nothing outside a group, so a message that arrives after the player left
      // is ignored and leader_ keeps its value.
      if (groupState_ == 0) break;
      leader_ = lead.leader;
      if (leader_) redLine("You are now the leader of group \"" + std::string(text(lead.groupName)) + "\"");
      groupStateShown();
      break;
    }
    case msgid::LobbyGameServer:
    case msgid::LobbyGoToGame:
      onGameServer(id, record);
      break;
    case msgid::LobbyConfirmResult:
      onChallenge(record);
      break;
    case msgid::LobbyUpdatePackage:
      downloadPackage(text(static_cast<LobbyUpdatePackage*>(record)->packageName));
      break;
    case msgid::LobbyDownloadServer: {
      std::string server = text(static_cast<LobbyDownloadServer*>(record)->server);
      // An empty name would wipe the server already known, so it is ignored.
      if (!server.empty()) downloads_.setDownloadServer(server);
      break;
    }
    case msgid::LobbyRejoinSeat: {
      auto const& seat = *static_cast<LobbyRejoinSeat*>(record);
      if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
        new askRejoinDlg(*archive, &dialogOwner_, text(seat.f1), text(seat.f2), text(seat.f3));
      break;
    }
    case msgid::LobbyReconnect:
      reconnectByName(text(static_cast<LobbyReconnect*>(record)->f1), conn, routingId);
      break;
    case msgid::LobbySwitchServer: {
      auto const& to = *static_cast<LobbySwitchServer*>(record);
      switchToOnline(text(to.f2), text(to.f3));
      break;
    }
    case msgid::LobbyMoveServer: {
      // Only the online lobby has other servers to move to.
      if (!online_) break;
      auto const& move = *static_cast<LobbyMoveServer*>(record);
      // Stored before the dialog opens, so the target is known whichever way the reconnect begins.
      // Without the dialog's archive the player cannot be told, and the reconnect is started
      // directly.
      shell().pendingServer = serverLocation{text(move.f2), text(move.f3), ""};
      if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
        new tellMigrateDlg(false, *archive, &dialogOwner_);
      else reconnectSoon();
      break;
    }
    case msgid::LobbyChatMode:
      chatMode_ = static_cast<LobbyChatMode*>(record)->mode;
      break;
    case msgid::LobbyStatsPage:
      showStatsPage(text(static_cast<LobbyStatsPage*>(record)->f2));
      break;
    case msgid::LobbyLinkStatus:
      onLinkStatus(static_cast<LobbyLinkStatus*>(record)->up != 0);
      break;
    case msgid::LobbyGroupMemberChange: {
      auto const& change = *static_cast<LobbyGroupMemberChange*>(record);
      if (window_)
        window_->addGroupChatLine("SYSTEM", std::string(text(change.userName)) +
                                                (change.joined ? " has joined your group." : " has left your group."));
      break;
    }
    case msgid::LobbyPlayerUpdate: {
      auto const& update = *static_cast<LobbyPlayerUpdate*>(record);
      if (!window_) break;
      for (int32_t e = 0; e < update.count; ++e) {
        LobbyPlayerUpdateEntry const& entry = update.entries[e];
        // Only entries marked "~" change the player list; the others are skipped whole.
        if (strcasecmp(text(entry.f2), "~") != 0) continue;
        for (int32_t n = 0; n < entry.itemCount; ++n) {
          LobbyPlayerUpdateItem const& item = entry.items[n];
          // Codes 0 and 2 add the player and 4 removes them; any other code leaves the list alone.
          if (item.code == 0 || item.code == 2) window_->addPlayer(text(item.name), nextListItem_++);
          else if (item.code == 4) window_->removePlayer(text(item.name));
        }
      }
      break;
    }
    case msgid::LobbyGameList:
      onGameList(record);
      break;
    default:
      break;
  }
  return true;
}

// The lobby server lists the others; the player sees their own name among
// them and a word of welcome at the top of the lobby chat, once: a player
// back from a game has it among the lines kept.
void Client::greetPlayer() {
  // Uses window_ unchecked: the caller must have made sure there is a window.
  window_->addPlayer(userName_, nextListItem_++);
  // Reading the flag also clears it, so it holds back one welcome only.
  if (std::exchange(welcomeKept_, false)) return;
  addLobbyLine("", "Welcome to Kestovar, " + userName_ + "! Pick a game on the right to play, or say hello here.",
               false, true);
}

// The server's confirmation challenge: a code keyed with the player's
// password, answered at once or after the player typed a text.
void Client::onChallenge(void const* record) {
  auto const& challenge = *static_cast<LobbyConfirmResult const*>(record);
  // The code is taken in before anything is asked, because sendConfirmation collects the result
  // from confirmation_ whether it runs now or after the dialog.
  confirmation_.take(challenge.code, challenge.count, password_);
  if (!challenge.ask) return sendConfirmation("");
  // A newer challenge replaces the dialog of an older one, whose code confirmation_ no longer
  // holds.
  if (getConfirmation* open = openDialog<getConfirmation>()) delete open;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new getConfirmation(*archive, &dialogOwner_, text(challenge.text));
}

void Client::sendConfirmation(std::string const& typed) {
  // Kept in a local because the record below only points at the bytes; they must outlive the send.
  std::vector<uint8_t> code = confirmation_.release();
  LobbyConfirmCode answer{typed.c_str(), uint16_t(code.size()), code.data()};
  sendToLobby(msgid::LobbyConfirmCode, &answer);
}

// The lobby server hands the player to another server by name: after a
// seat was taken, or once otherwise; the same connection connects there.
void Client::reconnectByName(std::string const& server, Connection3* conn, unsigned long routingId) {
  // The group is left even when the checks below end the call without a reconnect.
  setGroupState(0);
  // A taken seat allows one more reconnect whatever happened before. Without one, the first call
  // goes through and sets reconnectedByName_, and later calls stop here.
  if (seatTaken_) seatTaken_ = false;
  else if (reconnectedByName_) return;
  if (!conn || conn != connection_) return;
  conn->disconnect(routingId);
  showConnectingPicture();
  if (window_) window_->clearLobbyContents();
  // Name and password are set between the disconnect and the connect, so the new login carries
  // them.
  conn->setUserName(userName_.c_str());
  conn->setPassword(connectionPassword_.c_str());
  keepReservation(false);
  conn->connect(server.c_str(), this, factory_.get(), this, Connection3::connDefault, 0);
  if (window_) window_->setControlsEnabled(false, 0, false);
  // Set only once the connect was issued, so a call turned away above does not use up the single
  // reconnect.
  reconnectedByName_ = true;
}

// The lobby server moves the player to the online games at a new
// location. Without the online networking library the player stays here
// and is told why.
void Client::switchToOnline(std::string const& host, std::string const& port) {
  if (!shell().onlinePossible) return showText(onlineTexts::cannotSwitch(host));
  // The target is stored before connect(true) is called. If that fails, the player is told and the
  // login starts over.
  shell().pendingServer = serverLocation{host, port, ""};
  if (connect(true)) return;
  showText(onlineTexts::cannotSwitch(host));
  changePlayer();
}

void Client::onLinkStatus(bool up) {
  if (up) {
    hideConnectingPicture();
    if (!window_) return;
    // Brings back the controls for the group state the player had; the loss of the link did not
    // reset it.
    window_->setControlsEnabled(true, groupState_, leader_);
    window_->enableMenuButtons(true);
    window_->setLocked(false);
    return;
  }
  showConnectingPicture();
  showText("We've lost connection to the Lobby Server. Attempting reconnect...");
  if (!window_) return;
  window_->setControlsEnabled(false, 0, false);
  window_->enableMenuButtons(false);
  window_->setLocked(true);
}

// The order of the checks decides the answer: practice wins over any location, and an empty
// location means not found. Those cases and "@" only show a text. A player in another lobby or at
// a game goes to showFoundPlayer together with the name.
void Client::onFindAnswer(std::string const& name, std::string const& location, bool practice) {
  std::string quoted = "Player \"" + name + "\"";
  if (practice) return showText(quoted + " is at a practice game and can't be joined.");
  if (location.empty()) return showText(quoted + " was not found on the system.");
  if (location[0] == '@') return showText(quoted + " is in this lobby.");
  std::string message;
  if (strcasestr(location.c_str(), "hallhost")) {
    message = quoted + " is in another lobby.";
  } else {
    // Starts as the server's raw location, which stays in the message when no visible game has
    // that server name.
    std::string where = location;
    for (lobbyGame const& game : games_)
      if (!game.hidden && strcasecmp(game.serverName.c_str(), location.c_str()) == 0) {
        where = game.title;
        break;
      }
    message = quoted + " is playing " + where + ".";
  }
  showFoundPlayer(message, name);
}

// ------------------------------------------------------------ the game table

bool Client::makeGameButton(lobbyGame const& game, int n, captionFont const& captions) {
  // Hidden games never take the labelled picture, even when they have a label.
  bool labelled = !game.hidden && !game.label.empty();
  auto [archiveName, first] =
      labelled ? std::pair<std::string, int>{kLabelledButtons, kLabelledButtonPicture}
               : mapGameButtonArt(game.buttonSuitcase, game.buttonIndex);
  std::unique_ptr<qSh::qSuitCase> archive = openLobbyArchive(archiveName.c_str());
  if (!archive) {
    // The game is listed from the next table on, once its archive is in.
    downloads_.downloadButtonArchive(archiveName);
    return false;
  }
  qSh::qBitmap* pictures[3] = {};
  for (int state = 0; state < 3; ++state) {
    // A labelled game loads the same picture for all three states; others load consecutive ones,
    // so a first picture of 3 gives 3, 4 and 5.
    qSh::qBitmap* loaded = loadPicture(archive.get(), labelled ? first : first + state);
    if (loaded && labelled) {
      // Each state gets a copy of its own to draw the caption on.
      qSh::qBitmap* copy = qSh::qBitmap::create(*loaded, true);
      // The loaded picture is released even if the copy failed; the state is then without a
      // picture and the button falls back to text.
      loaded->release();
      loaded = copy;
      if (loaded) captions.draw(game.title, *loaded, state);
    }
    pictures[state] = loaded;
  }
  unsigned long id = lobbyControls::kGameButtonBase + n;
  // The limit keeps the sum within a short: at most 1000 + 20000 = 21000.
  short priority = short(1000 + std::min(n, 20000));
  qSh::qRect<short> rect = gameButtonRect(n);
  qSh::qPushButton* button;
  // One missing picture is enough to fall back to a plain button with the title, at the grid's own
  // size of 48. With all three, the button takes the size of the first, and the third also serves
  // as the fourth state.
  if (pictures[0] && pictures[1] && pictures[2]) {
    rect = qSh::qRect<short>(rect.getPos(), pictures[0]->getSize());
    button = new qSh::qPushButton(id, qSh::qApp::display, priority, rect, 0, *pictures[0],
                                  *pictures[1], *pictures[2], *pictures[2]);
  } else {
    button = new qSh::qPushButton(id, qSh::qApp::display, priority, rect,
                                  game.title.c_str(), 0, qSh::qColorSpec(0xFFFFFFFFu), nullptr);
  }
  // Drops the references held here, after the button was built from them.
  for (qSh::qBitmap* picture : pictures)
    if (picture) picture->release();
  window_->addGameButton(button, int(game.index), game.label);
  std::filesystem::path folder = packageFolder(game.packageName);
  std::optional<std::string> help = readPackageHelp(folder, game.packageName),
                             helpName = readPackageHelpName(folder, game.packageName);
  // A help topic needs both the file and its name; a package with only one of them gets none.
  if (help && helpName) window_->addHelpTopic(*helpName, *help);
  return true;
}

// Rebuilds the table and the window's contents from the server's list, then may go straight into a
// game: the only visible one, or else the one named in gameName_. Positions in games_ change their
// meaning with each new table.
bool Client::onGameList(void const* record) {
  auto const& list = *static_cast<LobbyGameList const*>(record);
  hideConnectingPicture();
  if (window_) {
    window_->clearLobbyContents();
    window_->setControlsEnabled(true, groupState_, leader_);
  }
  games_.clear();
  hasGameTable_ = true;
  for (uint16_t i = 0; i < list.count; ++i) {
    gameDefinition const& g = list.games[i];
    // The values follow the order of lobbyGame's fields. Several neighbours are strings, so a swap
    // would compile unnoticed.
    games_.push_back({g.index, text(g.serverName), text(g.moduleName), g.minVersion, g.version, text(g.packageName),
                      text(g.title), text(g.buttonSuitcase), text(g.label), int32_t(g.buttonIndex), g.hidden});
  }
  // Only a game the player has a button for counts as visible: one whose
  // button archive is still being fetched is not on offer yet.
  std::optional<int> onlyVisible;
  visibleGames_ = 0;
  if (window_) {
    captionFont captions;
    // Games past the limit stay in games_ but get no button and do not count as visible.
    for (std::size_t n = 0; n < games_.size() && n < lobbyControls::kMaxGameEntries; ++n)
      if (makeGameButton(games_[n], int(n), captions) && !games_[n].hidden) {
        ++visibleGames_;
        onlyVisible = int(n);
      }
    window_->addGameButton(nullptr, 0, "");
    greetPlayer();
  }
  hideLoggingInPicture();
  // The count only grows while there is a window, so window_ and onlyVisible are both set here.
  if (visibleGames_ == 1) {
    window_->hideForGame();
    goToGame(uint32_t(*onlyVisible), games_[*onlyVisible].label);
    return false;
  }
  if (gameName_) {
    std::string wanted = *gameName_;
    // Cleared before the search, so the wish is tried against one table only, found or not.
    gameName_.reset();
    for (std::size_t n = 0; n < games_.size(); ++n)
      if (!games_[n].hidden && strcasecmp(games_[n].title.c_str(), wanted.c_str()) == 0) {
        if (window_) window_->hideForGame();
        goToGame(uint32_t(n), games_[n].label);
        break;
      }
    return false;
  }
  if (directStart_ && window_) window_->hideForGame();
  return false;
}

// Returns false only for a position outside the table or a hidden game. Without a connection or a
// table it returns true and sends nothing, but requestedGame_ is already noted.
bool Client::goToGame(uint32_t index, std::string const& label) {
  requestedGame_ = int(index);
  if (!connection_) return true;
  noteUserActivity();
  gameLabel_ = label;
  if (!hasGameTable_) return true;
  if (index >= games_.size() || games_[index].hidden) return false;
  // The lobby server takes the label as the game's options; a game without
  // one names its package instead.
  lobbyGame const& game = games_[index];
  std::string options = label.empty() ? game.packageName : label;
  uint32_t installed = 0;
  // Besides answering, this fills `installed` for the request and notes the update that
  // updateThenRequest fetches.
  bool update = downloads_.packageNeedsUpdate(game, installed);
  if (window_) window_->setLocked(true);
  if (!update) {
    sendGameRequest({index, options, installed});
    return true;
  }
  // The request goes out once the update is installed, naming the version
  // the update brings.
  downloads_.updateThenRequest(index, options);
  return true;
}

void Client::sendGameRequest(gameRequest const& request) {
  LobbyGoToGameRequest record{request.index, request.options.c_str(), request.version};
  sendToLobby(msgid::LobbyGoToGameRequest, &record);
}

// Handles both the server's answer to a request and its own order to go to a game. Both are read
// as LobbyGoToGame, so the two records must share that layout.
void Client::onGameServer(int id, void const* record) {
  auto const& go = *static_cast<LobbyGoToGame const*>(record);
  int32_t route = go.routeValue;
  int64_t index;
  // A route above 100000 carries the position plus 100000: 100003 means game 3. Exactly 100000
  // counts only if game 0 was requested. A smaller route is a plain position, taken only from
  // LobbyGoToGame. The 64-bit arithmetic keeps the subtraction from overflowing.
  if (route > 100000 || int64_t(route) - 100000 == requestedGame_) index = int64_t(route) - 100000;
  else if (id == msgid::LobbyGoToGame) index = route;
  else return;
  // Without a table there is no package to check, so the names in the message are used as they
  // are.
  if (!hasGameTable_) return startGame(text(go.gameModuleName), text(go.gameServerName));
  if (index < 0 || index >= int64_t(games_.size())) return;
  lobbyGame const& game = games_[std::size_t(index)];
  chosenTitle_ = game.title;
  // A label set by goToGame is kept; the table's is only the fallback.
  if (gameLabel_.empty()) gameLabel_ = game.label;
  uint32_t installed = 0;
  // The module comes from the table, but the server name from the message.
  if (!downloads_.packageNeedsUpdate(game, installed)) return startGame(game.moduleName, text(go.gameServerName));
  // The game starts once the update is installed.
  downloads_.updateThenStart(text(go.gameServerName), game);
}

}  // namespace lobbyClientNS
