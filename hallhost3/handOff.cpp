// The go-to-game request: the lobby server asks the game's server to seat
// the player (and a leader's whole group) and passes the answer on.

#include <strings.h>

#include "gameConnection.h"
#include "qTimer.h"
#include "screenNames.h"
#include "seatRequest.h"
#include "server.h"

namespace hallhostNS {

namespace {

constexpr uint32_t kGoToGameIntervalMs = 5000;

const char* text(const char* s) { return s ? s : ""; }

uint32_t nextRequestKey() {
  uint32_t key = module().requestKeyCounter;
  if (++module().requestKeyCounter == 0) module().requestKeyCounter = 1;
  return key;
}

LobbyUserInfoPlayer entryOf(userDataQueue const* user) {
  return seatEntry(user->userName().c_str(), user->chatMode, user->address().c_str());
}

}  // namespace

void Server::goToGame(userDataQueue* user, LobbyGoToGameRequest const& request) {
  const char* packageName = text(request.packageName);
  if (!*packageName) {
    sendTextToUser(user, "~!$Error: can't go to a game because you haven't set any options.");
    return;
  }
  // A hidden entry heads a list of games in the lobby and is no game of
  // its own; the client never asks for one.
  if (request.gameIndex >= games_.size() || games_[request.gameIndex].hidden) {
    sendTextToUser(user, "~!$Error: Invalid option for this game.");
    return;
  }
  gameEntry const& game = games_[request.gameIndex];
  // The client names the package version it has; one older than the game
  // needs is to be updated before the game is handed out.
  if (request.packageVersion < game.minVersion) {
    sendTextToUser(user, gameNotInstalledText(game.title));
    return;
  }
  uint32_t requestKey = nextRequestKey();

  auto* group = static_cast<groupDataQueue*>(user->group());
  bool leads = group && groupLeader(group) == user;
  std::vector<LobbyUserInfoPlayer> players;
  if (leads) {
    for (userQueue* member : group->members()) players.push_back(entryOf(static_cast<userDataQueue*>(member)));
  } else {
    // A member who goes on alone leaves the group first.
    if (group) leaveLobbyGroup(user);
    players.push_back(entryOf(user));
  }

  uint32_t now = qSh::qTimer::getCurTime();
  if (user->hasGoneToGame && now - user->lastGoToGameTime <= kGoToGameIntervalMs) return;
  user->hasGoneToGame = true;
  user->lastGoToGameTime = now;

  std::string lobbyName = VurozirIvo::resolveServerName("hallhost3");
  LobbyUserInfo seat = seatRequest(requestKey, players,
                                   {.packageName = packageName,
                                    .gameIndex = request.gameIndex,
                                    .lobbyGroupName = leads ? group->name().c_str() : "",
                                    .privateGame = privateGames_ || (leads && group->isPrivate()),
                                    .lobbyName = lobbyName.c_str()});

  for (auto const& existing : gameConnections_) {
    if (strcasecmp(existing->serverName().c_str(), game.serverName.c_str()) == 0) {
      existing->sendRequest(seat);
      return;
    }
  }
  gameConnections_.push_back(std::make_unique<gameConnection>(*this, game.serverName, game.moduleName, game.title,
                                                              int32_t(request.gameIndex), seat));
}

void Server::expireGameRequests(uint32_t now) {
  for (auto const& connection : gameConnections_) connection->expireGameRequests(now);
}

}  // namespace hallhostNS
