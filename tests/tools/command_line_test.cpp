// The command-line tools as a user starts them: a home folder of their own,
// no test settings in the environment, a working folder to run in.

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string output;  // standard output and standard error together
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tools-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    fs::create_directory(home());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path home() const { return root_ / "home"; }
  fs::path work() const { return root_; }

  // Runs the program in the working folder with HOME as the only user
  // setting and the headless backend.
  Outcome run(std::vector<std::string> const& args) const {
    std::vector<std::string> environment = {"HOME=" + home().string(), "KESTOVAR_BACKEND=headless",
                                            "PATH=/usr/bin:/bin"};
    for (char const* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (char const* value = std::getenv(passed)) environment.push_back(std::string(passed) + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string const& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (std::string const& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    Outcome outcome;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = -1;
    bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
  }

  // Everything below the home folder, for messages.
  std::string homeContents() const {
    std::string listing;
    for (auto const& entry : fs::recursive_directory_iterator(home())) listing += entry.path().string() + "\n";
    return listing;
  }

 private:
  fs::path root_;
};

}  // namespace

TEST_F(CommandLine, ReelclientTakesAUserRootRelativeToTheWorkingFolder) {
  Outcome outcome = run({REELCLIENT_PATH, "--spins", "2", "--seed", "3", "--user-root", "players"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("spins=2\n"), std::string::npos) << outcome.output;
  EXPECT_TRUE(fs::exists(work() / "players/.local/share/Kestovar/reeldata/vantrelslots.db"));
  // The client keeps no preferences, so it makes no preference folder.
  EXPECT_FALSE(fs::exists(work() / "players/.config"));
  EXPECT_TRUE(fs::is_empty(home())) << homeContents();
}

// A tool that reads, lists or writes only what it is given leaves the
// user's folders as they were, and reports a failure with a message and a
// non-zero status.
TEST_F(CommandLine, ArchiveToolLeavesTheHomeFolderAlone) {
  std::ofstream(work() / "data.bin") << "some data";
  std::ofstream(work() / "items.txt") << "data data.bin 19\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  Case const cases[] = {
      {{SUITCASE_TOOL_PATH, "pack", "items.txt", "out.sui"}, 0, ""},
      {{SUITCASE_TOOL_PATH, "list", "out.sui"}, 0, "1 entries"},
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "0", "back.bin"}, 0, ""},
      {{SUITCASE_TOOL_PATH, "list", "missing.sui"}, 1, "suitcase-tool: "},
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "7", "none.bin"}, 1, "suitcase-tool: "},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
    EXPECT_TRUE(fs::is_empty(home())) << homeContents();
  }
  EXPECT_TRUE(fs::exists(work() / "back.bin"));
}
