// The lobby program: logs the player in, keeps the connection to the lobby
// server and hosts the game.
//
//   lobby [/u=NAME] [/p=PASSWORD] [/s | /o] [/g=GAME] [/x=N /y=N] [/q] ...
//   lobby ARGUMENT-FILE
//
// The switches are those of commandLine.h.

#include "commandLine.h"
#include "shell.h"

// The window system's libraries that SDL2 loads keep a few blocks for the
// life of the process; sanitizer builds of the program do not report them.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n"
         "leak:libpulse.so\n"
         "leak:_dl_map_object_deps\n";
}

int main(int argc, char** argv) {
  return lobbyClientNS::runLobby(lobbyClientNS::joinArguments(argc, argv));
}
