/*
 * Takes the player from start-up to a lobby connection. mainStart either passes given login values
 * straight to startSession or opens a dialog, and checkOnline checks and stores what was typed
 * before it calls startSession as well. An online session may need the server locations first:
 * startSession then hands the name and password to a download listener, which calls it again when
 * the download has ended. The host and port travel through the shell's command-line values, and
 * user names and the saved password live in the lobby's profile section.
 */
#include "login.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <strings.h>

#include "lobbyClient.h"
#include "lobbyDialogs.h"
#include "panelFrames.h"
#include "programFiles.h"
#include "qApp.h"
#include "qModule.h"
#include "qButton.h"
#include "qComboCtl.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qError.h"
#include "qFileSystem.h"
#include "qIniFile.h"
#include "qSuitCase.h"
#include "shell.h"

namespace lobbyClientNS {

namespace {

constexpr char kSiteBrand[] = "Kestovar";
constexpr char kAimDialogs[] = "Lobby/AIMDlgs.sui";
constexpr char kDefaultLobbyHost[] = "lobby.kestovar.example";
constexpr char kDefaultLocationSite[] = "http://www.kestovar.example";
constexpr char kDefaultAimLocationSite[] = "http://aim.kestovar.example";
constexpr char kLocationPath[] = "/serverLoc/serverLocs.txt";
constexpr std::size_t kLongestLobbyHost = 127, kLongestLobbyPort = 63;

qSh::qApp& app() { return *qSh::qApp::app; }

std::string profileText(char const* key, char const* fallback = "") {
  // A null value from the profile is replaced by the fallback, since a std::string can't be built
  // from null.
  char const* value = app().getProfileString(settings::kSection, key, fallback);
  return value ? value : fallback;
}

std::string userKey(std::size_t position) { return "user" + std::to_string(position); }

// The text of a control, cut to a limit.
std::string controlText(qSh::qDialog& dialog, unsigned long id, std::size_t limit) {
  qSh::qCtl* control = dialog.getCtl(id);
  std::string text = control && control->getText() ? control->getText() : "";
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

checkOnline* checkOnline::open_ = nullptr;

// The first kept character must be at least 33, the later ones at least 32, so leading spaces go
// while inner and trailing ones stay. A tab, a space and then "Ann B" gives "Ann B".
bool trimUserName(std::string& name) {
  std::size_t start = 0;
  while (start < name.size() && !(static_cast<unsigned char>(name[start]) >= 33 && static_cast<unsigned char>(name[start]) <= 127))
    ++start;
  std::string kept;
  for (std::size_t i = start; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 32 && c <= 127) kept += char(c);
  }
  name = kept;
  return !name.empty();
}

// The first empty entry ends the list, so the numbering must have no gaps: with user1, user2 and
// user4 set, user4 is not found. forgetUser closes the gap it makes for this reason.
std::vector<std::string> rememberedUsers() {
  std::vector<std::string> names;
  for (std::size_t i = 1;; ++i) {
    std::string name = profileText(userKey(i).c_str());
    if (name.empty()) return names;
    names.push_back(name);
  }
}

// Names are compared without regard to case: with "Ann" stored, "ann" adds nothing and the old
// spelling stays. A new name goes into the first free number, one past the count.
void rememberUser(std::string const& name) {
  std::vector<std::string> names = rememberedUsers();
  for (std::string const& known : names)
    if (strcasecmp(known.c_str(), name.c_str()) == 0) return;
  app().setProfileString(settings::kSection, userKey(names.size() + 1).c_str(), name.c_str());
}

void forgetUser(std::string const& name) {
  std::vector<std::string> names = rememberedUsers();
  auto found = std::find_if(names.begin(), names.end(),
                            [&](std::string const& known) { return strcasecmp(known.c_str(), name.c_str()) == 0; });
  if (found == names.end()) return;
  // Moves the later names down by one. Forgetting the first of A, B, C writes B to user1 and C to
  // user2; user3, still C, is then emptied below so that C is not listed twice.
  for (std::size_t i = std::size_t(found - names.begin()); i + 1 < names.size(); ++i)
    app().setProfileString(settings::kSection, userKey(i + 1).c_str(), names[i + 1].c_str());
  app().setProfileString(settings::kSection, userKey(names.size()).c_str(), "");
}

bool mainStart() {
  shellState& s = shell();
  bool standAlone = false, online = false;
  if (!checkInstallation(standAlone, online)) showShellMessage(loginTexts::kIncomplete);

  if (s.args.login && !s.args.aol) {
    // A copy, because startSession resets s.args.login before it hands the password to the client;
    // a reference into it would be dangling by then.
    commandLineLogin login = *s.args.login;
    // The request is fitted to what is installed: online turns into stand-alone without the online
    // part, and stand-alone into online without the stand-alone part. The next test lets
    // stand-alone through without a name or password, while online needs both or falls through to
    // the dialogs.
    if (login.online && !online) login.online = false;
    if (!login.online && !standAlone) login.online = true;
    if (!login.online || (!login.userName.empty() && !login.password.empty()))
      return startSession(login.userName, login.password, login.online, s.args.instantMessenger);
  }

  s.restartPending = false;
  qSh::qApp::display->setTitle((std::string(kSiteBrand) + " -").c_str());
  s.loginBackground.reset();  // the display's background is one: the old one goes first
  s.loginBackground = std::make_unique<loginBackdrop>();
  std::unique_ptr<qSh::qSuitCase> archive =
      s.args.instantMessenger ? openLobbyArchive(kAimDialogs) : lobbyDialogSuitcase();
  if (!archive) return false;
  if (!standAlone && !online) return false;
  // The pointer is not kept: a checkOnline deletes itself when its login is accepted or the player
  // quits, and can be reached through open() until then.
  if (!online) new checkOnline(*archive, dialogIds::kStandAloneLogin, standAlone);
  else if (s.args.aol) return startSession(s.args.aolUserName, s.args.aolPassword, true, false);
  else if (s.args.instantMessenger) new aimLogin(*archive);
  else new checkOnline(*archive, dialogIds::kLogin, standAlone);
  return true;
}

void writeConfigFile(std::string const& host, std::string const& port) {
  try {
    qSh::qIniFile config(programFiles::kLoginConfigFile);  // saved when it closes
    config.setStr("Server", "nameServerURL", host.c_str());
    config.setStr("Server", "nameServerPort", port.c_str());
  } catch (qSh::qError const&) {
    // A failed save is only logged, so startSession still goes on to create the client.
    app().writeLog("The name server's location could not be saved.");
  }
}

namespace {

// The fallback module is no part of this system: where it is not
// installed the lobby goes on without it.
constexpr char kFallbackModule[] = "qDefault";

void callExport(qSh::qModule* module, char const* name) {
  if (auto entry = reinterpret_cast<void (*)()>(module->getEntryPoint(name))) entry();
}

// The module is loaded once and kept in the shell's state, while "go" is called after each
// successful connect. A null from the load just skips the call.
void startFallbackModule() {
  shellState& s = shell();
  if (!s.fallback) s.fallback = qSh::qModule::load(kFallbackModule);
  if (s.fallback) callExport(s.fallback, "go");
}

}  // namespace

void releaseFallbackModule() {
  // The slot is emptied first, so a second call finds nothing to do. The module's own "release"
  // has to run before the module is let go, as its code belongs to the module.
  qSh::qModule* module = std::exchange(shell().fallback, nullptr);
  if (!module) return;
  callExport(module, "release");
  module->release();
}

// Order matters here: the location download comes before anything is stored or consumed, because
// this function runs again from the start when the download has ended. Returning true may
// therefore mean that only the download has begun.
bool startSession(std::string const& userName, std::string const& password, bool online, bool instantMessenger) {
  shellState& s = shell();
  if (s.client) return false;
  if (online && s.downloadLocations) {
    // The listener logs in again once the file is in (or is not to be had).
    s.locationDownload = std::make_unique<myDownloadListener>(userName, password, instantMessenger);
    s.locationDownload->start();
    return true;
  }
  app().setProfileString(settings::kSection, instantMessenger ? "AIMusername" : "username", userName.c_str());
  s.loginBackground.reset();
  // One given value is enough to write both, the other taking its default: a port of 9100 without
  // a host is saved with the default host.
  if (online && (s.args.hostGiven || s.args.portGiven))
    writeConfigFile(s.args.hostGiven ? s.args.lobbyHost : kDefaultLobbyHost,
                    s.args.portGiven ? s.args.lobbyPort : kDefaultLobbyPort);
  std::string name = userName;
  if (instantMessenger) {
    // The name "Ann Lee" is sent as "annlee", while the profile above keeps it as given. The cast
    // is needed because tolower is undefined for negative char values.
    std::erase(name, ' ');
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  std::optional<std::string> gameName = std::move(s.args.gameName);
  // Moving from an optional leaves it engaged, so it is reset explicitly. With both values gone, a
  // later login in the same run neither asks for the game again nor skips the dialog.
  s.args.gameName.reset();
  s.args.login.reset();
  setClient(new Client(name, password, online, std::move(gameName)));
  if (s.client->connectFailed()) {
    // The shell's pointer is cleared before the delete, so nothing that runs during the
    // destruction finds a half-destroyed client there.
    Client* failed = s.client;
    setClient(nullptr);
    delete failed;  // without a restart pending this ends the program
    quitLobby();
    app().shutdown(0);
    return false;
  }
  startFallbackModule();
  return true;
}

// ------------------------------------------------------------ server locations

namespace {

// One section of a server-location file; true when it gave a host and a port.
bool readLocation(qSh::qIniFile& file, char const* section, commandLineValues& args) {
  // The else below belongs to the port test: a valid server without a valid port is stored, but
  // hostGiven ends up false. A valid port without a server sets portGiven and leaves hostGiven as
  // it was. Both cases return false.
  std::string server = file.getStr(section, "server", ""), port = file.getStr(section, "port", "");
  bool serverValid = !server.empty() && server.size() <= kLongestLobbyHost;
  bool portValid = !port.empty() && port.size() <= kLongestLobbyPort;
  if (serverValid) args.lobbyHost = server, args.hostGiven = true;
  if (portValid) args.lobbyPort = port, args.portGiven = true;
  else args.hostGiven = false;
  return serverValid && portValid;
}

}  // namespace

locationsRead readServerLocations(std::filesystem::path const& file, bool instantMessenger) {
  commandLineValues& args = shell().args;
  qSh::qIniFile locations(file.c_str());
  // Values taken from an incomplete "aim" section stay in args until the second section overwrites
  // them. fellBack is reported only if that second section is complete; otherwise the result is
  // none.
  if (instantMessenger && readLocation(locations, "aim", args)) return locationsRead::found;
  if (!readLocation(locations, "kestovar", args)) return locationsRead::none;
  return instantMessenger ? locationsRead::fellBack : locationsRead::found;
}

// Holds its own copies of the name and password, as the caller's strings may be gone when the
// download ends. The queue is given the settings folder.
myDownloadListener::myDownloadListener(std::string userName, std::string password, bool instantMessenger)
    : userName_(std::move(userName)),
      password_(std::move(password)),
      instantMessenger_(instantMessenger),
      queue_(app().getFileSystem().toNativePath(app().getPrefsDir().getFullPath()), "") {}

void myDownloadListener::start() {
  // The profile can name another site; the defaults apply where it has no entry.
  std::string site = instantMessenger_ ? profileText("aimLocationSite", kDefaultAimLocationSite)
                                       : profileText("locationSite", kDefaultLocationSite);
  std::string address = site + kLocationPath;
  queue_.startDownload(kFileName, &address, this, downloadKinds::kServerLocations);
}

void myDownloadListener::downloadComplete(std::string const& path) {
  // Must be cleared before login(): startSession would otherwise begin another download and
  // replace this listener while its own method is still running. The failure path keeps the same
  // order.
  shell().downloadLocations = false;
  if (readServerLocations(path, instantMessenger_) == locationsRead::fellBack) showShellMessage(loginTexts::kNoAimServer);
  login();
}

void myDownloadListener::downloadFailed(std::string const&, std::string const&) {
  shell().downloadLocations = false;
  showShellMessage(loginTexts::kNoLocations);
  login();
}

// The listener stays (its queue is still at work) until the next location
// download or the program's end.
void myDownloadListener::login() { startSession(userName_, password_, true, instantMessenger_); }

// ------------------------------------------------------------ the dialogs

aimLogin::aimLogin(qSh::qSuitCase& archive) : qDialog2(archive, kEntry, false) {
  anchorToDisplay(0, true);
  setVisible(true);
}

checkOnline::checkOnline(qSh::qSuitCase& archive, int entry, bool standAlonePossible)
    : qDialog2(archive, entry, false), entry_(entry), standAlonePossible_(standAlonePossible) {
  open_ = this;
  // Above the backdrop's game area, also once the display orders its
  // layers again (as it does when the login's help closes).
  setPriority(kLoginPriority);
  anchorToDisplay(0, true);
  std::string lastUser = profileText("username");
  auto* names = dynamic_cast<qSh::qComboCtl*>(getCtl(kUserNameId));
  if (names) {
    // Item ids count from 1, in the order the names were remembered.
    unsigned long id = 0;
    for (std::string const& name : rememberedUsers()) names->insert(++id, name.c_str(), nullptr, -1);
    // No typing limit: a name that is too long is refused with its text
    // rather than cut without a word.
    names->setText(lastUser.c_str());
  }
  if (entry == dialogIds::kLogin) {
    if (qSh::qCtl* standAloneButton = getCtl(kStandAloneId)) standAloneButton->setVisible(standAlonePossible);
    auto* password = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(kPasswordId));
    std::string saved = profileText("passwd");
    if (password) {
      password->setTextLimit(int(kLongestPassword));
      // The saved password is filled in only if saving was switched on; the box is then ticked
      // too, so that the next online login keeps it.
      if (profileText("savepw", "0") == "1" && !saved.empty()) {
        if (qSh::qCtl* save = getCtl(kSavePasswordId)) save->setSelected(true);
        password->setText(saved.c_str());
      }
    }
  }
  // Comes after the fields are filled, because the choice depends on whether a name is already
  // shown.
  focusEntryField();
  setVisible(true);
}

void checkOnline::focusEntryField() {
  qSh::qCtl* names = getCtl(kUserNameId);
  qSh::qCtl* password = entry_ == dialogIds::kLogin ? getCtl(kPasswordId) : nullptr;
  bool named = names && names->getText() && *names->getText();
  if (password && named) setFocus(password);
  else if (names) setFocus(names);
}

void checkOnline::takeKeyboard() {
  qSh::qDialog::setActive(this);
  focusEntryField();
}

checkOnline::~checkOnline() {
  // A newer dialog may have taken the pointer in the meantime; it is left alone then.
  if (open_ == this) open_ = nullptr;
}

bool checkOnline::handleCtlEvent(qSh::qCtl* sender, int code) {
  bool fromDialog = sender == this;
  unsigned long id = sender ? sender->getId() : 0;
  bool clicked = !fromDialog && code == qSh::qButCtl::evClicked;
  if (fromDialog && code == evEnter) {
    // Enter means stand-alone wherever that is possible, even with a password typed. It means
    // online only in the full login dialog, without stand-alone play and with a password entered.
    bool online = entry_ == dialogIds::kLogin && !standAlonePossible_ && !controlText(*this, kPasswordId, kLongestPassword).empty();
    login(online);
  } else if (clicked && id == kOnlineId) {
    login(true);
  } else if (clicked && id == kStandAloneId) {
    login(false);
  } else if (clicked && id == kForgetId) {
    forgetShownUser();
  } else if (clicked && id == kHelpId) {
    showHelp();
  } else if ((clicked && id == kQuitId) || (fromDialog && code == evClose)) {
    // After this no member may be touched; the rest of the method uses only globals and the
    // constant result.
    delete this;
    quitLobby();
    qSh::qApp::app->shutdown(0);
  } else {
    return false;
  }
  return true;
}

void checkOnline::showHelp() {
  // A help dialog that is already open is turned to the login page instead of opening a second
  // one. A new one gets a priority one above the login's, so that it isn't hidden behind it.
  if (helpDialog* open = help_.find<helpDialog>()) return open->openHelpFile(helpDialog::kLobbyHelp, kLoginHelpPage);
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    (new helpDialog(helpDialog::kLobbyHelp, *archive, &helpOwner_, kLoginHelpPage))->setPriority(kLoginPriority + 1);
}

void checkOnline::login(bool online) {
  std::string password = controlText(*this, kPasswordId, kLongestPassword);
  if (online) {
    qSh::qCtl* save = getCtl(kSavePasswordId);
    bool keep = save && save->isSelected();
    // Stored before the checks below, so the choice counts even if this attempt is refused: with
    // the box unticked, the saved password is wiped although no login follows. A stand-alone login
    // leaves both entries as they are.
    app().setProfileString(settings::kSection, "savepw", keep ? "1" : "0");
    app().setProfileString(settings::kSection, "passwd", keep ? password.c_str() : "");
    if (password.empty()) {
      showShellMessage(loginTexts::kNeedPassword);
      return;
    }
  }
  qSh::qCtl* names = getCtl(kUserNameId);
  std::string name = names && names->getText() ? names->getText() : "";
  if (!trimUserName(name)) {
    showShellMessage(loginTexts::kInvalidName);
    return;
  }
  // Measured after trimming: three spaces before a name of 20 characters pass, a name of 21
  // characters does not.
  if (name.size() > kLongestUserName) {
    showShellMessage(loginTexts::kNameTooLong);
    return;
  }
  rememberUser(name);
  // The name and password are local copies, so they outlive the dialog. It goes first, and with it
  // any help opened from it, before the session starts.
  delete this;
  startSession(name, password, online, false);
}

void checkOnline::forgetShownUser() {
  auto* names = dynamic_cast<qSh::qComboCtl*>(getCtl(kUserNameId));
  if (!names || !names->getText()) return;
  // Copied before the list changes, since removing and selecting items can alter the text the
  // control shows.
  std::string name = names->getText();
  int position = names->itemPosition(name.c_str(), -1, false, false);
  if (position >= 0) {
    names->removeItem(position);
    int count = names->numItems();
    // Selects the name that moved into the gap, or the new last one: removing position 2 of three
    // leaves a count of 2, and min(2, 1) picks position 1.
    if (count > 0) names->selectItem(names->idAtPosition(std::min(position, count - 1)));
    else names->setText("");
  }
  forgetUser(name);
}

}  // namespace lobbyClientNS
