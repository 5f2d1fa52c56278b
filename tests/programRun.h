#pragma once
// A program run as a person starts it from a shell: its own environment
// (only what the test names, plus the sanitizers' options), its standard
// output and standard error collected together, and stopped when it keeps
// running past the time allowed.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kestovarTests {

struct ProgramRun {
  std::vector<std::string> args;  // the program's path first
  std::vector<std::string> environment;  // NAME=VALUE entries
  std::filesystem::path folder;  // the working folder; empty: this process's
  std::chrono::seconds limit{60};
};

struct ProgramOutcome {
  int status = -1;  // the exit status; -1 when the program did not end by itself within the time
  std::string output;  // standard output and standard error together
};

ProgramOutcome runProgram(ProgramRun run);

}  // namespace kestovarTests
