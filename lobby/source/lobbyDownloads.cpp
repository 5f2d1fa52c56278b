// The lobby connection object's downloads: the lobby's own update package
// that the server asks for, its progress dialog, the percent the server is
// told, and the updater that installs the package once it is complete.
#include <strings.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "gamePackages.h"
#include "lobbyClient.h"
#include "lobbyControls.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "qSuitCase.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr char kDefaultDownloadHost[] = "downloads.kestovar.example";
constexpr char kDownloadSite[] = "http://www.kestovar.example";
constexpr char kLobbyUpdateText[] = "The Lobby program requires a software update. Please wait while we get it.";
constexpr char kDefaultStatisticsSite[] = "http://stats.kestovar.example";
constexpr char kStatisticsFile[] = "LastStats.htm";
constexpr char kStatisticsError[] =
    "<html>\n<body>\n<p><b>Sorry, but we had an error</b></p>\n<p>The temporary stats file couldn't be opened.</p>\n"
    "</body>\n</html>";
// A statistics page is a few kilobytes; a server sending more is cut off
// here rather than filling the memory.
constexpr std::uintmax_t kLongestStatisticsPage = 1 << 20;

// Downloads land in the Lobby folder of the user's data, where the updater
// looks for its package.
std::filesystem::path downloadFolder() {
  qSh::qApp& app = *qSh::qApp::app;
  return std::filesystem::path(app.getFileSystem().toNativePath(app.getAppSupportDir().getFullPath())) / "Lobby";
}

std::string downloadHost() {
  char const* host = qSh::qApp::app->getProfileString(settings::kSection, "downloadHost", kDefaultDownloadHost);
  return host && *host ? host : kDefaultDownloadHost;
}

}  // namespace

hdlQueue& Client::downloadQueue() {
  if (!downloads_) {
    std::error_code ignored;
    std::filesystem::create_directories(downloadFolder(), ignored);
    downloads_ = std::make_unique<hdlQueue>(downloadFolder(), downloadHost());
  }
  return *downloads_;
}

void Client::downloadPackage(std::string const& name) {
  if (!isPlainRelativePath(name) || name.find('/') != std::string::npos) return;
  downloadQueue().startDownload(name, nullptr, this);
}

std::string Client::statisticsSite() const {
  char const* site =
      qSh::qApp::app->getProfileString(settings::kSection, "statsSite", online_ ? kDefaultStatisticsSite : "");
  return site ? site : "";
}

void Client::downloadStatistics(std::string const& game, std::string const& player) {
  std::string encodedGame, encodedPlayer;
  urlEncode(game.empty() ? "Overall" : game, encodedGame);
  urlEncode(player, encodedPlayer);
  std::string address = statisticsSite() + "/stats/" + encodedGame + ".php?UserName=" + encodedPlayer;
  pendingId_ = msgid::LobbyMsg1035;
  downloadQueue().startDownload(kStatisticsFile, &address, this);
}

void Client::statisticsArrived(std::string const& path) {
  statsDialog* dialog = openDialog<statsDialog>();
  if (!dialog) return;
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  std::string page = kStatisticsError;
  if (!error && in) {
    page.resize(std::size_t(std::min(size, kLongestStatisticsPage)));
    in.read(page.data(), std::streamsize(page.size()));
    page.resize(std::size_t(in.gcount()));
  }
  dialog->showStatsPage(&page);
}

dlProgress* Client::downloadDialog() const { return openDialog<dlProgress>(); }

void Client::closeDownloadDialog() {
  if (dlProgress* open = downloadDialog()) delete open;
}

void Client::downloadStarted(std::string const& name) {
  if (pendingId_ == msgid::LobbyMsg1035) return;  // the statistics dialog shows its waiting page
  if (!downloadDialog())
    if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) {
      std::string text = kLobbyUpdateText;
      new dlProgress(0, this, *archive, isLobbyPackage(name) ? &text : nullptr);
    }
  if (dlProgress* open = downloadDialog()) open->showConnecting();
}

void Client::downloadSize(std::string const& name, uint64_t total) {
  noteUserActivity();
  if (isLobbyPackage(name)) pendingId_ = msgid::LobbyUpdatePackage;
  downloadTotal_ = total;
  if (pendingId_ == msgid::LobbyMsg1035) return closeDownloadDialog();
  if (!downloadDialog()) downloadStarted(name);
  if (dlProgress* open = downloadDialog()) open->setTotal(uint32_t(std::min<uint64_t>(total, UINT32_MAX)));
}

void Client::downloadProgress(std::string const&, uint64_t received) {
  noteUserActivity();
  if (!connection_) {
    if (downloads_) downloads_->cancelDownloads();
    closeDownloadDialog();
    return;
  }
  if (pendingId_ == msgid::LobbyUpdatePackage) {
    // 64-bit, rounded by a third of the total; no total tells nothing.
    int32_t percent = downloadTotal_ ? int32_t(std::min<uint64_t>((received * 100 + downloadTotal_ / 3) / downloadTotal_, 100)) : 0;
    LobbyDownloadProgress progress{"~", percent};
    sendToLobby(msgid::LobbyDownloadProgress, &progress);
  }
  if (dlProgress* open = downloadDialog()) open->showReceived(uint32_t(std::min<uint64_t>(received, UINT32_MAX)));
}

void Client::downloadComplete(std::string const& path) {
  noteUserActivity();
  closeDownloadDialog();
  int pending = std::exchange(pendingId_, 0);
  if (path.empty()) {
    // Cancelled: the lobby's own update starts the login over, anything
    // else gives the window back.
    if (pending == msgid::LobbyUpdatePackage) changePlayer();
    else if (window_) window_->setLocked(false);
    return;
  }
  if (pending == msgid::LobbyMsg1035) return statisticsArrived(path);
  std::string name = std::filesystem::path(path).filename().string();
  if (!isLobbyPackage(name)) return;
  std::string arguments = "/L " + path;
  if (qSh::qApp::app->launchExternalProgram("Updater", arguments.c_str())) return quit();
  showText("Failed to launch updater!");
}

void Client::downloadFailed(std::string const& name, std::string const& text) {
  noteUserActivity();
  closeDownloadDialog();
  if (pendingId_ == msgid::LobbyMsg1035) {
    pendingId_ = 0;
    if (statsDialog* open = openDialog<statsDialog>()) delete open;
    return showText(text);
  }
  if (isLobbyPackage(name) && strcasecmp(name.c_str(), kFullLobbyPackage) != 0) return downloadPackage(kFullLobbyPackage);
  if (isLobbyPackage(name)) {
    pendingId_ = 0;
    changePlayer();
    showText("You need an updated lobby program, but the automatic update failed with error:\n" + text +
             "\nPlease check " + kDownloadSite +
             " for a newer version.\nThis application will restart after you close this message box.\n" +
             " File that was to be downloaded was: \"" + name + "\".");
    return;
  }
  pendingId_ = 0;
  showText(text + " File that was to be downloaded was: \"" + name + "\"." +
           "\nPlease select another game or try again. You can also visit " + kDownloadSite +
           " to download the most current version of this game.");
  if (window_) window_->setLocked(false);
}

void Client::cancelDownload() {
  if (downloads_) downloads_->finishDownload();
  downloadComplete("");
}

}  // namespace lobbyClientNS
