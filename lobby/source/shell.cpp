#include "shell.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "gamePackages.h"
#include "lobbyClient.h"
#include "lobbyControls.h"
#include "lobbyDialogs.h"
#include "login.h"
#include "programFiles.h"
#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qModule.h"
#include "qSound.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "splash.h"
#include "sysIFace.h"

namespace lobbyClientNS {

namespace {

constexpr char kFatalHeading[] = "We're sorry -- a fatal error has occurred";
constexpr char kIncompleteInstallation[] = "Fatal error: This installation is not complete. Please reinstall.";
constexpr short kDialogResource = 101;
constexpr int kLargestSizeCode = 512;
constexpr int kDefaultSizeCode = qSh::qDisplay::rez800x600;
// The lobby lays itself out for every size from 640x480 to 1600x1200.
constexpr uint16_t kAcceptedSizes = 0x3F;

myRezConfirm rezConfirm;
qSh::qModule* programModule = nullptr;

qSh::qApp& app() { return *qSh::qApp::app; }

bool moduleInstalled(char const* name) {
  try {
    return qSh::qModule::exists(name);
  } catch (...) {
    return false;
  }
}

void postSystemEvent(int type, void* data) {
  qSh::qEvent::postEvent(new qSh::qSysEvent(static_cast<qSh::qSysEvent::sysEventType>(type), data));
}

// The display and sound settings, before the display opens.
void applySettings() {
  qSh::qDisplay& display = *qSh::qApp::display;
  char const* fullScreen = app().getProfileString(settings::kSection, "fullscreen", "0");
  int mode = fullScreen && fullScreen[0] == '1' ? qSh::qDisplay::fullScreen : qSh::qDisplay::windowed;
  char const* resolution = app().getProfileString(settings::kSection, "resolution", "2");
  int rez = std::atoi(resolution ? resolution : "2");
  if (rez > kLargestSizeCode) {
    rez = kDefaultSizeCode;
    mode = qSh::qDisplay::windowed;
  }
  // A stored code that is not one size of the display's table is taken as
  // the default: the display refuses anything else.
  if (rez <= 0 || (rez & (rez - 1)) != 0) rez = kDefaultSizeCode;
  display.setAppCaps(kAcceptedSizes);
  display.setPreferredMode(mode);
  display.setPreferredRez(rez);
  if (qSh::qApp::sound) qSh::qApp::sound->disableSound(app().getProfileInt(settings::kSection, "soundenabled", 1) == 0);
  display.setBgColor(qSh::qColorSpec(0xFF000000u));
  int left = app().getProfileInt(settings::kSection, "UpperLeft_Left", 0);
  int top = app().getProfileInt(settings::kSection, "UpperLeft_Top", 0);
  if (left != 0 || top != 0) display.setPosition(qSh::qPoint<short>(short(left), short(top)));
}

// A setting of [Lobby] set only when it differs from the stored one: the
// file is not written again for what it holds.
void keepSetting(char const* key, std::string const& value) {
  char const* stored = app().getProfileString(settings::kSection, key, nullptr);
  if (!stored || value != stored) app().setProfileString(settings::kSection, key, value.c_str());
}

// Media-centre mode keeps its display size as the width of its mode, read
// back by the first character: "640", "800", or "1024" for anything larger.
std::string mediaCenterSizeText(int rez) {
  if (rez == qSh::qDisplay::rez640x480) return "640";
  return rez == qSh::qDisplay::rez800x600 ? "800" : "1024";
}

// Media-centre mode (/mce) starts in its own display mode, full screen
// unless the player left it in a window.
class mediaCenterTimer : public qSh::qTimer {
 public:
  mediaCenterTimer() : qTimer(1, false, nullptr) {}
  void timerPopped(uint32_t) override {
    qSh::qDisplay* display = qSh::qApp::display;
    if (!display) return;
    char const* fullScreen = app().getProfileString(settings::kSection, "fullscreenMCE", "1");
    std::string defaultSize = mediaCenterSizeText(display->getRez());
    char const* size = app().getProfileString(settings::kSection, "resolutionMCE", defaultSize.c_str());
    char first = size ? size[0] : '\0';
    int mode = fullScreen && fullScreen[0] == '1' ? qSh::qDisplay::fullScreen : qSh::qDisplay::windowed;
    int rez = first == '6' ? qSh::qDisplay::rez640x480 : first == '8' ? qSh::qDisplay::rez800x600 : qSh::qDisplay::rez1024x768;
    display->setDisplayMode(mode, rez, false);
  }
};

// The display's size and mode and the sound's switch, as the next start
// applies them; media-centre mode keeps its display under its own keys.
void rememberDisplayAndSound() {
  if (qSh::qDisplay* display = qSh::qApp::display) {
    bool fullScreen = display->getMode() == qSh::qDisplay::fullScreen;
    if (shell().args.mediaCenter) {
      keepSetting("resolutionMCE", mediaCenterSizeText(display->getRez()));
      keepSetting("fullscreenMCE", fullScreen ? "1" : "0");
    } else {
      keepSetting("resolution", std::to_string(display->getRez()));
      keepSetting("fullscreen", fullScreen ? "1" : "0");
    }
  }
  bool muted = qSh::qApp::sound && qSh::qApp::sound->soundDisabled();
  keepSetting("soundenabled", muted ? "0" : "1");
}

void shellInit() {
  finishWaitingRenames(app().getFileSystem().toNativePath(app().getAppDir().getFullPath()));
  app().setTraceBits(0xFFFF0000u);
  app().qTrace2(int(qSh::qTrMask(16)), "Logging Begins!!!");
  shell().handler = std::make_unique<myEvHandler>();
  qSh::qEvent::addHandler(*shell().handler, false);
  qSh::qApp::display->setRezConfirm(&rezConfirm);
  shell().quiet = app().getProfileInt(settings::kSection, "Quiet", 0) != 0;
  applySettings();
}

void shellShutdown() {
  shell().commandLineText.clear();
  delete std::exchange(shell().splash, nullptr);
  shell().splashFiles.clear();
  shell().loginBackground.reset();
  if (qSh::qDisplay* display = qSh::qApp::display) display->setRezConfirm(nullptr);
  rememberDisplayAndSound();
  shell().args = commandLineValues();
}

void parseCommandLine() {
  shellState& s = shell();
  if (s.startBlocked) return;
  s.switchesParsed = true;
  if (!s.commandLineText.empty()) {
    scanEarlySwitches(s.commandLineText, s.args);
    if (s.args.quiet) s.quiet = true;
  }
  if (!s.splashFiles.empty() && !s.quiet && !s.splash) s.splash = new splashScreen(s.splashFiles.front());
  if (!s.commandLineText.empty()) {
    parseSwitches(s.commandLineText, s.args);
    if (s.args.quiet) s.quiet = true;
    if (s.args.mediaCenter) new mediaCenterTimer();
    if (s.args.movesWindow() && qSh::qApp::display)
      qSh::qApp::display->setPosition(qSh::qPoint<short>(short(s.args.windowX), short(s.args.windowY)));
    s.commandLineText.clear();
  }
  if (!s.splash && !s.mainStartDone) {
    s.mainStartDone = true;
    mainStart();
  }
}

// Lists a splash animation once, whatever the case of its name.
void noteSplashFile(std::filesystem::path const& path) {
  std::vector<std::string>& listed = shell().splashFiles;
  std::string name = path.filename().string();
  if (strcasecmp(name.c_str(), splashScreen::kFileName) != 0 || listed.size() >= shellState::kMaxSplashFiles) return;
  for (std::string const& known : listed)
    if (strcasecmp(std::filesystem::path(known).filename().c_str(), name.c_str()) == 0) return;
  listed.push_back(path.string());
}

std::filesystem::path nativeFolder(qSh::qDir const& dir) {
  return app().getFileSystem().toNativePath(dir.getFullPath());
}

}  // namespace

void applyPendingUpdates() {
  shellState& s = shell();
  for (qSh::qDir const* dir : {&app().getPrefsDir(), &app().getAppSupportDir(), &app().getAppDir()}) {
    std::filesystem::path dataFolder = nativeFolder(*dir);
    // The names are taken first: installing removes files from the folder.
    std::vector<std::string> pending;
    std::error_code unreadable;
    for (auto const& entry : std::filesystem::directory_iterator(dataFolder / programFiles::kLobbyFolder, unreadable)) {
      if (std::string name = entry.path().filename().string(); programFiles::isPendingUpdateName(name)) pending.push_back(name);
      noteSplashFile(entry.path());
    }
    std::sort(pending.begin(), pending.end());
    // An Updater still installing a package below this folder carries out
    // its pending updates itself; taking them here too would race it.
    packageInstallLock lock(dataFolder, false);
    if (lock.heldElsewhere()) pending.clear();
    for (std::string const& name : pending) {
      std::string message;
      if (installPendingFiles(dataFolder, name, message)) continue;
      s.startBlocked = true;
      app().writeLog("%s", message.c_str());
      if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) {
        new systemMessage(*archive, message, nullptr);
        qSh::qApp::display->scheduleUpdate(true);
      } else {
        quitLobby();
        app().shutdown(0);
      }
      return;
    }
  }
}

shellState& shell() {
  static shellState state;
  return state;
}

void setClient(Client* client) { shell().client = client; }

bool myEvHandler::onSysEvent(qSh::qSysEvent const& event) {
  shellState& s = shell();
  switch (int(event.getType())) {
    case evInstallationCheck:
      checkInstallation(s.standAlonePossible, s.onlinePossible);
      applyPendingUpdates();
      return true;
    case evQuit:
      quitLobby();
      qSh::qApp::app->shutdown(0);
      return true;
    case evAbout:
      if (s.client) s.client->showAboutBox();
      return false;
    case evCommandLine: {
      if (s.startBlocked || s.switchesParsed || !event.getData()) return true;
      std::string text = *static_cast<std::string const*>(event.getData());
      if (std::optional<std::string> expanded = expandArgumentFile(text)) text = *expanded;
      if (!s.commandLineText.empty()) s.commandLineText += ' ';
      s.commandLineText += text;
      return true;
    }
    case evParseSwitches:
      parseCommandLine();
      return true;
    case qSh::qSysEvent::displaySizeChanged:
      // The window and its bottom bar follow the display's new size.
      if (s.client && s.client->window()) s.client->window()->layout();
      // A display or sound chosen in a game is kept as it is chosen, not
      // only at the quit: a program killed meanwhile starts with it again.
      rememberDisplayAndSound();
      return false;
    case qSh::qSysEvent::soundDisabledChanged:
      rememberDisplayAndSound();
      return false;
    default:
      return false;
  }
}

bool myEvHandler::onCtlEvent(qSh::qCtlEvent const& event) { return event.getCtl() == 32001; }

bool myEvHandler::onKbdEvent(qSh::qKbdEvent const& event) {
  if (shell().splash && !event.isKeyDown() && !event.isLostCapture()) removeSplash();
  return false;
}

void removeSplash() {
  shellState& s = shell();
  delete std::exchange(s.splash, nullptr);
  if (s.quitting || s.mainStartDone) return;
  s.mainStartDone = true;
  mainStart();
}

void myRezConfirm::confirm(int newRez, int oldMode, int oldRez) {
  char const* accepted = qSh::qApp::app->getProfileString(settings::kSection, rezOkKey(newRez).c_str(), "0");
  if (accepted && accepted[0] == '1') return;
  std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase();
  if (!archive) {
    changeDisplayModeUnconfirmed(oldMode, oldRez);
    return;
  }
  new verifyRes(*archive, newRez, oldMode, oldRez);
}

bool checkInstallation(bool& standAlone, bool& online) {
  standAlone = moduleInstalled("hallhost3") && moduleInstalled("wirlo");
  online = moduleInstalled("wirloOL");
  if (standAlone || online) return true;
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase()) {
    new systemMessage(*archive, kIncompleteInstallation, nullptr);
    qSh::qApp::display->scheduleUpdate(true);
  } else {
    quitLobby();
    qSh::qApp::app->shutdown(0);
  }
  return false;
}

std::unique_ptr<qSh::qSuitCase> lobbyDialogSuitcase() {
  qSh::qModule* module = qSh::qApp::app ? qSh::qApp::app->getAppModule() : nullptr;
  if (!module) return nullptr;
  try {
    qSh::qIMemFile* stream = module->loadResource(qSh::qModule::resSuitcase, kDialogResource);
    if (!stream) return nullptr;
    return std::make_unique<qSh::qSuitCase>(stream);
  } catch (qSh::qError const&) {
    return nullptr;
  }
}

void showShellMessage(std::string const& text) {
  if (std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase())
    new systemMessage(*archive, text, nullptr);
}

void quitLobby() {
  shellState& s = shell();
  s.quitting = true;
  if (qSh::qDisplay* display = qSh::qApp::display) {
    qSh::qPoint<short> at = display->getPosition();
    qSh::qSize<short> size = display->getSize();
    app().setProfileInt(settings::kSection, "UpperLeft_Left", at.x());
    app().setProfileInt(settings::kSection, "UpperLeft_Top", at.y());
    app().setProfileInt(settings::kSection, "Bounds_Width", size.width());
    app().setProfileInt(settings::kSection, "Bounds_Height", size.height());
  }
  Client* client = s.client;
  setClient(nullptr);
  delete client;
  s.handler.reset();
}

void startLobby(std::string const& commandLine) {
  shell() = shellState();
  qSh::qApp::internalInitQShell();
  programModule = qSh::qModule::createForProgram();
  app().internalSetAppModule(programModule, false);
  // The log file (lobby.log beside the settings) stays off unless asked for:
  // it is for finding faults and for the tests that follow a whole session.
  if (char const* log = std::getenv("KESTOVAR_LOG"); log && std::string(log) == "1") app().enableLogging(true);
  shellInit();
  qSh::qApp::display->openDisplay();
  if (qSh::qApp::sound) qSh::qApp::sound->setup();
  qSh::qEvent::internalDispatch(qSh::qSysEvent(qSh::qSysEvent::sysEventType(evInstallationCheck), nullptr));
  if (!commandLine.empty()) {
    std::string const* kept = app().addArgString(commandLine.c_str());
    postSystemEvent(evCommandLine, const_cast<std::string*>(kept));
  }
  postSystemEvent(evParseSwitches, nullptr);
}

void finishLobby() {
  if (!qSh::qApp::app) return;
  shellShutdown();
  shell().handler.reset();
  shell().locationDownload.reset();
  app().internalTerminate();
  if (programModule) programModule->release();
  programModule = nullptr;
  qSh::qApp::internalTermQShell();
}

namespace {

// An error that ends the program: the player is told, on the standard error
// too (the only place left when the error came before the window could
// open), and the application taken down as far as it stands.
int endWithError(std::string const& text, std::string const& reason) {
  std::fprintf(stderr, "lobby: %s\n", reason.c_str());
  if (qSh::qApp::app) {
    app().writeLog("%s", text.c_str());
    if (qSh::qApp::sys) qSh::qApp::sys->showFatal(text.c_str());
    try {
      delete shell().client;
      setClient(nullptr);
      shell().handler.reset();
      shell().locationDownload.reset();
      app().internalTerminate();
      if (programModule) programModule->release();
      programModule = nullptr;
      qSh::qApp::internalTermQShell();
    } catch (...) {
      // Taking down a broken application may fail again; the player has been told.
    }
  }
  return EXIT_FAILURE;
}

}  // namespace

int runLobby(std::string const& commandLine, bool (*pass)()) {
  // The error is taken down only after its catch has ended: an error
  // raised by a module's code dies with that code, which the take-down
  // unloads.
  std::string failure, reason;
  try {
    startLobby(commandLine);
    while (pass ? pass() : app().handleEvent()) {
    }
    int status = qSh::qApp::exValue;
    finishLobby();
    return status;
  } catch (qSh::qError const& e) {
    failure = e.errorText(kFatalHeading, false, false);
    reason = e.getMessage();
  } catch (std::exception const& e) {
    failure = std::string(kFatalHeading) + "\n" + e.what();
    reason = e.what();
  }
  return endWithError(failure, reason);
}

}  // namespace lobbyClientNS
