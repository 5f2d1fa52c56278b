// The slot game's options and machine dialogs in the program's real window
// on a private X server, opened from the machine lobby and worked with real
// clicks: what the window shows is read back, and the game's log tells that
// the machine chosen comes on screen and that its next spin plays with the
// options chosen.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "window_program.h"
#include "x_window.h"

using namespace window_test;
namespace fs = std::filesystem;

namespace {

struct Point {
  int x, y;
};
// Where things are in the 800 x 600 window: the lobby's slot game, the
// machine lobby's OPTIONS and MACHINES, the dialogs (both stand in the
// window's middle) and the machine screen's SPIN.
constexpr Point kSlotGameButton{701, 86}, kLobbyOptions{217, 567}, kLobbyMachines{79, 567}, kSpinButton{688, 551},
    kStopSoundSwitch{156, 184}, kFastReels{156, 370}, kOptionsOk{604, 484},
    kThirdMachineRow{200, 183}, kPlayButton{629, 496}, kRestingPointer{790, 300};

struct Area {
  int x, y, width, height;
};
// The options dialog's face (its light panel between the groups) and the
// machine dialog's list: both light where the machine screen is dark.
constexpr Area kOptionsFace{120, 110, 540, 30}, kMachineList{100, 136, 250, 260};

// The share of an area's pixels that are light (all channels above 200).
double lightShare(std::vector<uint32_t> const& pixels, int width, Area a) {
  if (pixels.empty()) return 0;
  std::size_t light = 0;
  for (int row = a.y; row < a.y + a.height; ++row)
    for (int column = a.x; column < a.x + a.width; ++column) {
      uint32_t p = pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)];
      if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) ++light;
    }
  return double(light) / double(a.width * a.height);
}

class GameDialogsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    std::string pattern = (fs::temp_directory_path() / "game-dialogs-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    ::setenv("KESTOVAR_LOG", "1", 1);
  }
  void TearDown() override {
    program_.reset();
    xserver_.reset();
    ::unsetenv("KESTOVAR_LOG");
    std::error_code ignored;
    if (!userRoot_.empty()) fs::remove_all(userRoot_, ignored);
  }

  std::string log() const {
    std::ifstream in(userRoot_ / ".config" / "Kestovar" / "lobby.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The first match of the pattern in the log after the count earlier ones;
  // empty when none comes in time.
  std::string waitForLog(std::string const& pattern, std::size_t earlier = 0, int milliseconds = 20000) {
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
  bool click(Point at) {
    return xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y), "click", "1"});
  }
  // A button of the machine screen: pointed at, then clicked until the log
  // shows what it opens (a click while the screen still settles is lost).
  std::string clickUntil(Point at, std::string const& pattern) {
    std::string found;
    for (int tries = 0; tries < 5 && found.empty(); ++tries) {
      xdotool({"mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y)});
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      xdotool({"click", "1"});
      found = waitForLog(pattern, 0, 3000);
    }
    return found;
  }
  // The window as the player saw it, beside the program in the build tree
  // (for review when a check fails).
  void saveWindow(std::string const& name) {
    WindowBox box;
    std::vector<uint32_t> pixels = windowPixels(xserver_->display(), window_, &box);
    if (pixels.empty()) return;
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels) bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(box.width), image.height = png_uint_32(box.height);
    image.format = PNG_FORMAT_RGB;
    fs::path folder = fs::path(KESTOVAR_LOBBY_PROGRAM).parent_path().parent_path() / "game-dialogs";
    fs::create_directories(folder);
    png_image_write_to_file(&image, (folder / (name + ".png")).c_str(), 0, bytes.data(), 0, nullptr);
  }
  // The share of the area that is light, waited for until it passes (or
  // stays under) the bound; the window is saved when it does not.
  bool areaTurns(Area area, bool light, std::string const& name, int milliseconds = 6000) {
    xdotool({"mousemove", "--window", window_, std::to_string(kRestingPointer.x), std::to_string(kRestingPointer.y)});
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      WindowBox box;
      std::vector<uint32_t> pixels = windowPixels(xserver_->display(), window_, &box);
      if (box.width == 800 && box.height == 600 && (lightShare(pixels, box.width, area) > 0.6) == light) return true;
    } while (clock_type::now() < end);
    saveWindow(name);
    return false;
  }

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProgram> program_;
  fs::path userRoot_;
  std::string window_;
};

TEST_F(GameDialogsWindowTest, OptionsAndTheMachineDialogChooseHowAndWhatTheNextSpinPlays) {
  program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM});
  ASSERT_TRUE(program_->started());
  window_ = waitForWindow("^Kestovar -$");
  ASSERT_FALSE(window_.empty()) << "no login window:\n" << program_->transcript();
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "chooser"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_FALSE(waitForWindow("^Kestovar - chooser$").empty()) << program_->transcript();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // The slot game opens at its machine lobby.
  ASSERT_TRUE(click(kSlotGameButton));
  ASSERT_FALSE(waitForLog("the machine lobby is open").empty()) << log();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // OPTIONS: the dialog shows; the reel stop sound goes off, the reels go
  // fast, OK; the dialog is gone and the log names the choice.
  ASSERT_FALSE(clickUntil(kLobbyOptions, "the options dialog is open").empty()) << log();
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

  // MACHINES: the machine dialog shows its list; the third machine and
  // PLAY bring that machine on screen.
  ASSERT_FALSE(clickUntil(kLobbyMachines, "the machine dialog is open").empty()) << log();
  EXPECT_TRUE(areaTurns(kMachineList, true, "machine-dialog-open")) << "the machine dialog's list does not show";
  ASSERT_TRUE(click(kThirdMachineRow));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(click(kPlayButton));
  ASSERT_FALSE(waitForLog("machine \\d+ on screen").empty()) << log();
  EXPECT_TRUE(areaTurns(kMachineList, false, "machine-dialog-closed")) << "the machine dialog stays on screen";
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // The next spin plays with the options chosen.
  std::string spin = clickUntil(kSpinButton, "spin record \\d+ taken by the script; reel speed \\d+, sound options \\d+");
  ASSERT_FALSE(spin.empty()) << log();
  EXPECT_NE(spin.find(options), std::string::npos) << spin << " after " << chosen;
}

}  // namespace
