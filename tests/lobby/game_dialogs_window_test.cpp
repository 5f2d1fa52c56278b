// The slot game's machine lobby, options and machine dialogs in the
// program's real window on a private X server, worked with real clicks and
// keys: what the window shows is read back and compared with golden
// pictures, the game's log tells which stop, machine and options the game
// took, and the game server's player file what it keeps of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "stored_player.h"
#include "testPaths.h"
#include "window_golden.h"
#include "window_program.h"
#include "x_pointer.h"

namespace game_dialogs_window_test {

using namespace window_test;
namespace fs = std::filesystem;

namespace {

// The stand-alone game server draws its reels from this seed (a setting for
// tests), so that a machine comes on screen showing the same stops each run.
constexpr char kSeed[] = "10";
constexpr int kStops = 7;

struct Point {
  int x, y;
};
// Where things are in the 800 x 600 window: the
// machine lobby's BACK, FORWARD, MACHINES and OPTIONS and the second
// cabinet of its first stop; the machine screen's SPIN and MACHINES (in the
// 640 x 480 art the window shows beside the drawer pinned open); the
// options dialog and the machine dialog (both stand in the window's
// middle), with the coin value box, its list's "$1" when it drops down
// under a machine that offers 50c to $20, and the coins in field.
constexpr Point kWalkBack{79, 516}, kWalkForward{721, 516}, kLobbyOptions{217, 567},
    kLobbyMachines{79, 567}, kSecondCabinet{330, 260}, kSpinButton{550, 501}, kMachinesButton{110, 501},
    kStopSoundSwitch{156, 184}, kFastReels{156, 370}, kOptionsOk{604, 484}, kThirdMachineRow{200, 183},
    kFifthMachineRow{200, 221}, kPlayButton{629, 496}, kCoinValueBox{600, 312}, kDollarCoinValue{600, 368},
    kCoinsInField{560, 341}, kRestingPointer{790, 300};
// The LOBBY and OPTIONS of the navigation drawer, pinned open at the
// window's top right; the options' "1024 x 768" row.
constexpr Point kDrawerLobby{725, 64}, kDrawerOptions{725, 160}, kLargerDisplayRow{460, 206};
// In the 1024 x 768 window: the drawer's LOBBY and OPTIONS, the options'
// CANCEL, and a pointer on the backdrop, away from every cabinet.
constexpr Point kLargeDrawerLobby{949, 64}, kLargeDrawerOptions{949, 160}, kLargeOptionsCancel{587, 567},
    kLargeRestingPointer{1015, 760};
// The drawer's HELP, and the machine lobby's HELP.
constexpr Point kDrawerHelp{725, 224}, kLobbyHelp{583, 567};
// A strip of the help's page at its right, where the drawer pinned open
// stands beside it: light when the whole page shows.
constexpr Area kHelpPageBesideDrawer{650, 200, 16, 200};
// The help's DONE; the drawer's i (the about box) and the about box's
// CLOSE; the options' CANCEL.
constexpr Point kHelpDone{620, 114}, kDrawerAbout{785, 12}, kAboutClose{475, 422}, kOptionsCancel{474, 484};
// The about box's face beside its version line, light where the machine is dark.
constexpr Area kAboutFace{300, 370, 300, 20};
// The drawer's OPTIONS button in either window.
constexpr Area kDrawerButton{650, 148, 140, 24}, kLargeDrawerButton{874, 148, 140, 24};
// The machine lobby's control bar screen, where a hovered cabinet's preview plays.
constexpr Area kPreviewScreen{293, 497, 214, 94};
// The credit meter of the machine in its 640 x 480 art beside the drawer,
// dark until the machine's script shows the credits.
constexpr Area kCreditMeter{32, 430, 160, 26};
// The options dialog's face (its light panel between the groups) and the
// machine dialog's list: both light where the machine screen is dark.
constexpr Area kOptionsFace{120, 110, 540, 30}, kMachineList{100, 136, 250, 260};

// The area of one picture shows what another area of another showed.
bool sameArea(Picture const& a, Area in, Picture const& b, Area at) {
  if (a.rgb.size() < std::size_t(a.width) * std::size_t(in.y + in.height) ||
      b.rgb.size() < std::size_t(b.width) * std::size_t(at.y + at.height))
    return false;
  for (int row = 0; row < in.height; ++row)
    for (int column = 0; column < in.width; ++column)
      if (a.rgb[std::size_t(in.y + row) * std::size_t(a.width) + std::size_t(in.x + column)] !=
          b.rgb[std::size_t(at.y + row) * std::size_t(b.width) + std::size_t(at.x + column)])
        return false;
  return true;
}
// The area shows something bright, on the 800 x 600 window.
bool brightIn(Picture const& picture, Area a, double share) {
  return picture.width == 800 && picture.height == 600 && brightShare(picture, a) > share;
}

class GameDialogsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    std::string pattern = (fs::temp_directory_path() / "game-dialogs-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    ::setenv("KESTOVAR_LOG", "1", 1);
    ::setenv("KESTOVAR_REELHOST_SEED", kSeed, 1);
  }
  // The sounds play into SDL's disk driver, as on a sound card: the sound
  // choices are there to change.
  static void playSoundsToDisk() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  void TearDown() override {
    program_.reset();
    xserver_.reset();
    ::unsetenv("KESTOVAR_LOG");
    ::unsetenv("KESTOVAR_REELHOST_SEED");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::error_code ignored;
    if (!userRoot_.empty()) fs::remove_all(userRoot_, ignored);
  }

  // Starts the program and logs in stand-alone under the name: the slot
  // game, the one game of the default table, opens at its machine lobby.
  void openMachineLobby(std::string const& name) {
    // Quiet: no splash before the login, which these tests do not check.
    program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM, "/q"});
    ASSERT_TRUE(program_->started());
    window_ = waitForWindow("^Kestovar -$");
    ASSERT_FALSE(window_.empty()) << "no login window:\n" << program_->transcript();
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
    ASSERT_TRUE(xdotool({"type", "--delay", "40", name}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_FALSE(waitForWindow("^Kestovar - " + name + "$").empty()) << program_->transcript();
    ASSERT_FALSE(waitForLog("the machine lobby is open").empty()) << log();
  }
  // The machine lobby's cabinets and buttons there to click.
  void waitForMachineLobby(std::size_t earlier = 0) {
    ASSERT_FALSE(waitForLog("the machine lobby shows stop \\d+ of", earlier).empty()) << log();
  }
  // The machine's script started and taking play: it shows the credits.
  void waitForMachineToPlay() {
    ASSERT_TRUE(screenTurns([](Picture const& p) { return brightIn(p, kCreditMeter, 0.005); }, "no-credits"))
        << "the machine shows no credits";
  }

  std::string log() const {
    std::ifstream in(userRoot_ / ".config" / "Kestovar" / "lobby.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The first match of the pattern in the log after the count earlier ones;
  // empty when none comes in time.
  std::string waitForLog(std::string const& pattern, std::size_t earlier = 0, int milliseconds = kHangGuardMs) {
    std::regex wanted(pattern);
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      std::string text = log();
      std::size_t seen = 0;
      for (std::sregex_iterator it(text.begin(), text.end(), wanted), last; it != last; ++it)
        if (seen++ == earlier) return it->str();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return {};
  }
  // The number a log line carries after the words, as the last such line
  // says; -1 when none says it.
  int lastNumberAfter(std::string const& words) const {
    std::regex wanted(words + " (\\d+)");
    std::string text = log();
    int number = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), wanted), last; it != last; ++it)
      number = std::stoi((*it)[1]);
    return number;
  }
  std::size_t countInLog(std::string const& pattern) const {
    std::string text = log();
    std::regex wanted(pattern);
    return std::size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), wanted), std::sregex_iterator()));
  }
  fs::path playerFile() const { return userRoot_ / ".local" / "share" / "Kestovar" / "reeldata" / "vantrelslots.db"; }
  // The player's record in the game server's file once it is as wanted
  // (the server writes at its own pace); the last one read when it never is.
  std::optional<StoredPlayer> waitForPlayer(std::string const& name, std::function<bool(StoredPlayer const&)> const& done) {
    std::optional<StoredPlayer> stored;
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stored = readPlayerFile(playerFile(), name);
    } while ((!stored || !done(*stored)) && clock_type::now() < end);
    return stored;
  }

  void pointAt(Point at) {
    xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y)});
  }
  bool click(Point at) {
    return xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y), "click", "1"});
  }
  bool key(std::string const& name) { return xdotool({"key", "--window", window_, name}); }
  // A row of the machine dialog's list clicked, and its selection logged.
  void selectRow(Point row) {
    std::size_t selected = countInLog("the machine dialog selects machine");
    ASSERT_TRUE(click(row));
    ASSERT_FALSE(waitForLog("the machine dialog selects machine", selected).empty()) << log();
  }
  // A button clicked, and what the log then shows it opened.
  std::string clickFor(Point at, std::string const& pattern, std::size_t earlier = 0) {
    if (!click(at)) return {};
    return waitForLog(pattern, earlier);
  }
  Picture screen() const { return windowPicture(xserver_->display(), window_); }
  fs::path outFolder() const { return fs::path(KESTOVAR_LOBBY_PROGRAM).parent_path().parent_path() / "game-dialogs"; }
  // The window as the player saw it, beside the program in the build tree
  // (for review when a check fails).
  void saveWindow(std::string const& name) { writePNG(screen(), outFolder() / (name + ".png")); }

  // Waits until the window, the pointer at rest, passes the check; the
  // window is saved under the name when it does not.
  bool screenTurns(std::function<bool(Picture const&)> const& check, std::string const& name) {
    pointAt(kRestingPointer);
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (check(screen())) return true;
    } while (clock_type::now() < end);
    saveWindow(name);
    return false;
  }
  // The share of the 800 x 600 window's area that is light, waited for
  // until it passes (or stays under) the bound.
  bool areaTurns(Area area, bool isLight, std::string const& name) {
    return screenTurns([&](Picture const& shown) {
      return shown.width == 800 && shown.height == 600 && (lightShare(shown, area) > 0.6) == isLight;
    }, name);
  }
  // The window compared with its golden picture, retried for a while as the
  // program draws at its own pace; on a difference the window's picture is
  // left in the build tree for review. The pointer rests at the window's
  // edge unless it is where the picture wants it.
  Picture expectLooksLike(std::string const& name, double tolerance = 0.03, bool pointerAway = true) {
    if (pointerAway) pointAt(kRestingPointer);
    Picture golden = readPNG(fs::path(KESTOVAR_GOLDEN_DIR) / (name + ".png"));
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    Picture shown;
    double share = 1;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      shown = screen();
      share = differingShare(shown, golden);
    } while (share > tolerance && !golden.rgb.empty() && clock_type::now() < end);
    fs::path actual = outFolder() / (name + ".actual.png");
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
  std::unique_ptr<WindowProgram> program_;
  fs::path userRoot_;
  std::string window_;
};

// FORWARD walks the machine lobby through its seven stops, each showing its
// own cabinets, and BACK walks it home the same way; a hovered cabinet plays
// its preview in the control bar's screen, and a click brings its machine,
// from which the drawer's LOBBY walks back to the machine lobby.
TEST_F(GameDialogsWindowTest, TheMachineLobbyWalksItsStopsAndItsCabinetsLeadToTheirMachines) {
  openMachineLobby("walker");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitForLog("the machine lobby shows stop 1 of 7").empty()) << log();
  expectLooksLike("walk-stop-1", 0.05);
  for (int stop = 2; stop <= kStops; ++stop) {
    ASSERT_TRUE(click(kWalkForward));
    ASSERT_FALSE(waitForLog("the machine lobby shows stop " + std::to_string(stop) + " of").empty())
        << "no walk to stop " << stop << ":\n" << log();
    expectLooksLike("walk-stop-" + std::to_string(stop), 0.05);
  }
  for (int stop = kStops - 1; stop >= 1; --stop) {
    ASSERT_TRUE(click(kWalkBack));
    ASSERT_FALSE(waitForLog("the machine lobby shows stop " + std::to_string(stop) + " of", 1).empty())
        << "no walk back to stop " << stop << ":\n" << log();
    expectLooksLike("walk-stop-" + std::to_string(stop), 0.05);
  }

  // The pointer on the first stop's second cabinet: the control bar's
  // screen, dark before, shows the machine.
  Picture before = screen();
  pointAt(kSecondCabinet);
  auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
  double changed = 0;
  while (changed < 0.1 && clock_type::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    changed = differingShare(screen(), before, kPreviewScreen);
  }
  EXPECT_GE(changed, 0.1) << "no preview plays in the control bar's screen";
  expectLooksLike("walk-hover", 0.05, false);

  // A click on it: its machine comes on screen.
  ASSERT_TRUE(click(kSecondCabinet));
  ASSERT_FALSE(waitForLog("machine 8118 on screen").empty()) << log();
  EXPECT_NE(waitForWindow("\\[ Turbo Fever \\]"), "");
  expectLooksLike("walk-machine", 0.05);

  // The drawer's LOBBY between plays: the machine lobby again, at the stop
  // of the machine left, and the game goes on (the machine's own LOBBY is
  // the one that ends it for the lobby window): FORWARD walks on, and the
  // log, written in the order the clicks were taken, holds no end before it.
  waitForMachineToPlay();
  ASSERT_FALSE(clickFor(kDrawerLobby, "the machine lobby is open", 1).empty()) << log();
  EXPECT_FALSE(waitForLog("the machine lobby shows stop 1 of 7", 2).empty()) << log();
  expectLooksLike("walk-stop-1", 0.05);
  ASSERT_FALSE(clickFor(kWalkForward, "the machine lobby shows stop 2 of 7", 2).empty()) << log();
  EXPECT_EQ(log().find("session ended"), std::string::npos) << log();
}

// Seated at a machine, the player takes the window to 1024 x 768 through
// the drawer's OPTIONS; the options opened again over the machine, and the
// machine lobby the drawer's LOBBY brings, stand on the casino's picture
// with the backdrop round it: nothing of the machine's screen shows.
TEST_F(GameDialogsWindowTest, OnTheLargerWindowTheOptionsAndTheMachineLobbyHideTheMachine) {
  openMachineLobby("grower");
  if (HasFatalFailure()) return;
  waitForMachineLobby();
  ASSERT_TRUE(click(kSecondCabinet));
  ASSERT_FALSE(waitForLog("machine 8118 on screen").empty()) << log();
  waitForMachineToPlay();
  // The drawer's OPTIONS as it stands pinned open, to be found again at
  // the right of the larger window once the machine stands there.
  pointAt(kRestingPointer);
  Picture small = screen();
  ASSERT_FALSE(clickFor(kDrawerOptions, "the options dialog is open").empty()) << log();
  ASSERT_TRUE(click(kLargerDisplayRow));
  ASSERT_TRUE(click(kOptionsOk));
  ASSERT_FALSE(waitForLog("options chosen").empty()) << log();
  ASSERT_TRUE(screenTurns([&](Picture const& p) { return p.width == 1024 && sameArea(p, kLargeDrawerButton, small, kDrawerButton); },
                          "not-larger"))
      << "the drawer does not stand at the larger window's right";

  ASSERT_FALSE(clickFor(kLargeDrawerOptions, "the options dialog is open", 1).empty()) << log();
  pointAt(kLargeRestingPointer);
  Picture options = expectLooksLike("large-window-options", 0.03, false);
  ASSERT_TRUE(click(kLargeOptionsCancel));
  ASSERT_TRUE(screenTurns([&](Picture const& p) { return differingShare(p, options) > 0.05; }, "options-left"))
      << "CANCEL left the options open";
  ASSERT_FALSE(clickFor(kLargeDrawerLobby, "the machine lobby is open", 1).empty()) << log();
  pointAt(kLargeRestingPointer);
  expectLooksLike("large-window-machine-lobby", 0.05, false);
}

// The game's help, opened by the machine lobby's HELP and over a machine
// by the drawer's HELP, stands whole above both: its page shows to its
// right edge beside the drawer pinned open, and DONE closes it.
TEST_F(GameDialogsWindowTest, TheHelpShowsWholeOverTheMachineLobbyAndBesideTheDrawer) {
  openMachineLobby("reader");
  if (HasFatalFailure()) return;
  waitForMachineLobby();
  // The help the button opens, looked at and closed by DONE.
  auto readHelp = [&](Point button, std::string const& name) {
    ASSERT_TRUE(click(button));
    EXPECT_TRUE(areaTurns(kHelpPageBesideDrawer, true, name + "-open")) << name << ": the page does not show whole";
    expectLooksLike(name, 0.03);
    ASSERT_TRUE(click(kHelpDone));
    EXPECT_TRUE(areaTurns(kHelpPageBesideDrawer, false, name + "-closed")) << name << ": DONE left the help open";
  };
  readHelp(kLobbyHelp, "machine-lobby-help");
  if (HasFatalFailure()) return;

  ASSERT_TRUE(click(kSecondCabinet));
  ASSERT_FALSE(waitForLog("machine 8118 on screen").empty()) << log();
  waitForMachineToPlay();
  readHelp(kDrawerHelp, "drawer-help");
  if (HasFatalFailure()) return;

  // The drawer's other dialogs stand above it as well.
  ASSERT_FALSE(clickFor(kDrawerOptions, "the options dialog is open").empty()) << log();
  expectLooksLike("drawer-options", 0.03);
  ASSERT_TRUE(click(kOptionsCancel));
  EXPECT_TRUE(areaTurns(kOptionsFace, false, "drawer-options-closed")) << "CANCEL left the options open";
  ASSERT_TRUE(click(kDrawerAbout));
  EXPECT_TRUE(areaTurns(kAboutFace, true, "drawer-about-open")) << "the about box does not show";
  expectLooksLike("drawer-about", 0.03);
  ASSERT_TRUE(click(kAboutClose));
  EXPECT_TRUE(areaTurns(kAboutFace, false, "drawer-about-closed")) << "CLOSE left the about box open";
}

TEST_F(GameDialogsWindowTest, OptionsAndTheMachineDialogChooseHowAndWhatTheNextSpinPlays) {
  playSoundsToDisk();
  openMachineLobby("chooser");
  if (HasFatalFailure()) return;
  waitForMachineLobby();

  // OPTIONS: the dialog shows; the reel stop sound goes off, the reels go
  // fast, OK; the dialog is gone and the log names the choice.
  ASSERT_FALSE(clickFor(kLobbyOptions, "the options dialog is open").empty()) << log();
  EXPECT_TRUE(areaTurns(kOptionsFace, true, "options-open")) << "the options dialog does not show";
  ASSERT_TRUE(click(kStopSoundSwitch));
  ASSERT_TRUE(click(kFastReels));
  ASSERT_TRUE(click(kOptionsOk));
  std::string chosen = waitForLog("options chosen: reel speed \\d+, sound options \\d+");
  ASSERT_FALSE(chosen.empty()) << log();
  std::smatch numbers;
  ASSERT_TRUE(std::regex_search(chosen, numbers, std::regex("reel speed (\\d+), sound options (\\d+)")));
  EXPECT_EQ(numbers[1], "2") << chosen;               // fast
  EXPECT_EQ(std::stoi(numbers[2]) & 2, 0) << chosen;  // no reel stop sound
  std::string options = numbers[0];
  EXPECT_TRUE(areaTurns(kOptionsFace, false, "options-closed")) << "the options dialog stays on screen";
  // The game server keeps both.
  std::optional<StoredPlayer> stored = waitForPlayer("chooser", [](StoredPlayer const& p) { return p.optionChoice == 2; });
  ASSERT_TRUE(stored) << "no record of the player in " << playerFile();
  EXPECT_EQ(stored->optionChoice, 2u);
  EXPECT_EQ(stored->optionBits, uint32_t(std::stoi(numbers[2])));

  // MACHINES: the machine dialog shows its list; the third machine and
  // PLAY bring that machine on screen.
  ASSERT_FALSE(clickFor(kLobbyMachines, "the machine dialog is open").empty()) << log();
  EXPECT_TRUE(areaTurns(kMachineList, true, "machine-dialog-open")) << "the machine dialog's list does not show";
  selectRow(kThirdMachineRow);
  ASSERT_TRUE(click(kPlayButton));
  ASSERT_FALSE(waitForLog("machine \\d+ on screen").empty()) << log();
  EXPECT_TRUE(areaTurns(kMachineList, false, "machine-dialog-closed")) << "the machine dialog stays on screen";
  waitForMachineToPlay();

  // The next spin plays with the options chosen.
  std::string spin = clickFor(kSpinButton, "spin record \\d+ taken by the script; reel speed \\d+, sound options \\d+");
  ASSERT_FALSE(spin.empty()) << log();
  EXPECT_NE(spin.find(options), std::string::npos) << spin << " after " << chosen;
}


// The machine dialog's list jumps to the machine a typed letter begins, a
// double click plays the machine under the pointer, and the coin value and
// coins in chosen before PLAY are what the game server keeps.
TEST_F(GameDialogsWindowTest, TheMachineDialogsListTypingDoubleClickAndStakesChooseThePlay) {
  openMachineLobby("picker");
  if (HasFatalFailure()) return;
  waitForMachineLobby();
  ASSERT_FALSE(clickFor(kLobbyMachines, "the machine dialog is open").empty()) << log();
  ASSERT_FALSE(waitForLog("the machine dialog selects machine \\d+").empty()) << log();
  expectLooksLike("machine-dialog", 0.03);

  // Typing: the selection moves to the next machine whose name begins
  // with the letter, and the same letter again to the one after it.
  for (auto [earlier, title] : {std::pair<std::size_t, char const*>{1, "Fruit Stand"}, {2, "Firecracker Sevens"}}) {
    ASSERT_TRUE(key("f"));
    std::string typed = waitForLog("the machine dialog selects machine \\d+, .*", earlier);
    EXPECT_EQ(typed.substr(typed.find(", ") + 2), title) << log();
  }
  expectLooksLike("machine-dialog-typed", 0.03);

  // A double click on the fifth row plays its machine.
  pointAt(kFifthMachineRow);
  ASSERT_TRUE(clickInOneGo(xserver_->display().c_str(), 1, 2));
  std::string played = waitForLog("machine \\d+ on screen");
  ASSERT_FALSE(played.empty()) << log();
  int doubleClicked = lastNumberAfter("the machine dialog selects machine");
  EXPECT_EQ(played, "machine " + std::to_string(doubleClicked) + " on screen");
  waitForMachineToPlay();

  // Again from the machine screen: another machine, a coin value from the
  // box's list, coins in typed over, PLAY.
  ASSERT_FALSE(clickFor(kMachinesButton, "the machine dialog is open", 1).empty()) << log();
  selectRow(kThirdMachineRow);
  ASSERT_TRUE(click(kCoinValueBox));
  expectLooksLike("machine-dialog-coin-values", 0.03);
  ASSERT_TRUE(click(kDollarCoinValue));
  ASSERT_TRUE(click(kCoinsInField));
  ASSERT_TRUE(key("End"));
  ASSERT_TRUE(key("shift+Home"));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "120"}));
  expectLooksLike("machine-dialog-stakes", 0.03);
  ASSERT_TRUE(click(kPlayButton));
  std::string chosen = waitForLog("machine \\d+ on screen", 1);
  ASSERT_FALSE(chosen.empty()) << log();
  EXPECT_EQ(chosen, "machine " + std::to_string(lastNumberAfter("the machine dialog selects machine")) + " on screen") << log();
  std::optional<StoredPlayer> stored = waitForPlayer("picker", [](StoredPlayer const& p) { return p.credits == 120; });
  ASSERT_TRUE(stored) << "no record of the player in " << playerFile();
  EXPECT_EQ(stored->coinValue, 100u) << "the server keeps the dollar coin";
  EXPECT_EQ(stored->credits, 120u) << "the server keeps the coins put in";
  expectLooksLike("machine-dialog-played", 0.05);
}

}  // namespace

}  // namespace game_dialogs_window_test
