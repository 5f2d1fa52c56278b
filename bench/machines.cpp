// Machine models: evaluations per second per family of classic models, the
// exact enumeration of every classic model at every bet, and the cost of a
// spin beside the Park-Miller draws it cannot avoid.

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "classicModels.h"
#include "classicReturns.h"
#include "groupOneData.h"
#include "groupOneModels.h"
#include "laterVideoModels.h"
#include "qMemory.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

namespace {

struct RandomScope {
  RandomScope() { startMachineRandom(20261214); }
  ~RandomScope() { stopMachineRandom(); }
};

Window windowAt(const ReelStop* strips, int a, int b, int c) {
  Window w{};
  int stops[3] = {a, b, c};
  for (int r = 0; r < 3; ++r) {
    auto at = [&](int s) { return strips[r * kReelStops + (s + kReelStops) % kReelStops].symbolBits; };
    w.rows[kStopRow][r] = at(stops[r]);
    w.rows[kRowAbove][r] = at(stops[r] - 1);
    w.rows[kRowBelow][r] = at(stops[r] + 1);
  }
  return w;
}

// One family per shape of pay rules; the argument is the model id.
void BM_EvaluateFamily(benchmark::State& state) {
  RandomScope random;
  uint32_t id = static_cast<uint32_t>(state.range(0));
  std::unique_ptr<SlotsMachine> machine(newGroupOneModel(id));
  SpinRecord record{};
  evaluationContext.coinsBet = fullBet(*findModel(id));
  int stop = 0;
  for (auto _ : state) {
    record.stops[0] = static_cast<int16_t>(stop % 22);
    record.stops[1] = static_cast<int16_t>(stop / 22 % 22);
    record.stops[2] = static_cast<int16_t>(stop / 484 % 22);
    stop = (stop + 1) % 10648;
    machine->evaluate(&record);
    benchmark::DoNotOptimize(evaluationContext.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateFamily)
    ->ArgName("model")
    ->Arg(1001)   // moving symbol and substituting wild
    ->Arg(1005)   // kinds counted with a doubling wild
    ->Arg(1004)   // rule list
    ->Arg(1021)   // wilds read as the best symbol
    ->Arg(1028)   // classic body with a multiplying wild
    ->Arg(1031)   // colour tables opened by coins
    ->Arg(1041)   // wild reels
    ->Arg(1047)   // five lines
    ->Arg(1050);  // nine lines

// Every classic model at every bet, all 22^3 stop triples.
void BM_EnumerateAllModels(benchmark::State& state) {
  for (auto _ : state) {
    double paid = 0;
    for (const ModelEntry& m : kModels) {
      const ReelStop* strips = stripsOf(m);
      PayBody body = payBodyFor(m.id);
      for (int a = 0; a < kReelStops; ++a)
        for (int b = 0; b < kReelStops; ++b)
          for (int c = 0; c < kReelStops; ++c) {
            Window w = windowAt(strips, a, b, c);
            double weight = double(strips[a].weight) * strips[kReelStops + b].weight * strips[2 * kReelStops + c].weight;
            for (uint32_t coins = 1; coins <= fullBet(m); ++coins) paid += weight * body(w, coins).credits;
          }
    }
    benchmark::DoNotOptimize(paid);
  }
}
BENCHMARK(BM_EnumerateAllModels)->Unit(benchmark::kMillisecond);

// The classic models of groups 2, 3 and 6, on the rule engine, one family
// per shape of rule list; compare with the group-one families above.
void BM_EvaluateClassicFamily(benchmark::State& state) {
  RandomScope random;
  uint32_t id = static_cast<uint32_t>(state.range(0));
  std::unique_ptr<SlotsMachine> machine(newClassicModel(id));
  const classic::ModelEntry& entry = *classic::findClassicModel(id);
  SpinRecord record{};
  for (int i = 0; i < 20; ++i) record.randoms[i] = machineRandom->rand(0);
  evaluationContext.coinsBet = evaluationContext.linesPlayed = evaluationContext.betPerLine = entry.maxBet;
  int stop = 0;
  int combinations = 1;
  for (int r = 0; r < entry.reels; ++r) combinations *= kReelStops;
  for (auto _ : state) {
    int rest = stop;
    for (int r = 0; r < entry.reels; ++r, rest /= kReelStops) record.stops[r] = static_cast<int16_t>(rest % kReelStops);
    stop = (stop + 1) % combinations;
    machine->evaluate(&record);
    benchmark::DoNotOptimize(evaluationContext.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateClassicFamily)
    ->ArgName("model")
    ->Arg(2001)   // rule list with a jackpot
    ->Arg(2002)   // extra award from a ladder
    ->Arg(2005)   // multiplier steps
    ->Arg(2016)   // wilds counted by the coins
    ->Arg(2017)   // scored reels
    ->Arg(2018)   // five lines with a multiplying wild
    ->Arg(2036);  // symbol counts

// The exact figures of one classic model at every bet.
void BM_ClassicModelEveryBet(benchmark::State& state) {
  uint32_t id = static_cast<uint32_t>(state.range(0));
  const classic::ModelEntry& entry = *classic::findClassicModel(id);
  for (auto _ : state) benchmark::DoNotOptimize(classic::enumerateEveryBet(entry, classic::findClassicData(id)->strips));
}
BENCHMARK(BM_ClassicModelEveryBet)->ArgName("model")->Arg(2002)->Arg(2018)->Arg(2044)->Unit(benchmark::kMillisecond);

// The whole return table of the classic models of groups 2, 3 and 6.
void BM_ClassicReturnTable(benchmark::State& state) {
  for (auto _ : state)
    classic::forEachClassicModel([](const classic::ModelEntry& e) {
      benchmark::DoNotOptimize(classic::enumerateEveryBet(e, classic::findClassicData(e.id)->strips));
    });
}
BENCHMARK(BM_ClassicReturnTable)->Unit(benchmark::kMillisecond);

// The video models 8111-8120 at their full line counts over a ring of drawn
// records: 8118 with its pick game (up to 33 picks) and 8120 with its
// 254-stop reels and board game, against 8111 in the same run. Argument 1
// makes every record start 8118's pick game with the longest run of picks.
void BM_EvaluateLaterVideo(benchmark::State& state) {
  RandomScope random;
  uint32_t id = static_cast<uint32_t>(state.range(0));
  bool longestPickGame = state.range(1) != 0;
  std::unique_ptr<SlotsMachine> machine(newLaterVideoModel(id));
  std::vector<SpinRecord> records(4096);
  for (SpinRecord& record : records) {
    SpinRecord* drawn = machine->spin(false, nullptr);
    record = *drawn;
    qSh::qMemory::free(drawn);
    if (!longestPickGame) continue;
    // Three 0x1 on the first line; five picks on the second board find its
    // seven zeros first, which makes 33 picks.
    for (int reel = 0; reel < 3; ++reel)
      for (int s = 0; s < int(machine->reelLengths[reel]); ++s)
        if (machine->symbolAt(reel, s) == 0x1) record.stops[reel] = static_cast<int16_t>(s);
    constexpr int32_t kSevenZerosFirst[] = {2, 3, 0, 4, 8, 12, 16, 20, 24};
    std::fill(std::begin(record.randoms), std::end(record.randoms), 0);
    std::copy(std::begin(kSevenZerosFirst), std::end(kSevenZerosFirst), record.randoms);
  }
  evaluationContext.linesPlayed = machine->lineCount;
  evaluationContext.betPerLine = 1;
  size_t next = 0;
  for (auto _ : state) {
    machine->evaluate(&records[next]);
    next = (next + 1) % records.size();
    benchmark::DoNotOptimize(evaluationContext.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateLaterVideo)
    ->ArgNames({"model", "longestPickGame"})
    ->Args({8111, 0})
    ->Args({8118, 0})
    ->Args({8118, 1})
    ->Args({8120, 0});

void BM_Spin(benchmark::State& state) {
  RandomScope random;
  std::unique_ptr<SlotsMachine> machine(newGroupOneModel(1001));
  bool forced = state.range(0) != 0;
  int32_t spinCount = 1;
  for (auto _ : state) {
    SpinRecord* record = machine->spin(forced, &spinCount);
    // Passed as const: with the read-write form of DoNotOptimize, GCC may free
    // a stale copy of the pointer (seen at -O1 with AddressSanitizer).
    benchmark::DoNotOptimize(std::as_const(record));
    qSh::qMemory::free(record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Spin)->ArgName("forced")->Arg(0)->Arg(1);

// The draws a three-reel spin cannot avoid: twenty values and three stops.
void BM_SpinDraws(benchmark::State& state) {
  RandomScope random;
  for (auto _ : state) {
    for (int i = 0; i < 23; ++i) benchmark::DoNotOptimize(machineRandom->rand(i < 20 ? 0 : 72));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpinDraws);

}  // namespace

BENCHMARK_MAIN();
