#include "gameServices.h"

#include "lobbyClient.h"
#include "qApp.h"
#include "qDisplay.h"
#include "reservations.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr int kLargestServiceSizeCode = 32;

// The lobby connection object the services act for; null while there is
// none.
Client* lobby() { return shell().client; }

// A size code out of range is brought into it; one in range that is not a
// single size (3, say) changes nothing.
void setDisplayModeService(int screenMode, int sizeCode) {
  if (sizeCode <= 0) sizeCode = 1;
  if (sizeCode > kLargestServiceSizeCode) sizeCode = kLargestServiceSizeCode;
  if ((sizeCode & (sizeCode - 1)) != 0 || !qSh::qApp::display) return;
  qSh::qApp::display->setDisplayMode(screenMode, sizeCode, false);
}

// The dialogs a game may open through its record. Each asks for the lobby
// connection object and opens at most one dialog of its kind; "hide"
// closes it. The result tells whether one is open afterwards.
int showDisplayDialogService(bool show) {
  Client* c = lobby();
  if (!c) return 0;
  if (show) c->showDisplaySettings();
  else c->closeDialog<setDisplay>();
  return c->openDialog<setDisplay>() != nullptr;
}

// The game's own display dialog is the same one.
bool showGameDisplayDialogService(bool show) { return showDisplayDialogService(show) != 0; }

void showChatPrefsDialog(bool show, chatPrefOptions const& options) {
  Client* c = lobby();
  if (!c) return;
  if (show) c->showChatPrefs(options);
  else c->closeDialog<chatPref>();
}

void showChatPrefsService(bool show, bool showObserver, bool observer, gameInfo::chatPrefsCallback callback) {
  showChatPrefsDialog(show, {callback, nullptr, showObserver, observer, false, false});
}

void showChatPrefsExService(bool show, bool showObserver, bool observer, bool showTable, bool table,
                            gameInfo::chatPrefsExCallback callback) {
  showChatPrefsDialog(show, {nullptr, callback, showObserver, observer, showTable, table});
}

int showHelpService(bool show, char const* file, int topic) {
  Client* c = lobby();
  if (!c) return 0;
  if (show) c->showLobbyHelp(file ? file : "", topic);
  else c->closeDialog<helpDialog>();
  return c->openDialog<helpDialog>() != nullptr;
}

void showStatsService(bool show, char const* player, char const* game) {
  Client* c = lobby();
  if (!c) return;
  if (!show) return c->closeDialog<statsDialog>();
  c->showStats(game && *game ? game : c->chosenTitle(), player && *player ? player : c->userName());
}

void requestQuitService() {
  qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evQuit), nullptr));
}

void setStartErrorService(char const* text) {
  if (Client* c = lobby()) c->setStartError(text);
}

bool getDisplayBoundsService(qSh::qRect<short>* out) {
  if (out && qSh::qApp::display)
    *out = qSh::qRect<short>(qSh::qApp::display->getPosition(), qSh::qApp::display->getSize());
  return false;
}

bool setGameStatusService(int value) {
  Client* c = lobby();
  return c && c->setGameStatus(value);
}

// Releases a game module one millisecond after its game ended: the game's
// own code was still running when it said so.
void saveReservationService(char const* text) {
  if (Client* c = lobby()) saveReservation(text ? text : "", c->userName());
}

void clearReservationService() {
  if (Client* c = lobby()) forgetReservation(c->userName(), true);
}

// The game names the server the lobby moves to once the game ends.
void setNextServerService(char const* host, char const* port, char const* text) {
  if (lobby())
    shell().pendingServer = serverLocation{host ? host : "", port ? port : "", text ? text : ""};
}

bool returnsFalse() { return false; }
void doesNothing() {}
int returnsOne() { return 1; }
int* zeroPair(int* a, int* b) {
  if (a) *a = 0;
  if (b) *b = 0;
  return a;
}

}  // namespace

gameInfo lobbyGameServices() {
  gameInfo info;
  info.setDisplayMode = setDisplayModeService;
  info.showDisplayDialog = showDisplayDialogService;
  info.showChatPrefs = showChatPrefsService;
  info.showHelp = showHelpService;
  info.requestQuit = requestQuitService;
  info.showStats = showStatsService;
  info.showChatPrefsEx = showChatPrefsExService;
  info.showGameDisplayDialog = showGameDisplayDialogService;
  info.showChatPrefsExAlt = showChatPrefsExService;
  info.showHelpAlt = showHelpService;
  info.showStatsAlt = showStatsService;
  info.setStartError = setStartErrorService;
  info.saveReservation = saveReservationService;
  info.clearReservation = clearReservationService;
  info.clearReservationAlt = clearReservationService;
  info.setNextServer = setNextServerService;
  info.stubFalseA = returnsFalse;
  info.getDisplayBounds = getDisplayBoundsService;
  info.stubFalseB = returnsFalse;
  info.setGameStatus = setGameStatusService;
  info.noopA = doesNothing;
  info.noopB = doesNothing;
  info.stubTrue = returnsOne;
  info.stubZeroPair = zeroPair;
  return info;
}

}  // namespace lobbyClientNS
