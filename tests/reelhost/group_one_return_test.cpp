#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "groupOneData.h"
#include "groupOnePays.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

namespace {

struct Figures {
  double returnToPlayer;
  double hitFrequency;
};

// Exact figures of one model at every bet: every stop triple, weighted.
std::vector<Figures> enumerate(const ModelEntry& m) {
  const ReelStop* strips = stripsOf(m);
  PayBody body = payBodyFor(m.id);
  uint32_t bets = fullBet(m);
  std::vector<double> paid(bets + 1, 0), hits(bets + 1, 0);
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
          if (credits) hits[coins] += weight;
        }
      }
  std::vector<Figures> figures;
  for (uint32_t coins = 1; coins <= bets; ++coins)
    figures.push_back({paid[coins] / (total * coins), hits[coins] / total});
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
