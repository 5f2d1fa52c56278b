#pragma once
// The seat request (message 422, LobbyUserInfo) with which the lobby server
// has a game server seat players before it sends them there, and the login
// of the lobby server's connection to a game server. The lobby server and
// the test game host, which plays the lobby's part, build both alike.

#include <cstdint>
#include <vector>

#include "messageRecords.h"

namespace hallhostNS {

// The user name of the lobby server's connection to a game server, and the
// connection password both servers take when their settings name none.
inline constexpr char kLobbyConnectionUser[] = "#Lobby";
inline constexpr char kDefaultConnectionPassword[] = "RizoDive";
// How long the lobby server waits for the game server's answer to a seat
// request before it tells the players the game failed.
inline constexpr uint32_t kSeatAnswerWaitMs = 10000;

// A player's entry: the user's name, chat mode and address text
// ("localhost" for a logged-in user).
LobbyUserInfoPlayer seatEntry(char const* userName, uint16_t chatMode, char const* address);

// What the request says of the game the players go to.
struct SeatedGame {
  char const* packageName;     // the package name of the go-to-game request
  uint32_t gameIndex;          // its game index
  char const* lobbyGroupName;  // the group's name when its leader goes; else empty
  bool privateGame;
  char const* lobbyName;  // the lobby server's own name
};

// The request seating the players; it points into players and the texts,
// which the caller keeps while the request is used.
LobbyUserInfo seatRequest(uint32_t requestKey, std::vector<LobbyUserInfoPlayer>& players, SeatedGame const& game);

}  // namespace hallhostNS
