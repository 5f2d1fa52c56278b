// Keystrokes at a terminal for a program without a window: raw mode while
// reading, the settings restored afterwards, at exit and by a signal that
// ends the program, and each byte posted as a keyboard event.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../trelvin/source/platform/posix/consoleKeys.h"
#include "app_fixture.h"
#include "qEvent.h"

namespace console_keys_test {

using qSh::consoleKeys;

namespace {

// A pseudo-terminal: the test types at the master, the reader reads the
// slave as a program reads its terminal.
struct pseudoTerminal {
  pseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~pseudoTerminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  bool ready() const { return slave >= 0; }
  void type(std::string const& keys) const { ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size())); }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // Waits until the terminal holds `count` typed bytes for the reader (the
  // line discipline passes them on in a kernel worker), or two minutes.
  bool holds(int count) const {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    do {
      int waiting = 0;
      if (::ioctl(slave, FIONREAD, &waiting) != 0) return false;
      if (waiting >= count) return true;
      pollfd readable{slave, POLLIN, 0};
      ::poll(&readable, 1, 10);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  int master = -1, slave = -1;
};

bool isCooked(termios const& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

TEST(ConsoleKeys, TheTerminalIsRawWhileReadAndGetsItsSettingsBack) {
  pseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  termios before = terminal.settings();
  ASSERT_TRUE(isCooked(before));
  consoleKeys keys(terminal.slave);
  std::string got;
  EXPECT_EQ(keys.readWaiting([&](char c) { got += c; }), 0);  // nothing typed: no wait
  EXPECT_FALSE(isCooked(terminal.settings()));
  terminal.type("hi\r\x1b");
  ASSERT_TRUE(terminal.holds(4));
  EXPECT_EQ(keys.readWaiting([&](char c) { got += c; }), 4);
  EXPECT_EQ(got, "hi\r\x1b") << "each key as typed, without waiting for a line";
  // Nothing was echoed back to the terminal.
  ::fcntl(terminal.master, F_SETFL, O_NONBLOCK);
  char echoed[8];
  EXPECT_LE(::read(terminal.master, echoed, sizeof echoed), 0);
  keys.restore();
  termios after = terminal.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(ConsoleKeys, ADescriptorThatIsNoTerminalGivesNothing) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  consoleKeys keys(ends[0]);
  EXPECT_EQ(keys.readWaiting([](char) {}), 0);
  EXPECT_FALSE(keys.isRaw());
  ::close(ends[0]);
  ::close(ends[1]);
}

// A program ended by a signal while its terminal is raw leaves it as it
// found it, and still ends by that signal.
TEST(ConsoleKeys, ASignalThatEndsTheProgramRestoresTheTerminal) {
  pseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    consoleKeys keys(terminal.slave);
    keys.readWaiting([](char) {});
    char raw = keys.isRaw() ? 'r' : 'c';
    if (::write(ready[1], &raw, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'r');
  EXPECT_FALSE(isCooked(terminal.settings()));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(isCooked(terminal.settings()));
  ::close(ready[0]);
  ::close(ready[1]);
}

class ConsoleKeysApp : public AppTest {
 protected:
  void SetUp() override {
    consoleProgram_ = true;
    AppTest::SetUp();
  }
};

struct keyRecorder : qSh::qEvHandler {
  bool onKbdEvent(qSh::qKbdEvent const& event) override {
    EXPECT_TRUE(event.isKeyDown());
    EXPECT_FALSE(event.isKeyRepeat());
    EXPECT_EQ(event.getKey(), qSh::qKbdEvent::vkNone);
    EXPECT_EQ(event.getKbdState(), qSh::qEvent::kqNone);
    EXPECT_EQ(event.getCharCount(), 1);
    if (event.getCharCount() == 1) keys += event.getChars()[0];
    return true;
  }
  std::string keys;
};

TEST_F(ConsoleKeysApp, EachKeystrokeIsPostedAsAKeyboardEvent) {
  pseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  keyRecorder recorder;
  qSh::qEvent::addHandler(recorder);
  consoleKeys keys(terminal.slave);
  EXPECT_EQ(keys.postWaiting(), 0);  // the terminal turns raw: what is typed now is there at once
  terminal.type("q ");
  ASSERT_TRUE(terminal.holds(2));
  EXPECT_EQ(keys.postWaiting(), 2);
  app().handleEvent();
  EXPECT_EQ(recorder.keys, "q ");
  qSh::qEvent::remHandler(recorder, true);
}

}  // namespace

}  // namespace console_keys_test
