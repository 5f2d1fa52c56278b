#pragma once
// The lobby's downloads: the lobby's own update package that the server
// asks for, the update a game's package needs before the game is asked for
// or started, the button archives a game table names, the statistics
// pages, the percent the server is told, and the updater that installs a
// package once it is complete (the game then waits for the updater's
// marker). They reach the lobby connection only through the downloadOwner
// they are given.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "httpDownload.h"
#include "lobbyGame.h"

namespace qSh {
class qTimer;
}

namespace lobbyClientNS {

class dlProgress;
class openDialogs;

// A game request (message 1058) that goes out once the game's package is
// up to date, naming the version the lobby then has.
struct gameRequest {
  uint32_t index;
  std::string options;
  uint32_t version;
};

// What the downloads need of the lobby connection that owns them. Each
// download step counts as the player's activity. The lobby's own update
// that did not come starts the login over (changePlayer); one being
// installed ends the program (quit). The window is held while a game waits
// for its package.
struct downloadOwner {
  // The download dialog and the statistics dialog are among them.
  openDialogs& dialogs;
  std::function<void()> noteUserActivity;
  std::function<bool()> connected;
  // Sends a record to the lobby server; nothing without a connection.
  std::function<void(int id, void const* record)> sendToLobby;
  std::function<void(std::string const&)> showText;
  std::function<void(bool locked)> lockWindow;
  std::function<void()> changePlayer;
  std::function<void()> quit;
  // The package is up to date: the request goes out, or the game starts.
  std::function<void(gameRequest const&)> sendGameRequest;
  std::function<void(std::string const& moduleName, std::string const& serverName)> startGame;
  // Opens the download dialog with the text (null: the game update's); its
  // cancel comes back to the downloads.
  std::function<void(std::string const* text)> openDownloadDialog;
};

// The folder of the lobby's own files ("Lobby" in the installation).
std::filesystem::path lobbyDataFolder();
// The "Lobby" folder that holds a package's ini file: the user data's
// (where the updater installs), the settings' or else the installation's.
std::filesystem::path packageFolder(std::string const& package);

// The statistics site ("http://host[:port]"): the online lobby's by
// default, none for the stand-alone lobby unless [Lobby] statsSite names
// one.
std::string statisticsSite(bool online);

// The downloads hear the download queue's calls themselves.
class lobbyDownloads : public downloadListener {
 public:
  // How long a game waits for the updater's marker before the player gets
  // the lobby back: an updater that failed writes none.
  static constexpr uint32_t kGameUpdateWaitMs = 120000, kGameUpdatePollMs = 100;
  static constexpr char kUpdateTimedOut[] =
      "The game's update did not finish. Please select another game or try again.";

  explicit lobbyDownloads(downloadOwner owner) : owner_(std::move(owner)) {}
  ~lobbyDownloads() override;
  lobbyDownloads(lobbyDownloads const&) = delete;
  lobbyDownloads& operator=(lobbyDownloads const&) = delete;

  // Stops every download and the wait for an updater: no call reaches the
  // owner from here on.
  void stop();

  // Fetches a package the server named (a plain name only).
  void downloadPackage(std::string const& name);
  // A game's button archive ("Lobby/NAME") the lobby lacks is fetched into
  // the Lobby folder of the user's data, once; the next game table draws
  // the button from it.
  void downloadButtonArchive(std::string const& archive);
  // Fetches the player's statistics page for the game ("Overall" when
  // none) from the site into the statistics dialog.
  void downloadStatistics(std::string const& site, std::string const& game, std::string const& player);
  // The player cancelled the running download.
  void cancelDownload();
  // Where the server says the packages are (message 1030).
  void setDownloadServer(std::string const& server) { downloadServer_ = server; }
  std::string downloadServer() override { return downloadServer_; }

  // Checks the game's package; true (and the update noted) when the
  // installed version does not fit. `installed` is what the lobby has.
  bool packageNeedsUpdate(lobbyGame const& game, uint32_t& installed);
  // The noted update is fetched; then the request goes out with the
  // version it brings, or the game starts.
  void updateThenRequest(uint32_t index, std::string const& options);
  void updateThenStart(std::string const& messageServer, lobbyGame const& game);
  // A game is waiting for its package: being fetched, or being installed.
  bool gameUpdatePending() const { return pendingRequest_ || pendingStart_; }

  // downloadListener: the download queue's calls.
  void downloadComplete(std::string const& path) override;
  void downloadFailed(std::string const& name, std::string const& text) override;
  void downloadSize(std::string const& name, uint64_t total) override;
  void downloadProgress(std::string const& name, uint64_t received) override;
  void downloadStarted(std::string const& name) override;

 private:
  struct gameStart {
    std::string messageServer, moduleName, gameServer;
  };

  hdlQueue& downloadQueue();
  bool isButtonArchive(std::string const& name) const;
  void statisticsArrived(std::string const& path);
  dlProgress* downloadDialog() const;
  void closeDownloadDialog();
  void launchGameUpdater(std::string const& path, uint32_t required);
  void gameUpdateTick();
  void dropPendingGame();

  downloadOwner owner_;
  std::unique_ptr<hdlQueue> downloads_;
  std::string downloadServer_;
  // 1027 while the lobby's own package is fetched, 1035 a statistics page;
  // 1031 (a game start) or 1058 (a game request) while a game waits for
  // its package's update.
  int pendingId_ = 0;
  uint64_t downloadTotal_ = 0;
  // The button archives asked for, as saved.
  std::set<std::string> buttonArchives_;
  std::optional<gameRequest> pendingRequest_;
  std::optional<gameStart> pendingStart_;
  uint32_t requiredVersion_ = 0;
  std::string updatePackage_;  // the package file the last check asked for
  std::string markerPath_;
  qSh::qTimer* gameUpdateTimer_ = nullptr;
  uint32_t updateWaitStart_ = 0;
};

}  // namespace lobbyClientNS
