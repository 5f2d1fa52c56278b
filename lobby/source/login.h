#pragma once
// The login: after the start-up the main start asks the player to log in
// (or logs in at once from the command line) and creates the lobby
// connection object. Stand-alone play is what a fresh installation offers;
// online play only where the online networking library is installed.

#include <filesystem>
#include <string>
#include <vector>

#include "httpDownload.h"
#include "openDialogs.h"
#include "panelFrames.h"
#include "qDialog.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace loginTexts {
inline constexpr char kIncomplete[] =
    "Your installation is incomplete. Missing both wirlo and wirloOL. Please re-install.";
inline constexpr char kNeedPassword[] = "You must enter a password to play online.";
inline constexpr char kInvalidName[] = "Your user name was invalid.";
inline constexpr char kNameTooLong[] = "Your user name was too long.";
inline constexpr char kNoLocations[] =
    "Unable to download the server location file. Attempting to connect to the server you last used.";
inline constexpr char kNoAimServer[] =
    "Unable to find a server for AIM enabled games. You will be connected to the normal Kestovar games site.";
}  // namespace loginTexts

// The lobby server's port when only its host is known.
inline constexpr char kDefaultLobbyPort[] = "9001";

inline constexpr std::size_t kLongestUserName = 20, kLongestPassword = 20;

// Builds the login dialog, or logs in directly from the command line.
// False when it could do neither.
bool mainStart();
// The login proper: creates the lobby connection object. False when one
// exists already or its first connect failed (which ends the program).
bool startSession(std::string const& userName, std::string const& password, bool online, bool instantMessenger);
// When the lobby ends for good: the fallback module's "release" is called
// and the module let go.
void releaseFallbackModule();

// The server-location file, fetched after a failed online connect
// ("serverLocs.pref" in the settings folder, from the path
// "/serverLoc/serverLocs.txt" of the site [Lobby] locationSite, or
// aimLocationSite for an instant-messenger login); the login then goes on
// with the locations it names, or with the last ones known.
class myDownloadListener : public downloadListener {
 public:
  static constexpr char kFileName[] = "serverLocs.pref";
  myDownloadListener(std::string userName, std::string password, bool instantMessenger);
  void start();

  void downloadComplete(std::string const& path) override;
  void downloadFailed(std::string const& name, std::string const& text) override;
  void downloadSize(std::string const&, uint64_t) override {}
  void downloadProgress(std::string const&, uint64_t) override {}
  void downloadStarted(std::string const&) override {}

 private:
  void login();

  std::string userName_, password_;
  bool instantMessenger_;
  hdlQueue queue_;
};

// How a server-location file was taken.
enum class locationsRead { none, found, fellBack };
// Takes the lobby host and port from a server-location file into the
// command line's values: [aim] for an instant-messenger login (falling
// back to [kestovar] when it does not give both), else [kestovar]. A
// "server" shorter than 128 characters sets the host, a "port" shorter
// than 64 the port; a section without a valid port leaves the host not
// given.
locationsRead readServerLocations(std::filesystem::path const& file, bool instantMessenger);

// The name server the online networking library asks: [Server]
// "nameServerURL" and "nameServerPort" of "config.txt" in the settings
// folder.
void writeConfigFile(std::string const& host, std::string const& port);

// Drops the leading characters up to the first printable one, then every
// character outside 32-127; true when anything is left.
bool trimUserName(std::string& name);
// The remembered user names, "user1", "user2", ... of [Lobby].
std::vector<std::string> rememberedUsers();
void rememberUser(std::string const& name);
void forgetUser(std::string const& name);

// The instant-messenger login, entry 81 of the instant-messenger archive:
// the instant messenger signs the player in, so the dialog only says
// where to go and handles no control itself.
class aimLogin : public qSh::qDialog2 {
 public:
  static constexpr int kEntry = 81;
  explicit aimLogin(qSh::qSuitCase& archive);
  bool handleCtlEvent(qSh::qCtl*, int) override { return false; }
};

// The login dialog: entry 40 (online and stand-alone) or 39 (stand-alone only).
class checkOnline : public qSh::qDialog2 {
 public:
  static constexpr unsigned long kUserNameId = 82, kPasswordId = 108, kSavePasswordId = 116, kOnlineId = 30,
                                 kStandAloneId = 29, kForgetId = 31, kQuitId = 68, kHelpId = 19;
  // The lobby help's page on logging in (its entry in the help archive).
  static constexpr int kLoginHelpPage = 6;
  static constexpr short kLoginPriority = loginBackdrop::kGameAreaPriority + 1;

  checkOnline(qSh::qSuitCase& archive, int entry, bool standAlonePossible);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

  // The login dialog that is open, or null.
  static checkOnline* open() { return open_; }
  ~checkOnline() override;

 private:
  void login(bool online);
  void forgetShownUser();
  void showHelp();
  // The field the player types into first: the password under a name
  // already given, else the name.
  void focusEntryField();
  // After the help closes: typing goes to the login again.
  void takeKeyboard();

  int entry_;
  bool standAlonePossible_;
  // The help opened from the login goes with the login dialog, and gives
  // it the keyboard back when it closes.
  openDialogs help_{[] {}};
  lobbyDialogOwner helpOwner_{.dialogs = help_, .dialogClosed = [this] { takeKeyboard(); }};
  static checkOnline* open_;
};

}  // namespace lobbyClientNS
