// The lobby's start as the player meets it, ended at the first frame that
// shows the login dialog: the program's own start-up (application,
// settings, display, installation check, command line) and main loop until
// the dialog is built, then one update of the display. The splash, which
// waits seven seconds for the player, is left out (/q).

#include <unistd.h>

#include "login.h"
#include "qApp.h"
#include "qDisplay.h"
#include "shell.h"

int main() {
  lobbyClientNS::startLobby("/q");
  while (!lobbyClientNS::checkOnline::open())
    if (!qSh::qApp::app->handleEvent()) return 1;
  qSh::qApp::display->update();
  // The dialog is on the screen: the time to measure ends here.
  _exit(0);
}
