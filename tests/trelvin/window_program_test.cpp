// The window tests' program runner keeps what each program wrote to its
// error output for the test's failure message.

#include "window_program.h"

namespace window_program_test {

using window_test::WindowProgram;

// A program that says its word on its error output, then ends.
std::unique_ptr<WindowProgram> saying(std::string const& word) {
  return std::make_unique<WindowProgram>(std::vector<std::string>{"/bin/sh", "-c", "echo " + word + " >&2"});
}

// A test that starts the program again replaces the runner: the new
// program is made before the old one goes, and the old one's end must not
// take the new one's output with it.
TEST(WindowProgramTest, AProgramStartedAgainKeepsItsOwnErrorOutput) {
  std::unique_ptr<WindowProgram> program = saying("first");
  ASSERT_TRUE(program->started());
  ASSERT_EQ(program->waitExit(), 0);
  program = saying("second");
  ASSERT_TRUE(program->started());
  ASSERT_EQ(program->waitExit(), 0);
  EXPECT_EQ(program->transcript(), "stderr:\nsecond\n");
}

}  // namespace window_program_test
