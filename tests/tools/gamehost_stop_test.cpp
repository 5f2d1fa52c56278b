// The game host stopped by its operator. SIGTERM ends the session as the
// host's own end of a game does, so the game server saves its player as
// it held it at the signal, plays its last heartbeat had not saved yet
// included, and the host exits with 0. A second signal while the first is
// handled ends the host at once, as the signal would. Every wait is for
// the program or its files, and bounded.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testPaths.h"
#include "trelvin/stored_player.h"

extern char** environ;

#ifdef GAMEHOST_PATH
namespace gamehost_stop_test {

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(120);

std::string readAll(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game host playing machine 1001 for longer than any test waits, a
// driven 300 ms from one play to the next: several plays fall between
// two of the game server's one-second heartbeats, which save its players.
class HostRun {
 public:
  explicit HostRun(std::string const& folder)
      : home_(std::filesystem::temp_directory_path() / (folder + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    std::vector<std::string> args = {GAMEHOST_PATH, "--headless",   "--machine",  "1001",
                                     "--spins",     "1000000",      "--pause",    "300",
                                     "--time-limit", "2000000000", "--user-root", home_.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string output = (home_ / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HostRun() {
    if (pid_ > 0) {  // a test that failed before the host's end
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(home_);
  }
  HostRun(HostRun const&) = delete;
  HostRun& operator=(HostRun const&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int number) const { ::kill(pid_, number); }
  // Holds the host still; true once it stands.
  bool pause() const {
    int status = 0;
    signal(SIGSTOP);
    return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }

  // Until the host's client has played more than count times; false when
  // it has not within the patience.
  bool awaitPlaysBeyond(int count) const {
    for (auto giveUp = clock_type::now() + kPatience; clock_type::now() < giveUp;) {
      if (playsLogged() > count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The plays the client made, from its log: each takes a spin record.
  int playsLogged() const {
    std::string log = readAll(home_ / ".config/Kestovar/gamehost.log");
    int plays = 0;
    for (std::size_t at = log.find("taken by the script"); at != std::string::npos; at = log.find("taken by the script", at + 1))
      ++plays;
    return plays;
  }
  std::optional<window_test::StoredPlayer> stored() const {
    return window_test::readPlayerFile(home_ / ".local/share/Kestovar/reeldata/vantrelslots.db", "gamehost");
  }

  // The host's wait status once it ended; none when it has not within the patience.
  std::optional<int> awaitEnd() {
    for (auto giveUp = clock_type::now() + kPatience; clock_type::now() < giveUp;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  std::string output() const { return readAll(home_ / "output.txt"); }

 private:
  std::filesystem::path home_;
  pid_t pid_ = -1;
};

// The number the host printed after the label, or -1.
int printed(std::string const& output, std::string const& label) {
  std::size_t at = output.rfind(label);
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + label.size());
}

}  // namespace

TEST(GameHostStop, ATermSavesThePlayerAsTheServerHeldIt) {
  HostRun host("kestovar-stop");
  ASSERT_TRUE(host.started());
  // The signal comes while the player file lags behind the plays: the
  // host is held still at a moment when its client has played more than
  // the file holds.
  bool lagging = false;
  for (int tries = 0; tries < 50 && !lagging; ++tries) {
    ASSERT_TRUE(host.awaitPlaysBeyond(host.playsLogged())) << host.output();
    ASSERT_TRUE(host.pause());
    std::optional<window_test::StoredPlayer> saved = host.stored();
    lagging = saved && uint32_t(host.playsLogged()) + 1 > saved->spinCount;
    if (!lagging) host.signal(SIGCONT);
  }
  ASSERT_TRUE(lagging) << "the player file never lagged behind the plays";
  host.signal(SIGTERM);
  host.signal(SIGCONT);
  std::optional<int> status = host.awaitEnd();
  ASSERT_TRUE(status) << "still running after SIGTERM\n" << host.output();
  std::string const output = host.output();
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  EXPECT_NE(output.find("session ended by the host (the operator asked to stop)"), std::string::npos) << output;
  int const plays = printed(output, "spins: ");
  ASSERT_GT(plays, 0) << output;
  std::optional<window_test::StoredPlayer> saved = host.stored();
  ASSERT_TRUE(saved) << output;
  EXPECT_EQ(saved->spinCount, uint32_t(plays) + 1) << output;
}

TEST(GameHostStop, ASecondSignalEndsTheHostAsTheSignalWould) {
  HostRun host("kestovar-stop-twice");
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.awaitPlaysBeyond(0)) << host.output();
  // Both arrive before the host takes either.
  ASSERT_TRUE(host.pause());
  host.signal(SIGTERM);
  host.signal(SIGINT);
  host.signal(SIGCONT);
  std::optional<int> status = host.awaitEnd();
  ASSERT_TRUE(status) << "still running after two signals\n" << host.output();
  ASSERT_TRUE(WIFSIGNALED(*status)) << host.output();
  EXPECT_TRUE(WTERMSIG(*status) == SIGTERM || WTERMSIG(*status) == SIGINT) << WTERMSIG(*status);
}

}  // namespace gamehost_stop_test
#endif
