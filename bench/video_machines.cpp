// Video machines of groups 2 and 3: evaluations per second of a nine-line
// model and of a free-spin model beside a classic model in the same run,
// and whole plays (free spins and respins included) of every video model,
// whose time per play gives the time of 10^7 plays on one core.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "machineFactory.h"
#include "qMemory.h"
#include "videoModelTable.h"
#include "videoModels.h"

using namespace reelhostNS;

namespace {

constexpr size_t kRecords = 4096;

// A model with records drawn ahead, as the server draws them.
struct Drawn {
  std::unique_ptr<SlotsMachine> machine;
  std::vector<SpinRecord> records;
  size_t next = 0;

  explicit Drawn(uint32_t id) : machine(newMachine(id)) {
    startMachineRandom(20261214);
    int32_t count = 0;
    for (size_t i = 0; i < kRecords; ++i) {
      SpinRecord* record = machine->spin(false, &count);
      records.push_back(*record);
      qSh::qMemory::free(record);
    }
  }
  ~Drawn() { stopMachineRandom(); }
  const SpinRecord& take() {
    const SpinRecord& r = records[next];
    next = (next + 1) % kRecords;
    return r;
  }
};

void setBet(uint32_t id) {
  const video::VideoModelEntry* video = video::findVideoModel(id);
  evaluationContext.betPerLine = 1;
  evaluationContext.linesPlayed = video ? video::lineCountOf(*video) : 1;
  evaluationContext.coinsBet = 1;
  evaluationContext.reelChoice = 0;
  evaluationContext.requestBonus = 1;
}

// One evaluation of one record; the argument is the model id.
void BM_Evaluate(benchmark::State& state) {
  auto id = static_cast<uint32_t>(state.range(0));
  Drawn drawn(id);
  setBet(id);
  for (auto _ : state) {
    drawn.machine->evaluate(&drawn.take());
    benchmark::DoNotOptimize(evaluationContext.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate)
    ->ArgName("model")
    ->Arg(2001)   // classic: rule list with a jackpot
    ->Arg(3003)   // nine lines from a pay table, scatters
    ->Arg(3015)   // nine lines by rules in code, free spins
    ->Arg(3012);  // five lines by kind counts, free spins

// A whole play: the evaluation and the free spins or respins it starts.
void BM_Play(benchmark::State& state) {
  auto id = static_cast<uint32_t>(state.range(0));
  Drawn drawn(id);
  setBet(id);
  for (auto _ : state) {
    const SpinRecord& record = drawn.take();
    evaluationContext.totalWin = 0;
    drawn.machine->evaluate(&record);
    ExtraSpinsPlayed extra = playVideoExtraSpins(*drawn.machine, record, [&](SpinRecord& next) {
      next = drawn.take();
      return true;
    });
    benchmark::DoNotOptimize(extra.win);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Play)->ArgName("model")->Apply([](benchmark::internal::Benchmark* b) {
  for (const video::VideoModelEntry& m : video::videoModels()) b->Arg(m.id);
});

}  // namespace

BENCHMARK_MAIN();
