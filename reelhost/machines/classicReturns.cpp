/*
 * Sums weighted pays over every stop combination of the reels, and over every range of the random
 * values the rules read, into return, hit rate and variance. randomPlanOf first cuts each random
 * value into ranges within which no ladder or wheel changes its result, so one residue can stand
 * for a whole range. branch then evaluates the grid, learns from the read marks which values
 * mattered and fixes them one by one until none is open. A plan must come from the scheme it is
 * used with. With free spins at the full bet, enumerateFigures makes two passes, since the second
 * needs the mean win found by the first.
 */
#include "classicReturns.h"

#include <algorithm>
#include <stdexcept>

namespace reelhostNS::classic {

namespace {

// The generator's raw values: uniform over 1 to 2^31 - 2.
constexpr uint64_t kLargestRandom = 2147483646;

// How many values of 1..kLargestRandom have a residue mod m below v.
uint64_t residuesBelow(uint32_t m, uint32_t v) {
  uint64_t n = kLargestRandom + 1;  // 0..kLargestRandom
  // Each full cycle of m holds v such residues, and the last partial cycle at most n % m. For m =
  // 10 and v = 3 this gives 214748364 x 3 + 3, less the undrawn 0: 644245094.
  uint64_t count = (n / m) * v + std::min<uint64_t>(v, n % m);
  return v > 0 ? count - 1 : count;  // 0 is never drawn
}

void addRange(RandomPlan& plan, uint8_t random, uint32_t modulus, const std::vector<uint32_t>& bounds) {
  RandomRanges& ranges = plan[random];
  // The starts of a value only have meaning under one modulus, so a second modulus is refused.
  if (ranges.modulus != 0 && ranges.modulus != modulus)
    throw std::logic_error("one random value read with two moduli");
  ranges.modulus = modulus;
  // No residue reaches a bound at the modulus, so it would only open an empty range.
  for (uint32_t b : bounds)
    if (b < modulus) ranges.starts.push_back(b);
}

void addLadder(RandomPlan& plan, const Ladder* ladder) {
  if (!ladder) return;
  // Each bound is the first residue of the next step: bounds 3 and 10 under modulus 10 give the
  // starts 0 and 3.
  std::vector<uint32_t> bounds{0};
  for (int i = 0; i < ladder->count; ++i) bounds.push_back(ladder->steps[i].bound);
  addRange(plan, ladder->random, ladder->modulus, bounds);
}

// Makes each residue its own range, as the wheel needs, where every value can select different
// segments.
void addEvery(RandomPlan& plan, uint8_t random, uint32_t modulus) {
  std::vector<uint32_t> bounds;
  for (uint32_t v = 0; v < modulus; ++v) bounds.push_back(v);
  addRange(plan, random, modulus, bounds);
}

bool startsFreeSpins(const PayScheme& scheme) {
  for (int l = 0; l < scheme.listCount; ++l)
    for (int i = 0; i < scheme.lists[l].count; ++i)
      if (scheme.lists[l].rules[i].freeSpins) return true;
  return false;
}

void branch(const PayScheme& scheme, const RandomPlan& plan, const Grid& grid, uint32_t coins, Randoms& randoms,
            uint32_t fixedMask, double p, const std::function<void(const Outcome&, double)>& f) {
  // Read marks accumulate, so they are cleared to show only what this evaluation used.
  randoms.read = 0;
  Outcome o = evaluateScheme(scheme, grid, coins, randoms);
  uint32_t open = randoms.read & ~fixedMask;
  if (!open) {
    f(o, p);
    return;
  }
  int i = __builtin_ctz(open);
  // Fixing this value can make the rules read further ones, which the recursive call finds and
  // splits in turn.
  const RandomRanges& ranges = plan[i];
  for (size_t k = 0; k < ranges.starts.size(); ++k) {
    // The residue serves as the raw value, since the same modulus leaves it unchanged.
    randoms.values[i] = ranges.starts[k];
    branch(scheme, plan, grid, coins, randoms, fixedMask | (1u << i), p * ranges.probabilities[k], f);
  }
  randoms.values[i] = ranges.starts[0];
}

template <class F>
void forEachStopCombination(const ModelEntry& entry, const ReelStop* strips, F f) {
  // Counts like an odometer with the last reel fastest; the five slots limit entry.reels.
  int16_t stops[5] = {};
  int reels = entry.reels;
  while (true) {
    double weight = 1;
    for (int r = 0; r < reels; ++r) weight *= strips[r * kReelStops + stops[r]].weight;
    if (weight > 0) f(stops, weight);
    // A reel past its last stop returns to 0 and carries to the reel before it; a carry out of the
    // first reel ends the walk.
    int r = reels - 1;
    while (r >= 0 && ++stops[r] == kReelStops) stops[r--] = 0;
    if (r < 0) break;
  }
}

double totalWeight(const ModelEntry& entry, const ReelStop* strips) {
  double total = 1;
  // The last cumulative weight is taken as the reel's sum, so it must agree with the single
  // weights for the probabilities to add up to 1.
  for (int r = 0; r < entry.reels; ++r) total *= strips[r * kReelStops + kReelStops - 1].cumulativeWeight;
  return total;
}

}  // namespace

RandomPlan randomPlanOf(const PayScheme& scheme) {
  RandomPlan plan{};
  for (int l = 0; l < scheme.listCount; ++l) {
    for (int i = 0; i < scheme.lists[l].count; ++i) {
      const Rule& rule = scheme.lists[l].rules[i];
      addLadder(plan, rule.pay.ladder);
      addLadder(plan, rule.pay.ladder2);
      addLadder(plan, rule.step);
      if (rule.pay.wheel) {
        addEvery(plan, rule.pay.wheel->randomA, rule.pay.wheel->segments.size());
        // The 10 repeats the modulus payAmount applies to randomB, and the two must change
        // together.
        addEvery(plan, rule.pay.wheel->randomB, 10);
      }
    }
  }
  for (int i = 0; i < scheme.modifierCount; ++i) addLadder(plan, scheme.modifiers[i].ladder);
  for (RandomRanges& ranges : plan) {
    if (ranges.modulus == 0) continue;
    // Ladders sharing a value may cut it at different points: bounds 3 and 5 under modulus 10
    // merge into the ranges 0-2, 3-4 and 5-9.
    std::sort(ranges.starts.begin(), ranges.starts.end());
    ranges.starts.erase(std::unique(ranges.starts.begin(), ranges.starts.end()), ranges.starts.end());
    for (size_t k = 0; k < ranges.starts.size(); ++k) {
      uint32_t end = k + 1 < ranges.starts.size() ? ranges.starts[k + 1] : ranges.modulus;
      uint64_t count = residuesBelow(ranges.modulus, end) - residuesBelow(ranges.modulus, ranges.starts[k]);
      ranges.probabilities.push_back(double(count) / double(kLargestRandom));
    }
  }
  return plan;
}

void forEachOutcome(const PayScheme& scheme, const RandomPlan& plan, const Grid& grid, uint32_t coins,
                    const std::function<void(const Outcome&, double)>& f) {
  Randoms randoms;
  for (int i = 0; i < kRandoms; ++i)
    if (plan[i].modulus) randoms.values[i] = plan[i].starts[0];
  branch(scheme, plan, grid, coins, randoms, 0, 1.0, f);
}

Figures enumerateFigures(const ModelEntry& entry, const ReelStop* strips, uint32_t coins) {
  const PayScheme& scheme = *entry.pays;
  RandomPlan plan = randomPlanOf(scheme);
  // A free spin's value: the mean win of one spin at the full bet.
  double freeSpinValue = 0;
  if (startsFreeSpins(scheme) && coins != fullBet(entry)) {
    // Free spins start at the full bet only.
  } else if (startsFreeSpins(scheme)) {
    double paid = 0;
    forEachStopCombination(entry, strips, [&](const int16_t* stops, double weight) {
      forEachOutcome(scheme, plan, gridOf(strips, entry.reels, stops), coins,
                     [&](const Outcome& o, double p) { paid += weight * p * o.win; });
    });
    freeSpinValue = paid / totalWeight(entry, strips);
  }
  double paid = 0, squares = 0, hits = 0;
  forEachStopCombination(entry, strips, [&](const int16_t* stops, double weight) {
    forEachOutcome(scheme, plan, gridOf(strips, entry.reels, stops), coins, [&](const Outcome& o, double p) {
      // A trigger counts its free spins in place of its own win: 10 spins with a mean win of 2
      // credits count as 3 x 10 x 2 = 60. Being a mean, this leaves the spread of the free spins
      // out of the variance.
      double pay = o.freeSpins ? kFreeSpinFactor * o.freeSpins * freeSpinValue : o.win;
      double perUnit = pay / coins;
      paid += weight * p * perUnit;
      squares += weight * p * perUnit * perUnit;
      if (pay > 0) hits += weight * p;
    });
  });
  double total = totalWeight(entry, strips);
  Figures f;
  f.returnToPlayer = paid / total;
  f.hitRate = hits / total;
  f.variance = squares / total - f.returnToPlayer * f.returnToPlayer;
  return f;
}

std::vector<Figures> enumerateEveryBet(const ModelEntry& entry, const ReelStop* strips) {
  std::vector<Figures> figures;
  // Coin ranges and pays change with the bet, so each one is enumerated afresh; the figures for a
  // bet stand at index coins - 1.
  for (uint32_t coins = 1; coins <= fullBet(entry); ++coins) figures.push_back(enumerateFigures(entry, strips, coins));
  return figures;
}

}  // namespace reelhostNS::classic
