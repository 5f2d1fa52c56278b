// The lobby program as an operator starts it from a shell: --help tells
// the switches, and without a display the program says so and ends
// instead of running where no one can see it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "programRun.h"
#include "testPaths.h"

namespace fs = std::filesystem;

namespace {

using Outcome = kestovarTests::ProgramOutcome;

class LobbyCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lobby-cl-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // Runs the program with a home folder of its own and the environment
  // given (nothing else: no display unless the test names one).
  Outcome run(std::vector<std::string> args, std::vector<std::string> environment) const {
    environment.push_back("HOME=" + home_.string());
    environment.push_back("PATH=/usr/bin:/bin");
    args.insert(args.begin(), KESTOVAR_LOBBY_PROGRAM);
    return kestovarTests::runProgram({std::move(args), std::move(environment), {}, std::chrono::seconds(60)});
  }

  fs::path home_;
};

TEST_F(LobbyCommandLine, HelpListsTheSwitches) {
  for (char const* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    Outcome outcome = run({help}, {});
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.rfind("usage: lobby", 0), 0u) << outcome.output;
    for (char const* item : {"/u=NAME", "/p=PASSWORD", "/s ", "/o ", "/g=GAME", "/x=N /y=N", "/q ", "/v=HOST",
                             "/t=PORT", "/r=TEXT", "--help"})
      EXPECT_NE(outcome.output.find(item), std::string::npos) << item;
  }
  EXPECT_FALSE(fs::exists(home_ / ".config")) << "asking for help starts nothing";
}

// A display number no X server serves: nothing listens on its socket.
std::string unservedDisplay() {
  for (int number = 4099;; ++number)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) return ":" + std::to_string(number);
}

// Without a display (none named, one no server answers on, or the headless
// backend asked for) the program names the reason and fails at once, with
// any switches.
TEST_F(LobbyCommandLine, WithoutADisplayItSaysSoAndFails) {
  struct Case {
    std::vector<std::string> environment, args;
    std::string reason;
  };
  Case const cases[] = {
      {{}, {}, "no display to open the lobby's window on (DISPLAY and WAYLAND_DISPLAY are not set)"},
      {{}, {"/u=ann", "/s", "/q"}, "no display"},
      {{"DISPLAY="}, {}, "no display"},
      {{"DISPLAY=:0", "KESTOVAR_BACKEND=headless"}, {}, "KESTOVAR_BACKEND=headless leaves the lobby without a window"},
      {{"DISPLAY=" + unservedDisplay()}, {}, "cannot open the display \"" + unservedDisplay() + "\""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.reason);
    Outcome outcome = run(c.args, c.environment);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    // The program's own line first: no window system library speaks before
    // it (the environment has no XDG_RUNTIME_DIR, which Wayland's asks for).
    EXPECT_EQ(outcome.output.rfind(std::string("lobby: ") + c.reason, 0), 0u) << outcome.output;
  }
  EXPECT_FALSE(fs::exists(home_ / ".config")) << "nothing of the player's is made";
}

}  // namespace
