// Machines played in the game host's real SDL2 window on a private X
// server, with the X pointer as a player uses it: a click on SPIN plays a
// spin of a classic and of a video machine, and on an interactive machine
// a click on a tile of the bonus board plays the bonus. The game server
// runs in-process, seeded, so the plays are the same on every run. After
// every play the client's log must hold the credits the server's player
// state set, the script must find them to be what the win it showed
// leaves, and the credit meter on the screen must have changed. A player
// who brings few credits finds the bet lowered to what they pay, and with
// none left SPIN offers and then adds credits from the bankroll, after
// which the bet the player chose plays again. A display size chosen in the
// options while seated lays the machine out as its set-up on that display
// does, and the bet and the next play go on. Before sitting down, the
// pointer walking the machine lobby lights each cabinet it comes onto.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "../reelhost/testFolder.h"
#include "lobbyTables.h"
#include "testPaths.h"
#include "window_golden.h"
#include "window_program.h"
#include "x_window.h"

namespace machine_play_window_test {

#ifdef KESTOVAR_GAMEHOST
char const* const kGameHost = KESTOVAR_GAMEHOST;
#else
char const* const kGameHost = "";
#endif

namespace {

using namespace window_test;
namespace fs = std::filesystem;

struct Point {
  int x, y;
};
// The lobby frame's Machines button and the machine list's Favourites
// (the host makes the machine the only favourite), then the machine
// screen's SPIN and the centre of the reels, where the bonus board always
// has a tile: the machine in the 640 x 480 art that the window shows beside
// the drawer pinned open, at the window's left and 60 pixels down.
constexpr Point kMachinesButton{79, 568}, kFavourites{308, 448}, kSpin{550, 501}, kBoardCentre{320, 268};
constexpr Point kResting{790, 300};
// The OK button of the message box in the middle of the 800 x 600 window.
constexpr Point kMessageOk{400, 352};
// The machine dialog's coins-in field.
constexpr Point kCoinsIn{600, 347};
// The credit meter's window; the message line above the meters.
constexpr int kCreditMeter[4] = {32, 430, 160, 26};
constexpr Area kMessageLine{40, 384, 560, 28};
// A seed whose first plays of 3001 lose: one coin on five lines, and also
// 45 on nine lines followed by 5 on five.
constexpr char kLosingSeed[] = "7";

struct MachinePlay {
  char const* name;
  char const* machine;
  char const* seed;
  int plays;         // spins played by a click on SPIN
  bool bonusBoard;   // spin until the bonus board comes, then pick a tile
};

// The game host in its window, with its log and the X pointer.
class GameHostWindowTest : public WindowTest {
 protected:
  std::string log() const {
    std::ifstream in(home_.path() / ".config" / "Kestovar" / "gamehost.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::size_t countInLog(std::string const& pattern) const {
    std::string text = log();
    std::regex wanted(pattern);
    return std::size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), wanted), std::sregex_iterator()));
  }
  bool waitForLog(std::string const& pattern, std::size_t count, int milliseconds) const {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      if (countInLog(pattern) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return false;
  }
  bool click(Point at) {
    return xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y), "click", "1"});
  }
  std::vector<uint32_t> creditMeter() {
    xdotool({"mousemove", "--window", window_, std::to_string(kResting.x), std::to_string(kResting.y)});
    WindowBox box = windowBox(window_);
    return readXScreen(xserver_->display().c_str(), box.x + kCreditMeter[0], box.y + kCreditMeter[1],
                       kCreditMeter[2], kCreditMeter[3]);
  }
  // A click on SPIN: done when the play's line is logged (the script's
  // check of the server's credits at the play's end).
  bool playOnce() {
    std::size_t before = countInLog("script: play of");
    return click(kSpin) && waitForLog("script: play of", before + 1, kHangGuardMs);
  }
  // Waits until the credit meter passes the check.
  bool creditMeterTurns(std::function<bool(std::vector<uint32_t> const&)> const& check) {
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      if (check(creditMeter())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return false;
  }
  bool key(std::string const& name) { return xdotool({"key", "--window", window_, name}); }
  // The host started in its window on the machine lobby, with the arguments given.
  void startHost(std::vector<std::string> const& args) {
    std::vector<std::string> command = {kGameHost, "--user-root", home_.path().string()};
    command.insert(command.end(), args.begin(), args.end());
    program_ = std::make_unique<WindowProgram>(command);
    ASSERT_TRUE(program_->started());
    window_ = waitForWindow("^gamehost$|Kestovar");
    ASSERT_FALSE(window_.empty()) << "no window:\n" << program_->transcript();
    ASSERT_TRUE(waitForLog("the machine lobby is open", 1, kHangGuardMs)) << log();
  }
  // The machine's message line shows what SPIN offers to add: it is no
  // longer what it was before the press.
  bool offerShown(Picture const& before) {
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      xdotool({"mousemove", "--window", window_, std::to_string(kResting.x), std::to_string(kResting.y)});
      Picture now = windowPicture(xserver_->display(), window_);
      if (differingShare(now, before, kMessageLine) > 0.01) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return false;
  }
  // The machine list, its favourites, and Return plays the one there (with
  // the coins in typed first, when given).
  void chooseTheFavourite(std::string const& coinsIn = "") {
    ASSERT_TRUE(click(kMachinesButton));
    ASSERT_TRUE(waitForLog("the machine dialog is open", 1, kHangGuardMs)) << log();
    std::size_t selected = countInLog("the machine dialog selects machine");
    ASSERT_TRUE(click(kFavourites));
    ASSERT_TRUE(waitForLog("the machine dialog selects machine", selected + 1, kHangGuardMs)) << log();
    if (!coinsIn.empty()) {
      ASSERT_TRUE(click(kCoinsIn));
      ASSERT_TRUE(key("End"));
      for (int i = 0; i < 6; ++i) ASSERT_TRUE(key("BackSpace"));
      ASSERT_TRUE(xdotool({"type", "--window", window_, coinsIn}));
    }
    ASSERT_TRUE(xdotool({"key", "--window", window_, "Return"}));
  }
  // The favourite played, its screen up and its first records arrived.
  void sitDown(char const* machine, std::string const& coinsIn = "") {
    chooseTheFavourite(coinsIn);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForLog("machine " + std::string(machine) + " on screen", 1, kHangGuardMs)) << log();
    // The records follow the layout; the first play waits for them, and for
    // the script, which shows the credits once it has started.
    ASSERT_TRUE(waitForLog("credits [0-9]+", 1, kHangGuardMs)) << log();
    ASSERT_TRUE(creditMeterTurns(showsNumber)) << "the machine shows no credits";
  }

  TestFolder home_;
  std::string window_;
};

class MachinePlayWindowTest : public GameHostWindowTest, public ::testing::WithParamInterface<MachinePlay> {};

TEST_P(MachinePlayWindowTest, AClickPlaysAsTheServerPays) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host and the machine scripts are not built";
#else
  MachinePlay const& play = GetParam();
  ::setenv("KESTOVAR_REELHOST_SEED", play.seed, 1);
  startHost({"--machine", play.machine, "--installed"});
  if (HasFatalFailure()) return;
  sitDown(play.machine);
  if (HasFatalFailure()) return;

  for (int spin = 0; spin < play.plays; ++spin) {
    std::vector<uint32_t> before = creditMeter();
    ASSERT_TRUE(playOnce()) << "play " << spin + 1 << " did not end:\n" << log();
    EXPECT_NE(creditMeter(), before) << "the credit meter did not change on play " << spin + 1;
  }
  if (play.bonusBoard) {
    for (int spin = 0; spin < 12 && countInLog("bonus board") == 0; ++spin) {
      std::size_t before = countInLog("script: play of");
      ASSERT_TRUE(click(kSpin));
      auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
      while (countInLog("script: play of") == before && countInLog("bonus board") == 0 && clock_type::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(countInLog("bonus board"), 1u) << "no bonus came:\n" << log();
    std::size_t plays = countInLog("script: play of");
    // The bet was charged with the spin; the bonus pays on top of it.
    std::vector<uint32_t> before = creditMeter();
    ASSERT_TRUE(click(kBoardCentre));
    EXPECT_TRUE(waitForLog("bonus pick 1", 1, kHangGuardMs)) << log();
    EXPECT_TRUE(waitForLog("script: play of", plays + 1, kHangGuardMs)) << log();
    EXPECT_NE(creditMeter(), before) << "the credit meter did not change after the bonus";
  }
  // Every play showed the win the server paid: at each play's end the
  // script found the credits and bankroll the server's player state set to
  // be what the win it showed leaves.
  std::string text = log();
  EXPECT_EQ(countInLog("differs from the server"), 0u) << text;
  EXPECT_GE(countInLog("shows the server's win"), std::size_t(play.plays + (play.bonusBoard ? 1 : 0))) << text;
#endif
}

INSTANTIATE_TEST_SUITE_P(Families, MachinePlayWindowTest,
                         ::testing::Values(MachinePlay{"classic", "1001", "7", 2, false},
                                           MachinePlay{"video", "3001", "7", 2, false},
                                           MachinePlay{"interactive", "8027", "3", 0, true}),
                         [](auto const& info) { return std::string(info.param.name); });

// The player walks the machine lobby with the pointer, one jump from each
// place to the next: at the first stop onto the second cabinet's marquee,
// down to the first cabinet's plinth, then onto the last cabinet's reels;
// FORWARD to the second stop, and from it onto a cabinet there and on to
// another. Each cabinet lights on the move that lands on it, and the
// preview below the stop plays that cabinet's machine.
TEST_F(GameHostWindowTest, ThePointerLightsEachCabinetWithItsPreview) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host is not built";
#else
  struct Pointed {
    int stop, slot;
    Point at;
  };
  // The cabinets stand at their table places plus the game area's offset;
  // the first one's plinth is its lowest part.
  constexpr Pointed kWalk[] = {{0, 1, {350, 90}}, {0, 0, {160, 420}}, {0, 3, {645, 170}},
                               {1, 2, {356, 140}}, {1, 0, {148, 150}}};
  constexpr Point kForward{721, 516};
  // The preview plays in the box between the stop indicator and RETURN.
  constexpr Area kPreviewBox{292, 496, 216, 92};
  startHost({"--machine", "1001", "--installed"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitForLog("the machine lobby shows stop 1 of 7", 1, kHangGuardMs)) << log();
  xdotool({"mousemove", "--window", window_, std::to_string(kResting.x), std::to_string(kResting.y)});
  Picture idle = windowPicture(xserver_->display(), window_);
  int stop = 0;
  for (Pointed const& pointed : kWalk) {
    if (pointed.stop != stop) {
      ASSERT_TRUE(click(kForward));
      stop = pointed.stop;
      ASSERT_TRUE(waitForLog("the machine lobby shows stop " + std::to_string(stop + 1) + " of 7", 1, kHangGuardMs))
          << log();
    }
    auto const& row = reelfaceNS::lobbyTables::kLobbyMachines[size_t(reelfaceNS::lobbyTables::firstCabinetOf(stop) + pointed.slot)];
    SCOPED_TRACE(testing::Message() << "cabinet of machine " << row.machineId << " at stop " << stop + 1);
    std::string lit = "cabinet " + std::to_string(100 + pointed.slot) + " lit, preview ";
    std::string itsPreview = lit + std::to_string(row.previewSegment) + "\\b";
    std::size_t before = countInLog(lit), beforeItsPreview = countInLog(itsPreview);
    ASSERT_TRUE(xdotool({"mousemove", "--window", window_, std::to_string(pointed.at.x), std::to_string(pointed.at.y)}));
    ASSERT_TRUE(waitForLog(lit, before + 1, kHangGuardMs)) << "the cabinet did not light on the move onto it:\n" << log();
    EXPECT_EQ(countInLog(itsPreview), beforeItsPreview + 1) << log();
    EXPECT_EQ(countInLog(" lit, preview "), countInLog("cabinet 10[0-3] lit")) << log();
    bool shown = false;
    for (auto until = clock_type::now() + std::chrono::milliseconds(kHangGuardMs); !shown && clock_type::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(100)))
      shown = differingShare(windowPicture(xserver_->display(), window_), idle, kPreviewBox) > 0.2;
    EXPECT_TRUE(shown) << "no preview plays below the stop";
  }
#endif
}

// A machine whose script does not load: its screen stands with the box
// "Fatal Error" over it, and a click on the box's OK opens the machine list,
// where the player may choose another; the session goes on.
TEST_F(GameHostWindowTest, AScriptThatDoesNotLoadShowsTheBoxThenTheMachineList) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host is not built";
#else
  std::filesystem::path bad = home_.path() / "bad.qcb";
  std::ofstream(bad) << "garbage";
  startHost({"--machine", "1001", "--script", bad.string()});
  chooseTheFavourite();
  ASSERT_TRUE(waitForLog("machine 1001 on screen.*did not load", 1, kHangGuardMs)) << log();
  ASSERT_TRUE(waitForLog("message: Fatal Error: Failed to load the scripts needed for the machine.", 1, kHangGuardMs)) << log();
  std::size_t dialogs = countInLog("the machine dialog is open");
  ASSERT_TRUE(click(kMessageOk));
  EXPECT_TRUE(waitForLog("the machine dialog is open", dialogs + 1, kHangGuardMs)) << log();
  EXPECT_EQ(countInLog("session ended"), 0u) << log();
  EXPECT_TRUE(program_->running()) << "the host ended:\n" << program_->transcript();
#endif
}

// Five credits brought to a machine whose most is 45: MAX BET plays what
// the five pay, one coin on five lines. The play loses them; SPIN then says
// what it adds, a second SPIN adds the player's coins in from the bankroll,
// and a third plays them as the server counts them.
TEST_F(GameHostWindowTest, TheBetComesDownToTheCreditsAndSpinAddsCreditsWhenNoneAreLeft) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host and the machine scripts are not built";
#else
  ::setenv("KESTOVAR_REELHOST_SEED", kLosingSeed, 1);
  startHost({"--machine", "3001", "--installed"});
  if (HasFatalFailure()) return;
  sitDown("3001", "5");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(key("m"));
  ASSERT_TRUE(waitForLog("script: play of 5 shows the server's win 0 on 0 lines, credits 0", 1, kHangGuardMs)) << log();
  std::vector<uint32_t> empty = creditMeter();
  Picture quiet = windowPicture(xserver_->display(), window_);
  ASSERT_TRUE(key("space"));
  ASSERT_TRUE(offerShown(quiet)) << "the first press does not say what SPIN adds";
  EXPECT_EQ(creditMeter(), empty) << "the first press only says what SPIN adds";
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(creditMeterTurns([&](auto const& meter) { return meter != empty; })) << "the second press adds the credits";
  ASSERT_TRUE(playOnce()) << log();
  EXPECT_EQ(countInLog("script: play of 5 shows the server's win"), 2u) << log();
  EXPECT_EQ(countInLog("differs from the server"), 0u) << log();
#endif
}

// Where the machine's own buttons and the options dialog stand on either
// display: the 8027 machine in its 640 x 480 art on the 800 x 600 window
// and in its 800 x 600 art on the 1024 x 768 one, beside the drawer pinned
// open; the options dialog and the machine list in the window's middle.
struct DisplayPlaces {
  int width, height;
  Point machineOptions;
  Point sizeRows[2];  // the options dialog's rows "800 x 600" and "1024 x 768"
  Point optionsOk;
  // What stays put on the machine whatever is played: the marquee above
  // the message line along its lower edge, the line labels at the left and the outer ones at the right (where no line
  // is drawn over them), the button panel.
  Area fixed[4];
};
constexpr DisplayPlaces kAt800{800, 600, {177, 502}, {{462, 188}, {462, 206}}, {604, 484},
                               {{40, 68, 570, 38}, {86, 140, 20, 248}, {556, 150, 22, 200}, {8, 472, 626, 64}}};
constexpr DisplayPlaces kAt1024{1024, 768, {253, 636}, {{574, 272}, {574, 290}}, {716, 568},
                                {{64, 92, 736, 48}, {68, 162, 26, 364}, {798, 180, 30, 290}, {40, 598, 786, 82}}};

constexpr double kStray = 0.002;

class SeatedDisplayWindowTest : public GameHostWindowTest {
 protected:
  // The window once it has the display's size and has stopped changing (two
  // looks a moment apart the same); the last look when it never settles.
  Picture settled(DisplayPlaces const& at) {
    xdotool({"mousemove", "--window", window_, std::to_string(at.width - 10), std::to_string(at.height - 10)});
    Picture last;
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      Picture now = windowPicture(xserver_->display(), window_);
      if (now.width == at.width && now.height == at.height && now.rgb == last.rgb) return now;
      last = std::move(now);
    } while (clock_type::now() < end);
    return last;
  }
  // The machine's OPTIONS, the display's row, OK.
  void chooseDisplay(DisplayPlaces const& from, DisplayPlaces const& to) {
    std::size_t opened = countInLog("the options dialog is open");
    ASSERT_TRUE(click(from.machineOptions));
    ASSERT_TRUE(waitForLog("the options dialog is open", opened + 1, kHangGuardMs)) << log();
    ASSERT_TRUE(click(from.sizeRows[to.width == 1024 ? 1 : 0]));
    ASSERT_TRUE(click(from.optionsOk));
  }
  // The total bet of the last play the script logged; 0 before any.
  uint32_t lastPlay() const {
    std::string text = log();
    std::regex play("script: play of ([0-9]+)");
    uint32_t bet = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), play), last; it != last; ++it) bet = uint32_t(std::stoul((*it)[1]));
    return bet;
  }
  // The largest share of a fixed part of the machine that the two pictures
  // show differently; the window's picture is kept for a look when the
  // share is more than a stray pixel's.
  static double fixedPartsDiffer(DisplayPlaces const& at, Picture const& shown, Picture const& setUp, std::string const& name) {
    double worst = 0;
    for (Area const& area : at.fixed) worst = std::max(worst, differingShare(shown, setUp, area));
    if (worst >= kStray) writePNG(shown, fs::temp_directory_path() / ("kestovar-seated-window-" + name + ".png"));
    return worst;
  }
};

// Seated at the interactive machine on the 800 x 600 window with the bet
// raised, the player chooses 1024 x 768 in the machine's options: the
// machine stands in its 800 x 600 art as a set-up at that size stands it,
// the lines and bet stay, and SPIN plays at once at that bet with the win
// drawn on the reels. Back on 800 x 600 the same holds.
TEST_F(SeatedDisplayWindowTest, TheDisplayChangedWhileSeatedStandsTheMachineAsAFreshSetUp) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host and the machine scripts are not built";
#else
  ::setenv("KESTOVAR_REELHOST_SEED", "3", 1);
  startHost({"--machine", "8027", "--installed"});
  if (HasFatalFailure()) return;
  sitDown("8027");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(key("b"));
  ASSERT_TRUE(playOnce()) << log();
  uint32_t bet = lastPlay();
  Picture setUp800 = settled(kAt800);

  chooseDisplay(kAt800, kAt1024);
  if (HasFatalFailure()) return;
  // The machine's set-up on the 1024 x 768 display beside the drawer, as
  // the headless display draws it.
  Picture setUp1024 = readPNG(fs::path(KESTOVAR_GOLDEN_DIR) / "beside_drawer_1024_8027.png");
  ASSERT_EQ(setUp1024.width, 1024);
  Picture seated = settled(kAt1024);
  ASSERT_EQ(seated.width, 1024) << log();
  EXPECT_LT(fixedPartsDiffer(kAt1024, seated, setUp1024, "1024-seated"), kStray);
  std::size_t plays = countInLog("script: play of");
  ASSERT_TRUE(key("space"));
  ASSERT_TRUE(waitForLog("script: play of", plays + 1, kHangGuardMs)) << log();
  EXPECT_EQ(lastPlay(), bet) << log();
  EXPECT_LT(fixedPartsDiffer(kAt1024, settled(kAt1024), setUp1024, "1024-played"), kStray);

  chooseDisplay(kAt1024, kAt800);
  if (HasFatalFailure()) return;
  EXPECT_LT(fixedPartsDiffer(kAt800, settled(kAt800), setUp800, "800-back"), kStray);
  ASSERT_TRUE(playOnce()) << log();
  EXPECT_EQ(lastPlay(), bet) << log();
  EXPECT_LT(fixedPartsDiffer(kAt800, settled(kAt800), setUp800, "800-played"), kStray);
#endif
}

// Fifty credits on a machine whose most is 45: MAX BET plays 45, then the
// five left play lowered to five; SPIN adds the fifty coins in again, and
// the next play is the player's 45 once more, not the lowered bet.
TEST_F(GameHostWindowTest, TheBetLoweredForTheLastCreditsComesBackAfterTheRefill) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host and the machine scripts are not built";
#else
  ::setenv("KESTOVAR_REELHOST_SEED", kLosingSeed, 1);
  startHost({"--machine", "3001", "--installed"});
  if (HasFatalFailure()) return;
  sitDown("3001", "50");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(key("m"));
  ASSERT_TRUE(waitForLog("script: play of 45 shows the server's win 0 on 0 lines, credits 5", 1, kHangGuardMs)) << log();
  ASSERT_TRUE(key("space"));
  ASSERT_TRUE(waitForLog("script: play of 5 shows the server's win 0 on 0 lines, credits 0", 1, kHangGuardMs)) << log();
  std::vector<uint32_t> empty = creditMeter();
  Picture quiet = windowPicture(xserver_->display(), window_);
  ASSERT_TRUE(key("space"));
  ASSERT_TRUE(offerShown(quiet)) << "the first press does not say what SPIN adds";
  ASSERT_TRUE(key("space"));
  ASSERT_TRUE(creditMeterTurns([&](auto const& meter) { return meter != empty; })) << "the refill adds no credits";
  ASSERT_TRUE(playOnce()) << log();
  EXPECT_EQ(countInLog("script: play of 45 shows the server's win [0-9]+ on [0-9]+ lines, credits [0-9]+"), 2u)
      << "the refill's play is not the player's bet:\n" << log();
  EXPECT_EQ(countInLog("differs from the server"), 0u) << log();
#endif
}

}  // namespace

}  // namespace machine_play_window_test
