// A player's whole journey through the program, in its real window on a
// private X server, with the mouse and the keyboard as a player uses them:
// log in stand-alone (the slot game, the one game there is, opens at
// once), walk the machine lobby to a cabinet, play twenty spins to a win,
// set fast reels in the options, change to a machine of another family in
// the machine dialog, go back to the login, quit, and start again to find
// the same bankroll. At each step the window must look
// like its golden picture (within a tolerance that forgives small font and
// timing differences, never a dark or wrong screen) and the state behind it
// must agree: the window's title, the program's log, the game server's
// player file read here on its own, and the money: every play's win less
// its bet adds up to the bankroll's change.
//
// The program is the lobby of this build tree, or the one named by
// KESTOVAR_JOURNEY_PROGRAM (scripts/journey.sh runs the optimised build's).
// The README's two screenshots are written beside it, into <build>/journey.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "stored_player.h"
#include "testPaths.h"
#include "window_golden.h"
#include "window_program.h"

namespace journey_test {

using namespace window_test;
namespace fs = std::filesystem;

namespace {

constexpr char kPlayer[] = "Journey";
constexpr int kWidth = 800, kHeight = 600;
// The stand-alone game server draws its spins from this seed (a setting
// for tests): the first machine wins early and often enough for twenty
// plays at its most, 45 credits, on the 400 credits a new player has.
constexpr char kSeed[] = "10";

struct Point {
  int x, y;
};
// Where things are in the 800 x 600 window.
constexpr Point kStandAloneButton{343, 329}, kWalkForward{720, 515}, kCabinet{427, 250}, kRestingPointer{790, 300};
// The machine screen in the 640 x 480 art that an 800 x 600 window shows
// beside the drawer pinned open, at the window's left and 60 pixels down
// (the same panel on the video machine of the third stop and on the
// classic one).
constexpr Point kSpinButton{550, 501}, kMaxBetButton{414, 501}, kOptionsButton{177, 501},
    kMachinesButton{110, 501}, kLobbyButton{42, 501};
// The options dialog and the machine dialog; the login dialog's Quit.
constexpr Point kFastReels{160, 370}, kOptionsOk{604, 483}, kClassicRow{200, 221}, kPlayButton{628, 495},
    kCloseButton{499, 495}, kLeaveButton{268, 495}, kLoginQuit{506, 372};
// The video machine's win meter; the credit meter of both machines, dark
// until the machine's script shows the credits; the machine dialog's list.
constexpr Area kWinMeter{452, 434, 152, 19}, kCreditMeter{32, 430, 160, 26}, kMachineList{100, 136, 250, 260};

// A bankroll as the game shows it: "$25,000.00".
std::string money(int64_t cents) {
  std::string dollars = std::to_string(cents / 100);
  for (int at = int(dollars.size()) - 3; at > 0; at -= 3) dollars.insert(std::size_t(at), ",");
  char rest[8];
  std::snprintf(rest, sizeof rest, ".%02d", int(cents % 100));
  return "$" + dollars + rest;
}

// ---------------------------------------------------------------- the plays in the log

struct Play {
  int bet = 0, win = 0, credits = 0;
  bool agrees = false;  // the credits the script expected are the server's
};

std::vector<Play> playsIn(std::string const& log) {
  static std::regex const line(R"(play of (\d+) (shows the server's|differs from the server:) win (\d+)(?: on \d+ lines?)?, credits (\d+))");
  std::vector<Play> plays;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    plays.push_back({std::stoi((*it)[1]), std::stoi((*it)[3]), std::stoi((*it)[4]), (*it)[2].str()[0] == 's'});
  return plays;
}

// ---------------------------------------------------------------- the fixture

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    char const* chosen = std::getenv("KESTOVAR_JOURNEY_PROGRAM");
    program_ = chosen && *chosen ? chosen : KESTOVAR_LOBBY_PROGRAM;
    if (!fs::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    outFolder_ = program_.parent_path().parent_path() / "journey";
    // A fresh home, configuration and data folder, as a new player has.
    std::string pattern = (fs::temp_directory_path() / "journey-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
    ::unsetenv("KESTOVAR_USER_ROOT");
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("KESTOVAR_LOG", "1", 1);
    ::setenv("KESTOVAR_REELHOST_SEED", kSeed, 1);
    // The sounds play into SDL's disk driver, as on a sound card.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));
  }
  void TearDown() override {
    running_.reset();
    xserver_.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::error_code ignored;
    if (!home_.empty()) fs::remove_all(home_, ignored);
  }

  fs::path settingsFolder() const { return home_ / "config" / "Kestovar"; }
  fs::path playerFile() const { return home_ / "data" / "Kestovar" / "reeldata" / "vantrelslots.db"; }
  std::string log() const {
    std::ifstream in(settingsFolder() / "lobby.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits until the log holds the pattern count times.
  bool waitForLog(std::string const& pattern, std::size_t count = 1, int milliseconds = kHangGuardMs) {
    std::regex wanted(pattern);
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      std::string text = log();
      std::size_t found = std::distance(std::sregex_iterator(text.begin(), text.end(), wanted), std::sregex_iterator());
      if (found >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return false;
  }
  std::optional<StoredPlayer> waitForPlayerFile(std::function<bool(StoredPlayer const&)> const& done,
                                                int milliseconds = kHangGuardMs) {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    std::optional<StoredPlayer> stored;
    do {
      stored = readPlayerFile(playerFile(), kPlayer);
      if (stored && done(*stored)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (clock_type::now() < end);
    return stored;
  }

  void startProgram() {
    running_ = std::make_unique<WindowProgram>(std::vector<std::string>{program_.string()});
    ASSERT_TRUE(running_->started());
    window_ = waitForWindow("^Kestovar -$");
    ASSERT_FALSE(window_.empty()) << "no login window:\n" << running_->transcript();
  }

  bool click(Point at) { return xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y), "click", "1"}); }
  bool key(std::string const& name) { return xdotool({"key", "--window", window_, name}); }
  bool type(std::string const& text) { return xdotool({"type", "--delay", "40", text}); }
  void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

  // A click, and the log then holding the pattern count times.
  bool clickUntilLogged(Point at, std::string const& pattern, std::size_t count) {
    return click(at) && waitForLog(pattern, count);
  }
  // One play: a click on the button or the space bar starts it, the same
  // again straight after stops the reels (the program takes the presses in
  // order: the first has set the reels spinning when the second comes);
  // done when the play's line is logged.
  bool play(std::optional<Point> button) {
    std::size_t before = playsIn(log()).size();
    for (int press = 0; press < 2; ++press)
      if (!(button ? click(*button) : key("space"))) return false;
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    while (playsIn(log()).size() == before && clock_type::now() < end) pause(100);
    return playsIn(log()).size() > before;
  }
  // Waits until the window passes the check.
  bool windowTurns(std::function<bool(Picture const&)> const& check) {
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      if (check(screen())) return true;
      pause(100);
    } while (clock_type::now() < end);
    return false;
  }
  // The bankroll the machine dialog showed the last time it opened.
  std::string bankrollShown() const {
    static std::regex const line(R"(the machine dialog shows the bankroll (\S+))");
    std::string text = log(), last;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) last = (*it)[1];
    return last;
  }

  Picture screen() { return windowPicture(xserver_->display(), window_); }
  // The window compared with its golden picture: retried for a while, as
  // the program draws at its own pace; on a difference the window's picture
  // is left beside the program's screenshots for review.
  Picture expectLooksLike(std::string const& name, double tolerance = 0.03, int milliseconds = kHangGuardMs) {
    xdotool({"mousemove", "--window", window_, std::to_string(kRestingPointer.x), std::to_string(kRestingPointer.y)});
    Picture golden = readPNG(fs::path(KESTOVAR_GOLDEN_DIR) / (name + ".png"));
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    Picture shown;
    double share = 1;
    do {
      pause(250);
      shown = screen();
      share = differingShare(shown, golden);
    } while (share > tolerance && !golden.rgb.empty() && clock_type::now() < end);
    EXPECT_EQ(shown.width, kWidth);
    EXPECT_EQ(shown.height, kHeight);
    fs::path actual = outFolder_ / (name + ".actual.png");
    if (share > tolerance) {
      writePNG(shown, actual);
      ADD_FAILURE() << name << ": " << share * 100 << "% of the window differs from " << KESTOVAR_GOLDEN_DIR << "/"
                    << name << ".png; the window showed " << actual.string();
    } else {
      std::error_code ignored;
      fs::remove(actual, ignored);
    }
    return shown;
  }

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProgram> running_;
  fs::path program_, outFolder_, home_;
  std::string window_;
};

// The program ends by itself with status 0 and no sanitizer report.
void expectCleanEnd(WindowProgram& program) {
  EXPECT_EQ(program.waitExit(), 0) << program.transcript();
  std::string said = program.transcript();
  for (char const* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(said.find(report), std::string::npos) << said;
}

TEST_F(JourneyTest, FromLoginToQuitAndBack) {
  // 1. The program starts at its login dialog.
  startProgram();
  if (HasFatalFailure()) return;
  expectLooksLike("01-login");

  // 2. A name typed, stand-alone play chosen: the window is the player's,
  // and the slot game, the one game there is, opens at its machine lobby.
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
  ASSERT_TRUE(type(kPlayer));
  ASSERT_TRUE(click(kStandAloneButton));
  ASSERT_FALSE(waitForWindow(std::string("^Kestovar - ") + kPlayer + "$").empty()) << running_->transcript();
  ASSERT_TRUE(waitForLog("reelface: the machine lobby is open")) << log();
  Picture walk = expectLooksLike("04-machine-lobby", 0.05);
  writePNG(walk, outFolder_ / "machine-lobby.png");

  // 5. Two stops further on, a cabinet: its machine comes on screen.
  for (int stop = 2; stop <= 3; ++stop) {
    ASSERT_TRUE(click(kWalkForward));
    ASSERT_TRUE(waitForLog("the machine lobby shows stop " + std::to_string(stop) + " of")) << log();
  }
  expectLooksLike("05-third-stop", 0.05);
  ASSERT_TRUE(click(kCabinet));
  ASSERT_TRUE(waitForLog("reelface: machine 8115 on screen")) << log();
  EXPECT_NE(waitForWindow("\\[ Cosmic Spin \\]"), "");
  expectLooksLike("05-machine", 0.05);
  std::optional<StoredPlayer> before = waitForPlayerFile([](StoredPlayer const&) { return true; });
  ASSERT_TRUE(before) << "no record of " << kPlayer << " in " << playerFile();
  EXPECT_LT(brightShare(screen(), kWinMeter), 0.01) << "a win before play";

  // 6. MAX BET, then twenty plays, half started with a click, half with the
  // space bar; the first win shows on screen, its win meter lit.
  for (int n = 0; n < 20; ++n) {
    std::optional<Point> button;
    if (n == 0) button = kMaxBetButton;
    else if (n % 2 == 0) button = kSpinButton;
    ASSERT_TRUE(play(button)) << "play " << n + 1 << " did not end:\n" << log();
    std::vector<Play> plays = playsIn(log());
    if (plays.back().win > 0 && std::count_if(plays.begin(), plays.end(), [](Play const& p) { return p.win > 0; }) == 1) {
      // Tight, as the won lines are thin: the whole win shows first, then
      // the lines take turns, and the whole win comes back within the wait.
      Picture win = expectLooksLike("06-win", 0.008);
      EXPECT_GT(brightShare(win, kWinMeter), 0.02) << "no win on the meter";
      writePNG(win, outFolder_ / "machine-win.png");
    }
  }
  std::vector<Play> plays = playsIn(log());
  ASSERT_EQ(plays.size(), 20u);
  EXPECT_EQ(plays.front().bet, 45) << "MAX BET bets five on each of nine lines";
  EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [](Play const& p) { return p.win > 0; })) << log();

  // 7. The options: fast reels, OK, and a play.
  ASSERT_TRUE(click(kOptionsButton));
  expectLooksLike("07-options", 0.03);
  ASSERT_TRUE(click(kFastReels));
  ASSERT_TRUE(click(kOptionsOk));
  ASSERT_TRUE(waitForLog("options chosen: reel speed 2")) << log();
  ASSERT_TRUE(play(std::nullopt)) << log();
  std::optional<StoredPlayer> fast = waitForPlayerFile([](StoredPlayer const& p) { return p.optionChoice == 2; });
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->optionChoice, 2u) << "the server holds the fast reel speed";

  // 8. The machine dialog: a classic machine, PLAY, and a play on it.
  ASSERT_TRUE(clickUntilLogged(kMachinesButton, "the machine dialog is open", 1)) << log();
  expectLooksLike("08-machine-dialog", 0.03);
  ASSERT_TRUE(click(kClassicRow));
  ASSERT_TRUE(click(kPlayButton));
  ASSERT_TRUE(waitForLog("reelface: machine 8102 on screen")) << log();
  EXPECT_NE(waitForWindow("\\[ Vegas Fruits \\]"), "");
  ASSERT_TRUE(windowTurns([](Picture const& p) { return p.width == kWidth && brightShare(p, kCreditMeter) > 0.005; }))
      << "the machine shows no credits";
  ASSERT_TRUE(play(std::nullopt)) << log();
  expectLooksLike("08-classic", 0.05);

  // 9. The bankroll once more in the machine dialog, then LOBBY: the game
  // ends, the login is back. Quit: the program ends well.
  ASSERT_TRUE(clickUntilLogged(kMachinesButton, "the machine dialog is open", 2)) << log();
  std::string atQuit = bankrollShown();
  auto listShown = [](Picture const& p) { return p.width == kWidth && lightShare(p, kMachineList) > 0.6; };
  ASSERT_TRUE(windowTurns(listShown)) << "the machine dialog's list does not show";
  ASSERT_TRUE(click(kCloseButton));
  ASSERT_TRUE(windowTurns([&](Picture const& p) { return !listShown(p); })) << "CLOSE left the machine dialog open";
  ASSERT_TRUE(clickUntilLogged(kLobbyButton, "reelface: session ended", 1)) << log();
  ASSERT_FALSE(waitForWindow("^Kestovar -$").empty()) << running_->transcript();
  expectLooksLike("09-login-again", 0.03);
  ASSERT_TRUE(click(kLoginQuit));
  expectCleanEnd(*running_);

  // Money end to end: what every play won less its bet, at the coin's
  // value, is the bankroll's change in the server's file, and the client's
  // last bankroll is the file's.
  std::optional<StoredPlayer> after = readPlayerFile(playerFile(), kPlayer);
  ASSERT_TRUE(after);
  plays = playsIn(log());
  ASSERT_EQ(plays.size(), 22u);
  int64_t net = 0;
  for (Play const& p : plays) {
    EXPECT_TRUE(p.agrees) << "the client's credits differ from the server's";
    net += int64_t(p.win) - p.bet;
  }
  EXPECT_EQ(after->bankrollCents - before->bankrollCents, net * after->coinValue);
  EXPECT_EQ(atQuit, money(after->bankrollCents));

  // 10. Start again with the same folders: the bankroll shown is the one at
  // quit, the one in the server's file.
  startProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
  expectLooksLike("10-login-again");
  ASSERT_TRUE(key("Return"));
  ASSERT_FALSE(waitForWindow(std::string("^Kestovar - ") + kPlayer + "$").empty()) << running_->transcript();
  ASSERT_TRUE(waitForLog("reelface: machine 8102 on screen", 2)) << log();
  // The game resumes the last machine.
  expectLooksLike("10-machine-again", 0.05);
  ASSERT_TRUE(clickUntilLogged(kMachinesButton, "the machine dialog is open", 3)) << log();
  EXPECT_EQ(bankrollShown(), atQuit);
  expectLooksLike("10-bankroll-again", 0.03);
  ASSERT_TRUE(click(kLeaveButton));
  expectCleanEnd(*running_);
  std::optional<StoredPlayer> last = readPlayerFile(playerFile(), kPlayer);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->bankrollCents, after->bankrollCents);
}

}  // namespace

}  // namespace journey_test
