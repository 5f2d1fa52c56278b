#pragma once
// The lobby's tests run on the headless application, in a fresh folder
// that stands in for the home folder (each test runs in its own process).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app_fixture.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "qModule.h"
#include "qSprite.h"

class LobbyAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lobby-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    qSh::qApp::internalInitQShell();
    programModule_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(programModule_, false);
  }
  void TearDown() override {
    if (qSh::qApp::app) {
      qSh::qApp::app->internalTerminate();
      programModule_->release();
      endTestApplication();
    }
    std::error_code ignored;
    std::filesystem::remove_all(userRoot_, ignored);
  }
  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
  static std::filesystem::path prefsFolder() {
    qSh::qApp& app = *qSh::qApp::app;
    return app.getFileSystem().toNativePath(app.getPrefsDir().getFullPath());
  }

  std::filesystem::path userRoot_;
  qSh::qModule* programModule_ = nullptr;
};

// The lobby program itself, started in the test process with a command
// line and driven pass by pass on the headless display's driven clock.
#include <fstream>
#include <functional>
#include <sstream>

#include "lobbyClient.h"
#include "lobbyDialogs.h"
#include "lobbyControls.h"
#include "qButton.h"
#include "login.h"
#include "more_games.h"
#include "online_transport.h"
#include "qComboCtl.h"
#include "qDialog.h"
#include "qTimer.h"
#include "shell.h"

class LobbyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lobby-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    presetSettings("");
    lobby_test_games::writeMoreGames(prefsFolder());
  }
  void TearDown() override {
    if (onlineLibrary_) onlineLibrary_->release();
    if (running_) finish();
    std::error_code ignored;
    std::filesystem::remove_all(userRoot_, ignored);
  }

  // Settings written before the program starts, as key=value lines of [Lobby].
  // The splash stays away (Quiet=1) unless the lines say otherwise: the
  // tests start with the login.
  void presetSettings(std::string const& lines) {
    std::filesystem::create_directories(prefsFolder());
    std::ofstream(prefsFolder() / "lobby_tests.pref")
        << "[Lobby]\n" << (lines.find("Quiet=") == std::string::npos ? "Quiet=1\n" : "") << lines;
  }
  std::filesystem::path prefsFolder() const { return userRoot_ / ".config" / "Kestovar"; }
  // The package file of the tests' own games (package "testpkg"), as an
  // installation ships it; by default the version their definitions ask for.
  static constexpr uint32_t kTestPackageVersion = 0x03020009;
  void installTestPackage(uint32_t version = kTestPackageVersion) {
    std::filesystem::create_directories(prefsFolder() / "Lobby");
    std::ofstream(prefsFolder() / "Lobby" / "testpkg.ini") << "[testpkg]\nPkgVersion=" << version << "\n";
  }
  // The program's settings file as it stands on disk.
  std::string savedSettings() const {
    std::ifstream in(prefsFolder() / "lobby_tests.pref");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void start(std::string const& commandLine) {
    lobbyClientNS::startLobby(commandLine);
    qSh::qApp::app->addIdleProc(&busy_);
    running_ = true;
  }
  // The player logs in online, to the in-process lobby server: the lobby
  // window with its chat, lists and groups. More switches may follow.
  void startOnline(std::string const& user, std::string const& more = {}) {
    start("/u=" + user + " /p=secret /o" + (more.empty() ? "" : " " + more));
    onlineLibrary_ = online_test::registerOnlineLibrary();
  }
  // Runs the main loop over ms of driven time, a millisecond a pass;
  // false once the program has asked to end.
  bool run(uint32_t ms) {
    for (uint32_t i = 0; i < ms && !ended_; ++i) {
      platform().advanceTime(1);
      ended_ = !qSh::qApp::app->handleEvent();
    }
    return !ended_;
  }
  // Runs until the condition holds (true) or the time is up or the program ended.
  bool runUntil(std::function<bool()> const& done, uint32_t limitMs = 5000) {
    for (uint32_t i = 0; i < limitMs && !ended_; ++i) {
      if (done()) return true;
      run(1);
    }
    return done();
  }
  // The shut-down after the event loop.
  void finish() {
    qSh::qApp::app->removeIdle(&busy_);
    lobbyClientNS::finishLobby();
    running_ = false;
  }

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
  static lobbyClientNS::Client* client() { return lobbyClientNS::shell().client; }
  static bool loggedIn() { return client() && client()->loggedIn() && !client()->games().empty(); }
  static lobbyClientNS::checkOnline* loginDialog() { return lobbyClientNS::checkOnline::open(); }
  // The first layer of the class in the tree under the layer (the display
  // when none is given), or null.
  template <typename Shown>
  static Shown* findShown(qSh::qLayer* layer = nullptr) {
    if (!layer) layer = qSh::qApp::display;
    if (auto* shown = dynamic_cast<Shown*>(layer)) return shown;
    if (auto* composite = dynamic_cast<qSh::qCompLayer*>(layer))
      for (qSh::qLayer* child = composite->getFirst(); child; child = child->getNext())
        if (auto* shown = findShown<Shown>(child)) return shown;
    return nullptr;
  }
  // The sprite of that id on the display, or null.
  static qSh::qSprite* shownPicture(unsigned long id) {
    for (qSh::qLayer* layer = qSh::qApp::display->getFirst(); layer; layer = layer->getNext())
      if (layer->getId() == id) return dynamic_cast<qSh::qSprite*>(layer);
    return nullptr;
  }
  // The text of the system message on the display, or empty.
  static std::string shownMessage() {
    qSh::qDialog* active = nullptr;
    for (qSh::qLayer* layer = qSh::qApp::display->getFirst(); layer; layer = layer->getNext())
      if (auto* message = findMessage(layer)) active = message;
    qSh::qCtl* text = active ? active->getCtl(lobbyClientNS::systemMessage::kTextId) : nullptr;
    return text && text->getText() ? text->getText() : "";
  }
  // Types a name into the login dialog and presses a button of it.
  static void loginAs(std::string const& name, unsigned long button = lobbyClientNS::checkOnline::kStandAloneId) {
    ASSERT_NE(loginDialog(), nullptr);
    loginDialog()->getCtl(lobbyClientNS::checkOnline::kUserNameId)->setText(name.c_str());
    loginDialog()->handleCtlEvent(loginDialog()->getCtl(button), 2);
  }
  // Presses the OK button of the system message on the display.
  static void closeMessage() {
    for (qSh::qLayer* layer = qSh::qApp::display->getFirst(); layer; layer = layer->getNext())
      if (auto* message = findMessage(layer)) {
        message->handleCtlEvent(message->getCtl(lobbyClientNS::systemMessage::kOkId), 2);
        return;
      }
  }

  std::filesystem::path userRoot_;
  bool running_ = false, ended_ = false;
  qSh::qModule* onlineLibrary_ = nullptr;

 private:
  static lobbyClientNS::systemMessage* findMessage(qSh::qLayer* layer) {
    return findShown<lobbyClientNS::systemMessage>(layer);
  }
  class BusyIdle : public qSh::qCycleKiller {
   public:
    void onIdle() override {}
  } busy_;
};
