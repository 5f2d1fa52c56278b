#pragma once
// The lobby program's shell: the start-up order, the handler of the
// framework's system events, the installation check, the display and sound
// settings, the quit and the shut-down order. One shell per process, as
// the program has one application object.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chatText.h"
#include "commandLine.h"
#include "lobbyControls.h"
#include "panelFrames.h"
#include "qDisplay.h"
#include "qEvent.h"

namespace qSh {
class qModule;
class qSuitCase;
}

namespace lobbyClientNS {

class Client;
class myDownloadListener;
class splashScreen;

// System events the shell posts to itself beside the framework's.
enum shellEvent : int32_t {
  evInstallationCheck = 0,  // dispatched at once when the display is open
  evQuit = 2,               // the same number as the framework's close request
  evAbout = 3,
  evCommandLine = 8,        // data: the command line (a string kept by the application)
  evParseSwitches = 9,
};

// The shell's event handler: start-up steps, quit, layout.
class myEvHandler : public qSh::qEvHandler {
 public:
  bool onSysEvent(qSh::qSysEvent const& event) override;
  bool onCtlEvent(qSh::qCtlEvent const& event) override;
  // A key let go while the splash shows takes the splash away; the key is
  // never consumed.
  bool onKbdEvent(qSh::qKbdEvent const& event) override;
};

// Confirms a display mode the player has not accepted before; without an
// answer the old mode comes back after ten seconds.
class myRezConfirm : public qSh::qRezConfirm {
 public:
  void confirm(int newRez, int oldMode, int oldRez) override;
};

// The program-wide state of the shell.
// Where the next online connection goes: a name server's host and port,
// and the text the login then carries (the server's or a game's request).
struct serverLocation {
  std::string host, port, migrationText;
};

// The chat panes' lines and the input lines' recall of the lobby window a
// game replaced: the same player's next lobby window has them again.
struct chatAcrossGame {
  std::string user;
  std::vector<chatLine> lobby, group;
  inputHistory lobbyRecall, groupRecall;
};

struct shellState {
  std::unique_ptr<myEvHandler> handler;
  Client* client = nullptr;  // the one lobby connection object
  bool quiet = false;
  bool startBlocked = false;
  bool switchesParsed = false;
  bool mainStartDone = false;
  bool quitting = false;
  std::string commandLineText;
  commandLineValues args;
  bool standAlonePossible = false, onlinePossible = false;
  bool restartPending = false;  // a lobby connection object is being replaced
  std::optional<chatAcrossGame> chatKept;
  std::optional<serverLocation> pendingServer;
  // An online connect failed: the next online login first fetches fresh
  // server locations (the lobby host and port of args).
  bool downloadLocations = false;
  std::unique_ptr<myDownloadListener> locationDownload;
  // The splash animations the Lobby folders hold (one name, case-blind, at
  // most kMaxSplashFiles) and the splash on show.
  static constexpr std::size_t kMaxSplashFiles = 10;
  std::vector<std::string> splashFiles;
  splashScreen* splash = nullptr;
  // The background of the login, from the main start until the login.
  std::unique_ptr<loginBackdrop> loginBackground;
  // The fallback module "qDefault", loaded after a login's first connect
  // when it is installed; null when it is not.
  qSh::qModule* fallback = nullptr;
};
shellState& shell();
// Keeps the lobby connection object (null: none).
void setClient(Client* client);

// The installation check: stand-alone play needs the modules "hallhost3"
// and "wirlo", online play "wirloOL". Shows the fatal text (or quits) when
// neither is installed.
bool checkInstallation(bool& standAlone, bool& online);

// Finishes the updates an updater left pending ("ren*.ren" files) in the
// Lobby folders of the settings, the user's data and the installation, in
// that order, and lists the splash animations they hold. A failure is
// shown, blocks the start (no login follows) and ends the walk.
void applyPendingUpdates();

// Takes the splash away; the main start follows unless the program is
// quitting or has started it already.
void removeSplash();

// The lobby's dialog archive (the program's resource 101), or null.
std::unique_ptr<qSh::qSuitCase> lobbyDialogSuitcase();
// A system message dialog with the text; nothing without the dialog archive.
void showShellMessage(std::string const& text);

// Saves the window's place, ends the lobby connection object and the
// shell's handler.
void quitLobby();

// The start-up up to the event loop: the application, the settings, the
// display and sound, the installation check and the queued command line.
// The command line is the one string of the program's arguments.
void startLobby(std::string const& commandLine);
// Everything after the event loop, down to the application's end.
void finishLobby();
// startLobby, the event loop, finishLobby; errors reach the player in the
// fatal message box. Returns the program's exit status. The loop runs
// the application's passes, or the given pass (a test's, which drives the
// clock) until it returns false.
int runLobby(std::string const& commandLine, bool (*pass)() = nullptr);

// The settings in [Lobby] of the program's preference file.
namespace settings {
inline constexpr char kSection[] = "Lobby";
}

}  // namespace lobbyClientNS
