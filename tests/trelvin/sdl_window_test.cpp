// The real SDL2 window on a private X server, as a person meets it: a
// program (tests/programs/windowprobe.cpp) opens its window and shows the
// common scene; the X server's screen must equal the headless golden
// picture of that scene, and the X pointer and keyboard driven with
// xdotool must reach the program's handlers naming the layer under them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden.h"
#include "x_screen.h"
#include "xvfb_server.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480;

// Runs a program to its end; false when it cannot start or fails.
bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run(std::move(args));
}

bool haveXdotool() { return run({"sh", "-c", "command -v xdotool >/dev/null"}); }

// The window program on the test's X server, with its output lines. It
// runs on the SDL2 backend, whatever backend the tests were given.
class WindowProbe {
 public:
  WindowProbe() {
    int out[2];
    if (::pipe(out) != 0) return;
    stderrPath_ = std::filesystem::temp_directory_path() / ("windowprobe-" + std::to_string(::getpid()) + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "KESTOVAR_BACKEND=", 17) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = KESTOVAR_WINDOW_PROBE;
    char* argv[] = {path.data(), const_cast<char*>("--seconds"), const_cast<char*>("60"), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~WindowProbe() {
    if (pid_ > 0) {  // a test that failed before the program's end
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
  }
  WindowProbe(WindowProbe const&) = delete;
  WindowProbe& operator=(WindowProbe const&) = delete;

  bool started() const { return pid_ > 0; }

  // The next line that starts with the prefix, skipping others; none when
  // the program ends or the time runs out first.
  std::optional<std::string> waitFor(std::string const& prefix, int milliseconds = 10000) {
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
  int waitExit(int milliseconds = 10000) {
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
// the window and 0x21 in the golden picture): both keep the 5-bit value.
uint32_t rgb555(uint32_t rgb) { return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x03E0) | (rgb >> 3 & 0x001F); }

// The golden picture of the scene as RGB555 values.
std::vector<uint32_t> goldenScene() {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba = golden::readRGBA(std::string(KESTOVAR_GOLDEN_DIR) + "/scene.png", width, height);
  std::vector<uint32_t> pixels;
  if (width != kWidth || height != kHeight) return pixels;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    pixels.push_back(rgb555(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]));
  return pixels;
}

// The smallest rectangle around the pixels that differ, and their count.
struct difference {
  std::size_t count = 0;
  int left = kWidth, top = kHeight, right = 0, bottom = 0;
};

difference compare(std::vector<uint32_t> const& shown, std::vector<uint32_t> const& wanted) {
  difference d;
  if (shown.size() != wanted.size()) {
    d.count = wanted.size();
    return d;
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::size_t i = std::size_t(y) * kWidth + x;
      if (shown[i] == wanted[i]) continue;
      ++d.count;
      d.left = std::min(d.left, x), d.top = std::min(d.top, y);
      d.right = std::max(d.right, x + 1), d.bottom = std::max(d.bottom, y + 1);
    }
  return d;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xserver_ = std::make_unique<XvfbServer>();
    if (!xserver_->running()) GTEST_SKIP() << xserver_->reason();
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
    // The pointer starts away from where the window opens, so that the
    // framework's cursor is not drawn until the test moves it in.
    ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));
    probe_ = std::make_unique<WindowProbe>();
    ASSERT_TRUE(probe_->started());
    std::optional<std::string> ready = probe_->waitFor("ready ");
    ASSERT_TRUE(ready) << "the window program did not open its window:\n" << probe_->transcript();
    std::istringstream(ready->substr(6)) >> origin_[0] >> origin_[1];
  }
  void TearDown() override {
    probe_.reset();
    xserver_.reset();
  }

  // The window's client area on the X server's screen, as RGB555 values.
  std::vector<uint32_t> screen() const {
    std::vector<uint32_t> pixels = readXScreen(xserver_->display().c_str(), origin_[0], origin_[1], kWidth, kHeight);
    for (uint32_t& p : pixels) p = rgb555(p);
    return pixels;
  }
  // Waits until the screen satisfies the test; returns the last difference.
  template <typename Good>
  difference settle(std::vector<uint32_t> const& wanted, Good good) {
    difference d;
    auto end = clock_type::now() + std::chrono::seconds(10);
    do {
      d = compare(screen(), wanted);
      if (good(d)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (clock_type::now() < end);
    return d;
  }
  // Moves the X pointer to a point of the window.
  bool pointAt(int x, int y) {
    return xdotool({"mousemove", std::to_string(origin_[0] + x), std::to_string(origin_[1] + y)});
  }
  // Presses Escape, which ends the program; it must end cleanly.
  void endProgram() {
    ASSERT_TRUE(pointAt(600, 450));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_EQ(probe_->waitExit(), 0) << probe_->transcript();
  }

  std::unique_ptr<XvfbServer> xserver_;
  std::unique_ptr<WindowProbe> probe_;
  int origin_[2] = {0, 0};
};

}  // namespace

TEST_F(SdlWindowTest, TheWindowShowsWhatTheHeadlessDisplayPresents) {
  std::vector<uint32_t> wanted = goldenScene();
  ASSERT_EQ(wanted.size(), std::size_t(kWidth) * kHeight) << "golden picture scene.png is missing";
  difference d = settle(wanted, [](difference const& d) { return d.count == 0; });
  EXPECT_EQ(d.count, 0u) << "pixels differ within (" << d.left << "," << d.top << ")-(" << d.right << ","
                         << d.bottom << ")";

  // With the pointer over the window the framework draws its own cursor
  // there (the system's pointer is hidden): that, and nothing else, differs.
  ASSERT_TRUE(pointAt(200, 320));
  d = settle(wanted, [](difference const& d) { return d.count > 0; });
  EXPECT_GT(d.count, 0u) << "no cursor was drawn";
  EXPECT_GE(d.left, 200 - 32);
  EXPECT_GE(d.top, 320 - 32);
  EXPECT_LE(d.right, 200 + 32);
  EXPECT_LE(d.bottom, 320 + 32);
  // Leaving the window takes the cursor away again.
  ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));
  d = settle(wanted, [](difference const& d) { return d.count == 0; });
  EXPECT_EQ(d.count, 0u) << "the cursor stayed within (" << d.left << "," << d.top << ")-(" << d.right << ","
                         << d.bottom << ")";
  endProgram();
}

TEST_F(SdlWindowTest, ThePointerAndKeysReachTheLayersUnderThem) {
  // Clicks, each reaching the program with the layer under the pointer:
  // the sprites are hit where their pixels are, not in the ring's hole.
  struct click {
    int x, y, button;
    char const* down;
    char const* layer;
  };
  click const clicks[] = {
      {405, 125, 1, "leftDown", "ring"},    {440, 160, 1, "leftDown", "display"},
      {70, 70, 1, "leftDown", "plate"},     {140, 100, 1, "leftDown", "glass"},
      {300, 250, 3, "rightDown", "panel"},  {20, 400, 1, "leftDown", "display"},
  };
  for (click const& c : clicks) {
    ASSERT_TRUE(pointAt(c.x, c.y));
    std::string at = std::to_string(c.x) + " " + std::to_string(c.y) + " " + c.layer;
    ASSERT_TRUE(probe_->waitFor("mouse mouseMove " + at)) << at << "\n" << probe_->transcript();
    ASSERT_TRUE(xdotool({"click", std::to_string(c.button)}));
    EXPECT_TRUE(probe_->waitFor(std::string("mouse ") + c.down + " " + at)) << at << "\n" << probe_->transcript();
    std::string up = c.button == 1 ? "leftUp" : "rightUp";
    EXPECT_TRUE(probe_->waitFor("mouse " + up + " " + at)) << at << "\n" << probe_->transcript();
  }
  // Keys with the text typed with them; the key number of A is 62.
  ASSERT_TRUE(xdotool({"key", "a"}));
  EXPECT_TRUE(probe_->waitFor("key down 62 \"a\"")) << probe_->transcript();
  EXPECT_TRUE(probe_->waitFor("key up 62 \"\"")) << probe_->transcript();
  ASSERT_TRUE(xdotool({"key", "shift+b"}));
  EXPECT_TRUE(probe_->waitFor("key down 63 \"B\"")) << probe_->transcript();
  endProgram();
}
