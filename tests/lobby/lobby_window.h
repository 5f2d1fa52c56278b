#pragma once
// The lobby program in its real window on the test's own X server, with a
// fresh user folder, and the steps a player takes there: logging in
// stand-alone, opening the slot game's first machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "testPaths.h"
#include "window_program.h"
#include "x_window.h"

namespace window_test {

// The share of the window's pixels that are not black.
inline double litShare(std::string const& display, std::string const& window) {
  std::vector<uint32_t> pixels = windowPixels(display, window);
  if (pixels.empty()) return 0;
  auto lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xF0F0F0) != 0; });
  return double(lit) / double(pixels.size());
}

// A rectangle of the 800 x 600 lobby window.
struct Area {
  int x, y, width, height;
};

// The area's pixels out of the window's, row by row.
inline std::vector<uint32_t> areaOf(std::vector<uint32_t> const& window, int windowWidth, Area a) {
  std::vector<uint32_t> area;
  if (window.size() < std::size_t(windowWidth) * std::size_t(a.y + a.height)) return area;
  for (int row = a.y; row < a.y + a.height; ++row)
    for (int column = a.x; column < a.x + a.width; ++column)
      area.push_back(window[std::size_t(row) * std::size_t(windowWidth) + std::size_t(column)]);
  return area;
}

// The share of the pixels that are light (every channel above 200): the
// cream and white of the panes, pages and fields.
inline double lightShare(std::vector<uint32_t> const& pixels) {
  if (pixels.empty()) return 0;
  auto light = std::count_if(pixels.begin(), pixels.end(),
                             [](uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; });
  return double(light) / double(pixels.size());
}

class LobbyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    std::string pattern = (std::filesystem::temp_directory_path() / "lobby-window-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
  }
  void TearDown() override {
    program_.reset();
    xserver_.reset();
    std::error_code ignored;
    if (!userRoot_.empty()) std::filesystem::remove_all(userRoot_, ignored);
  }
  std::string savedSettings() const {
    std::ifstream in(userRoot_ / ".config" / "Kestovar" / "lobby.pref");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Starts the program, types the name into its login dialog and logs in
  // stand-alone with Enter; the lobby window's id. A refused name, when
  // given, is tried first: Enter closes the refusal and the name is erased
  // with Backspace, as a player mends it.
  std::string startAndLogIn(std::string const& name, std::string const& refused = {}) {
    // Quiet: the splash is not what these tests check, and it would cost each
    // start seven seconds.
    program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM, "/q"});
    EXPECT_TRUE(program_->started());
    std::string login = waitForWindow("^Kestovar -$");
    EXPECT_FALSE(login.empty()) << "no login window:\n" << program_->transcript();
    if (login.empty()) return {};
    // The dialog stands on the lobby's background, not on black: the top
    // bar with the logo and the bottom bar are drawn.
    auto drawn = [](std::vector<uint32_t> const& pixels) {
      auto lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xF0F0F0) != 0; });
      return !pixels.empty() && double(lit) / double(pixels.size()) > 0.9;
    };
    EXPECT_TRUE(areaTurns(login, Area{0, 0, 800, 30}, drawn)) << "no top bar behind the login";
    EXPECT_TRUE(areaTurns(login, Area{0, 585, 800, 15}, drawn)) << "no bottom bar behind the login";
    EXPECT_TRUE(xdotool({"windowfocus", "--sync", login}));
    if (!refused.empty()) {
      EXPECT_TRUE(xdotool({"type", "--delay", "40", refused}));
      EXPECT_TRUE(xdotool({"key", "Return"}));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::vector<std::string> mend{"key", "--delay", "40", "Return"};
      mend.insert(mend.end(), refused.size(), "BackSpace");
      EXPECT_TRUE(xdotool(mend));
    }
    EXPECT_TRUE(xdotool({"type", "--delay", "40", name}));
    EXPECT_TRUE(xdotool({"key", "Return"}));
    std::string lobby = waitForWindow("^Kestovar - " + name + "$");
    EXPECT_FALSE(lobby.empty()) << "the lobby window did not come:\n" << program_->transcript();
    return lobby;
  }

  // Clicks the slot game's button, then the machine lobby's first cabinet
  // until a machine is chosen; the machine window's id once its screen is
  // lit, empty when none came.
  std::string openFirstMachine(std::string const& lobby) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The window is 800 x 600: the first game button stands at the top right,
    // the machine lobby's first cabinet at the left.
    EXPECT_TRUE(xdotool({"mousemove", "--window", lobby, "701", "86", "click", "1"}));
    // The game starts and walks into its lobby at its own pace, or resumes
    // the machine the player left: point at the cabinet and click until a
    // machine is chosen.
    std::string machine;
    for (int tries = 0; tries < 30 && machine.empty(); ++tries) {
      machine = waitForWindow("^Vantrel Slots \\[ ", 1500);
      if (!machine.empty()) break;
      EXPECT_TRUE(xdotool({"mousemove", "--window", lobby, "168", "246"}));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(xdotool({"click", "1"}));
    }
    EXPECT_FALSE(machine.empty()) << "no machine came on screen:\n" << program_->transcript();
    if (machine.empty()) return {};
    EXPECT_TRUE(machineLit(machine)) << "the machine's screen is dark";
    return machine;
  }

  // A point of the window clicked with the mouse.
  static bool click(std::string const& window, int x, int y) {
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // The area of the window as it stands, the pointer moved out of the way.
  std::vector<uint32_t> area(std::string const& window, Area a) {
    xdotool({"mousemove", "--window", window, "795", "300"});
    WindowBox box;
    std::vector<uint32_t> pixels = windowPixels(xserver_->display(), window, &box);
    return areaOf(pixels, box.width, a);
  }
  // Waits until the area passes the check (the program draws at its own
  // pace); false when it did not within the time.
  bool areaTurns(std::string const& window, Area a, std::function<bool(std::vector<uint32_t> const&)> const& check,
                 int milliseconds = kHangGuardMs) {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (check(area(window, a))) return true;
    } while (clock_type::now() < end);
    return false;
  }

  bool machineLit(std::string const& machine) {
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      if (litShare(xserver_->display(), machine) > 0.5) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (clock_type::now() < end);
    return false;
  }

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProgram> program_;
  std::filesystem::path userRoot_;
};

}  // namespace window_test
