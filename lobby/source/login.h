#pragma once
// The login: after the start-up the main start asks the player to log in
// (or logs in at once from the command line) and creates the lobby
// connection object. Stand-alone play is what a fresh installation offers;
// online play only where the online networking library is installed.

#include <string>
#include <vector>

#include "qDialog.h"

namespace lobbyClientNS {

namespace loginTexts {
inline constexpr char kIncomplete[] =
    "Your installation is incomplete. Missing both wirlo and wirloOL. Please re-install.";
inline constexpr char kNeedPassword[] = "You must enter a password to play online.";
inline constexpr char kInvalidName[] = "Your user name was invalid.";
inline constexpr char kNameTooLong[] = "Your user name was too long.";
}  // namespace loginTexts

inline constexpr std::size_t kLongestUserName = 20, kLongestPassword = 20;

// Builds the login dialog, or logs in directly from the command line.
// False when it could do neither.
bool mainStart();
// The login proper: creates the lobby connection object. False when one
// exists already or its first connect failed (which ends the program).
bool startSession(std::string const& userName, std::string const& password, bool online, bool instantMessenger);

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

// The login dialog: entry 40 (online and stand-alone) or 39 (stand-alone only).
class checkOnline : public qSh::qDialog2 {
 public:
  static constexpr unsigned long kUserNameId = 82, kPasswordId = 108, kSavePasswordId = 116, kOnlineId = 30,
                                 kStandAloneId = 29, kForgetId = 31, kQuitId = 68;

  checkOnline(qSh::qSuitCase& archive, int entry, bool standAlonePossible);
  bool handleCtlEvent(qSh::qCtl* sender, int code) override;

  // The login dialog that is open, or null.
  static checkOnline* open() { return open_; }
  ~checkOnline() override;

 private:
  void login(bool online);
  void forgetShownUser();

  int entry_;
  bool standAlonePossible_;
  static checkOnline* open_;
};

}  // namespace lobbyClientNS
