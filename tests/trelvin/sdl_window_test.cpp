// The real SDL2 window on a private X server, as a person meets it: a
// program (tests/programs/windowprobe.cpp) opens its window and shows the
// common scene; the X server's screen must equal the headless golden
// picture of that scene, and the X pointer and keyboard driven with
// xdotool must reach the program's handlers naming the layer under them.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden.h"
#include "testPaths.h"
#include "window_program.h"
#include "x_pointer.h"

namespace sdl_window_test {

namespace {

using namespace window_test;
constexpr int kWidth = 640, kHeight = 480;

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

class SdlWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    start({KESTOVAR_WINDOW_PROBE, "--seconds", "60"});
  }

  std::vector<uint32_t> screen() const { return WindowTest::screen(kWidth, kHeight); }
  // Waits until the screen satisfies the test; returns the last difference.
  template <typename Good>
  difference settle(std::vector<uint32_t> const& wanted, Good good) {
    difference d;
    auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
    do {
      d = compare(screen(), wanted);
      if (good(d)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (clock_type::now() < end);
    return d;
  }
  // Presses Escape, which ends the program; it must end cleanly.
  void endProgram() {
    ASSERT_TRUE(pointAt(600, 450));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
  }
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
    ASSERT_TRUE(program_->waitFor("mouse mouseMove " + at)) << at << "\n" << program_->transcript();
    ASSERT_TRUE(xdotool({"click", std::to_string(c.button)}));
    EXPECT_TRUE(program_->waitFor(std::string("mouse ") + c.down + " " + at)) << at << "\n" << program_->transcript();
    std::string up = c.button == 1 ? "leftUp" : "rightUp";
    EXPECT_TRUE(program_->waitFor("mouse " + up + " " + at)) << at << "\n" << program_->transcript();
  }
  // Keys with the text typed with them; the key number of A is 62.
  ASSERT_TRUE(xdotool({"key", "a"}));
  EXPECT_TRUE(program_->waitFor("key down 62 \"a\"")) << program_->transcript();
  EXPECT_TRUE(program_->waitFor("key up 62 \"\"")) << program_->transcript();
  ASSERT_TRUE(xdotool({"key", "shift+b"}));
  EXPECT_TRUE(program_->waitFor("key down 63 \"B\"")) << program_->transcript();
  // A letter of the player's keyboard layout (a French one here) arrives as
  // the framework's one Latin-1 byte, not as the two bytes of its UTF-8.
  ASSERT_TRUE(run({"setxkbmap", "fr"}));
  ASSERT_TRUE(xdotool({"key", "eacute"}));
  EXPECT_TRUE(program_->waitFor("key down 54 \"\xE9\"")) << program_->transcript();
  endProgram();
}

// X has no setting of the lines a wheel notch scrolls: a notch moves one.
TEST_F(SdlWindowTest, AWheelNotchMovesOneLine) {
  ASSERT_TRUE(pointAt(20, 400));
  ASSERT_TRUE(program_->waitFor("mouse mouseMove 20 400 display")) << program_->transcript();
  ASSERT_TRUE(xdotool({"click", "5"}));  // one notch toward the user
  ASSERT_TRUE(xdotool({"key", "a"}));
  std::vector<std::string> keys;  // the Down keys the notch made
  while (std::optional<std::string> line = program_->waitFor("key down ")) {
    if (line->rfind("key down 62 ", 0) == 0) break;
    keys.push_back(*line);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"key down 18 \"\" held"})) << program_->transcript();
  endProgram();
}

// When the desktop's work area changes (a panel appears), the window moves
// into the new one, and shows there what it showed before.
TEST_F(SdlWindowTest, TheWindowMovesIntoANewWorkArea) {
  std::vector<uint32_t> wanted = goldenScene();
  ASSERT_EQ(wanted.size(), std::size_t(kWidth) * kHeight) << "golden picture scene.png is missing";
  ASSERT_TRUE(settle(wanted, [](difference const& d) { return d.count == 0; }).count == 0);
  ASSERT_TRUE(setXWorkArea(xserver_->display().c_str(), {400, 300, 880, 724}));
  std::optional<std::string> moved = program_->waitFor("display 400 300 ");
  ASSERT_TRUE(moved) << program_->transcript();
  EXPECT_EQ(*moved, "display 400 300 640 480");
  origin_[0] = 400, origin_[1] = 300;
  difference d = settle(wanted, [](difference const& d) { return d.count == 0; });
  EXPECT_EQ(d.count, 0u) << "pixels differ within (" << d.left << "," << d.top << ")-(" << d.right << ","
                         << d.bottom << ")";
  endProgram();
}

// Shift, Control and Alt count as held whichever of their two keys is down.
TEST_F(SdlWindowTest, EitherKeyOfShiftControlAndAltCountsAsHeld) {
  struct Case {
    char const* key;
    int number;
    char const* held;
  };
  Case const cases[] = {{"Shift_L", 4, "shift"},     {"Shift_R", 4, "shift"}, {"Control_L", 5, "control"},
                        {"Control_R", 5, "control"}, {"Alt_L", 6, "alt"},     {"Alt_R", 6, "alt"}};
  char const* server = xserver_->display().c_str();
  ASSERT_TRUE(pointAt(20, 400));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    std::string number = std::to_string(c.number);
    ASSERT_TRUE(sendXKey(server, c.key, true));
    ASSERT_TRUE(program_->waitFor("key down " + number + " ")) << program_->transcript();
    ASSERT_TRUE(sendXKey(server, "a", true));
    std::optional<std::string> line = program_->waitFor("key down 62 ");
    ASSERT_TRUE(sendXKey(server, "a", false));
    ASSERT_TRUE(sendXKey(server, c.key, false));
    ASSERT_TRUE(line) << program_->transcript();
    EXPECT_TRUE(line->ends_with(std::string(" held ") + c.held)) << *line;
    ASSERT_TRUE(program_->waitFor("key up " + number + " ")) << program_->transcript();
  }
  endProgram();
}

// Whether two presses make a double click goes by when the X server took
// them, not by when the program reads them: the program is stopped, as a
// busy machine holds it, while the clicks are made, and reads them all at
// once when it goes on.
TEST_F(SdlWindowTest, ADoubleClickGoesByWhenTheClicksWereMadeNotWhenTheyWereRead) {
  ASSERT_TRUE(pointAt(20, 400));
  ASSERT_TRUE(program_->waitFor("mouse mouseMove 20 400 display")) << program_->transcript();
  ASSERT_TRUE(program_->signal(SIGSTOP));
  // Three clicks the better part of a second apart, the last one followed
  // at once by a fourth.
  ASSERT_TRUE(xdotool({"click", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(xdotool({"click", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(clickInOneGo(xserver_->display().c_str(), 1, 2));
  ASSERT_TRUE(program_->signal(SIGCONT));
  for (char const* press : {"", "", "", " double"}) {
    EXPECT_EQ(program_->waitFor("mouse leftDown "), std::string("mouse leftDown 20 400 display") + press)
        << program_->transcript();
    EXPECT_EQ(program_->waitFor("mouse leftUp "), "mouse leftUp 20 400 display") << program_->transcript();
  }
  endProgram();
}

// SIGTERM reaches a program waiting in its main loop as its window's close
// request: a program that takes it ends in order, and one that takes no
// close request still ends, as the signal would have ended it.
class SignalledWindowTest : public WindowTest {};

TEST_F(SignalledWindowTest, SigtermEndsAProgramWaitingInItsMainLoop) {
  struct Case {
    char const* program;
    std::vector<std::string> args;
    bool endsInOrder;
  };
  Case const cases[] = {
      {"takes the close request", {KESTOVAR_WINDOW_PROBE, "--seconds", "600"}, true},
      {"takes no close request", {KESTOVAR_WINDOW_PROBE, "--seconds", "600", "--keep-open"}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.program);
    start(c.args);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(program_->signal(SIGTERM));
    EXPECT_TRUE(program_->waitFor("close")) << program_->transcript();
    int status = program_->waitExit();
    ASSERT_FALSE(program_->started()) << "still running after SIGTERM\n" << program_->transcript();
    EXPECT_EQ(status, c.endsInOrder ? 0 : -1) << program_->transcript();
  }
}

}  // namespace sdl_window_test
