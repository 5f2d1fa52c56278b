#pragma once
// The lobby program in its real window on the test's own X server, with a
// fresh user folder, and the steps a player takes there: logging in
// stand-alone, opening the slot game's first machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "more_games.h"
#include "testPaths.h"
#include "window_program.h"
#include "x_window.h"

namespace window_test {

// The share of the pixels that are not black.
inline double litShare(std::vector<uint32_t> const& pixels) {
  if (pixels.empty()) return 0;
  auto lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xF0F0F0) != 0; });
  return double(lit) / double(pixels.size());
}
inline double litShare(std::string const& display, std::string const& window) {
  return litShare(windowPixels(display, window));
}

// A point and a rectangle of the 800 x 600 lobby window.
struct Point {
  int x, y;
};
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

// The share of the pixels that are grey: no channel more than 16 from
// another (a greyed control, not the casino's reds and golds).
inline double greyShare(std::vector<uint32_t> const& pixels) {
  if (pixels.empty()) return 0;
  auto grey = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
    int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) <= 16;
  });
  return double(grey) / double(pixels.size());
}
// The share of the pixels that two looks at the same area show differently.
inline double changedShare(std::vector<uint32_t> const& now, std::vector<uint32_t> const& before) {
  if (now.empty() || now.size() != before.size()) return 1;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
  return double(changed) / double(now.size());
}

// Where the lobby window shows what the steps wait for: its whole 800 x
// 600; the slot game's button at the top left of the stand-alone window's
// game list (black until the games are listed); the machine's credit
// meter, beside the drawer pinned open; the login dialog's name field.
constexpr Area kWholeWindow{0, 0, 800, 600}, kFirstGameButton{29, 109, 140, 20}, kCreditMeter{32, 430, 160, 26},
    kLoginName{348, 237, 120, 12};
// A point on the slot game's button.
constexpr Point kSlotGameButton{100, 119};

class LobbyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    std::string pattern = (std::filesystem::temp_directory_path() / "lobby-window-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    // The slot game's log says when its machine lobby is there to click.
    ::setenv("KESTOVAR_LOG", "1", 1);
  }
  void TearDown() override {
    program_.reset();
    xserver_.reset();
    ::unsetenv("KESTOVAR_LOG");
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
      // The refusal stands over the dialog; the name is mended once it has
      // gone again.
      EXPECT_TRUE(xdotool({"type", "--delay", "40", refused}));
      EXPECT_TRUE(areaTurns(login, kLoginName, [](auto const& a) { return lightShare(a) < 0.9; }))
          << "the name typed does not show";
      std::vector<uint32_t> typed = area(login, kWholeWindow);
      EXPECT_TRUE(xdotool({"key", "Return"}));
      EXPECT_TRUE(areaTurns(login, kWholeWindow, [&](auto const& a) { return changedShare(a, typed) > 0.02; }))
          << "no refusal of the name";
      EXPECT_TRUE(xdotool({"key", "Return"}));
      EXPECT_TRUE(areaTurns(login, kWholeWindow, [&](auto const& a) { return changedShare(a, typed) < 0.01; }))
          << "the refusal does not go";
      std::vector<std::string> mend{"key", "--delay", "40"};
      mend.insert(mend.end(), refused.size(), "BackSpace");
      EXPECT_TRUE(xdotool(mend));
    }
    EXPECT_TRUE(xdotool({"type", "--delay", "40", name}));
    EXPECT_TRUE(xdotool({"key", "Return"}));
    std::string lobby = waitForWindow("^Kestovar - " + name + "$");
    EXPECT_FALSE(lobby.empty()) << "the lobby window did not come:\n" << program_->transcript();
    return lobby;
  }

  // Further games beside the default table's one, for the next start: the
  // lobby window then lists them instead of starting the one game.
  void offerMoreGames() const { lobby_test_games::writeMoreGames(userRoot_ / ".config" / "Kestovar"); }
  // The games listed: the slot game's button lit.
  bool gamesListed(std::string const& lobby) {
    return areaTurns(lobby, kFirstGameButton, [](auto const& a) { return litShare(a) > 0.5; });
  }
  // The default table's one game started at the login: clicks the machine
  // lobby's first cabinet (at its left) once the lobby shows its cabinets;
  // the machine window's id once its screen is lit, empty when none came.
  std::string openFirstMachine(std::string const& lobby) {
    EXPECT_TRUE(waitForLog("the machine lobby shows stop 1 of")) << log();
    EXPECT_TRUE(click(lobby, 168, 246));
    std::string machine = waitForWindow("^Vantrel Slots Orbitfolk \\[ ");
    EXPECT_FALSE(machine.empty()) << "no machine came on screen:\n" << program_->transcript();
    if (machine.empty()) return {};
    EXPECT_TRUE(machineLit(machine)) << "the machine's screen is dark";
    return machine;
  }
  // A menu of the window's menu bar clicked, then its item once the menu
  // has popped up over the item's row.
  void clickMenuItem(std::string const& window, Point menu, Area itemRow, Point item) {
    std::vector<uint32_t> before = area(window, itemRow);
    EXPECT_TRUE(click(window, menu.x, menu.y));
    EXPECT_TRUE(areaTurns(window, itemRow, [&](auto const& a) { return changedShare(a, before) > 0.2; }))
        << "the menu does not pop up";
    EXPECT_TRUE(click(window, item.x, item.y));
  }
  // The machine's script has started and takes play: it shows the credits.
  bool machineTakesPlay(std::string const& machine) { return areaTurns(machine, kCreditMeter, showsNumber); }

  std::string log() const {
    std::ifstream in(userRoot_ / ".config" / "Kestovar" / "lobby.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits until the log holds the pattern count times.
  bool waitForLog(std::string const& pattern, std::size_t count = 1) {
    std::regex wanted(pattern);
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      std::string text = log();
      if (std::size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), wanted), std::sregex_iterator())) >= count)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (clock_type::now() < end);
    return false;
  }

  // A point of the window clicked with the mouse.
  static bool click(std::string const& window, int x, int y) {
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // The area of the window as it stands, the pointer moved out of the way.
  std::vector<uint32_t> area(std::string const& window, Area a) {
    movePointerAway(window);
    return areaShown(window, a);
  }
  // Waits until the area passes the check (the program draws at its own
  // pace); false when it did not within the time. The pointer is moved away
  // once: nothing moves it back while the test waits.
  bool areaTurns(std::string const& window, Area a, std::function<bool(std::vector<uint32_t> const&)> const& check,
                 int milliseconds = kHangGuardMs) {
    movePointerAway(window);
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (check(areaShown(window, a))) return true;
    } while (clock_type::now() < end);
    return false;
  }
  static void movePointerAway(std::string const& window) { xdotool({"mousemove", "--window", window, "795", "300"}); }
  // The area as the window shows it, wherever the pointer is.
  std::vector<uint32_t> areaShown(std::string const& window, Area a) {
    WindowBox box;
    std::vector<uint32_t> pixels = windowPixels(xserver_->display(), window, &box);
    return areaOf(pixels, box.width, a);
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
