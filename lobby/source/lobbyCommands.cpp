// What the lobby window's commands and the server's questions open: the
// lobby's dialogs.
#include "lobbyClient.h"
#include "lobbyControls.h"

namespace lobbyClientNS {

void Client::showCreateGroup() {}
void Client::showLobbyHelp(std::string const&) {}
void Client::showAboutBox() {}
void Client::showDisplaySettings() {}
void Client::showChatPrefs() {}
void Client::showFindPlayer(bool) {}
void Client::showStats(std::string const&, std::string const&) {}
void Client::showJoinRequest(std::string const&, std::string const&) {}
void Client::showPlayerList(std::string const&) {}
void Client::showFoundPlayer(std::string const& message, std::string const&) { showText(message); }
void Client::showStatsPage(std::string const&) {}

}  // namespace lobbyClientNS
