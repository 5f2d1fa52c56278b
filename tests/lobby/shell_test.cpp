// The program's start-up and shut-down: its settings read and written
// back, the confirmation of a new display mode on the driven clock, and
// errors that end the program.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "lobby_fixture.h"
#include "ownProcesses.h"
#include "qDisplay.h"
#include "qDialog.h"
#include "qSound.h"
#include "splash.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(FatalErrorTest);
CASES_IN_OWN_PROCESSES(LogSwitchTest);
CASES_IN_OWN_PROCESSES(SplashTest);
CASES_IN_OWN_PROCESSES(MediaCentreTest);
CASES_IN_OWN_PROCESSES(ShellTest);

namespace shell_test {

using namespace lobbyClientNS;

namespace {

class ShellTest : public LobbyProgramTest {
 protected:
  void startAtLogin(std::string const& commandLine = "") {
    start(commandLine);
    ASSERT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
  }
  static verifyRes* openConfirmation() {
    for (qSh::qLayer* layer = qSh::qApp::display->getFirst(); layer; layer = layer->getNext())
      if (auto* frame = dynamic_cast<qSh::qCompLayer*>(layer))
        for (qSh::qLayer* child = frame->getFirst(); child; child = child->getNext())
          if (auto* dialog = dynamic_cast<verifyRes*>(child)) return dialog;
    return nullptr;
  }
  // The display switches to 640x480 and asks the lobby to confirm it.
  static void switchAndConfirm() {
    changeDisplayModeUnconfirmed(qSh::qDisplay::windowed, qSh::qDisplay::rez640x480);
    qSh::qApp::display->getRezConfirm()->confirm(qSh::qDisplay::rez640x480, qSh::qDisplay::windowed,
                                                   qSh::qDisplay::rez800x600);
  }
};

TEST_F(ShellTest, SettingsAreReadAndWrittenBack) {
  presetSettings("fullscreen=1\nresolution=600\nsoundenabled=0\nUpperLeft_Left=40\nUpperLeft_Top=30\n");
  startAtLogin();
  // Above 512 the resolution is taken as the default, in a window.
  EXPECT_EQ(qSh::qApp::display->getMode(), qSh::qDisplay::windowed);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez800x600);
  EXPECT_TRUE(qSh::qApp::sound->soundDisabled());
  loginDialog()->handleCtlEvent(loginDialog()->getCtl(checkOnline::kQuitId), 2);
  EXPECT_FALSE(run(10));
  finish();
  std::string saved = savedSettings();
  for (char const* line : {"resolution=2", "fullscreen=0", "soundenabled=0", "Bounds_Width=800", "Bounds_Height=600",
                           "UpperLeft_Left=40", "UpperLeft_Top=30"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

TEST_F(ShellTest, AnUnansweredDisplayModeRevertsAfterTenSeconds) {
  startAtLogin();
  switchAndConfirm();
  ASSERT_NE(openConfirmation(), nullptr);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez640x480);
  run(9900);
  ASSERT_NE(openConfirmation(), nullptr);
  EXPECT_STREQ(openConfirmation()->getCtl(verifyRes::kTimeTextId)->getText(), "The old mode returns in 1 seconds.");
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez640x480);
  run(1200);
  EXPECT_EQ(openConfirmation(), nullptr);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez800x600);
}

TEST_F(ShellTest, AnAcceptedDisplayModeIsNotAskedAgain) {
  startAtLogin();
  switchAndConfirm();
  ASSERT_NE(openConfirmation(), nullptr);
  openConfirmation()->handleCtlEvent(openConfirmation()->getCtl(verifyRes::kKeepId), 2);
  EXPECT_EQ(openConfirmation(), nullptr);
  run(11000);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez640x480);
  switchAndConfirm();
  EXPECT_EQ(openConfirmation(), nullptr);
  run(1100);
  EXPECT_NE(savedSettings().find("rezOk(1)=1"), std::string::npos) << savedSettings();
}

TEST_F(ShellTest, GoingBackAtOnce) {
  startAtLogin();
  switchAndConfirm();
  ASSERT_NE(openConfirmation(), nullptr);
  openConfirmation()->handleCtlEvent(openConfirmation()->getCtl(verifyRes::kRevertId), 2);
  EXPECT_EQ(openConfirmation(), nullptr);
  EXPECT_EQ(qSh::qApp::display->getRez(), qSh::qDisplay::rez800x600);
}

// /mce: the display takes media-centre mode's own settings right after the
// start (by default full screen, in the size the display had), and the quit
// keeps the display under those keys, the ordinary ones untouched.
struct mediaCentreCase {
  char const* settings;
  int mode, rez;
  char const* savedSize;
};
void PrintTo(mediaCentreCase const& c, std::ostream* out) { *out << c.savedSize; }
class MediaCentreTest : public ShellTest, public ::testing::WithParamInterface<mediaCentreCase> {};

TEST_P(MediaCentreTest, HasItsOwnDisplaySettings) {
  mediaCentreCase const& c = GetParam();
  presetSettings(std::string("resolution=2\nfullscreen=0\nrezOk(1)=1\nrezOk(2)=1\nrezOk(4)=1\n") + c.settings);
  startAtLogin("/mce");
  run(10);
  EXPECT_EQ(qSh::qApp::display->getMode(), c.mode);
  EXPECT_EQ(qSh::qApp::display->getRez(), c.rez);
  finish();
  std::string saved = savedSettings();
  for (char const* line : {c.savedSize, c.mode == qSh::qDisplay::fullScreen ? "fullscreenMCE=1" : "fullscreenMCE=0",
                           "resolution=2", "fullscreen=0"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Shell, MediaCentreTest,
    ::testing::Values(
        mediaCentreCase{"", qSh::qDisplay::fullScreen, qSh::qDisplay::rez800x600, "resolutionMCE=800"},
        mediaCentreCase{"fullscreenMCE=0\nresolutionMCE=640\n", qSh::qDisplay::windowed, qSh::qDisplay::rez640x480,
                        "resolutionMCE=640"},
        mediaCentreCase{"fullscreenMCE=0\nresolutionMCE=1600\n", qSh::qDisplay::windowed,
                        qSh::qDisplay::rez1024x768, "resolutionMCE=1024"}));

TEST_F(ShellTest, InstallationOfThisBuildOffersStandAloneOnly) {
  startAtLogin();
  EXPECT_TRUE(shell().standAlonePossible);
  EXPECT_FALSE(shell().onlinePossible);
  EXPECT_EQ(loginDialog()->getCtl(checkOnline::kPasswordId), nullptr);  // the stand-alone dialog
}

// Pending updates an updater left behind are finished before the login:
// the new file takes the target's place, the old one kept as a backup. A
// broken one is shown and no login follows.
TEST_F(ShellTest, PendingUpdatesAreFinishedBeforeTheLogin) {
  std::filesystem::path lobby = prefsFolder() / "Lobby";
  std::filesystem::create_directories(lobby);
  std::ofstream(lobby / "game.ini.new") << "new";
  std::ofstream(lobby / "game.ini") << "old";
  std::ofstream(lobby / "REN0001.REN") << "Lobby/game.ini.new=Lobby/game.ini\n";
  std::ofstream(lobby / "notren.ren") << "=b\n";  // not a pending update: left alone
  startAtLogin();
  auto read = [](std::filesystem::path const& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(lobby / "game.ini"), "new");
  EXPECT_EQ(read(lobby / "game.ini.bak"), "old");
  EXPECT_FALSE(std::filesystem::exists(lobby / "REN0001.REN"));
  EXPECT_TRUE(std::filesystem::exists(lobby / "notren.ren"));
  EXPECT_FALSE(shell().startBlocked);
}

// The splash animation is listed once however many Lobby folders hold it
// and in whatever case; the installation holds one of its own. The one
// listed first (the settings' folder) does not play: its splash goes at
// once and the login follows.
TEST_F(ShellTest, TheSplashIsListedOnce) {
  std::filesystem::path lobby = prefsFolder() / "Lobby";
  std::filesystem::create_directories(lobby);
  for (char const* name : {"kestovarSplashComp.QSA", "KESTOVARSPLASHCOMP.QSA", "kestovarsplashcomp.qsa"})
    std::ofstream(lobby / name) << "not an animation";
  std::ofstream(lobby / "kestovarSplashComp.QSA.old") << "not a splash";
  presetSettings("Quiet=0\n");
  startAtLogin();
  ASSERT_EQ(shell().splashFiles.size(), 1u);
  EXPECT_EQ(std::filesystem::path(shell().splashFiles[0]).parent_path(), lobby);
  EXPECT_EQ(shell().splash, nullptr);
}

// The installation's splash shows before the login and goes when its time
// is up, at a click, or at a key let go; quiet (setting or /q) shows none.
struct splashCase {
  char const* name;
  char const* settings;
  char const* commandLine;
  std::function<void()> act;  // what the player does while it shows
  bool shown, gone;
};
void PrintTo(splashCase const& c, std::ostream* out) { *out << c.name; }
class SplashTest : public ShellTest, public ::testing::WithParamInterface<splashCase> {};

TEST_P(SplashTest, ShowsUntilItsTimeOrThePlayer) {
  splashCase const& c = GetParam();
  presetSettings(c.settings);
  start(c.commandLine);
  ASSERT_TRUE(run(100));
  ASSERT_EQ(shell().splash != nullptr, c.shown);
  if (!c.shown) {
    EXPECT_TRUE(runUntil([] { return loginDialog() != nullptr; }));
    return;
  }
  EXPECT_TRUE(shell().splash->playing());
  EXPECT_EQ(loginDialog(), nullptr);  // the login waits for the splash
  c.act();
  EXPECT_EQ(shell().splash == nullptr, c.gone);
  if (!c.gone) {
    ASSERT_TRUE(run(splashScreen::kShownMs - 200));
    EXPECT_NE(shell().splash, nullptr);
    ASSERT_TRUE(run(200));
    EXPECT_EQ(shell().splash, nullptr);
  }
  EXPECT_NE(loginDialog(), nullptr);
  EXPECT_EQ(qSh::qDialog::getActive(), loginDialog());
}

void keyEvent(bool down) {
  shell().handler->onKbdEvent(qSh::qKbdEvent(down, false, qSh::qKbdEvent::vkSpace, qSh::qEvent::kqNone, 1, " "));
}
void clickSplash(qSh::qMouseEvent::mouseEvType type) {
  shell().splash->handleMouse(qSh::qMouseEvent(type, qSh::qEvent::mbNone, qSh::qEvent::kqNone, 10, 10, false, nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Shell, SplashTest,
    ::testing::Values(splashCase{"QuietSetting", "Quiet=1\n", "", [] {}, false, false},
                      splashCase{"QuietSwitch", "Quiet=0\n", "/q", [] {}, false, false},
                      splashCase{"ItsTimeIsUp", "Quiet=0\n", "", [] {}, true, false},
                      splashCase{"AKeyLetGo", "Quiet=0\n", "", [] { keyEvent(false); }, true, true},
                      splashCase{"AKeyHeldDown", "Quiet=0\n", "", [] { keyEvent(true); }, true, false},
                      splashCase{"AClick", "Quiet=0\n", "", [] { clickSplash(qSh::qMouseEvent::leftUp); }, true, true},
                      splashCase{"AButtonPressed", "Quiet=0\n", "", [] { clickSplash(qSh::qMouseEvent::leftDown); },
                                 true, false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ABrokenPendingUpdateBlocksTheStart) {
  std::filesystem::path lobby = prefsFolder() / "Lobby";
  std::filesystem::create_directories(lobby);
  std::ofstream(lobby / "ren0002.ren") << "=b\n";
  start("/u=ann");
  run(200);
  EXPECT_TRUE(shell().startBlocked);
  EXPECT_EQ(loginDialog(), nullptr);
  EXPECT_EQ(client(), nullptr);
  EXPECT_NE(shownMessage().find("ren0002.ren contains invalid information"), std::string::npos) << shownMessage();
  EXPECT_TRUE(std::filesystem::exists(lobby / "ren0002.ren"));
}

// The log file is written only when KESTOVAR_LOG=1 asks for it.
class LogSwitchTest : public ShellTest, public ::testing::WithParamInterface<char const*> {};

TEST_P(LogSwitchTest, TheLogFileIsKeptOnlyWhenAskedFor) {
  bool asked = std::string(GetParam()) == "1";
  ::setenv("KESTOVAR_LOG", GetParam(), 1);
  startAtLogin();
  qSh::qApp::app->writeLog("a line for the log");
  finish();
  ::unsetenv("KESTOVAR_LOG");
  std::ifstream log(prefsFolder() / "lobby_tests.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str().find("a line for the log") != std::string::npos, asked) << text.str();
}

INSTANTIATE_TEST_SUITE_P(Shell, LogSwitchTest, ::testing::Values("0", "1"),
                         [](auto const& info) { return std::string(info.param[0] == '1' ? "On" : "Off"); });

// Errors that reach the top end the whole program with the text shown and
// a failure status; the loop runs on its own here, on the headless clock.
struct errorCase {
  char const* user;
  char const* text;
};
void PrintTo(errorCase const& c, std::ostream* out) { *out << c.user; }
class FatalErrorTest : public LobbyProgramTest, public ::testing::WithParamInterface<errorCase> {};

TEST_P(FatalErrorTest, TheProgramSaysSoAndFails) {
  std::filesystem::create_directories(prefsFolder() / "Lobby");
  std::ofstream(prefsFolder() / "Lobby" / "addon3fatal.txt")
      << "1\n50\nreelhost\nlobbytestgame\nTest Game\n0x03020009\n0x03020009\ntestpkg\n\n0\nlabel\n0\n";
  installTestPackage();
  testing::internal::CaptureStderr();
  // Each pass moves the clock on a millisecond; the first ten seconds are plenty.
  static uint32_t passes;
  passes = 0;
  int status = runLobby(std::string("/u=") + GetParam().user + " /s /g=\"Test Game\"", [] {
    platform().advanceTime(1);
    return ++passes < 10000 && qSh::qApp::app->handleEvent();
  });
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_NE(shown.find("We're sorry -- a fatal error has occurred"), std::string::npos) << shown;
  EXPECT_NE(shown.find(GetParam().text), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Shell, FatalErrorTest,
                         ::testing::Values(errorCase{"thrower1", "The test game broke down."},
                                           errorCase{"breaker1", "The test game fell apart."}),
                         [](auto const& info) { return std::string(info.param.user); });

}  // namespace

}  // namespace shell_test
