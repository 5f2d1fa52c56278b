// The lobby started on a display, as a player starts it, many times: every
// start ends in the lobby's window or in a clear failure (status 1 and the
// reason on the standard error), never in a program that runs on unseen.
// The X server resets each time its last client leaves, as one that
// xvfb-run starts does, and another client comes and goes all the while,
// so that starts meet resets; lobbies start one after another and in
// pairs, with every core busy.

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testPaths.h"
#include "window_program.h"
#include "x_window.h"
#include "xvfb_server.h"

namespace lobby_start_test {

namespace fs = std::filesystem;
using window_test::clock_type;

// The cores this process may run on: the machine's, or those it was pinned
// to. The machine's count alone would put all its loops on the few cores
// of a pinned run, where they starved the lobbies and every test beside.
unsigned usableCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return unsigned(CPU_COUNT(&cores));
  return std::thread::hardware_concurrency();
}

// A busy loop on every core while it lives.
class BusyCores {
 public:
  BusyCores() {
    for (unsigned i = 0; i < std::max(2u, usableCores()); ++i)
      loops_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (auto& loop : loops_) loop.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

// A client of the X server that connects and leaves again and again while
// it lives, as a desktop's small tools do; each time it was the server's
// last client the server resets.
class ComingAndGoingClient {
 public:
  ComingAndGoingClient()
      : loop_([this] {
          while (!stop_.load()) std::system("xdotool getmouselocation >/dev/null 2>&1");
        }) {}
  ~ComingAndGoingClient() {
    stop_ = true;
    loop_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread loop_;
};

// How one start ended.
struct Outcome {
  bool window = false;     // its window came (the program was then killed)
  int status = -1;         // without a window: the exit status, -1 for a signal or no end
  std::string transcript;  // what it wrote, for the failure message
};

// One lobby, with a settings folder of its own (two lobbies that share one
// are one player's second start, which the lobby turns away).
class Start {
 public:
  Start(fs::path const& root, int number) {
    fs::path home = root / ("player" + std::to_string(number));
    fs::create_directories(home);
    ::setenv("KESTOVAR_USER_ROOT", home.c_str(), 1);
    program_ = std::make_unique<window_test::WindowProgram>(std::vector<std::string>{KESTOVAR_LOBBY_PROGRAM});
    ::unsetenv("KESTOVAR_USER_ROOT");
  }

  // Waits until its window exists or it has ended; a window's program is
  // then killed (how a program ends is another test's matter).
  Outcome outcome() {
    Outcome result;
    auto guard = clock_type::now() + std::chrono::milliseconds(window_test::kHangGuardMs);
    std::string pid = std::to_string(program_->pid());
    while (clock_type::now() < guard) {
      int status = program_->waitExit(100);
      if (!program_->started()) {
        result.status = status;
        break;
      }
      if (!window_test::firstLineOf("xdotool search --pid " + pid + " 2>/dev/null").empty()) {
        result.window = true;
        program_->signal(SIGKILL);
        program_->waitExit();
        break;
      }
    }
    result.transcript = program_->transcript();
    return result;
  }

 private:
  std::unique_ptr<window_test::WindowProgram> program_;
};

class LobbyStart : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>("1024x768x24", XvfbServer::Resets::yes);
    if (!server_->running()) GTEST_SKIP() << server_->reason();
    if (!window_test::haveXdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
    std::string pattern = (fs::temp_directory_path() / "lobby-start-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  static void expectWindowOrClearFailure(Outcome const& outcome, std::string const& which) {
    SCOPED_TRACE(which);
    if (outcome.window) return;
    ASSERT_EQ(outcome.status, 1) << "neither a window nor a clear failure\n" << outcome.transcript;
    EXPECT_NE(outcome.transcript.find("stderr:\nlobby: "), std::string::npos) << outcome.transcript;
  }

  std::unique_ptr<XvfbServer> server_;
  fs::path root_;
  int started_ = 0;
};

TEST_F(LobbyStart, EveryStartIsAWindowOrAClearFailure) {
  constexpr int kOneAfterAnother = 4, kPairs = 3;
  BusyCores busy;
  ComingAndGoingClient other;
  int windows = 0;
  for (int i = 0; i < kOneAfterAnother; ++i) {
    Outcome outcome = Start(root_, ++started_).outcome();
    windows += outcome.window;
    expectWindowOrClearFailure(outcome, "start " + std::to_string(started_));
  }
  for (int i = 0; i < kPairs; ++i) {
    Start first(root_, ++started_), second(root_, ++started_);
    Outcome one = first.outcome(), other = second.outcome();
    windows += one.window + other.window;
    expectWindowOrClearFailure(one, "start " + std::to_string(started_ - 1) + " of a pair");
    expectWindowOrClearFailure(other, "start " + std::to_string(started_) + " of a pair");
  }
  // The display was there all along: a clear failure is allowed, but the
  // lobby must not give up on a display that only resets.
  EXPECT_EQ(windows, kOneAfterAnother + 2 * kPairs);
}

}  // namespace lobby_start_test
