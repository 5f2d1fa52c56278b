#pragma once
// A private X server for tests of the real SDL2 window: Xvfb on a display
// number it picks itself, with DISPLAY pointing at it while the object
// lives. When no server can be started, reason() says why and the test
// skips with it. The server keeps its state when its last client leaves,
// unless it resets as a server that xvfb-run starts does (Resets::yes),
// ending every connection that is being made meanwhile.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class XvfbServer {
 public:
  enum class Resets { no, yes };
  explicit XvfbServer(char const* screen = "1280x1024x24", Resets resets = Resets::no) {
    int fds[2];
    if (::pipe(fds) != 0) {
      reason_ = "no pipe for Xvfb";
      return;
    }
    std::string fd = std::to_string(fds[1]);
    std::string geometry = screen;
    std::vector<char const*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp"};
    if (resets == Resets::no) argv.push_back("-noreset");
    argv.push_back(nullptr);
    // The server ends with the test process, even when that one crashes,
    // and holds none of its output streams.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(fds[1]);
    int rc = pid_ > 0 ? 0 : -1;
    if (rc != 0) {
      pid_ = -1;
      ::close(fds[0]);
      reason_ = "no process for Xvfb";
      return;
    }
    std::string number = readDisplayNumber(fds[0]);
    ::close(fds[0]);
    if (number.empty()) {
      reason_ = "Xvfb did not start within two minutes (scripts/install-deps.sh installs it)";
      return;
    }
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  XvfbServer(XvfbServer const&) = delete;
  XvfbServer& operator=(XvfbServer const&) = delete;

  bool running() const { return !display_.empty(); }
  std::string const& reason() const { return reason_; }
  std::string const& display() const { return display_; }

 private:
  // A server that is merely slow to start on a busy machine is waited for:
  // only one that never answers makes the test skip.
  static std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 120000) > 0) {
      char c;
      if (::read(fd, &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    return number;
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string reason_;
};

// Starts a server for the test or skips it with the reason.
#define START_XVFB_OR_SKIP(server)                                   \
  XvfbServer server;                                                 \
  if (!server.running()) GTEST_SKIP() << server.reason()
