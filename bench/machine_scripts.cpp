// Compiling the family scripts: every catalogue machine's script compiled
// from its family source under the machine's own constants (as
// tools/machinescripts does), verified and written as a script file; and
// one machine of each family compiled alone.

#include <benchmark/benchmark.h>

#include <string>

#include "familyScripts.h"
#include "machineCatalog.h"

namespace {

std::filesystem::path const kSources = MACHINE_SCRIPT_DIR;

void BM_CompileEveryCatalogueMachineScript(benchmark::State& state) {
  size_t machines = 0;
  for (auto _ : state) {
    machines = 0;
    for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
      std::string error;
      if (machineScripts::compileMachineScript(kSources, row.machineId, error).empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      ++machines;
    }
  }
  state.counters["machines"] = double(machines);
}
BENCHMARK(BM_CompileEveryCatalogueMachineScript)->Unit(benchmark::kMillisecond);

void BM_CompileFamilyScript(benchmark::State& state, uint32_t machineId) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string error;
    bytes = machineScripts::compileMachineScript(kSources, machineId, error).size();
    if (bytes == 0) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_CompileFamilyScript, classic, 1001u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, video, 3001u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, jackpot, 5001u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, special, 7001u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, interactive, 8019u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompileFamilyScript, later, 8111u)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
