#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "groupOneData.h"
#include "groupOneModels.h"
#include "groupOnePays.h"
#include "qMemory.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

namespace {

struct Figures {
  double returnToPlayer;
  double hitFrequency;
  double variance;  // of the pay per unit bet
};

// Exact figures of one model at every bet: every stop triple, weighted.
std::vector<Figures> enumerate(const ModelEntry& m) {
  const ReelStop* strips = stripsOf(m);
  PayBody body = payBodyFor(m.id);
  uint32_t bets = fullBet(m);
  std::vector<double> paid(bets + 1, 0), squares(bets + 1, 0), hits(bets + 1, 0);
  auto symbol = [&](int reel, int stop) { return strips[reel * kReelStops + (stop + kReelStops) % kReelStops].symbolBits; };
  double total = 0;
  for (int a = 0; a < kReelStops; ++a)
    for (int b = 0; b < kReelStops; ++b)
      for (int c = 0; c < kReelStops; ++c) {
        int stops[3] = {a, b, c};
        Window w{};
        double weight = 1;
        for (int r = 0; r < 3; ++r) {
          w.rows[kStopRow][r] = symbol(r, stops[r]);
          w.rows[kRowAbove][r] = symbol(r, stops[r] - 1);
          w.rows[kRowBelow][r] = symbol(r, stops[r] + 1);
          weight *= strips[r * kReelStops + stops[r]].weight;
        }
        total += weight;
        for (uint32_t coins = 1; coins <= bets; ++coins) {
          uint32_t credits = body(w, coins).credits;
          paid[coins] += weight * credits;
          squares[coins] += weight * (double(credits) / coins) * (double(credits) / coins);
          if (credits) hits[coins] += weight;
        }
      }
  std::vector<Figures> figures;
  for (uint32_t coins = 1; coins <= bets; ++coins) {
    double mean = paid[coins] / (total * coins);
    figures.push_back({mean, hits[coins] / total, squares[coins] / total - mean * mean});
  }
  return figures;
}

}  // namespace

TEST(GroupOneReturn, EveryModelReturnsBetween88And98PercentAtEveryBet) {
  std::printf("model  bet  return   hit rate\n");
  for (const ModelEntry& m : kModels) {
    std::vector<Figures> figures = enumerate(m);
    for (size_t i = 0; i < figures.size(); ++i) {
      std::printf("%5u  %3zu  %.4f   %.4f\n", m.id, i + 1, figures[i].returnToPlayer, figures[i].hitFrequency);
      EXPECT_GE(figures[i].returnToPlayer, 0.88) << m.id << " bet " << i + 1;
      EXPECT_LE(figures[i].returnToPlayer, 0.98) << m.id << " bet " << i + 1;
    }
  }
}

// Plays through the base class's spin (seeded, no forced outcomes) agree
// with the exact return within its 99% confidence interval.
TEST(GroupOneReturn, SimulatedPlaysAgreeWithTheEnumeration) {
  constexpr int kPlays = 100000;
  startMachineRandom(424242);
  for (uint32_t id : {1001u, 1031u, 1047u}) {
    const ModelEntry& entry = *findModel(id);
    Figures exact = enumerate(entry).back();
    std::unique_ptr<SlotsMachine> machine(newGroupOneModel(id));
    evaluationContext.coinsBet = fullBet(entry);
    int32_t spinCount = 1;
    double paid = 0;
    for (int i = 0; i < kPlays; ++i) {
      SpinRecord* record = machine->spin(false, &spinCount);
      machine->evaluate(record);
      paid += evaluationContext.totalWin;
      qSh::qMemory::free(record);
    }
    double simulated = paid / (double(kPlays) * fullBet(entry));
    double halfWidth = 2.576 * std::sqrt(exact.variance / kPlays);
    std::printf("model %u: simulated %.4f, exact %.4f +- %.4f\n", id, simulated, exact.returnToPlayer, halfWidth);
    EXPECT_NEAR(simulated, exact.returnToPlayer, halfWidth) << id;
  }
  stopMachineRandom();
}
