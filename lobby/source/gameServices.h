#pragma once
// The lobby's services in the game entry record: the dialogs a game may
// open, its display mode, its reservation and next server, its status and
// its start error. They reach the one lobby connection object the shell
// keeps.

#include "gameInfo.h"

namespace lobbyClientNS {

// An entry record with the services filled in and nothing else.
gameInfo lobbyGameServices();

}  // namespace lobbyClientNS
