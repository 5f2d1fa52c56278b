// The lobby program as an operator starts it from a shell: --help tells
// the switches, and without a display the program says so and ends
// instead of running where no one can see it.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testPaths.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;  // -1: the program did not end by itself within the time
  std::string output;  // standard output and standard error together
};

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
    for (char const* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (char const* value = std::getenv(passed)) environment.push_back(std::string(passed) + "=" + value);
    args.insert(args.begin(), KESTOVAR_LOBBY_PROGRAM);
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    Outcome outcome;
    int ends[2];
    if (::pipe(ends) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    pid_t pid = -1;
    bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // A program that keeps running is stopped; its status stays -1.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd output{ends[0], POLLIN, 0};
    char buffer[4096];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        if (started) ::kill(pid, SIGKILL);
        break;
      }
      if (::poll(&output, 1, int(left.count())) <= 0) continue;
      ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      outcome.output.append(buffer, std::size_t(got));
    }
    ::close(ends[0]);
    int status = 0;
    if (started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
        std::chrono::steady_clock::now() < deadline)
      outcome.status = WEXITSTATUS(status);
    return outcome;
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

// Without a display (none named, or the headless backend asked for) the
// program names the reason and fails at once, with any switches.
TEST_F(LobbyCommandLine, WithoutADisplayItSaysSoAndFails) {
  struct Case {
    std::vector<std::string> environment, args;
    char const* reason;
  };
  Case const cases[] = {
      {{}, {}, "no display to open the lobby's window on (DISPLAY and WAYLAND_DISPLAY are not set)"},
      {{}, {"/u=ann", "/s", "/q"}, "no display"},
      {{"DISPLAY="}, {}, "no display"},
      {{"DISPLAY=:0", "KESTOVAR_BACKEND=headless"}, {}, "KESTOVAR_BACKEND=headless leaves the lobby without a window"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.reason);
    Outcome outcome = run(c.args, c.environment);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_EQ(outcome.output.rfind(std::string("lobby: ") + c.reason, 0), 0u) << outcome.output;
  }
  EXPECT_FALSE(fs::exists(home_ / ".config")) << "nothing of the player's is made";
}

}  // namespace
