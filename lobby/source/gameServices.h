#pragma once
// The lobby's services in the game entry record: the dialogs a game may
// open, its display mode, its reservation and next server, its status and
// its start error. The game's callbacks carry no context, so they reach
// the lobby connection object the shell keeps (shell().client); with none
// they do nothing.

#include "gameInfo.h"

namespace lobbyClientNS {

// An entry record with the services filled in and nothing else.
gameInfo lobbyGameServices();

}  // namespace lobbyClientNS
