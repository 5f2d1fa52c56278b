#pragma once
// The scriptable HTTP server of the download tests (http_test_server.py)
// on a free loopback port, for as long as the object lives.

#include <signal.h>

#include <cstdio>
#include <string>

#include "testPaths.h"

class httpTestServer {
 public:
  // With a folder, a plain download site serving the files below it.
  explicit httpTestServer(std::string const& site = "") {
    std::string command = std::string("exec '") + PYTHON3_INTERPRETER + "' " + HTTP_TEST_SERVER;
    if (!site.empty()) command += " '" + site + "'";
    pipe_ = ::popen(command.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = pid_ = 0;
  }
  ~httpTestServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_) ::pclose(pipe_);
  }
  httpTestServer(httpTestServer const&) = delete;
  httpTestServer& operator=(httpTestServer const&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // "127.0.0.1:port".
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0, pid_ = 0;
};
