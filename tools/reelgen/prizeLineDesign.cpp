#include "prizeLineDesign.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <numeric>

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
};

const SetRecipe kRecipes[2] = {
    {{48, 48, 48, 45},
     {{kPrizeSymbol, kScatterSmall}, {kPrizeSymbol, kScatterMiddle}, {kPrizeSymbol, kScatterSmall},
      {kPrizeSymbol, kScatterLarge}},
     {2, 2, 3, 4, 4, 5, 6, 7, 8, 10},
     {0.5, 1, 1.5, 3, 3, 4, 6, 8, 10, 14},
     true},
    {{50, 50, 50, 50},
     {},
     {3, 3, 4, 4, 4, 5, 5, 5, 5, 5},
     {0.5, 1, 1.5, 3, 3, 4, 6, 8, 10, 14},
     false},
};

bool isScatter(uint32_t symbol) { return symbol == kScatterSmall || symbol == kScatterMiddle || symbol == kScatterLarge; }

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

using Counts = std::vector<std::vector<int>>;  // per reel, per kind

std::vector<Strip> buildSet(const SetRecipe& recipe, const Counts& counts) {
  std::vector<Strip> reels;
  for (int r = 0; r < kReels; ++r) {
    Strip strip = placeStrip(recipe.lengths[r], recipe.specials[r], 2 + 5 * r, kKinds, counts[static_cast<size_t>(r)]);
    if (recipe.lightScatters) {
      strip.weights.assign(strip.symbols.size(), 3);
      for (int s = 0; s < strip.length(); ++s)
        if (isScatter(strip.at(s)))
          for (int d = -1; d <= 1; ++d) strip.weights[static_cast<size_t>((s + d + strip.length()) % strip.length())] = 1;
    }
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

struct Figures {
  double returnOne, hitOne, returnAll, hitAll;
};

// Every stop combination, weighted: the return and hit rate at one line and
// at all 25, one credit per line.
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
  double prize = meanPrize();
  Figures f{};
  for (const StopView& a : views[0])
    for (const StopView& b : views[1])
      for (const StopView& c : views[2])
        for (const StopView& d : views[3]) {
          double p = a.weight * b.weight * c.weight * d.weight;
          uint32_t scatter = a.scatter + b.scatter + c.scatter + d.scatter;
          double lines = 0;
          bool prizeLine = false, hitOne = false;
          for (int n = 0; n < kLines; ++n) {
            const Payline& line = kPaylines[static_cast<size_t>(n)];
            uint32_t alive = a.alive[line.rows[0]] & b.alive[line.rows[1]] & c.alive[line.rows[2]] & d.alive[line.rows[3]];
            if (alive == 0) continue;
            const LinePayRow& row = kPayRows[static_cast<size_t>(std::countr_zero(alive))];
            if (row.pay == kPrizeRowPay) {
              if (n == 0) f.returnOne += p * prize;
              prizeLine = true;
            } else {
              lines += row.pay;
              if (n == 0) f.returnOne += p * row.pay;
            }
            if (n == 0) hitOne = true;
          }
          f.returnOne += p * scatter;
          if (hitOne || scatter) f.hitOne += p;
          f.returnAll += p * (lines + (prizeLine ? prize : 0) + scatter * kLines) / kLines;
          if (lines > 0 || prizeLine || scatter) f.hitAll += p;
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

// The one-line, one-credit win of every stop combination the forced picker
// can reach for the masks (the first stop at or after a random start that
// shows the mask), as pay categories; 0 for no win.
int categoryOf(double win) {
  if (win >= 5000) return 1;
  if (win >= 50) return 2;
  if (win >= 10) return 3;
  return win > 0 ? 4 : 0;
}

bool lands(const std::vector<Strip>& reels, const uint32_t* masks, int category) {
  std::vector<int> reachable[kReels];
  for (int r = 0; r < kReels; ++r) {
    const Strip& s = reels[static_cast<size_t>(r)];
    for (int stop = 0; stop < s.length(); ++stop)
      if (s.at(stop) & masks[r]) reachable[r].push_back(stop);
    if (reachable[r].empty()) return false;
  }
  for (int a : reachable[0])
    for (int b : reachable[1])
      for (int c : reachable[2])
        for (int d : reachable[3]) {
          int stops[kReels] = {a, b, c, d};
          if (categoryOf(evaluateSpin(windowAt(reels, stops, kReels), 1, 1, 0).totalWin) != category) return false;
        }
  return true;
}

// Candidate rows: each pay row with its kinds named alone (the wild left out
// of a kind's mask) and every kind in turn on the reels it leaves open.
std::vector<std::vector<uint32_t>> candidates() {
  std::vector<std::vector<uint32_t>> list;
  for (const LinePayRow& row : kPayRows) {
    if (row.pay == kPrizeRowPay) continue;
    std::vector<std::vector<uint32_t>> partial = {{}};
    for (int r = 0; r < kReels; ++r) {
      std::vector<uint32_t> choices;
      if (row.mask[r] == video::kAnySymbol) choices = kKinds;
      else choices = {row.mask[r] == kWild ? kWild : row.mask[r] & ~kWild};
      std::vector<std::vector<uint32_t>> next;
      for (const auto& p : partial)
        for (uint32_t c : choices) {
          auto q = p;
          q.push_back(c);
          next.push_back(q);
        }
      partial = next;
    }
    for (const auto& p : partial) {
      video::LineSymbols line{};
      for (int r = 0; r < kReels; ++r) line.onReel[r] = p[static_cast<size_t>(r)];
      if (firstRow(line) == &row) list.push_back(p);
    }
  }
  return list;
}

std::vector<uint32_t> designPresets(const std::vector<Strip> (&sets)[2]) {
  std::vector<std::vector<uint32_t>> byCategory[5];
  for (const auto& rowMasks : candidates()) {
    video::LineSymbols line{};
    for (int r = 0; r < kReels; ++r) line.onReel[r] = rowMasks[static_cast<size_t>(r)];
    int category = categoryOf(firstRow(line)->pay);
    if (byCategory[category].size() >= 33) continue;
    if (lands(sets[0], rowMasks.data(), category) && lands(sets[1], rowMasks.data(), category))
      byCategory[category].push_back(rowMasks);
  }
  std::vector<uint32_t> presets = {kWild, kWild, kWild, kWild};
  if (!lands(sets[0], presets.data(), 1) || !lands(sets[1], presets.data(), 1)) fail("7003: four wilds do not land");
  for (int category = 2; category <= 4; ++category) {
    const auto& rows = byCategory[category];
    if (rows.empty()) fail("7003: no preset row lands category " + std::to_string(category));
    for (int i = 0; i < 33; ++i) {
      const auto& row = rows[static_cast<size_t>(i) % rows.size()];
      presets.insert(presets.end(), row.begin(), row.end());
    }
  }
  return presets;
}

// Starts from the rich profile on every reel and moves one stop at a time
// between neighbouring kinds (one reel at a time), taking the move that
// brings the return at all lines nearest the target, until none does.
std::vector<Strip> tuneSet(const SetRecipe& recipe) {
  Counts counts;
  for (int r = 0; r < kReels; ++r)
    counts.push_back(blendCounts(recipe.rich, recipe.lean, 0,
                                 recipe.lengths[r] - static_cast<int>(recipe.specials[r].size())));
  double gap = std::fabs(expectedReturn(buildSet(recipe, counts), kLines) - kTarget);
  for (;;) {
    Counts best;
    double bestGap = gap;
    for (int r = kReels - 1; r >= 0; --r)
      for (size_t j = 0; j + 1 < kKinds.size(); ++j)
        for (int direction : {1, -1}) {
          Counts moved = counts;
          auto& reel = moved[static_cast<size_t>(r)];
          size_t from = direction > 0 ? j : j + 1, to = direction > 0 ? j + 1 : j;
          if (reel[from] <= 1) continue;
          --reel[from], ++reel[to];
          double g = std::fabs(expectedReturn(buildSet(recipe, moved), kLines) - kTarget);
          if (g < bestGap - 1e-12) bestGap = g, best = moved;
        }
    if (best.empty()) break;
    counts = best;
    gap = bestGap;
  }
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
    double expectedAll = expectedReturn(reels, kLines), expectedOne = expectedReturn(reels, 1);
    if (std::fabs(expectedAll - f.returnAll) > 1e-9 || std::fabs(expectedOne - f.returnOne) > 1e-9)
      fail("7003: the line sums and the enumeration disagree");
    std::printf("7003 set %d: return %.4f / %.4f, hit rate %.4f / %.4f\n", set, f.returnOne, f.returnAll,
                f.hitOne, f.hitAll);
    for (double r : {f.returnOne, f.returnAll})
      if (r < kLowest || r > kHighest) fail("7003: a return left the band");
    std::snprintf(buf, sizeof buf, " 7003    %d      1  %.4f   %.4f\n 7003    %d     25  %.4f   %.4f\n", set,
                  f.returnOne, f.hitOne, set, f.returnAll, f.hitAll);
    design.returnRows += buf;
    design.sets[set] = reels;
  }
  design.presets = designPresets(design.sets);
  return design;
}

}  // namespace reelgen::groupSeven
