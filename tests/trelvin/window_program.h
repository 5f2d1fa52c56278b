#pragma once
// A program on the real display for the window tests, run on the test's X
// server with its output lines read as they come, and xdotool to drive the
// X pointer and keyboard. Every wait is bounded: a program that never
// writes the expected line fails the test, it never hangs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_screen.h"
#include "x_window.h"
#include "xvfb_server.h"

extern char** environ;

namespace window_test {

using clock_type = std::chrono::steady_clock;

// Runs a program to its end; false when it cannot start or fails.
inline bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xdotool commands that end by themselves (never "search --sync").
inline bool xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run(std::move(args));
}

// The program, started with its arguments; it runs on the SDL2 backend,
// whatever backend the tests were given. Killed if still running when
// this goes.
class WindowProgram {
 public:
  explicit WindowProgram(std::vector<std::string> args) {
    int out[2];
    if (args.empty() || ::pipe(out) != 0) return;
    // A file of this program's own: a test that starts the program again
    // makes the new one before the old one goes, and the old one's end
    // removes its file.
    std::string name = std::filesystem::path(args[0]).filename().string();
    std::string path = (std::filesystem::temp_directory_path() / (name + "-XXXXXX.err")).string();
    int err = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (err >= 0) stderrPath_ = path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "KESTOVAR_BACKEND=", 17) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (err >= 0) ::close(err);
    out_ = out[0];
  }
  ~WindowProgram() {
    if (pid_ > 0) {  // a test that failed before the program's end
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
  }
  WindowProgram(WindowProgram const&) = delete;
  WindowProgram& operator=(WindowProgram const&) = delete;

  bool started() const { return pid_ > 0; }
  // The program has not ended by now; one that has is reaped.
  bool running() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  pid_t pid() const { return pid_; }
  // Sends the signal to the running program; waitExit then reaps it.
  bool signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

  // The next line that starts with the prefix, skipping others; none when
  // the program ends or the time runs out first.
  std::optional<std::string> waitFor(std::string const& prefix, int milliseconds = kHangGuardMs) {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      while (std::optional<std::string> line = takeLine()) {
        seen_.push_back(*line);
        if (line->rfind(prefix, 0) == 0) return line;
      }
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - clock_type::now()).count());
      if (left <= 0 || !readMore(left)) return std::nullopt;
    }
  }

  // Waits for the program's own end: its exit code, or -1 when it was
  // killed (a sanitizer abort) or did not end in time.
  int waitExit(int milliseconds = kHangGuardMs) {
    auto end = clock_type::now() + std::chrono::milliseconds(milliseconds);
    while (clock_type::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Everything the program wrote, for failure messages.
  std::string transcript() const {
    std::ostringstream text;
    for (auto const& line : seen_) text << "  " << line << "\n";
    std::ifstream err(stderrPath_);
    text << "stderr:\n" << err.rdbuf();
    return text.str();
  }

 private:
  std::optional<std::string> takeLine() {
    std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }
  bool readMore(int milliseconds) {
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) <= 0) return false;
    char chunk[512];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, std::size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::vector<std::string> seen_;
  std::filesystem::path stderrPath_;
};

// A screen colour cut to the RGB555 value it shows. The frame is 16-bit;
// SDL widens its channels to the screen's 8 bits as v * 255 / 31, the
// framework's PNG writer by repeating the top bits (so 4 shows as 0x20 in
// the window and 0x21 in a golden picture): both keep the 5-bit value.
inline uint32_t rgb555(uint32_t rgb) { return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x03E0) | (rgb >> 3 & 0x001F); }

// A machine's meter shows a number: its digits (cyan or red, by the
// machine's family) are bright on the meter's dark face.
inline bool showsNumber(std::vector<uint32_t> const& meter) {
  auto digit = [](uint32_t p) { return (p >> 16 & 0xFF) > 0xA0 || (p >> 8 & 0xFF) > 0xA0 || (p & 0xFF) > 0xA0; };
  return std::count_if(meter.begin(), meter.end(), digit) > 20;
}

// A test of a program in its window on the test's own X server. The
// program prints "ready X Y" once its window's client area is at X,Y on
// the screen. The test skips, with the reason, when there is no X server
// or no xdotool.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_TEST_OR_SKIP(xserver_);
    // The pointer starts away from where the window opens, so that the
    // framework's cursor is not drawn until the test moves it in.
    ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));
  }
  void TearDown() override {
    program_.reset();
    xserver_.reset();
  }
  // Starts the program and waits until its window is open.
  void start(std::vector<std::string> args) {
    program_ = std::make_unique<WindowProgram>(std::move(args));
    ASSERT_TRUE(program_->started());
    std::optional<std::string> ready = program_->waitFor("ready ");
    ASSERT_TRUE(ready) << "the window program did not open its window:\n" << program_->transcript();
    std::istringstream(ready->substr(6)) >> origin_[0] >> origin_[1];
  }
  // The width by height pixels of the window's client area on the X
  // server's screen, as RGB555 values.
  std::vector<uint32_t> screen(int width, int height) const {
    std::vector<uint32_t> pixels = readXScreen(xserver_->display().c_str(), origin_[0], origin_[1], width, height);
    for (uint32_t& p : pixels) p = rgb555(p);
    return pixels;
  }
  // Moves the X pointer to a point of the window.
  bool pointAt(int x, int y) {
    return xdotool({"mousemove", std::to_string(origin_[0] + x), std::to_string(origin_[1] + y)});
  }

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProgram> program_;
  int origin_[2] = {0, 0};
};

}  // namespace window_test
