// The game server's about box in the real SDL2 window on a private X
// server, worked as a person works it: xdotool clicks the Credits button,
// the credits box's OK and the about box's OK, and the program reports each
// box as it comes and goes.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "testPaths.h"
#include "window_program.h"

namespace {

using namespace window_test;
constexpr int kWidth = 640, kHeight = 480;

struct place {
  int x = 0, y = 0, width = 0, height = 0;
};

class AboutWindowTest : public WindowTest {
 protected:
  // The place of the button in the next "control" line.
  place nextControl(int id) {
    place p;
    std::optional<std::string> line = program_->waitFor("control ");
    EXPECT_TRUE(line) << program_->transcript();
    if (!line) return p;
    int got = 0;
    std::istringstream(line->substr(8)) >> got >> p.x >> p.y >> p.width >> p.height;
    EXPECT_EQ(got, id) << *line;
    return p;
  }
  // A real click in the middle of the place: the X server hands the window
  // the pointer's arrival before the press.
  void clickOn(place const& p) {
    ASSERT_TRUE(pointAt(p.x + p.width / 2, p.y + p.height / 2));
    ASSERT_TRUE(xdotool({"click", "1"}));
  }
};

}  // namespace

TEST_F(AboutWindowTest, TheCreditsBoxOpensAndBothBoxesCloseByRealClicks) {
  start({KESTOVAR_ABOUT_WINDOW, "--seconds", "60"});
  if (HasFatalFailure()) return;
  ASSERT_EQ(program_->waitFor("about "), "about open") << program_->transcript();
  place credits = nextControl(59), ok = nextControl(45);
  // The box is drawn in the middle of the window, over the background.
  uint32_t background = rgb555(0x203040);
  uint32_t middle = background;
  for (auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs);
       middle == background && clock_type::now() < end;) {
    std::vector<uint32_t> shown = screen(kWidth, kHeight);
    middle = shown.size() == std::size_t(kWidth) * kHeight ? shown[std::size_t(kHeight / 2) * kWidth + kWidth / 2]
                                                           : background;
    if (middle == background) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(middle, background) << "no about box in the window";
  clickOn(credits);
  EXPECT_EQ(program_->waitFor("credits "), "credits open") << program_->transcript();
  place creditsOk = nextControl(46);
  clickOn(creditsOk);
  EXPECT_EQ(program_->waitFor("credits "), "credits closed") << program_->transcript();
  clickOn(ok);
  EXPECT_EQ(program_->waitFor("about "), "about closed") << program_->transcript();
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}
