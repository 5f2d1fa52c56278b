/*
 * Fetches game packages, the lobby's own update, button archives and the statistics page, and
 * hands finished packages to the updater program. For a game, packageNeedsUpdate runs first and
 * leaves the file to fetch and its version in members; updateThenRequest or updateThenStart then
 * stores what the player was about to do and starts the download. The download callbacks learn
 * from pendingId_ and the file name what a download is for. Once a game package has arrived, a
 * timer polls for the updater's marker file and then carries on with the stored request or start.
 */
#include "lobbyDownloads.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "gamePackages.h"
#include "memberTimer.h"
#include "messageRecords.h"
#include "openDialogs.h"
#include "programFiles.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr char kDefaultDownloadHost[] = "downloads.kestovar.example";
constexpr char kDownloadSite[] = "http://www.kestovar.example";
constexpr char kLobbyUpdateText[] = "The Lobby program requires a software update. Please wait while we get it.";
constexpr char kDefaultStatisticsSite[] = "http://stats.kestovar.example";
// Stands in for the statistics page when the downloaded file can't be read.
constexpr char kStatisticsError[] =
    "<html>\n<body>\n<p><b>Sorry, but we had an error</b></p>\n<p>The temporary stats file couldn't be opened.</p>\n"
    "</body>\n</html>";

// Downloads land in the Lobby folder of the user's data, where the updater
// looks for its package.
std::filesystem::path downloadFolder() {
  qSh::qApp& app = *qSh::qApp::app;
  return std::filesystem::path(app.getFileSystem().toNativePath(app.getAppSupportDir().getFullPath())) /
         programFiles::kLobbyFolder;
}

// The updater is the installation's own program beside the lobby, never
// one found elsewhere.
bool launchUpdater(std::string const& arguments) {
  qSh::qApp& app = *qSh::qApp::app;
  std::filesystem::path updater =
      std::filesystem::path(app.getFileSystem().toNativePath(app.getAppDir().getFullPath())) / "Updater";
  return app.launchExternalProgram(updater.c_str(), arguments.c_str());
}

std::string downloadHost() {
  char const* host = qSh::qApp::app->getProfileString(settings::kSection, "downloadHost", kDefaultDownloadHost);
  // A setting that is present but empty also falls back to the default host.
  return host && *host ? host : kDefaultDownloadHost;
}

// The package last compared, cleared once its update is installed.
constexpr char kLastPackage[] = "LastPkg";

// Why the lobby server's name for a download into the Lobby folder is not
// fetched, or nothing: it is no plain file name of that folder, or it would
// be saved over one of the programs' own files there (the lobby's own
// update is the one such name the lobby downloads as a package). The
// refusal is logged.
std::optional<std::string> whyNotFetched(std::string const& name, bool ownUpdate) {
  std::optional<std::string> why;
  // The slash is tested separately because a relative path with a subfolder is still refused here:
  // downloads go straight into the one folder.
  if (!isPlainRelativePath(name) || name.find('/') != std::string::npos)
    why = "no plain file name of the Lobby folder";
  else if (!ownUpdate)
    why = programFiles::whyReserved(std::string(programFiles::kLobbyFolder) + "/" + name);
  if (why && qSh::qApp::app)
    qSh::qApp::app->writeLog("ERROR: the lobby server names a download %s, which is %s; it is not fetched",
                             shownName(name).c_str(), why->c_str());
  return why;
}

}  // namespace

// This is the folder beside the installed program, not the one in the user's data that downloads
// are saved to.
std::filesystem::path lobbyDataFolder() {
  qSh::qApp& app = *qSh::qApp::app;
  return std::filesystem::path(app.getFileSystem().toNativePath(app.getAppDir().getFullPath())) /
         programFiles::kLobbyFolder;
}

// Finds where a package is installed by its version file: the support folder is tried first, then
// the preferences folder, and the first that has the file wins. When neither has it, the
// installation's own folder is returned unchecked.
std::filesystem::path packageFolder(std::string const& package) {
  qSh::qApp& app = *qSh::qApp::app;
  for (qSh::qDir const* dir : {&app.getAppSupportDir(), &app.getPrefsDir()}) {
    std::filesystem::path folder =
        std::filesystem::path(app.getFileSystem().toNativePath(dir->getFullPath())) / programFiles::kLobbyFolder;
    std::error_code error;
    std::string versionFile = versionFileName(package);
    // A version file name that is no plain relative path matches nowhere. The error argument makes
    // an unreadable folder count as one without the file instead of throwing.
    if (isPlainRelativePath(versionFile) && std::filesystem::is_regular_file(folder / versionFile, error))
      return folder;
  }
  return lobbyDataFolder();
}

lobbyDownloads::~lobbyDownloads() { stop(); }

// Ends the queue and the marker poll but leaves a pending game stored. A later download makes a
// new queue.
void lobbyDownloads::stop() {
  downloads_.reset();
  memberTimer<lobbyDownloads>::stop(gameUpdateTimer_);
}

// Besides the answer, this stores the required version and the package file name that
// updateThenRequest and updateThenStart use, so it has to be called for the same game before
// either of them; a check of another game in between would replace both values.
bool lobbyDownloads::packageNeedsUpdate(lobbyGame const& game, uint32_t& installed) {
  uint32_t found = readPackageVersion(packageFolder(game.packageName), game.packageName);
  qSh::qApp::app->setProfileString(kLastPackage, kLastPackage, game.packageName.c_str());
  packageCheck check = checkPackage(game.packageName, found, game.minVersion, game.version);
  installed = check.installed;
  requiredVersion_ = check.required;
  updatePackage_ = check.fileName;
  return check.updateNeeded;
}

// The request carries its own copy of the required version. Clearing the other slot keeps at most
// one game pending, which gameUpdateTick relies on when it picks the first slot that is filled.
void lobbyDownloads::updateThenRequest(uint32_t index, std::string const& options) {
  pendingId_ = msgid::LobbyGoToGameRequest;
  pendingStart_.reset();
  pendingRequest_ = gameRequest{index, options, requiredVersion_};
  downloadPackage(updatePackage_);
}

// Unlike a request, a stored start holds no version; downloadComplete takes it from
// requiredVersion_. The server name is kept for the progress reports.
void lobbyDownloads::updateThenStart(std::string const& messageServer, lobbyGame const& game) {
  pendingId_ = msgid::LobbyGameServer;
  pendingRequest_.reset();
  pendingStart_ = gameStart{messageServer, game.moduleName, game.serverName};
  downloadPackage(updatePackage_);
}

void lobbyDownloads::launchGameUpdater(std::string const& path, uint32_t required) {
  // The updater names its marker after the package's file name alone, and
  // writes it beside the package.
  std::filesystem::path package(path);
  markerPath_ = package.parent_path() / programFiles::made(programFiles::madeName::marker, package.filename().string());
  std::error_code ignored;
  // A marker left by an earlier update would end the wait at the first tick, before the new
  // package is installed, so it has to go before the updater is launched.
  std::filesystem::remove(markerPath_, ignored);
  if (!launchUpdater(path)) {
    owner_.showText("Failed to launch updater!");
    dropPendingGame();
    return;
  }
  requiredVersion_ = required;
  updateWaitStart_ = qSh::qTimer::getCurTime();
  memberTimer<lobbyDownloads>::start(*this, gameUpdateTimer_, kGameUpdatePollMs, true, &lobbyDownloads::gameUpdateTick);
}

// Waits for the updater's marker, then sends the stored request or makes
// the stored start. An updater that never writes it (it failed, or was
// stopped) gives the lobby back after kGameUpdateWaitMs.
void lobbyDownloads::gameUpdateTick() {
  std::error_code ignored;
  if (!std::filesystem::exists(markerPath_, ignored)) {
    if (qSh::qTimer::getCurTime() - updateWaitStart_ < kGameUpdateWaitMs) return;
    memberTimer<lobbyDownloads>::stop(gameUpdateTimer_);
    dropPendingGame();
    owner_.showText(kUpdateTimedOut);
    return;
  }
  // The marker's existence alone ends the wait; its content is not read.
  memberTimer<lobbyDownloads>::stop(gameUpdateTimer_);
  qSh::qApp::app->setProfileString(kLastPackage, kLastPackage, "");
  // The slot is emptied before the owner is called, so the same game can't be sent twice.
  if (std::optional<gameRequest> request = std::exchange(pendingRequest_, std::nullopt)) {
    owner_.lockWindow(true);
    owner_.sendGameRequest(*request);
  } else if (std::optional<gameStart> start = std::exchange(pendingStart_, std::nullopt)) {
    pendingId_ = 0;
    owner_.startGame(start->moduleName, start->messageServer);
  }
}

// The common way out when a waiting game is given up, whether by cancelling, a failed download, a
// failed launch or a timeout. It also unlocks the window, so the player can choose again.
void lobbyDownloads::dropPendingGame() {
  pendingId_ = 0;
  pendingRequest_.reset();
  pendingStart_.reset();
  owner_.lockWindow(false);
}

// Made at the first download, after its folder. The host setting is read at that moment, so a
// change to it has no effect until stop has dropped the queue.
hdlQueue& lobbyDownloads::downloadQueue() {
  if (!downloads_) {
    std::error_code ignored;
    std::filesystem::create_directories(downloadFolder(), ignored);
    downloads_ = std::make_unique<hdlQueue>(downloadFolder(), downloadHost());
  }
  return *downloads_;
}

// A refused package of a waiting game goes through downloadFailed like a broken download, and that
// may come back here with the name of the full package.
void lobbyDownloads::downloadPackage(std::string const& name) {
  if (std::optional<std::string> why = whyNotFetched(name, isLobbyPackage(name))) {
    // A game waiting for its package is told, as of a download that failed.
    if (gameUpdatePending() && !isLobbyPackage(name))
      downloadFailed(name,
                     "Unrecoverable error - the download's file name \"" + shownName(name) + "\" is " + *why + ".\n");
    return;
  }
  downloadQueue().startDownload(name, nullptr, this,
                                isLobbyPackage(name) ? downloadKinds::kLobbyUpdate : downloadKinds::kGamePackage);
}

void lobbyDownloads::downloadButtonArchive(std::string const& archive) {
  std::string const folder = std::string(programFiles::kLobbyFolder) + "/";
  std::size_t const kFolder = folder.size();
  // The folder prefix is matched without regard to case, and something must follow it. For a
  // folder F, the archive F/x.dat is saved as x.dat and asked for as /F/x.dat.
  if (archive.size() <= kFolder || strncasecmp(archive.c_str(), folder.c_str(), kFolder) != 0) return;
  std::string name = archive.substr(kFolder);
  if (whyNotFetched(name, false)) return;
  // Each name is asked for once in this object's life, even if the download fails. It is entered
  // before the download starts because the callbacks recognise button archives by this set.
  if (!buttonArchives_.insert(name).second) return;
  std::string path = "/" + archive;
  downloadQueue().startDownload(name, &path, this, downloadKinds::kButtonArchive);
}

bool lobbyDownloads::isButtonArchive(std::string const& name) const {
  // Takes a bare name or a full path, since downloadComplete passes a path and the other callbacks
  // a name. The empty path of a cancelled download never matches, as no empty name is stored.
  return buttonArchives_.contains(std::filesystem::path(name).filename().string());
}

// Offline the default is empty, so there is a site only if the setting names one.
std::string statisticsSite(bool online) {
  char const* site =
      qSh::qApp::app->getProfileString(settings::kSection, "statsSite", online ? kDefaultStatisticsSite : "");
  return site ? site : "";
}

void lobbyDownloads::downloadStatistics(std::string const& site, std::string const& game,
                                        std::string const& player) {
  std::string encodedGame, encodedPlayer;
  urlEncode(game.empty() ? "Overall" : game, encodedGame);
  urlEncode(player, encodedPlayer);
  // With no game and the player Ann, the address is the site followed by
  // /stats/Overall.php?UserName=Ann.
  std::string address = site + "/stats/" + encodedGame + ".php?UserName=" + encodedPlayer;
  // Set before the download starts, since the callbacks know the statistics page by this id and
  // not by its file name.
  pendingId_ = msgid::LobbyMsg1035;
  downloadQueue().startDownload(programFiles::kStatisticsFile, &address, this, downloadKinds::kStatisticsPage);
}

void lobbyDownloads::statisticsArrived(std::string const& path) {
  statsDialog* dialog = owner_.dialogs.find<statsDialog>();
  // The player may have closed the dialog while the page was on its way; the page is then dropped.
  if (!dialog) return;
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  std::string page = kStatisticsError;
  if (!error && in) {
    // The buffer is capped at the largest size allowed for this kind of download, so a longer file
    // is cut off there.
    page.resize(std::size_t(std::min<std::uintmax_t>(size, downloadKinds::kStatisticsPage.largest)));
    in.read(page.data(), std::streamsize(page.size()));
    // Shrinks the page to what was really read, in case the file gave less than its reported size.
    page.resize(std::size_t(in.gcount()));
  }
  dialog->showStatsPage(&page);
}

dlProgress* lobbyDownloads::downloadDialog() const { return owner_.dialogs.find<dlProgress>(); }

void lobbyDownloads::closeDownloadDialog() {
  if (dlProgress* open = downloadDialog()) delete open;
}

void lobbyDownloads::downloadStarted(std::string const& name) {
  if (pendingId_ == msgid::LobbyMsg1035) return;  // the statistics dialog shows its waiting page
  if (!downloadDialog()) {
    std::string text = kLobbyUpdateText;
    owner_.openDownloadDialog(isLobbyPackage(name) ? &text : nullptr);
  }
  if (dlProgress* open = downloadDialog()) open->showConnecting();
}

void lobbyDownloads::downloadSize(std::string const& name, uint64_t total) {
  owner_.noteUserActivity();
  // From here on progress and cancelling are treated as those of the lobby's own update.
  if (isLobbyPackage(name)) pendingId_ = msgid::LobbyUpdatePackage;
  downloadTotal_ = total;
  if (pendingId_ == msgid::LobbyMsg1035) return closeDownloadDialog();
  if (!downloadDialog()) downloadStarted(name);
  // The dialog counts in 32 bits, so a larger total is shown as the largest such value instead of
  // wrapping to a small one.
  if (dlProgress* open = downloadDialog()) open->setTotal(uint32_t(std::min<uint64_t>(total, UINT32_MAX)));
}

void lobbyDownloads::downloadProgress(std::string const& name, uint64_t received) {
  owner_.noteUserActivity();
  // Without a connection there is no lobby to report to, so the downloads are given up as well.
  if (!owner_.connected()) {
    if (downloads_) downloads_->cancelDownloads();
    closeDownloadDialog();
    return;
  }
  bool forUpdate = pendingId_ == msgid::LobbyUpdatePackage || pendingId_ == msgid::LobbyGameServer ||
                   pendingId_ == msgid::LobbyGoToGameRequest;
  // Button archives are not reported, even while a game waits for its package. The percentage for
  // 100 of 150 bytes is (10000 + 50) / 150 = 67, and for 50 of 150 it is 33.
  if (forUpdate && !isButtonArchive(name)) {
    // 64-bit, rounded by a third of the total; no total tells nothing.
    int32_t percent = downloadTotal_ ? int32_t(std::min<uint64_t>((received * 100 + downloadTotal_ / 3) / downloadTotal_, 100)) : 0;
    std::string game = pendingId_ == msgid::LobbyGameServer && pendingStart_ ? pendingStart_->gameServer : "~";
    // The record only points into the string above, which must live until the send returns.
    LobbyDownloadProgress progress{game.c_str(), percent};
    owner_.sendToLobby(msgid::LobbyDownloadProgress, &progress);
  }
  if (dlProgress* open = downloadDialog()) open->showReceived(uint32_t(std::min<uint64_t>(received, UINT32_MAX)));
}

void lobbyDownloads::downloadComplete(std::string const& path) {
  owner_.noteUserActivity();
  closeDownloadDialog();
  // A button archive is only kept; a game waiting for its update goes on waiting.
  if (isButtonArchive(path)) return;
  // The purpose is taken and cleared in one step; the branches below go by the local copy, so a
  // new download may set its own.
  int pending = std::exchange(pendingId_, 0);
  if (path.empty()) {
    // Cancelled: the lobby's own update starts the login over, anything
    // else gives the window back.
    if (pending == msgid::LobbyUpdatePackage) owner_.changePlayer();
    else dropPendingGame();
    return;
  }
  if (pending == msgid::LobbyMsg1035) return statisticsArrived(path);
  std::string name = std::filesystem::path(path).filename().string();
  if (isLobbyPackage(name)) {
    std::string arguments = "/L " + path;
    // The lobby quits only when the updater has started; otherwise it stays open and says so.
    if (launchUpdater(arguments)) return owner_.quit();
    owner_.showText("Failed to launch updater!");
    return;
  }
  // The stored game stays in its slot, where gameUpdateTick picks it up after the updater has
  // finished.
  if (pending == msgid::LobbyGameServer && pendingStart_) return launchGameUpdater(path, requiredVersion_);
  if (pending == msgid::LobbyGoToGameRequest && pendingRequest_) return launchGameUpdater(path, pendingRequest_->version);
}

void lobbyDownloads::downloadFailed(std::string const& name, std::string const& text) {
  owner_.noteUserActivity();
  closeDownloadDialog();
  if (isButtonArchive(name)) return;  // the game keeps its text button
  if (pendingId_ == msgid::LobbyMsg1035) {
    pendingId_ = 0;
    // The dialog would otherwise go on showing its waiting page.
    if (statsDialog* open = owner_.dialogs.find<statsDialog>()) delete open;
    return owner_.showText(text);
  }
  // An update under another name gets a second try with the standard package. The comparison stops
  // that package's own failure from starting it again without end.
  if (isLobbyPackage(name) && strcasecmp(name.c_str(), programFiles::kLobbyUpdatePackage) != 0)
    return downloadPackage(programFiles::kLobbyUpdatePackage);
  if (isLobbyPackage(name)) {
    pendingId_ = 0;
    // The restart is asked for first, but it waits until the player has closed the message shown
    // next.
    owner_.changePlayer();
    owner_.showText("You need an updated lobby program, but the automatic update failed with error:\n" + text +
             "\nPlease check " + kDownloadSite +
             " for a newer version.\nThis application will restart after you close this message box.\n" +
             " File that was to be downloaded was: \"" + name + "\".");
    return;
  }
  // A game's incremental package that is not there: the full one serves.
  if (pendingId_ == msgid::LobbyGameServer || pendingId_ == msgid::LobbyGoToGameRequest)
    if (std::optional<std::string> full = fullPackageOf(name)) return downloadPackage(*full);
  // Reached when there is no full package to fall back on: the game is given up and the window
  // unlocked.
  dropPendingGame();
  owner_.showText(text + " File that was to be downloaded was: \"" + name + "\"." +
           "\nPlease select another game or try again. You can also visit " + kDownloadSite +
           " to download the most current version of this game.");
}

void lobbyDownloads::cancelDownload() {
  if (downloads_) downloads_->finishDownload();
  // The empty path is the sign for a cancelled download: an update of the lobby starts the login
  // over, and anything else gives the window back.
  downloadComplete("");
}

}  // namespace lobbyClientNS
