// Start-up cost of programs built on the framework, beside a C++ program
// that does nothing: each iteration starts the program and waits for its
// end. The figure to read is the ratio of a tool's time to the empty
// program's, measured in the same run, beside the ratio of an empty program
// that loads the C++ runtime, the floor of every C++ tool.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string binFolder() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  return std::filesystem::path(std::string(path, length)).parent_path();
}

// Runs the program once and adds the processor time it used; false when it
// cannot start or fails.
bool runOnce(std::vector<std::string> const& args, double& cpuSeconds) {
  std::vector<char*> argv;
  for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The wall time is the figure; on a busy machine the programs' own
// processor time (counter child_cpu_us) is the steadier one.
void startProgram(benchmark::State& state, std::vector<std::string> args) {
  args[0] = binFolder() + "/" + args[0];
  double cpuSeconds = 0;
  for (auto _ : state) {
    if (!runOnce(args, cpuSeconds)) {
      state.SkipWithError(("cannot run " + args[0]).c_str());
      return;
    }
  }
  state.counters["child_cpu_us"] = benchmark::Counter(cpuSeconds * 1e6 / double(state.iterations()));
}

void BM_EmptyProgram(benchmark::State& state) { startProgram(state, {"bench_startup_empty"}); }
void BM_EmptyCxxProgram(benchmark::State& state) { startProgram(state, {"bench_startup_empty_cxx"}); }
void BM_HeadlessTool(benchmark::State& state) { startProgram(state, {"bench_startup_tool"}); }

void BM_ReelclientOneSpin(benchmark::State& state) {
  std::string root = std::filesystem::temp_directory_path() / ("kestovar-startup-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  startProgram(state, {"reelclient", "--spins", "1", "--seed", "1", "--user-root", root});
  std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyCxxProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessTool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReelclientOneSpin)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
