// The demonstration dialog (tools/uidemo) in the real SDL2 window on a
// private X server, worked as a person works it: xdotool moves the X
// pointer onto a push button and clicks, and types Enter, Tab, arrows,
// Space and Escape. The program prints every event its controls report;
// the window's pixels must be those the headless display draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden.h"
#include "testPaths.h"
#include "window_program.h"

namespace ui_window_test {

namespace {

using namespace window_test;
constexpr int kWidth = 640, kHeight = 480;

struct place {
  int x = 0, y = 0, width = 0, height = 0;
};

// The headless frame of the demo, written by the program itself, as
// RGB555 values (the window shows the same 16-bit frame, widened).
std::vector<uint32_t> headlessFrame(std::vector<std::string> const& extra) {
  std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("uidemo-" + std::to_string(::getpid()) + ".png");
  std::string command = std::string("KESTOVAR_BACKEND=headless ") + KESTOVAR_UI_DEMO + " --png " + png.string();
  for (std::string const& arg : extra) command += " " + arg;
  command += " >/dev/null";
  std::vector<uint32_t> pixels;
  if (!run({"sh", "-c", command})) return pixels;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba = golden::readRGBA(png.string(), width, height);
  std::filesystem::remove(png);
  if (width != kWidth || height != kHeight) return pixels;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    pixels.push_back(rgb555(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]));
  return pixels;
}

std::size_t differing(std::vector<uint32_t> const& shown, std::vector<uint32_t> const& wanted) {
  if (shown.size() != wanted.size()) return wanted.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) count += shown[i] != wanted[i];
  return count;
}

class UiWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::string> args = {KESTOVAR_UI_DEMO, "--seconds", "60"};
    for (std::string const& arg : themeArgs()) args.push_back(arg);
    start(args);
    if (HasFatalFailure()) return;
    for (;;) {
      std::optional<std::string> line = program_->waitFor("control ");
      ASSERT_TRUE(line) << program_->transcript();
      int id = 0;
      place p;
      std::istringstream(line->substr(8)) >> id >> p.x >> p.y >> p.width >> p.height;
      controls_[id] = p;
      if (id == kLastControl) break;
    }
  }

  // Moves the pointer to a point of a control (its middle unless told). A
  // button pressed next needs no pause: the X server hands the window the
  // move and the press in the order they were made, and the press carries
  // its own place.
  bool pointAtControl(int id, std::optional<int> dx = {}) {
    place const& p = controls_[id];
    return pointAt(p.x + dx.value_or(p.width / 2), p.y + p.height / 2);
  }
  // The events that must follow, in order, each within the wait.
  void expectEvents(std::vector<std::string> const& events) {
    for (std::string const& e : events)
      EXPECT_TRUE(program_->waitFor("event ") == e) << "expected " << e << "\n" << program_->transcript();
  }

  // The demo's arguments that choose its theme.
  virtual std::vector<std::string> themeArgs() const { return {}; }
  // The window shows the frame the same program draws on the headless display.
  void expectScreenIsHeadlessFrame() {
    std::vector<uint32_t> wanted = headlessFrame(themeArgs());
    ASSERT_EQ(wanted.size(), std::size_t(kWidth) * kHeight) << "the demo wrote no headless frame";
    std::size_t count = wanted.size();
    for (auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs); count && clock_type::now() < end;) {
      count = differing(screen(kWidth, kHeight), wanted);
      if (count) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(count, 0u) << "pixels differ from the headless frame";
  }

  static constexpr int kLastControl = 6;
  std::map<int, place> controls_;
};

// The same dialog drawn by the default composite theme.
class UiCompositeWindowTest : public UiWindowTest {
 protected:
  std::vector<std::string> themeArgs() const override { return {"--theme", "composite"}; }
};

}  // namespace

TEST_F(UiWindowTest, TheWindowShowsTheDialogAsTheHeadlessDisplayDrawsIt) {
  expectScreenIsHeadlessFrame();
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

TEST_F(UiCompositeWindowTest, TheComposedDialogShowsInTheWindowAndTakesRealClicksAndDrags) {
  expectScreenIsHeadlessFrame();
  ASSERT_TRUE(pointAtControl(1));
  ASSERT_TRUE(xdotool({"click", "1"}));
  expectEvents({"event 1 2"});
  // The title bar lies above the first control: dragged from there the
  // dialog moves and says so.
  place const& button = controls_[1];
  ASSERT_TRUE(pointAt(button.x + button.width / 2, button.y - 30));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  ASSERT_TRUE(pointAt(button.x + button.width / 2 + 40, button.y - 10));
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  expectEvents({"event 100 3"});
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  expectEvents({"event 100 2"});
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

TEST_F(UiWindowTest, ARealClickAndRealKeysWorkTheDialogsControls) {
  // A click in the middle of the push button; Enter then presses it again,
  // since it keeps the focus.
  ASSERT_TRUE(pointAtControl(1));
  ASSERT_TRUE(xdotool({"click", "1"}));
  expectEvents({"event 1 2"});
  ASSERT_TRUE(xdotool({"key", "Return"}));
  expectEvents({"event 1 2"});
  // Tab to the group, Right into its first radio button, Down to the next
  // one and Space on it; Tab to the check box and Space toggles it.
  ASSERT_TRUE(xdotool({"key", "--delay", "50", "Tab", "Right", "Down", "space", "Tab", "space"}));
  expectEvents({"event 3 1", "event 4 1", "event 4 1", "event 5 1"});
  // A click on the check box's box toggles it back.
  ASSERT_TRUE(pointAtControl(5, 4));
  ASSERT_TRUE(xdotool({"click", "1"}));
  expectEvents({"event 5 1"});
  // Escape closes the dialog and the program ends by itself.
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  expectEvents({"event 100 2"});
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

namespace {

// One of the demo's other dialogs, started with the place of the control
// the test works.
template <int Dialog, int Control>
class DemoDialogWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::string> args = {KESTOVAR_UI_DEMO, "--seconds", "60", "--dialog", std::to_string(Dialog)};
    for (std::string const& arg : themeArgs()) args.push_back(arg);
    start(args);
    if (HasFatalFailure()) return;
    std::string prefix = "control " + std::to_string(Control) + " ";
    std::optional<std::string> line = program_->waitFor(prefix);
    ASSERT_TRUE(line) << program_->transcript();
    std::istringstream(line->substr(prefix.size())) >> control_.x >> control_.y >> control_.width >> control_.height;
  }
  // What the program is told besides the dialog: none draws it in the
  // standard theme.
  virtual std::vector<std::string> themeArgs() const { return {}; }
  place control_;
};

// The demo's second dialog: a list box of 30 machines.
using UiListWindowTest = DemoDialogWindowTest<1, 7>;

}  // namespace

TEST_F(UiListWindowTest, TheWheelScrollsAList) {
  // A click on the list's first row selects it; each notch of the wheel
  // toward the user then moves the selection one row down (X has no setting
  // of lines per notch), and the list scrolls to keep it in view.
  ASSERT_TRUE(pointAt(control_.x + 20, control_.y + 10));
  ASSERT_TRUE(xdotool({"click", "1"}));
  for (char const* e : {"event 7 1", "event 7 1", "event 7 2"})
    EXPECT_EQ(program_->waitFor("event "), e) << program_->transcript();
  ASSERT_TRUE(xdotool({"click", "--repeat", "10", "--delay", "50", "5"}));
  std::optional<std::string> scrolled = program_->waitFor("scroll 7 ");
  ASSERT_TRUE(scrolled) << program_->transcript();
  EXPECT_GT(std::stoi(scrolled->substr(9)), 0);
  // Escape goes past the list to the dialog (the wheel's last steps may
  // still be reported before it).
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(program_->waitFor("event 100 "), "event 100 2") << program_->transcript();
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

namespace {

// The demo's third dialog: an edit field and a numeric field.
using UiEditWindowTest = DemoDialogWindowTest<2, 9>;

}  // namespace

TEST_F(UiEditWindowTest, RealTypingFillsAnEditField) {
  // A click puts the focus into the field; each typed key changes its text.
  ASSERT_TRUE(pointAt(control_.x + control_.width / 2, control_.y + control_.height / 2));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(xdotool({"type", "--delay", "60", "Hello 7"}));
  std::optional<std::string> text;
  for (std::optional<std::string> line; (line = program_->waitFor("text 9 "));) {
    text = line;
    if (*line == "text 9 Hello 7") break;
  }
  EXPECT_EQ(text, "text 9 Hello 7") << program_->transcript();
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(program_->waitFor("event 100 "), "event 100 2") << program_->transcript();
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

namespace {

// The same dialog's combo box of fruit, showing its first item, Cherry.
class UiComboWindowTest : public DemoDialogWindowTest<2, 11> {
 protected:
  void pickAnItemByRealClicks() {
    // A click on the drop button, at the combo box's right end, opens the
    // list; the program says where its first row lies.
    ASSERT_TRUE(pointAt(control_.x + control_.width - control_.height / 2, control_.y + control_.height / 2));
    ASSERT_TRUE(xdotool({"click", "1"}));
    for (char const* e : {"event 11 3", "event 11 4"})
      EXPECT_EQ(program_->waitFor("event 11 "), e) << program_->transcript();
    std::optional<std::string> list = program_->waitFor("list 11 ");
    ASSERT_TRUE(list) << program_->transcript();
    int x = 0, y = 0, rowHeight = 0;
    std::istringstream(list->substr(8)) >> x >> y >> rowHeight;
    ASSERT_GT(rowHeight, 0) << *list;
    // A click on the third row picks Orange; the list closes and the combo
    // box shows it.
    ASSERT_TRUE(pointAt(x + 20, y + 2 * rowHeight + rowHeight / 2));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_EQ(program_->waitFor("choice 11 "), "choice 11 Orange") << program_->transcript();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_EQ(program_->waitFor("event 100 "), "event 100 2") << program_->transcript();
    EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
  }
};

// The same combo box drawn by the default composite theme: the drop button
// is the archive's picture at the right end.
class UiCompositeComboWindowTest : public UiComboWindowTest {
 protected:
  std::vector<std::string> themeArgs() const override { return {"--theme", "composite"}; }
};

}  // namespace

TEST_F(UiComboWindowTest, ARealClickOpensAComboBoxAndPicksAnItem) { pickAnItemByRealClicks(); }

TEST_F(UiCompositeComboWindowTest, ARealClickOpensAComposedComboBoxAndPicksAnItem) { pickAnItemByRealClicks(); }

namespace {

// The demo's fourth dialog: a help page in a text control.
using UiHelpWindowTest = DemoDialogWindowTest<3, 12>;

}  // namespace

TEST_F(UiHelpWindowTest, ARealDragOverTheHelpPageSelectsItsText) {
  // The page's first line, "Spin the reels and win.", runs along the top of
  // the text: dragged along it from its left edge, its first words are
  // highlighted and Control+C copies them.
  int y = control_.y + 10, from = control_.x + 4, to = control_.x + 120;
  ASSERT_TRUE(pointAt(from, y));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  for (int x : {from + 40, to}) ASSERT_TRUE(pointAt(x, y));
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  auto highlighted = [&] {
    std::vector<uint32_t> shown = screen(kWidth, kHeight);
    int count = 0;
    for (int x = from + 10; x < to - 10 && !shown.empty(); ++x) {
      uint32_t p = shown[std::size_t(y) * kWidth + std::size_t(x)];
      count += (p & 0x1F) > 0x14 && (p >> 10 & 0x1F) < 0x18;  // the selection's blue over the white page
    }
    return count;
  };
  int count = 0;
  for (auto end = clock_type::now() + std::chrono::milliseconds(kHangGuardMs); count < 40 && clock_type::now() < end;) {
    count = highlighted();
    if (count < 40) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(count, 40) << "the dragged line is not drawn selected";
  ASSERT_TRUE(xdotool({"key", "ctrl+c"}));
  std::optional<std::string> copied = program_->waitFor("copied 12 ");
  ASSERT_TRUE(copied) << program_->transcript();
  std::string text = copied->substr(10);
  EXPECT_GE(text.size(), 5u) << text;
  EXPECT_EQ(std::string("Spin the reels and win.").rfind(text, 0), 0u) << text;
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(program_->waitFor("event 100 "), "event 100 2") << program_->transcript();
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

}  // namespace ui_window_test
