// The game client in the real SDL2 window on a private X server: a real
// click on a machine-screen button reaches the machine's script as the
// button's event.

#include <gtest/gtest.h>

#include <sstream>

#include "../reelhost/testFolder.h"
#include "testPaths.h"
#include "window_program.h"

namespace machine_window_test {

namespace {

using namespace window_test;

class MachineWindowTest : public WindowTest {};

TEST_F(MachineWindowTest, AClickOnAButtonIsTheScriptsEvent) {
  TestFolder home;
  start({KESTOVAR_MACHINE_WINDOW, "--user-root", home.path().string(), "--seconds", "60"});
  if (HasFatalFailure()) return;
  std::optional<std::string> line = program_->waitFor("button ");
  ASSERT_TRUE(line) << program_->transcript();
  int id = 0, x = 0, y = 0, width = 0, height = 0;
  std::istringstream(line->substr(7)) >> id >> x >> y >> width >> height;
  ASSERT_GT(width, 0) << *line;
  ASSERT_TRUE(pointAt(x + width / 2, y + height / 2));
  ASSERT_TRUE(xdotool({"click", "1"}));
  EXPECT_EQ(program_->waitFor("script event "), "script event 3 " + std::to_string(id)) << program_->transcript();
  EXPECT_EQ(program_->waitExit(), 0) << program_->transcript();
}

}  // namespace

}  // namespace machine_window_test
