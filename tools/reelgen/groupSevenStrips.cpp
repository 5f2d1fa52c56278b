/*
 * Builds reel strips from symbol counts, measures them exactly and prints them as source tables.
 * Counts are blended to fill the free stops, then placed around evenly spread specials with weight
 * 1, and weights can afterwards be lowered near chosen symbols. For measuring, a strip becomes
 * symbol chances per window row, and these are combined across reels into an expected line pay.
 * Window and chances share one row order: row 0 is the stop itself, row 1 the stop before it, row
 * 2 the stop after.
 */
#include "groupSevenStrips.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace reelgen::groupSeven {

// Wraps both ways, since % keeps the sign in C++: stop -1 on 48 stops becomes 47. The strip must
// not be empty.
uint32_t Strip::at(int stop) const {
  int n = length();
  return symbols[static_cast<size_t>(((stop % n) + n) % n)];
}

uint32_t Strip::totalWeight() const { return std::accumulate(weights.begin(), weights.end(), 0u); }

// Ends the process, so callers need no path for a failed check.
void fail(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

// Shares by largest remainder, with x = 0 all rich and x = 1 all lean. Shares 1, 1, 2 over 10
// stops leave 7 after one of each; 1.75, 1.75 and 3.5 round down to 1, 1, 3, and the two left over
// go to the first two kinds, giving 3, 3, 4.
std::vector<int> blendCounts(const std::vector<double>& rich, const std::vector<double>& lean, double x, int stops) {
  size_t kinds = rich.size();
  std::vector<double> share(kinds);
  for (size_t k = 0; k < kinds; ++k) share[k] = (1 - x) * rich[k] + x * lean[k];
  double sum = std::accumulate(share.begin(), share.end(), 0.0);
  int free = stops - static_cast<int>(kinds);  // one of each kind first
  if (free < 0) fail("a strip is too short for its kinds");
  std::vector<int> counts(kinds, 1);
  std::vector<std::pair<double, size_t>> remainders;
  int given = 0;
  for (size_t k = 0; k < kinds; ++k) {
    double exact = free * share[k] / sum;
    int whole = static_cast<int>(std::floor(exact));
    counts[k] += whole;
    given += whole;
    // Negated so that the largest fraction sorts first; ties go to the earlier kind.
    remainders.push_back({-(exact - whole), k});
  }
  std::sort(remainders.begin(), remainders.end());
  for (int i = 0; i < free - given; ++i) ++counts[remainders[static_cast<size_t>(i)].second];
  return counts;
}

// A zero symbol marks a stop as still free, so no special or kind may be 0, and the offset must
// not be negative. Three specials on 48 stops from offset 2 land on 2, 18 and 34.
Strip placeStrip(int length, const std::vector<uint32_t>& specials, int offset, const std::vector<uint32_t>& kinds,
                 const std::vector<int>& counts) {
  Strip strip;
  strip.symbols.assign(static_cast<size_t>(length), 0);
  strip.weights.assign(static_cast<size_t>(length), 1);
  int n = static_cast<int>(specials.size());
  for (int k = 0; k < n; ++k) {
    int stop = (offset + k * length / n) % length;
    strip.symbols[static_cast<size_t>(stop)] = specials[static_cast<size_t>(k)];
  }
  int free = length - n;
  if (std::accumulate(counts.begin(), counts.end(), 0) != free) fail("strip counts do not fill the strip");
  // Each free stop takes the kind furthest behind its even share so far,
  // avoiding the kind of the stop before it where another is as far behind.
  std::vector<int> placed(kinds.size(), 0);
  int index = 0;
  uint32_t previous = 0;
  for (int stop = 0; stop < length; ++stop) {
    if (strip.symbols[static_cast<size_t>(stop)] != 0) {
      previous = strip.symbols[static_cast<size_t>(stop)];
      continue;
    }
    ++index;
    size_t best = kinds.size();
    double bestLag = -1e9;
    for (size_t k = 0; k < kinds.size(); ++k) {
      if (placed[k] >= counts[k]) continue;
      // With 12 free stops, a kind counted 6 times lags 0.5 at the first and one counted 4 times
      // 0.33, so the first is placed. At the second stop it falls to 1 - 1 - 0.5 = -0.5 and the
      // other, at 0.67, follows.
      double lag = counts[k] * double(index) / free - placed[k] - (kinds[k] == previous ? 0.5 : 0.0);
      if (lag > bestLag + 1e-12) bestLag = lag, best = k;
    }
    ++placed[best];
    previous = kinds[best];
    strip.symbols[static_cast<size_t>(stop)] = kinds[best];
  }
  return strip;
}

// Checks distances 1 to span - 1, across the strip's end too. A span longer than the strip makes a
// symbol meet itself and fail.
bool spaced(const Strip& strip, uint32_t mask, int span, bool sameOnly) {
  int n = strip.length();
  for (int s = 0; s < n; ++s) {
    uint32_t a = strip.at(s);
    if ((a & mask) == 0) continue;
    for (int d = 1; d < span; ++d) {
      uint32_t b = strip.at(s + d);
      if ((b & mask) != 0 && (!sameOnly || a == b)) return false;
    }
  }
  return true;
}

// The weight belongs to the stop drawn, not to the symbol seen, so row 1 counts each symbol with
// the weight of the stop after it.
std::map<uint32_t, double> rowDistribution(const Strip& strip, int row) {
  int shift = row == 1 ? -1 : row == 2 ? 1 : 0;
  std::map<uint32_t, double> p;
  double total = strip.totalWeight();
  for (int s = 0; s < strip.length(); ++s) p[strip.at(s + shift)] += strip.weights[static_cast<size_t>(s)] / total;
  return p;
}

// Discards earlier weights. A masked symbol at stop 0 of 48 lightens 47, 0 and 1, the stops that
// bring it into the window.
void lightenAround(Strip& strip, uint32_t mask, uint16_t heavy, uint16_t light) {
  int n = strip.length();
  strip.weights.assign(strip.symbols.size(), heavy);
  for (int s = 0; s < n; ++s)
    if (strip.at(s) & mask)
      for (int d = -1; d <= 1; ++d) strip.weights[static_cast<size_t>((s + d + n) % n)] = light;
}

// Greedy descent: each pass applies the single move between neighbouring kinds that brings the
// return closest to the target. Moves stay within a reel, so its total holds. The gap must shrink
// every pass, so the loop ends, though perhaps at a local best.
Counts tuneCounts(Counts counts, const std::function<double(const Counts&)>& returnOf, double target) {
  double gap = std::fabs(returnOf(counts) - target);
  for (;;) {
    Counts best;
    double bestGap = gap;
    for (size_t r = counts.size(); r-- > 0;)
      for (size_t j = 0; j + 1 < counts[r].size(); ++j)
        for (int direction : {1, -1}) {
          Counts moved = counts;
          auto& reel = moved[r];
          size_t from = direction > 0 ? j : j + 1, to = direction > 0 ? j + 1 : j;
          // Keeps at least one of each kind on the reel.
          if (reel[from] <= 1) continue;
          --reel[from], ++reel[to];
          double g = std::fabs(returnOf(moved) - target);
          if (g < bestGap - 1e-12) bestGap = g, best = moved;
        }
    if (best.empty()) return counts;
    counts = best;
    gap = bestGap;
  }
}

namespace {

// The pay rows a symbol meets on a reel, as bits of up to 128 rows.
struct RowBits {
  uint64_t low = 0, high = 0;
  RowBits operator&(RowBits o) const { return {low & o.low, high & o.high}; }
  bool empty() const { return low == 0 && high == 0; }
  // The lowest bit is the earliest pay row, the one that pays. Call it only when some bit is set.
  size_t first() const { return low ? std::countr_zero(low) : 64 + std::countr_zero(high); }
  auto operator<=>(const RowBits&) const = default;
};

}  // namespace

// Sums over all symbol combinations, treating the reels as independent. Symbols that meet the same
// pay rows on a reel are merged first, which keeps the walk small without changing the sum.
double lineExpectation(const std::vector<std::map<uint32_t, double>>& dists,
                       std::span<const reelhostNS::video::LinePayRow> rows, const std::function<double(size_t)>& payOf) {
  if (rows.size() > 128) fail("a pay table of more than 128 rows");
  size_t reels = dists.size();
  std::vector<std::vector<std::pair<RowBits, double>>> byRows(reels);
  for (size_t r = 0; r < reels; ++r) {
    std::map<RowBits, double> merged;
    for (auto [symbol, p] : dists[r]) {
      RowBits bits;
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].mask[r] & symbol) (i < 64 ? bits.low : bits.high) |= uint64_t(1) << (i % 64);
      merged[bits] += p;
    }
    byRows[r].assign(merged.begin(), merged.end());
  }
  double sum = 0;
  std::function<void(size_t, RowBits, double)> walk = [&](size_t r, RowBits alive, double p) {
    // No pay row can still be met, so the remaining reels add nothing.
    if (alive.empty()) return;
    if (r == reels) {
      sum += p * payOf(alive.first());
      return;
    }
    for (auto [bits, q] : byRows[r]) walk(r + 1, alive & bits, p * q);
  };
  // Starts with all 128 bits set; the first reel clears those beyond the table.
  walk(0, RowBits{~uint64_t(0), ~uint64_t(0)}, 1.0);
  return sum;
}

// Reels from count on keep zero cells.
reelhostNS::video::Window windowAt(const std::vector<Strip>& reels, const int* stops, int count) {
  reelhostNS::video::Window window{};
  for (int r = 0; r < count; ++r) {
    const Strip& s = reels[static_cast<size_t>(r)];
    window.cells[0][r] = s.at(stops[r]);
    window.cells[1][r] = s.at(stops[r] - 1);
    window.cells[2][r] = s.at(stops[r] + 1);
  }
  return window;
}

std::string stripTable(const std::string& name, const std::vector<Strip>& reels, int stride) {
  std::string text = "const ReelStop " + name + "[] = {\n";
  char buf[64];
  for (const Strip& reel : reels) {
    unsigned running = 0;
    text += "   ";
    for (int s = 0; s < stride; ++s) {
      // Pads short reels to the stride with zero symbol and weight while the running total stays
      // put: a reel of 45 in a stride of 48 gets three such entries.
      bool inReel = s < reel.length();
      unsigned weight = inReel ? reel.weights[static_cast<size_t>(s)] : 0;
      running += weight;
      std::snprintf(buf, sizeof buf, " {0x%X, %u, %u},", inReel ? reel.symbols[static_cast<size_t>(s)] : 0u, weight,
                    running);
      text += buf;
      if (s % 6 == 5 && s + 1 < stride) text += "\n   ";
    }
    text += "\n";
  }
  return text + "};\n";
}

// With perLine set to the reel count, each printed line is one preset row.
std::string maskTable(const std::string& name, const std::vector<uint32_t>& masks, int perLine) {
  std::string text = "const uint32_t " + name + "[] = {\n";
  char buf[32];
  for (size_t i = 0; i < masks.size(); ++i) {
    if (i % static_cast<size_t>(perLine) == 0) text += "   ";
    std::snprintf(buf, sizeof buf, " 0x%X,", masks[i]);
    text += buf;
    if (i % static_cast<size_t>(perLine) == static_cast<size_t>(perLine) - 1) text += "\n";
  }
  return text + "};\n";
}

}  // namespace reelgen::groupSeven
