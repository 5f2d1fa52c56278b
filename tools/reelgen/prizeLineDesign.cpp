#include "prizeLineDesign.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "groupSevenPresets.h"
#include "prizeLineRules.h"

using namespace reelhostNS;
using namespace reelhostNS::prizeLine;

namespace reelgen::groupSeven {

namespace {

constexpr double kTarget = 0.935;
constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;

// Line kinds from the richest (the wild) to the poorest.
const std::vector<uint32_t> kKinds = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

struct SetRecipe {
  int lengths[kReels];
  std::vector<uint32_t> specials[kReels];  // evenly spaced on each reel
  std::vector<double> rich, lean;          // relative counts of kKinds
  bool lightScatters;                      // scatter stops and their neighbours weigh 1, the rest 3
  // The starting counts of reels 0 and 1 when they differ from `rich`:
  // richer in the kinds that pay two of a kind (the wild, 0x2 and 0x4), so
  // that one line wins more often.
  std::vector<double> pairReels;
};

const SetRecipe kRecipes[2] = {
    {{48, 48, 48, 45},
     {{kPrizeSymbol, kScatterSmall}, {kPrizeSymbol, kScatterMiddle}, {kPrizeSymbol, kScatterSmall},
      {kPrizeSymbol, kScatterLarge}},
     {2, 2, 3, 4, 4, 5, 6, 7, 8, 10},
     {0.5, 1, 1.5, 3, 3, 4, 6, 8, 10, 14},
     true,
     {}},
    {{50, 50, 50, 50},
     {},
     {3, 3, 4, 4, 4, 5, 5, 5, 5, 5},
     {0.5, 1, 1.5, 3, 3, 4, 6, 8, 10, 14},
     false,
     {5, 5, 22, 4, 4, 5, 5, 5, 5, 5}},
};

uint32_t scatterValue(uint32_t symbol) {
  return symbol == kScatterSmall ? 1 : symbol == kScatterMiddle ? 2 : symbol == kScatterLarge ? 5 : 0;
}

double meanPrize() {
  return std::accumulate(kPrizeTable.begin(), kPrizeTable.end(), 0.0) / kPrizeTable.size();
}

// Bit i for each pay row whose mask on the reel meets the symbol.
uint32_t aliveRows(int reel, uint32_t symbol) {
  uint32_t alive = 0;
  for (size_t i = 0; i < kPayRows.size(); ++i)
    if (kPayRows[i].mask[reel] & symbol) alive |= 1u << i;
  return alive;
}

// The pay of the first alive row per credit on the line, the prize at its mean.
double rowPay(uint32_t alive) {
  if (alive == 0) return 0;
  const LinePayRow& row = kPayRows[static_cast<size_t>(std::countr_zero(alive))];
  return row.pay == kPrizeRowPay ? meanPrize() : row.pay;
}

std::vector<Strip> buildSet(const SetRecipe& recipe, const Counts& counts) {
  std::vector<Strip> reels;
  for (int r = 0; r < kReels; ++r) {
    Strip strip = placeStrip(recipe.lengths[r], recipe.specials[r], 2 + 5 * r, kKinds, counts[static_cast<size_t>(r)]);
    if (recipe.lightScatters) lightenAround(strip, kScatterSmall | kScatterMiddle | kScatterLarge, 3, 1);
    reels.push_back(strip);
  }
  return reels;
}

// Return per credit at `lines` lines, summed exactly over each line's
// symbol distributions (lines are independent of each other in the sum;
// a window shows at most one prize line).
double expectedReturn(const std::vector<Strip>& reels, int lines) {
  double lineSum = 0;
  for (int n = 0; n < lines; ++n) {
    std::vector<std::pair<uint32_t, double>> dist[kReels];
    for (int r = 0; r < kReels; ++r) {
      std::map<uint32_t, double> byAlive;
      for (auto [symbol, p] : rowDistribution(reels[static_cast<size_t>(r)], kPaylines[static_cast<size_t>(n)].rows[r]))
        byAlive[aliveRows(r, symbol)] += p;
      dist[r].assign(byAlive.begin(), byAlive.end());
    }
    for (auto [a, pa] : dist[0])
      for (auto [b, pb] : dist[1])
        for (auto [c, pc] : dist[2])
          for (auto [d, pd] : dist[3]) lineSum += pa * pb * pc * pd * rowPay(a & b & c & d);
  }
  double scatter = 0;
  for (int r = 0; r < kReels; ++r)
    for (int row = 0; row < video::kRows; ++row)
      for (auto [symbol, p] : rowDistribution(reels[static_cast<size_t>(r)], row)) scatter += p * scatterValue(symbol);
  return lineSum / lines + scatter;
}

// The return and hit rate at each line count (index n - 1 for n lines), one
// credit per line.
struct Figures {
  std::array<double, kLines> ret{}, hit{};
};

// Every stop combination, weighted. One pass serves every line count: the
// lines are played from the first, so n lines pay the first n lines' pays,
// the prize when one of them is the prize line, and the scatter total per
// credit; a window hits with n lines when it shows a scatter or one of its
// first n lines wins.
Figures enumerate(const std::vector<Strip>& reels) {
  struct StopView {
    uint32_t alive[video::kRows];
    uint32_t scatter;
    double weight;
  };
  std::vector<StopView> views[kReels];
  double totals[kReels];
  for (int r = 0; r < kReels; ++r) {
    const Strip& strip = reels[static_cast<size_t>(r)];
    totals[r] = strip.totalWeight();
    for (int s = 0; s < strip.length(); ++s) {
      uint32_t cells[3] = {strip.at(s), strip.at(s - 1), strip.at(s + 1)};
      StopView v{{aliveRows(r, cells[0]), aliveRows(r, cells[1]), aliveRows(r, cells[2])},
                 scatterValue(cells[0]) + scatterValue(cells[1]) + scatterValue(cells[2]),
                 strip.weights[static_cast<size_t>(s)] / totals[r]};
      views[r].push_back(v);
    }
  }
  // Line n's expected pay; the chances that the first prize line, and the
  // first winning line of a window without scatters, is line n (index
  // kLines: none).
  std::array<double, kLines> linePay{};
  std::array<double, kLines + 1> firstPrizeLine{}, firstWinningLine{};
  double scatterPay = 0, scatterChance = 0;
  for (const StopView& a : views[0])
    for (const StopView& b : views[1])
      for (const StopView& c : views[2])
        for (const StopView& d : views[3]) {
          double p = a.weight * b.weight * c.weight * d.weight;
          uint32_t scatter = a.scatter + b.scatter + c.scatter + d.scatter;
          int prizeLine = kLines, winningLine = kLines;
          for (int n = 0; n < kLines; ++n) {
            const Payline& line = kPaylines[static_cast<size_t>(n)];
            uint32_t alive = a.alive[line.rows[0]] & b.alive[line.rows[1]] & c.alive[line.rows[2]] & d.alive[line.rows[3]];
            if (alive == 0) continue;
            const LinePayRow& row = kPayRows[static_cast<size_t>(std::countr_zero(alive))];
            if (row.pay == kPrizeRowPay) prizeLine = std::min(prizeLine, n);
            else linePay[static_cast<size_t>(n)] += p * row.pay;
            winningLine = std::min(winningLine, n);
          }
          firstPrizeLine[static_cast<size_t>(prizeLine)] += p;
          scatterPay += p * scatter;
          if (scatter) scatterChance += p;
          else firstWinningLine[static_cast<size_t>(winningLine)] += p;
        }
  double prize = meanPrize();
  Figures f;
  double lines = 0, prizeChance = 0, hitChance = scatterChance;
  for (int n = 0; n < kLines; ++n) {
    lines += linePay[static_cast<size_t>(n)];
    prizeChance += firstPrizeLine[static_cast<size_t>(n)];
    hitChance += firstWinningLine[static_cast<size_t>(n)];
    f.ret[static_cast<size_t>(n)] = (lines + prizeChance * prize) / (n + 1) + scatterPay;
    f.hit[static_cast<size_t>(n)] = hitChance;
  }
  return f;
}

// The fast sums agree with the server's evaluation on every stop combination
// of a spread of stops.
void crossCheck(const std::vector<Strip>& reels) {
  for (int k = 0; k < 4000; ++k) {
    int stops[kReels];
    for (int r = 0; r < kReels; ++r) stops[r] = ((k * (7 + 4 * r) + r * r) % reels[static_cast<size_t>(r)].length());
    video::Window window = windowAt(reels, stops, kReels);
    SpinResult spin = evaluateSpin(window, kLines, 1, 0);
    double lines = 0;
    bool prizeLine = false;
    for (int n = 0; n < kLines; ++n) {
      uint32_t alive = ~0u;
      for (int r = 0; r < kReels; ++r) alive &= aliveRows(r, window.cells[kPaylines[static_cast<size_t>(n)].rows[r]][r]);
      if (alive == 0) continue;
      const LinePayRow& row = kPayRows[static_cast<size_t>(std::countr_zero(alive))];
      if (row.pay == kPrizeRowPay) prizeLine = true;
      else lines += row.pay;
    }
    double fast = lines + (prizeLine ? kPrizeTable[0] : 0) + scatterCount(window) * kLines;
    if (fast != spin.totalWin) fail("7003: the designer's sums and the evaluation disagree");
  }
}

Masks designPresets(const std::vector<Strip> (&sets)[2]) {
  WindowWin win = [](const video::Window& w) { return double(evaluateSpin(w, 1, 1, 0).totalWin); };
  return presetRows({kWild, kWild, kWild, kWild}, {}, rowCandidates(kPayRows, kReels, kKinds, kWild, kPrizeRowPay),
                    {sets[0], sets[1]}, 5000, win, "7003");
}

// Starts from the rich profile on every reel and tunes the counts to the
// target return at all lines.
std::vector<Strip> tuneSet(const SetRecipe& recipe) {
  Counts counts;
  for (int r = 0; r < kReels; ++r) {
    const std::vector<double>& start = r < 2 && !recipe.pairReels.empty() ? recipe.pairReels : recipe.rich;
    counts.push_back(blendCounts(start, recipe.lean, 0, recipe.lengths[r] - static_cast<int>(recipe.specials[r].size())));
  }
  counts = tuneCounts(
      counts, [&](const Counts& c) { return expectedReturn(buildSet(recipe, c), kLines); }, kTarget);
  return buildSet(recipe, counts);
}

}  // namespace

PrizeLineDesign designPrizeLine() {
  PrizeLineDesign design;
  char buf[160];
  for (int set = 0; set < 2; ++set) {
    const SetRecipe& recipe = kRecipes[set];
    std::vector<Strip> reels = tuneSet(recipe);
    for (const Strip& s : reels)
      if (!spaced(s, kSpecialSymbols, 3, false)) fail("7003: two special symbols within three stops");
    if (set == 1)
      for (const Strip& s : reels)
        for (uint32_t symbol : s.symbols)
          if (symbol & kSpecialSymbols) fail("7003: reel set 1 shows a prize or scatter symbol");
    crossCheck(reels);
    Figures f = enumerate(reels);
    for (int n = 1; n <= kLines; ++n)
      if (std::fabs(expectedReturn(reels, n) - f.ret[static_cast<size_t>(n - 1)]) > 1e-9)
        fail("7003: the line sums and the enumeration disagree");
    std::printf("7003 set %d: return %.4f / %.4f, hit rate %.4f / %.4f\n", set, f.ret.front(), f.ret.back(),
                f.hit.front(), f.hit.back());
    for (int n = 1; n <= kLines; ++n) {
      double ret = f.ret[static_cast<size_t>(n - 1)];
      if (ret < kLowest || ret > kHighest) fail("7003: a return left the band");
      std::snprintf(buf, sizeof buf, " 7003    %d     %2d  %.4f   %.4f\n", set, n, ret, f.hit[static_cast<size_t>(n - 1)]);
      design.returnRows += buf;
    }
    design.sets[set] = reels;
  }
  design.presets = designPresets(design.sets);
  return design;
}

}  // namespace reelgen::groupSeven
