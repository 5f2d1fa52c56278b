// The lobby program in its real window on a private X server, worked with
// the keyboard as a player works it: the login dialog takes a typed name,
// Enter logs in stand-alone, the lobby window shows (its title names the
// player) and Control+Q ends the program with status 0 and the
// settings saved.

#include <gtest/gtest.h>

#include <algorithm>

#include "window_program.h"
#include "x_window.h"

using namespace window_test;

namespace {

class LobbyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xserver_ = std::make_unique<XvfbServer>();
    if (!xserver_->running()) GTEST_SKIP() << xserver_->reason();
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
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

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProgram> program_;
  std::filesystem::path userRoot_;
};

TEST_F(LobbyWindowTest, LogInStandAloneAndQuit) {
  program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM});
  ASSERT_TRUE(program_->started());
  std::string login = waitForWindow("^Kestovar -$");
  ASSERT_FALSE(login.empty()) << "no login window:\n" << program_->transcript();
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", login}));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "guest42"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  std::string lobby = waitForWindow("^Kestovar - guest42$");
  ASSERT_FALSE(lobby.empty()) << "the lobby window did not come:\n" << program_->transcript();
  // A chat line sent with Enter and recalled with Up, then Control+Q quits.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "hello :-)"}));
  ASSERT_TRUE(xdotool({"key", "--delay", "80", "Return", "Up", "ctrl+q"}));
  EXPECT_EQ(program_->waitExit(20000), 0) << program_->transcript();
  std::string saved = savedSettings();
  for (char const* line : {"username=guest42", "user1=guest42", "resolution=2", "soundenabled=1"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

// The share of the window's pixels that are not black.
double litShare(std::string const& display, std::string const& window) {
  std::vector<uint32_t> pixels = windowPixels(display, window);
  if (pixels.empty()) return 0;
  auto lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xF0F0F0) != 0; });
  return double(lit) / double(pixels.size());
}

// The game button, a cabinet of the machine lobby, then MAX BET and SPIN on
// the machine: the machine's screen shows in the window, before and after
// a play.
TEST_F(LobbyWindowTest, ClickTheSlotGameAndSpinAMachine) {
  program_ = std::make_unique<WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM});
  ASSERT_TRUE(program_->started());
  std::string login = waitForWindow("^Kestovar -$");
  ASSERT_FALSE(login.empty()) << "no login window:\n" << program_->transcript();
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", login}));
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "spinner"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  std::string lobby = waitForWindow("^Kestovar - spinner$");
  ASSERT_FALSE(lobby.empty()) << "the lobby window did not come:\n" << program_->transcript();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // A chat line typed and sent first leaves the game buttons working.
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "good luck :-)"}));
  ASSERT_TRUE(xdotool({"key", "--window", lobby, "Return"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The window is 800 x 600: the first game button stands at the top right,
  // the machine lobby's first cabinet at the left.
  ASSERT_TRUE(xdotool({"mousemove", "--window", lobby, "701", "86", "click", "1"}));
  // The game starts and walks into its lobby at its own pace: point at the
  // cabinet and click until a machine is chosen.
  std::string machine;
  for (int tries = 0; tries < 30 && machine.empty(); ++tries) {
    ASSERT_TRUE(xdotool({"mousemove", "--window", lobby, "168", "246"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool({"click", "1"}));
    machine = waitForWindow("\\[ Vantrel ", 1500);
  }
  ASSERT_FALSE(machine.empty()) << "no machine came on screen:\n" << program_->transcript();
  auto lit = [&] {
    for (int tries = 0; tries < 40; ++tries) {
      if (litShare(xserver_->display(), machine) > 0.5) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  };
  EXPECT_TRUE(lit()) << "the machine's screen is dark";
  ASSERT_TRUE(xdotool({"mousemove", "--window", machine, "494", "501", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(xdotool({"mousemove", "--window", machine, "631", "501", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(lit()) << "the machine's screen is dark after a spin";
}

}  // namespace
