/*
 * Starts a program with its standard output and standard error joined in one pipe, gathers what it
 * writes until the pipe ends or the time is up, then reaps it. One deadline covers both the
 * reading and the exit, and the outcome's status stays -1 unless the program exits by itself
 * before it.
 */
#include "programRun.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestovarTests {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings' own buffers, so the vector must outlive them and stay unchanged
// while they are used.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& entry : strings) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads the program's output until it closes its end or the deadline
// passes; a program still running then is stopped.
void collectOutput(int from, pid_t pid, Clock::time_point deadline, std::string& output) {
  pollfd readable{from, POLLIN, 0};
  char buffer[4096];
  for (;;) {
    // Worked out afresh on each pass, so steady output cannot stretch the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      return;
    }
    // A timeout or an interrupted wait goes back to the deadline check.
    if (::poll(&readable, 1, int(left.count())) <= 0) continue;
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0) return;
    output.append(buffer, std::size_t(got));
  }
}

}  // namespace

ProgramOutcome runProgram(ProgramRun run) {
  for (char const* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (char const* value = std::getenv(passed)) run.environment.push_back(std::string(passed) + "=" + value);
  std::vector<char*> argv = pointersTo(run.args), envp = pointersTo(run.environment);

  ProgramOutcome outcome;
  int ends[2];
  // The closing null counts as an entry, so a size of 1 means no program was named.
  if (argv.size() < 2 || ::pipe(ends) != 0) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  pid_t pid = -1;
  bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  // The parent's write end has to close before the reading starts, or the pipe would never report
  // its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  auto deadline = Clock::now() + run.limit;
  if (started) collectOutput(ends[0], pid, deadline, outcome.output);
  ::close(ends[0]);
  int status = 0;
  // The wait comes first so that a killed program is reaped too; death by a signal leaves the
  // status at -1.
  if (started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && Clock::now() < deadline)
    outcome.status = WEXITSTATUS(status);
  return outcome;
}

}  // namespace kestovarTests
