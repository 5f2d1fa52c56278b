/*
 * Works out a model's return in two parts: a recursive sum over the reels' symbols for the line
 * pays, and a seeded run of random spins for everything paid beyond the lines. The simulation
 * calls the exact sum first and keeps the two apart in one result. That result is then written as
 * a text row of seven fields, which the parser reads back in the same order.
 */
#include "groupFourReturns.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "groupFourMachines.h"

namespace reelhostNS::groupFour {

namespace {

constexpr double kZ99 = 2.5758;  // the two-sided 99 % quantile of the normal law
constexpr uint32_t kReportedMost = 0xFFFFFFFF;

// Parallel vectors: p[k] is the chance of symbols[k], and the chances of a reel sum to 1.
struct Distribution {
  std::vector<uint32_t> symbols;
  std::vector<double> p;
};

Distribution reelDistribution(const DesignedTables& t, int reel) {
  std::map<uint32_t, int> counts;
  // Strips lie end to end at a fixed stride, so with a stride of 64 stop 5 of reel 2 is entry 133;
  // only the first lengths[reel] entries count.
  for (uint32_t s = 0; s < t.lengths[reel]; ++s) ++counts[t.strips[reel * t.stride + s].symbolBits];
  Distribution d;
  for (auto& [symbol, count] : counts) {
    d.symbols.push_back(symbol);
    d.p.push_back(double(count) / t.lengths[reel]);
  }
  return d;
}

}  // namespace

double exactLineReturn(uint32_t id) {
  const Member* member = findMember(id);
  const DesignedTables* tables = designedTablesOf(id);
  if (!member || !tables) return 0;
  Distribution reels[video::kReels];
  for (int r = 0; r < video::kReels; ++r) reels[r] = reelDistribution(*tables, r);
  video::LinePayTable first{tables->pays, member->topPay};
  video::LinePayTable second{tables->secondPays, member->secondTopPay};
  double total = 0;
  video::LineSymbols line{};
  auto walk = [&](auto&& self, int reel, double prob) -> void {
    if (reel == video::kReels) {
      uint32_t pay = video::scanPayTable(first, line).pay;
      // The second table counts only when the first pays nothing; adding both would overstate the
      // return.
      if (pay == 0) pay = video::scanPayTable(second, line).pay;
      total += prob * pay;
      return;
    }
    for (size_t k = 0; k < reels[reel].symbols.size(); ++k) {
      line.onReel[reel] = reels[reel].symbols[k];
      self(self, reel + 1, prob * reels[reel].p[k]);
    }
  };
  walk(walk, 0, 1.0);
  return total;
}

SimulatedReturn simulateReturn(uint32_t id, uint64_t spins, uint32_t seed) {
  SimulatedReturn result;
  result.id = id;
  const Member* member = findMember(id);
  const DesignedTables* tables = designedTablesOf(id);
  std::unique_ptr<SlotsMachine> machine(newGroupFourModel(id));
  // On failure the result keeps its id with spins at 0.
  if (!member || !tables || !machine || spins == 0) return result;
  result.lineReturn = exactLineReturn(id);
  result.spins = spins;

  std::mt19937 generator(seed);
  std::uniform_int_distribution<uint32_t> randomValue(1, 2147483646u);
  EvaluationContext context{};
  context.betPerLine = 1;
  context.linesPlayed = member->lineCount;
  const double totalBet = member->lineCount;
  double sum = 0, sumSquares = 0;
  uint64_t hits = 0;
  SpinRecord record{};
  uint32_t randoms[kRandoms];
  for (uint64_t n = 0; n < spins; ++n) {
    // Stops and random values come from one generator, so reordering the draws changes the figures
    // a seed gives.
    for (int r = 0; r < video::kReels; ++r)
      record.stops[r] = int16_t(std::uniform_int_distribution<uint32_t>(0, tables->lengths[r] - 1)(generator));
    for (uint32_t& v : randoms) v = randomValue(generator);
    context.requestBonus = kReportedMost;
    video::Window window = video::windowOf(*machine, record);
    evaluateSpin(*member, *tables, window, randoms, context);
    uint32_t lines = 0;
    for (uint32_t w : context.lineWins) lines += w;
    // Line wins are taken out because lineReturn already covers them: on nine lines, a win of 30
    // with 12 from lines leaves 18 / 9 = 2.0.
    double feature = (context.totalWin - lines) / totalBet;
    sum += feature;
    sumSquares += feature * feature;
    hits += context.totalWin > 0 ? 1 : 0;
  }
  double mean = sum / spins;
  // Rounding can push the difference just below zero, and its square root would then be NaN.
  double variance = std::max(0.0, sumSquares / spins - mean * mean);
  result.featureReturn = mean;
  result.halfWidth = kZ99 * std::sqrt(variance / spins);
  result.hitRate = double(hits) / spins;
  result.hitHalfWidth = kZ99 * std::sqrt(result.hitRate * (1 - result.hitRate) / spins);
  return result;
}

std::vector<uint32_t> returnModels() {
  std::vector<uint32_t> ids;
  for (const DesignedTables& t : designedTables()) ids.push_back(t.id);
  return ids;
}

std::string returnLine(const SimulatedReturn& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%5u  %.4f  %.4f  %.4f  %.4f  %.4f  %llu", r.id, r.total(), r.halfWidth, r.lineReturn,
                r.hitRate, r.hitHalfWidth, static_cast<unsigned long long>(r.spins));
  return buf;
}

bool parseReturnLine(const std::string& line, SimulatedReturn& out) {
  unsigned id = 0;
  double total = 0;
  unsigned long long spins = 0;
  int read = std::sscanf(line.c_str(), "%u %lf %lf %lf %lf %lf %llu", &id, &total, &out.halfWidth, &out.lineReturn,
                         &out.hitRate, &out.hitHalfWidth, &spins);
  if (read != 7) return false;
  out.id = id;
  // The row stores the total, so the feature part is recovered by subtraction, to the four
  // decimals printed.
  out.featureReturn = total - out.lineReturn;
  out.spins = spins;
  return true;
}

}  // namespace reelhostNS::groupFour
