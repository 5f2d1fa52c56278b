#include "consoleKeys.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "qEvent.h"

namespace qSh {

namespace {

// The terminal in raw mode and its settings before, for the exit and
// signal paths, which cannot reach the reader object. Only one terminal is
// raw at a time.
volatile sig_atomic_t rawFd = -1;
termios rawSaved;

void restoreRawTerminal() {
  int fd = rawFd;
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &rawSaved);
}

// Restores the terminal, then lets the signal do what it would have done.
void restoreAndResignal(int signal) {
  restoreRawTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installed once, for the signals that end a program by default; a signal
// the program handles itself keeps its handler.
void installRestorers() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(restoreRawTerminal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction restorer {};
      restorer.sa_handler = restoreAndResignal;
      sigemptyset(&restorer.sa_mask);
      ::sigaction(signal, &restorer, nullptr);
    }
  });
}

}  // namespace

consoleKeys::consoleKeys(int fd) : fd_(fd) {}

consoleKeys::~consoleKeys() { restore(); }

bool consoleKeys::makeRaw() {
  if (raw_) return true;
  if (!::isatty(fd_)) return false;
  // A terminal that is not the controlling one has no foreground to wait for.
  pid_t foreground = ::tcgetpgrp(fd_);
  if (foreground != -1 && foreground != ::getpgrp()) return false;
  if (::tcgetattr(fd_, &saved_) != 0) return false;
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~tcflag_t(ICRNL | IXON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  installRestorers();
  rawSaved = saved_;
  rawFd = fd_;
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
    rawFd = -1;
    return false;
  }
  raw_ = true;
  return true;
}

void consoleKeys::restore() {
  if (!raw_) return;
  ::tcsetattr(fd_, TCSANOW, &saved_);
  if (rawFd == fd_) rawFd = -1;
  raw_ = false;
}

int consoleKeys::readWaiting(std::function<void(char)> const& key) {
  if (!makeRaw()) return 0;
  int count = 0;
  for (;;) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN)) return count;
    char bytes[64];
    ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got <= 0) return count;
    for (ssize_t i = 0; i < got; ++i) key(bytes[i]);
    count += int(got);
  }
}

int consoleKeys::postWaiting() {
  return readWaiting([](char c) {
    qEvent::postEvent(new qKbdEvent(true, false, qKbdEvent::vkNone, qEvent::kqNone, 1, &c));
  });
}

consoleKeys& consoleKeys::standardInput() {
  static consoleKeys reader(STDIN_FILENO);
  return reader;
}

}  // namespace qSh
