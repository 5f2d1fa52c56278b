// The reels in the real SDL2 window on a private X server: a click on the
// spin button (xdotool) starts them, and the picture after they stop equals
// the headless frame of the same machine spun on the driven clock.

#include <gtest/gtest.h>

#include <sstream>

#include "reelWindowScene.h"
#include "screenTestSupport.h"
#include "testPaths.h"
#include "window_program.h"

namespace reel_window_test {

namespace {

using namespace window_test;
constexpr int kWidth = 640, kHeight = 480;

// The headless frame after the same spin, as RGB555 values.
std::vector<uint32_t> headlessStoppedFrame(std::filesystem::path const& folder) {
  std::vector<uint32_t> pixels;
  reelwindow::Scene scene(folder);
  DisplayTest::pass();
  EXPECT_TRUE(reelwindow::Scene::spin());
  EXPECT_FALSE(reelwindow::Scene::spin());  // the disabled button takes no click
  for (int t = 0; t < 1000 && !reelwindow::Scene::finishedSpin(); ++t) DrivenClockTest::passAfter(20);
  DisplayTest::pass();
  qSh::qBitmap const* frame = DisplayTest::display().frame();
  for (short y = 0; y < kHeight; ++y)
    for (short x = 0; x < kWidth; ++x) pixels.push_back(frame->getPixel({x, y}).getRGB555() & 0x7FFF);
  return pixels;
}

class ReelWindowTest : public DrivenClockTest {
 protected:
  void SetUp() override {
    DrivenClockTest::SetUp();
    window_ = std::make_unique<Window>();
    window_->SetUp();
  }
  void TearDown() override {
    window_->TearDown();
    window_.reset();
    DrivenClockTest::TearDown();
  }
  // The framework's window-test fixture, driven from this test.
  struct Window : WindowTest {
    void SetUp() override { WindowTest::SetUp(); }
    void TearDown() override { WindowTest::TearDown(); }
    void TestBody() override {}
    using WindowTest::pointAt;
    using WindowTest::program_;
    using WindowTest::screen;
    using WindowTest::start;
  };
  std::unique_ptr<Window> window_;
};

TEST_F(ReelWindowTest, AClickOnTheSpinButtonSpinsTheReelsAndTheStoppedPictureEqualsTheHeadlessFrame) {
  if (window_->IsSkipped()) GTEST_SKIP() << "no X server or xdotool for the real window";
  std::vector<uint32_t> wanted = headlessStoppedFrame(userRoot());
  ASSERT_EQ(wanted.size(), size_t(kWidth) * kHeight);

  window_->start({KESTOVAR_REEL_WINDOW, "--seconds", "60"});
  ASSERT_FALSE(window_->HasFatalFailure());
  std::optional<std::string> button = window_->program_->waitFor("button ");
  ASSERT_TRUE(button) << window_->program_->transcript();
  int bx = 0, by = 0;
  std::istringstream(button->substr(7)) >> bx >> by;
  ASSERT_TRUE(window_->pointAt(bx, by));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(window_->program_->waitFor("spinning")) << window_->program_->transcript();
  ASSERT_TRUE(xdotool({"click", "1"}));  // while spinning the button is disabled
  ASSERT_TRUE(window_->program_->waitFor("refused")) << window_->program_->transcript();
  ASSERT_TRUE(window_->program_->waitFor("stopped")) << window_->program_->transcript();
  // The pointer leaves the window, taking the framework's cursor with it.
  ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));
  size_t differing = 0;
  for (auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs); clock_type::now() < end;) {
    std::vector<uint32_t> shown = window_->screen(kWidth, kHeight);
    differing = 0;
    for (size_t i = 0; i < shown.size() && i < wanted.size(); ++i) differing += shown[i] != wanted[i];
    if (shown.size() == wanted.size() && differing == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(differing, 0u) << "pixels of the stopped reels differ from the headless frame";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(window_->program_->waitExit(), 0) << window_->program_->transcript();
}

}  // namespace

}  // namespace reel_window_test
