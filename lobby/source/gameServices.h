#pragma once
// The lobby's services in the game entry record: the dialogs a game may
// open, its display mode, its reservation and next server, its status and
// its start error. The game's callbacks carry no context, so they reach
// the lobby connection object through the one gameServicesOwner the shell
// holds while that object lives (gameServicesTarget).

#include <string>

#include "gameInfo.h"
#include "lobbyLink.h"

namespace lobbyClientNS {

class openDialogs;

// What the game's services need of the lobby connection object: the
// dialogs they open, look for and close, the player and game they default
// to, and where the game's status and start error go.
class gameServicesOwner : public playerName, public statsOpener, public commonDialogs {
 public:
  // The lobby dialogs open for the object.
  virtual openDialogs& dialogList() = 0;
  // The title of the game last started from the table.
  virtual std::string const& chosenTitle() const = 0;
  virtual void setStartError(char const* text) = 0;
  virtual bool setGameStatus(int value) = 0;

 protected:
  ~gameServicesOwner() = default;
};

// An entry record with the services filled in and nothing else.
gameInfo lobbyGameServices();

}  // namespace lobbyClientNS
