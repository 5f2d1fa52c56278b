// What the lobby window's commands and the server's questions open: the
// lobby's dialogs, and the answers they send.
#include <algorithm>

#include "chatText.h"
#include "lobbyClient.h"
#include "lobbyControls.h"
#include "lobbyDialogs.h"
#include "messageRecords.h"
#include "qSuitCase.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

dlProgress* Client::downloadDialog() const { return openDialog<dlProgress>(); }

// The text pointer is handed to the dialog as it came, null included. The dialog's cancel callback
// captures this object and ends the transfer through downloads_.
void Client::openDownloadDialog(std::string const* text) {
  // The archive lives only until the end of this if statement, so the dialog can use the reference
  // only while it is being constructed. Without an archive no dialog opens.
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new dlProgress(0, &dialogOwner_, [this] { downloads_.cancelDownload(); }, *archive, text);
}

void Client::showCreateGroup() {
  // The namespace qualifier is needed: inside Client the plain name createGroup finds the member
  // function that sends the request, not the dialog class.
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new lobbyClientNS::createGroup(*archive, &dialogOwner_);
}

// There is no check for a dialog already open, so requests from two users construct two dialogs,
// each with its own user and group.
void Client::showJoinRequest(std::string const& group, std::string const& user) {
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new askJoinGroup(user, *archive, &dialogOwner_, user, group);
}

void Client::showFindPlayer(bool join) {
  // An open dialog is kept as it is; the join value of this call is then ignored.
  if (openDialog<findUserDlg>()) return;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) new findUserDlg(join, *archive, &dialogOwner_);
}

void Client::showFoundPlayer(std::string const& message, std::string const& name) {
  std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase();
  // The message still reaches the player as plain text when the dialog can't be built; the
  // separate name is dropped.
  if (!archive) return showText(message);
  new foundUserDlg(*archive, &dialogOwner_, &message, &name);
}

void Client::showPlayerList(std::string const& text) {
  // An open list is refilled rather than joined by a second one.
  listPlayersDlg* list = openDialog<listPlayersDlg>();
  if (!list) {
    std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase();
    if (!archive) return;
    list = new listPlayersDlg(*archive, &dialogOwner_);
  }
  list->fillPlayerList(text);
}

void Client::showAboutBox() {
  // Noted before the early return, so asking again while the box is open still counts as activity.
  noteUserActivity();
  if (openDialog<aboutBox>()) return;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) new aboutBox(*archive, &dialogOwner_);
}

void Client::showChatPrefs(chatPrefOptions const& options) {
  if (openDialog<chatPref>()) return;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) new chatPref(*archive, &dialogOwner_, options);
}

void Client::showLobbyHelp(std::string const& file, int topic) {
  std::string path = file.empty() ? helpDialog::kLobbyHelp : file;
  if (helpDialog* open = openDialog<helpDialog>()) return open->openHelpFile(path, topic);
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new helpDialog(path, *archive, &dialogOwner_, topic);
}

void Client::showDisplaySettings() {
  if (openDialog<setDisplay>()) return;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) new setDisplay(&dialogOwner_, *archive);
}

void Client::showStats(std::string const& game, std::string const& player) {
  // With no player named, ask for one and pass the game along; no statistics are fetched in this
  // call.
  if (player.empty()) {
    if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
      new statsGetNameDlg(*archive, &dialogOwner_, game);
    return;
  }
  // The dialog has to exist before the page is requested, because showStatsPage drops a page that
  // finds no dialog open.
  statsDialog* dialog = openDialog<statsDialog>();
  if (!dialog)
    if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
      dialog = new statsDialog(*archive, &dialogOwner_);
  if (!dialog) return;
  if (!statisticsSite().empty()) return downloadStatistics(game, player);
  // The statistics site belongs to the online lobby: the stand-alone lobby
  // says so in the page instead of waiting for one.
  std::string page = "<html>\n<body>\n<p><b>" + escapeHtml(player) + "</b> at " +
                     escapeHtml(game.empty() ? "Overall" : game) +
                     "</p>\n<p>Statistics are kept by the online lobby. Play online to see yours here.</p>\n"
                     "</body>\n</html>";
  dialog->showStatsPage(&page);
}

void Client::showStatsPage(std::string const& page) {
  if (statsDialog* dialog = openDialog<statsDialog>()) dialog->showStatsPage(&page);
}

void Client::createGroup(std::string const& name, bool isPrivate, int capacity) {
  // The capacity is clamped while still an int, before narrowing: 1 becomes 2, and 65537 becomes
  // 100 instead of wrapping to 1.
  LobbyCreateGroup group{name.c_str(), uint16_t(isPrivate), 0, uint16_t(std::clamp(capacity, 2, 100))};
  sendToLobby(msgid::LobbyCreateGroup, &group);
}

void Client::answerJoinRequest(std::string const& group, std::string const& user, bool yes) {
  LobbyJoinAnswer answer{group.c_str(), user.c_str(), yes};
  sendToLobby(msgid::LobbyJoinAnswer, &answer);
}

void Client::joinPlayer(std::string const& name, bool join, bool observe) {
  if (join) {
    gameLabel_.clear();
    // Set before sending, and it stays set even if there is no connection and sendToLobby sends
    // nothing.
    seatTaken_ = true;
    LobbyTakeSeat seat{name.c_str(), observe};
    sendToLobby(msgid::LobbyTakeSeat, &seat);
  } else {
    // Declining carries only the name: observe is ignored, and the label and seat flag stay
    // unchanged.
    LobbyDeclineSeat find{name.c_str()};
    sendToLobby(msgid::LobbyDeclineSeat, &find);
  }
}

void Client::sendChatMode(int mode) {
  // Stored first, so chatMode() reports the new mode even when nothing could be sent.
  chatMode_ = mode;
  LobbyChatMode chat{mode};
  sendToLobby(msgid::LobbyChatMode, &chat);
}

}  // namespace lobbyClientNS
