#pragma once
// Runs the headless client as a program of its own and reads its
// key=value summary from a pipe.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clientRun {

// A running headless client whose summary arrives on a pipe.
struct ClientRun {
  pid_t pid = -1;
  int output = -1;
};

inline ClientRun startClient(std::vector<std::string> const& args) {
  std::vector<char*> argv;
  for (std::string const& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  ClientRun run;
  if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  run.output = pipeEnds[0];
  return run;
}

// Reads the client's key=value summary; empty when the client failed.
inline std::map<std::string, std::string> finishClient(ClientRun const& run) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(run.output, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  ::close(run.output);
  int status = 0;
  if (run.pid < 0 || ::waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  std::map<std::string, std::string> summary;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) summary[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return summary;
}

}  // namespace clientRun
