// The updater installing a game package of N small files into an empty
// data folder: the time must grow in proportion to N (the lobby waits for
// the updater a fixed time). Run pinned, with repetitions:
//   taskset -c 2 bench_lobby_update --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "headlessIFace.h"
#include "qApp.h"
#include "updatePackage.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 4096, kFilesPerFolder = 100;

std::vector<lobbyUpdater::packageFile> packageOf(size_t count) {
  std::vector<lobbyUpdater::packageFile> files;
  for (size_t i = 0; i < count; ++i)
    files.push_back({"games/set" + std::to_string(i / kFilesPerFolder) + "/file" + std::to_string(i) + ".bin",
                     std::vector<uint8_t>(kFileBytes, uint8_t(i))});
  return files;
}

void installPackage(benchmark::State& state) {
  size_t count = size_t(state.range(0));
  fs::path data = fs::path(std::getenv("KESTOVAR_USER_ROOT")) / "data", package = data / "Lobby" / "slots.SUI";
  fs::create_directories(package.parent_path());
  lobbyUpdater::writePackage(package, packageOf(count));
  for (auto _ : state) {
    lobbyUpdater::installPackage(data, package);
    state.PauseTiming();
    fs::remove_all(data / "games");
    fs::remove(data / "Lobby" / "slots.txt");
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["files/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(installPackage)->ArgName("count")->Arg(1000)->Arg(3000)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Complexity(benchmark::oN);

// One headless application for the whole run, its user folders and the
// data folder in a temporary folder.
int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "lobby-update-XXXXXX").string();
  fs::path root = ::mkdtemp(pattern.data());
  ::setenv("KESTOVAR_USER_ROOT", root.c_str(), 1);
  qSh::headlessIFace::choose();
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  fs::remove_all(root);
  return 0;
}
