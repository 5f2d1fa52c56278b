/*
 * Fills the records of a seat request by plain assignment: seatEntry makes one player's entry, and
 * seatRequest points at the caller's vector of them.
 */
#include "seatRequest.h"

namespace hallhostNS {

LobbyUserInfoPlayer seatEntry(char const* userName, uint16_t chatMode, char const* address) {
  return {0, userName, false, false, false, chatMode, 0, address};
}

LobbyUserInfo seatRequest(uint32_t requestKey, std::vector<LobbyUserInfoPlayer>& players, SeatedGame const& game) {
  LobbyUserInfo seat{};
  seat.requestKey = requestKey;
  seat.playerCount = uint16_t(players.size());
  seat.players = players.data();
  // Texts without a value become empty strings instead of the nulls left by the braces above.
  seat.reservationID = seat.seatWithUserName = seat.seatWithGroupName = "";
  seat.lobbyGroupName = game.lobbyGroupName;
  seat.f8 = game.packageName;
  seat.privateGame = game.privateGame;
  seat.f10 = game.gameIndex;
  seat.f11 = seat.f14 = seat.owner = "";
  seat.f16 = game.lobbyName;
  return seat;
}

}  // namespace hallhostNS
