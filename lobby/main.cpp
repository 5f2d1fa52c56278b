// The lobby program: logs the player in, keeps the connection to the lobby
// server and hosts the game.
//
//   lobby [/u=NAME] [/p=PASSWORD] [/s | /o] [/g=GAME] [/x=N /y=N] [/q] ...
//   lobby ARGUMENT-FILE
//
// The switches are those of commandLine.h.

#include "commandLine.h"
#include "shell.h"

int main(int argc, char** argv) {
  return lobbyClientNS::runLobby(lobbyClientNS::joinArguments(argc, argv));
}
