// The time tools/machineart takes to draw the art and sounds of one
// machine in the three variants, and of every catalogue machine (what the
// build runs).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "headlessIFace.h"
#include "machineArt.h"
#include "machineCatalog.h"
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

// The art of the first machine (4001), or of the whole catalogue.
void BM_MachineArt(benchmark::State& state) {
  bool wholeCatalogue = state.range(0) > 1;
  drawArt(state, wholeCatalogue ? std::vector<uint32_t>{} : std::vector<uint32_t>{4001});
}
BENCHMARK(BM_MachineArt)
    ->ArgName("machines")
    ->Arg(1)
    ->Arg(int64_t(reelhostNS::machineCatalog().size()))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return 0;
}
