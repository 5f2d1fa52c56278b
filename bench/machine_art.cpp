// The time tools/machineart takes to draw the art and sounds of every
// catalogue machine in the three variants (what the build runs), and of
// one machine alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "machineArt.h"
#include "qApp.h"

namespace {

std::filesystem::path scratchFolder() {
  return std::filesystem::temp_directory_path() / ("kestovar-machineart-" + std::to_string(getpid()));
}

void drawArt(benchmark::State& state, std::vector<uint32_t> const& only) {
  std::filesystem::path folder = scratchFolder();
  int machines = 0;
  for (auto _ : state) machines = machineArt::writeCatalogueArt(folder.string(), only);
  state.counters["machines"] = machines;
  std::filesystem::remove_all(folder);
}

void BM_AllMachineArt(benchmark::State& state) { drawArt(state, {}); }
BENCHMARK(BM_AllMachineArt)->Unit(benchmark::kSecond)->Iterations(1);

void BM_OneMachineArt(benchmark::State& state) { drawArt(state, {4001}); }
BENCHMARK(BM_OneMachineArt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("KESTOVAR_BACKEND", "headless", 0);
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return 0;
}
