// Forced outcomes of the group 4 video machines: a spin whose stops come
// from a row of the model's win-combination table (category drawn, row
// found, each reel's symbol picked and its stop searched) against an
// unforced spin of the same model, in the same run. The argument is the
// model id; the longest table built is the one to watch.

#include <benchmark/benchmark.h>

#include <memory>

#include "groupFourMachines.h"
#include "qMemory.h"

using namespace reelhostNS;

namespace {

struct RandomScope {
  RandomScope() { startMachineRandom(20261214); }
  ~RandomScope() { stopMachineRandom(); }
};

void BM_UnforcedSpin(benchmark::State& state) {
  RandomScope random;
  std::unique_ptr<SlotsMachine> machine(newGroupFourModel(uint32_t(state.range(0))));
  int32_t count = 1;
  for (auto _ : state) {
    SpinRecord* record = machine->spin(false, &count);
    benchmark::DoNotOptimize(record->stops[0]);
    qSh::qMemory::free(record);
  }
  state.SetItemsProcessed(state.iterations());
}

// Every spin forced, the categories 1 to 4 in turn.
void BM_ForcedSpin(benchmark::State& state) {
  RandomScope random;
  std::unique_ptr<SlotsMachine> machine(newGroupFourModel(uint32_t(state.range(0))));
  int32_t count = 1;
  int category = 0;
  for (auto _ : state) {
    SpinRecord* record = machine->spin(false, &count);
    machine->forceWinCategory(1 + category, record);
    category = (category + 1) % 4;
    benchmark::DoNotOptimize(record->stops[0]);
    qSh::qMemory::free(record);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_UnforcedSpin)->ArgName("model")->Arg(4007)->Arg(4024);
BENCHMARK(BM_ForcedSpin)->ArgName("model")->Arg(4007)->Arg(4024);

BENCHMARK_MAIN();
