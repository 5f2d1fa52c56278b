// The lobby program: logs the player in, keeps the connection to the lobby
// server and hosts the game.
//
//   lobby [/u=NAME] [/p=PASSWORD] [/s | /o] [/g=GAME] [/x=N /y=N] [/q] ...
//   lobby ARGUMENT-FILE
//
// The switches are those of commandLine.h.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "commandLine.h"
#include "shell.h"
#include "sysIFace.h"
#include "toolUsage.h"

// The window system's libraries that SDL2 loads keep a few blocks for the
// life of the process; sanitizer builds of the program do not report them.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n"
         "leak:libpulse.so\n"
         "leak:_dl_map_object_deps\n";
}

// The leak check at the exit of a sanitizer build walks the thread-local
// blocks it recorded for the libraries opened at run time; a library the
// window system's or sound's code closed again leaves a stale record that
// now and then (by where the freed memory lies) crashes the check and ends
// a clean exit with an abort. The thread-local blocks go unrecorded.
extern "C" char const* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

constexpr char kUsage[] =
    "usage: lobby [SWITCHES]\n"
    "       lobby ARGUMENT-FILE   (a file of switches in the settings, data or program folder)\n"
    "Opens the lobby in a window: the login, the lobby window and the games.\n"
    "  /u=NAME      the user name (with /s or /o: logs in at once)\n"
    "  /p=PASSWORD  the password of an online login\n"
    "  /s           plays stand-alone: the lobby and game servers run in the program\n"
    "  /o           plays online\n"
    "  /g=GAME      starts the game of that title once logged in\n"
    "  /x=N /y=N    places the window at N, N\n"
    "  /q           quiet: no splash before the login\n"
    "  /v=HOST      the lobby server's host for online play\n"
    "  /t=PORT      the lobby server's port for online play\n"
    "  /r=TEXT      a reservation to take up at the login\n"
    "  /k=TEXT /m=TEXT  texts the login carries to the lobby server\n"
    "  /aim /aol /mce   instant-messenger, AOL and media-centre modes\n"
    "  --help       prints this and exits\n"
    "A value holding blanks goes in double quotes: /g=\"Vantrel Slots\".\n"
    "The lobby needs a display (DISPLAY or WAYLAND_DISPLAY); without one, or when it cannot be opened, it says\n"
    "so and exits with status 1.\n";

// Why the lobby will run without a window, or nothing when a display is
// named: without one the framework runs its headless backend, where no one
// can see or work the lobby. A named display that cannot be reached ends
// the start with the framework's reason (runLobby).
std::optional<std::string> whyNoWindow() {
  if (!qSh::sysIFace::headlessChosen()) return std::nullopt;
  char const* backend = std::getenv("KESTOVAR_BACKEND");
  return backend && std::strcmp(backend, "headless") == 0
             ? "KESTOVAR_BACKEND=headless leaves the lobby without a window"
             : "no display to open the lobby's window on (DISPLAY and WAYLAND_DISPLAY are not set)";
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (std::optional<std::string> why = whyNoWindow()) {
    std::fprintf(stderr, "lobby: %s\n", why->c_str());
    return 1;
  }
  return lobbyClientNS::runLobby(lobbyClientNS::joinArguments(argc, argv));
}
