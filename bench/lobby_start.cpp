// The lobby's start on the real display: from the program's start to the
// first frame of its login dialog, beside a program that only opens an SDL
// window and presents one frame. Each iteration starts the program and
// waits for its end (both end right after that frame). The figure to read
// is the ratio of the two wall times (target: at most 3), beside the ratio
// of the programs' own processor time (child_cpu_ms). Needs a display
// (run it under xvfb-run on a machine without one).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

std::string binFolder() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  return std::filesystem::path(std::string(path, length)).parent_path();
}

// Runs the program once and adds the processor time it used.
bool runOnce(std::string const& program, double& cpuSeconds) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startProgram(benchmark::State& state, char const* name) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  // The lobby's settings and folders stay out of the real home folder.
  std::string root = std::filesystem::temp_directory_path() / ("kestovar-lobby-start-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  ::setenv("KESTOVAR_USER_ROOT", root.c_str(), 1);
  ::unsetenv("KESTOVAR_BACKEND");
  std::string program = binFolder() + "/" + name;
  double cpuSeconds = 0;
  for (auto _ : state)
    if (!runOnce(program, cpuSeconds)) {
      state.SkipWithError(("cannot run " + program).c_str());
      return;
    }
  std::filesystem::remove_all(root);
  // The program's own processor time, steadier than the wall time on a busy machine.
  state.counters["child_cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3 / double(state.iterations()));
}

void BM_SdlWindowOneFrame(benchmark::State& state) { startProgram(state, "bench_sdl_one_frame"); }
void BM_LobbyLoginFirstFrame(benchmark::State& state) { startProgram(state, "bench_lobby_login_frame"); }

}  // namespace

BENCHMARK(BM_SdlWindowOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LobbyLoginFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
