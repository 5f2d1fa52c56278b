/*
 * Weighs each three-reel window by the product of its stops' weights, sums the pay at each coin
 * count, and divides by the total weight only at the end.
 */
#include "groupOneEnumeration.h"

#include "groupOneData.h"
#include "groupOnePays.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

std::vector<ExactFigures> enumerateModel(const ModelEntry& m) {
  const ReelStop* strips = stripsOf(m);
  PayBody body = payBodyFor(m.id);
  uint32_t bets = fullBet(m);
  // Slot 0 stays unused so that the coin count is the index.
  std::vector<double> paid(bets + 1, 0), squares(bets + 1, 0), hits(bets + 1, 0);
  // Adding kReelStops first wraps the row above stop 0 to the last stop; -1 would index outside
  // the reel.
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
          // Squares the pay per coin: 10 credits on 2 coins add 25 times the weight.
          squares[coins] += weight * (double(credits) / coins) * (double(credits) / coins);
          if (credits) hits[coins] += weight;
        }
      }
  std::vector<ExactFigures> figures;
  for (uint32_t coins = 1; coins <= bets; ++coins) {
    double mean = paid[coins] / (total * coins);
    // Variance is the mean square less the squared mean, both per coin.
    figures.push_back({mean, hits[coins] / total, squares[coins] / total - mean * mean});
  }
  return figures;
}
