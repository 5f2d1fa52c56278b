// The reel designer of the video machines of groups 2 and 3.
//
// Every stop weighs 1, so a reel is a sequence of symbols. A model's recipe
// names its paying kinds from the rarest to the commonest and the feature
// symbols it places in fixed numbers; the designer spreads the kinds over
// each reel by weights (i + 1)^spread, then gives stops of the commoner
// kinds, one at a time and reel after reel, to a filler symbol that pays
// nothing, finding by bisection the filler count at which the exact return
// of the lines meets a target; the target moves until the lines plus the
// simulated features return about 0.935. The symbols of a reel are laid out
// so that no symbol shows twice in one window where its count allows.
// Preset rows 1-99 are centre-line combinations whose pay lands the row's
// category.

#include "videoDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "videoData.h"
#include "videoModelTable.h"

using namespace reelhostNS;
using namespace reelhostNS::video;

namespace reelgen {
namespace {

constexpr double kTarget = 0.935;
constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;
constexpr double kWidestInterval = 0.005;  // 99 % half-width of a recorded figure
constexpr long kMostPlays = 160000000;     // a figure's simulation stops here at the latest

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

struct Fixed {
  uint32_t symbol;
  std::array<int, kReels> perReel;
};

struct Recipe {
  uint32_t id;
  std::vector<uint32_t> kinds;  // paying kinds, rarest first
  std::vector<Fixed> fixed;     // feature symbols in fixed numbers
  double spread = 1;            // the kinds weigh (i + 1)^spread, i from the rarest (lowered
                                // by the designer while the lines pay too little)
  std::vector<Fixed> freeFixed = {};  // the feature symbols of free-spin strips, which are
                                      // designed like the main ones with the same kinds
  // The reels carry only the model's stated symbols: no filler, the kinds'
  // spread alone sets the lines' return.
  bool statedOnly = false;
};

constexpr std::array<int, kReels> each(int n) { return {n, n, n, n, n}; }

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> all = {
      {2045,
       {0x800, 0x400, 0x200, 0x100, 0x80, 0x40},
       {{0x8, {2, 3, 2, 3, 2}}, {0x4, {2, 3, 2, 3, 2}}, {0x2, {2, 3, 2, 3, 2}}, {0x1, {0, 1, 0, 1, 0}},
        {0x20, {0, 2, 2, 2, 0}}, {0x10, {2, 0, 2, 0, 2}}}},
      {2046,
       {0x1, 0x4, 0x2, 0x8, 0x10, 0x40, 0x80, 0x100},
       {{0x20, each(2)}, {0x400, each(1)}, {0x200, {1, 0, 0, 0, 0}}, {0x800, {0, 1, 0, 0, 0}},
        {0x1000, {0, 0, 1, 0, 0}}, {0x2000, {0, 0, 0, 1, 0}}}},
      {2047,
       {0x400, 0x100, 0x800, 0x80, 0x40, 0x20},
       {{0x8, {2, 3, 2, 3, 2}}, {0x4, {2, 3, 2, 3, 2}}, {0x2, {2, 3, 2, 3, 2}}, {0x1, {0, 1, 0, 1, 0}},
        {0x10, {0, 2, 0, 0, 0}}, {0x1000, {0, 0, 2, 0, 0}}, {0x2000, {0, 0, 0, 2, 0}}, {0x200, {2, 0, 2, 0, 2}}}},
      {2048,
       {0x2, 0x1, 0x4, 0x8, 0x10, 0x20, 0x40, 0x400, 0x200, 0x80, 0x100},
       {{0x800, {2, 0, 0, 0, 0}}, {0x1000, {0, 2, 0, 0, 0}}, {0x2000, {0, 0, 2, 0, 0}},
        {0x4000, {0, 0, 0, 2, 0}}, {0x8000, {0, 0, 0, 0, 2}}}},
      {2049, {0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100}, {{0x8, each(2)}, {0x200, {1, 0, 1, 0, 1}}}},
      {2050,
       {0x2, 0x4, 0x20, 0x40, 0x80, 0x100, 0x200},
       {{0x1, {0, 2, 0, 2, 0}}, {0x10, {0, 2, 2, 2, 0}}, {0x8, {1, 0, 1, 0, 1}}}},
      {3001,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400},
       {{0x8000, {3, 3, 3, 1, 1}}, {0x10000, {2, 2, 2, 1, 1}}, {0x4000, {0, 2, 2, 1, 0}}, {0x800, {2, 0, 0, 0, 0}},
        {0x1000, {0, 0, 2, 0, 0}}, {0x2000, {0, 0, 0, 0, 1}}}},
      {3002,
       {0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100},
       {{0x1, {1, 3, 1, 3, 1}}, {0x2, {1, 3, 1, 3, 1}}, {0x4, {1, 3, 1, 3, 1}}, {0x8, {0, 2, 0, 2, 0}},
        {0x20, {0, 2, 0, 0, 0}}, {0x40, {0, 0, 2, 0, 0}}, {0x80, {0, 0, 0, 2, 0}}, {0x10, {3, 0, 3, 0, 3}}}},
      {3003, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100}, {{0x200, {1, 1, 0, 1, 1}}, {0x400, {0, 0, 1, 0, 0}}}},
      {3004,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x80},
       {{0x400, each(2)}, {0x200, {2, 0, 0, 0, 0}}, {0x100, {0, 0, 0, 0, 2}}, {0x40, each(1)}}},
      {3005, {0x1, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100}, {{0x2, {3, 3, 3, 2, 2}}, {0x200, each(2)}}},
      {3006, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x80, 0x100}, {{0x200, each(2)}, {0x400, each(2)}, {0x40, each(1)}}},
      {3007,
       {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100},
       {{0x10, each(2)}, {0x200, each(2)}, {0x400, {0, 1, 0, 0, 0}}, {0x800, {0, 0, 1, 0, 0}},
        {0x1000, {0, 0, 0, 1, 0}}}},
      {3008, {0x2, 0x1, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100}, {{0x10, {2, 2, 2, 1, 1}}, {0x200, {1, 0, 1, 0, 1}}}},
      {3009,
       {0x8, 0x10, 0x20, 0x40, 0x80, 0x100},
       {{0x2, {1, 2, 1, 2, 1}}, {0x1, {0, 1, 0, 1, 0}}, {0x4, {1, 0, 1, 0, 1}}}},
      {3012,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80},
       {{0x100, {2, 2, 2, 0, 0}}, {0x200, {1, 0, 1, 0, 1}}, {0x1000, {1, 0, 1, 0, 1}}}},
      {3013,
       {0x40, 0x80, 0x200, 0x400, 0x2, 0x2000, 0x20, 0x10, 0x8, 0x1, 0x1000, 0x800, 0x4},
       {{0x100, each(1)}}, 0},
      {3015,
       {0x1, 0x4, 0x10, 0x40, 0x100, 0x400, 0x1000, 0x4000},
       {{0x2, {1, 0, 0, 0, 0}}, {0x800, {1, 0, 0, 0, 0}}, {0x80, {0, 1, 0, 0, 0}}, {0x20000, {0, 1, 0, 0, 0}},
        {0x8, {0, 0, 1, 0, 0}}, {0x2000, {0, 0, 1, 0, 0}}, {0x200, {0, 0, 0, 1, 0}}, {0x8000, {0, 0, 0, 1, 0}},
        {0x20, {0, 0, 0, 0, 1}}, {0x80000, {0, 0, 0, 0, 1}}, {0x10000, {2, 2, 2, 0, 0}},
        {0x40000, {1, 0, 1, 0, 1}}}},
      {3016,
       {0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2},
       {{0x1, each(1)}}, 0},
      {3017, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400}, {{0x800, each(1)}}},
      {3018,
       {0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800},
       {{0x1000, each(1)}, {0x1, {0, 1, 1, 1, 0}}}},
      {3021, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x1000, 0x40, 0x80, 0x200, 0x400}, {{0x800, each(1)}}},
      // Group 4: the kinds of the commonest pays take most stops, so that
      // the top combinations stay rare.
      {4001, {0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100}, {{0x1, each(2)}}, 2},
      // The two-bit symbols stand for both their kinds.
      {4004,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400},
       {{0x800, {2, 0, 2, 0, 2}}, {0x12, {1, 1, 0, 0, 0}}, {0x24, {0, 1, 1, 0, 0}}, {0x48, {0, 0, 1, 1, 0}},
        {0x82, {0, 0, 0, 1, 1}}, {0x84, {1, 0, 0, 0, 1}}, {0x88, {1, 1, 0, 0, 0}}, {0x410, {0, 1, 1, 0, 0}},
        {0x420, {0, 0, 1, 1, 0}}, {0x440, {0, 0, 0, 1, 1}}},
       2},
      // Free-spin strips: 4002's carry no scatter, 4003's do.
      {4002,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400},
       {{0x800, {2, 2, 2, 3, 3}}},
       2},
      {4003,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800},
       {{0x1000, each(1)}},
       2,
       {{0x1000, each(1)}}},
      {4005, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}, {}, 2},
      {5001,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400},
       {{0x800, each(2)}, {0x1000, {2, 0, 2, 0, 2}}, {0x2000, {0, 2, 2, 2, 0}}},
       2},
      {5002,
       {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800},
       {{0x1000, each(1)}, {0x2000, {2, 2, 2, 0, 0}}, {0x4000, {0, 2, 2, 2, 0}}},
       2,
       {},
       true},
      {6007, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}, {}, 2},
      {4006, {0x1, 0x2, 0x8, 0x10, 0x20, 0x40, 0x80}, {{0x4, {2, 2, 2, 1, 1}}}, 2},
  };
  return all;
}

// A small deterministic generator, so that the design does not depend on
// the standard library's distributions.
struct Rng {
  uint64_t state;
  uint64_t next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  // A value of the machines' generator: 1 .. 2^31 - 2.
  uint32_t machineRandom() { return 1 + static_cast<uint32_t>(next() % 0x7FFFFFFEull); }
};

using Reels = std::array<std::vector<uint32_t>, kReels>;

// ---------------------------------------------------------------------------
// Counts and placement

// The symbol that pays nothing and triggers nothing: the designer's filler.
constexpr uint32_t kFiller = 0x100000;

std::vector<int> kindCounts(int stops, int kinds, double s) {
  std::vector<double> raw(kinds);
  double sum = 0;
  for (int i = 0; i < kinds; ++i) sum += raw[i] = std::pow(i + 1.0, s);
  int spare = stops - kinds;  // one stop each first
  if (spare < 0) fail("a reel is too short for its kinds");
  std::vector<int> counts(kinds, 1);
  std::vector<std::pair<double, int>> rest;
  int given = 0;
  for (int i = 0; i < kinds; ++i) {
    double share = spare * raw[i] / sum;
    counts[i] += static_cast<int>(share);
    given += static_cast<int>(share);
    rest.push_back({share - std::floor(share), i});
  }
  std::stable_sort(rest.begin(), rest.end(), [](auto a, auto b) { return a.first > b.first; });
  for (int i = 0; i < spare - given; ++i) ++counts[rest[i].second];
  return counts;
}

// Lays the symbols out so that, where the counts allow, no symbol stands
// within two stops of itself (one window never shows it twice).
std::vector<uint32_t> layOut(std::map<uint32_t, int> left, int length, Rng& rng) {
  std::vector<uint32_t> reel;
  for (int stop = 0; stop < length; ++stop) {
    auto near = [&](uint32_t symbol) {
      int n = static_cast<int>(reel.size());
      bool before = (n >= 1 && reel[n - 1] == symbol) || (n >= 2 && reel[n - 2] == symbol);
      // The last stops also neighbour the first ones.
      bool after = (stop >= length - 2 && !reel.empty() && reel[0] == symbol) ||
                   (stop == length - 1 && reel.size() > 1 && reel[1] == symbol);
      return before || after;
    };
    uint32_t best = 0;
    int bestLeft = std::numeric_limits<int>::min();
    uint32_t tie = 0;
    for (const auto& [symbol, count] : left) {
      if (count == 0) continue;
      int score = count * 4 + (near(symbol) ? -1000 : 0);
      if (score > bestLeft || (score == bestLeft && rng.below(++tie + 1) == 0)) {
        if (score > bestLeft) tie = 0;
        best = symbol, bestLeft = score;
      }
    }
    reel.push_back(best);
    --left[best];
  }
  return reel;
}

// The reels with `fillers` stops taken from the paying kinds: one stop at a
// time, reel after reel, from the kind that has most stops on that reel, so
// that the return falls in small steps as the count grows.
Reels designReels(const Recipe& recipe, const VideoModelEntry& m, int fillers, double spread) {
  std::array<std::map<uint32_t, int>, kReels> counts;
  for (int r = 0; r < m.reels; ++r) {
    int lineStops = m.lengths[r];
    for (const Fixed& f : recipe.fixed)
      if (f.perReel[r]) counts[r][f.symbol] += f.perReel[r], lineStops -= f.perReel[r];
    std::vector<int> kinds = kindCounts(lineStops, static_cast<int>(recipe.kinds.size()), spread);
    for (size_t i = 0; i < kinds.size(); ++i) counts[r][recipe.kinds[i]] += kinds[i];
  }
  // A reel that has no stop left to give is passed over.
  for (int i = 0, given = 0, idle = 0; given < fillers && idle < m.reels; ++i) {
    auto& reel = counts[i % m.reels];
    // The commoner half of the kinds gives up stops first: small steps.
    uint32_t most = 0;
    size_t kinds = recipe.kinds.size();
    for (size_t from : {kinds / 2, size_t{0}}) {
      for (size_t i = from; i < kinds; ++i)
        if (most == 0 || reel[recipe.kinds[i]] >= reel[most]) most = recipe.kinds[i];
      if (reel[most] > 1) break;
    }
    if (reel[most] <= 1) {
      ++idle;
      continue;
    }
    idle = 0;
    ++given;
    --reel[most];
    ++reel[kFiller];
  }
  Reels reels;
  Rng rng{m.id * 7919ull};
  for (int r = 0; r < m.reels; ++r) reels[r] = layOut(counts[r], m.lengths[r], rng);
  return reels;
}

// ---------------------------------------------------------------------------
// Exact return of one line

// The pay per credit of every combination of the reels' symbol kinds on one
// line, in the order exactLinePay weighs them. The pay of a combination
// depends on its symbols alone, and a search weighs the same kinds at many
// different weights: each set of kinds is paid once.
class CombinationPays {
 public:
  CombinationPays(const VideoModelEntry& m, int line) : m_(m), line_(line) {}

  const std::vector<uint32_t>& of(const Reels& kinds) {
    auto [at, added] = pays_.try_emplace(kinds);
    if (added) at->second = payEach(kinds);
    return at->second;
  }

 private:
  std::vector<uint32_t> payEach(const Reels& kinds) const {
    std::vector<uint32_t> pays;
    LineSymbols s{};
    for (uint32_t a : kinds[0]) {
      s.onReel[0] = a;
      for (uint32_t b : kinds[1]) {
        s.onReel[1] = b;
        for (uint32_t c : kinds[2]) {
          s.onReel[2] = c;
          for (uint32_t d : kinds[3]) {
            s.onReel[3] = d;
            for (uint32_t e : kinds[4]) {
              s.onReel[4] = e;
              pays.push_back(m_.linePay(s, line_));
            }
          }
        }
      }
    }
    return pays;
  }

  const VideoModelEntry& m_;
  int line_;
  std::map<Reels, std::vector<uint32_t>> pays_;
};

// The expected pay per credit of the line `pays` is kept for: every
// combination of the reels' symbols, each weighted by its stops.
double exactLinePay(const VideoModelEntry& m, const Reels& reels, CombinationPays& pays) {
  std::array<std::vector<std::pair<uint32_t, double>>, kReels> kinds;
  Reels symbols;
  for (int r = 0; r < m.reels; ++r) {
    std::map<uint32_t, int> counts;
    for (uint32_t symbol : reels[r]) ++counts[symbol];
    for (const auto& [symbol, count] : counts) kinds[r].push_back({symbol, double(count) / reels[r].size()});
  }
  if (m.reels < kReels) kinds[kReels - 1] = {{0, 1.0}};
  for (int r = 0; r < kReels; ++r)
    for (const auto& kind : kinds[r]) symbols[r].push_back(kind.first);
  auto pay = pays.of(symbols).begin();
  double sum = 0;
  for (const auto& [a, pa] : kinds[0]) {
    for (const auto& [b, pb] : kinds[1]) {
      for (const auto& [c, pc] : kinds[2]) {
        for (const auto& [d, pd] : kinds[3]) {
          double p4 = pa * pb * pc * pd;
          for (const auto& [e, pe] : kinds[4]) {
            if (*pay) sum += p4 * pe * *pay;
            ++pay;
          }
        }
      }
    }
  }
  return sum;
}

// The lines' return per credit bet with `lines` lines played: every line
// but the last of the set pays alike.
double lineReturn(const VideoModelEntry& m, double firstLine, double lastLine, int lines) {
  int count = lineCountOf(m);
  return (lines == count ? firstLine * (lines - 1) + lastLine : firstLine * lines) / lines;
}

// ---------------------------------------------------------------------------
// Simulated features

struct ReelTable {
  std::vector<ReelStop> stops;
  std::vector<ReelStop> freeStops;  // the free-spin strips, shaped as stops; empty for none
  std::array<uint32_t, kReels> lengths{};
  uint32_t stride = 0;
};

std::vector<ReelStop> stopsOf(const VideoModelEntry& m, const Reels& reels, uint32_t stride) {
  std::vector<ReelStop> stops(stride * m.reels, ReelStop{0, 0, 0});
  for (int r = 0; r < m.reels; ++r)
    for (size_t i = 0; i < reels[r].size(); ++i)
      stops[r * stride + i] = ReelStop{reels[r][i], 1, static_cast<uint16_t>(i + 1)};
  return stops;
}

ReelTable tableOf(const VideoModelEntry& m, const Reels& reels, const Reels& freeReels) {
  ReelTable t;
  t.stride = stripStrideOf(m);
  for (int r = 0; r < m.reels; ++r) t.lengths[r] = static_cast<uint32_t>(reels[r].size());
  t.stops = stopsOf(m, reels, t.stride);
  if (!freeReels[0].empty()) t.freeStops = stopsOf(m, freeReels, t.stride);
  return t;
}

struct Sample {
  double n = 0, feature = 0, featureSq = 0, extra = 0, extraSq = 0, hits = 0;
};

// A record's window, on the free-spin strips when freeSpin is set.
void drawRecord(const VideoModelEntry& m, const ReelTable& t, Rng& rng, Window& window, Randoms& randoms,
                bool freeSpin = false) {
  int16_t stops[kReels] = {};
  for (int r = 0; r < m.reels; ++r) stops[r] = static_cast<int16_t>(rng.below(t.lengths[r]));
  const ReelStop* strips = freeSpin ? t.freeStops.data() : t.stops.data();
  window = windowOf(strips, t.stride, t.lengths.data(), stops, m.reels);
  for (uint32_t& v : randoms.values) v = rng.machineRandom();
}

// Plays `plays` records at `lines` lines and `bet` credits a line; the best
// choice where the client chooses. The feature part is the win per credit
// beyond the lines' one-credit pay (at a larger bet it holds what the coin
// columns and the bet's own features add); free spins are counted as the
// share of spins they add.
Sample simulate(const VideoModelEntry& m, const ReelTable& t, int lines, long plays, uint64_t seed, uint32_t bet = 1) {
  Sample out;
  Rng rng{seed};
  std::span<const uint32_t> choices = meaningfulChoices(m);
  static constexpr uint32_t kNoChoice[] = {0};
  if (choices.empty()) choices = kNoChoice;
  Window window{};
  Randoms randoms{};
  for (long i = 0; i < plays; ++i) {
    drawRecord(m, t, rng, window, randoms);
    EvaluationContext best{};
    for (uint32_t choice : choices) {
      EvaluationContext c{};
      c.betPerLine = bet;
      c.linesPlayed = static_cast<uint32_t>(lines);
      c.reelChoice = c.requestBonus = choice;
      m.evaluate(window, randoms, c);
      if (&choice == choices.data() || c.totalWin > best.totalWin) best = c;
    }
    EvaluationContext& c = best;
    double lineSum = 0;
    for (int n = 0; n < lines; ++n)
      lineSum += bet == 1 ? c.lineWins[n] : m.linePay(lineSymbols(window, lineSet(m.lines)[n]), n);
    double feature = double(c.totalWin) / bet - lineSum;
    out.hits += c.totalWin > 0 ? 1 : 0;
    double extra = 0;
    if (m.extra == ExtraSpins::respins || m.extra == ExtraSpins::onFreeStrips) {
      feature += double(playExtraSpins(m, window, c, [&](Window& w, Randoms& rs) {
                   drawRecord(m, t, rng, w, rs, m.extra == ExtraSpins::onFreeStrips);
                   return true;
                 })) / bet;
    } else {
      ExtraSpinRun run = extraSpinRun(m, c);
      extra = double(run.spins) * run.multiplier;
    }
    feature /= lines;
    out.feature += feature;
    out.featureSq += feature * feature;
    out.extra += extra;
    out.extraSq += extra * extra;
  }
  out.n = double(plays);
  return out;
}

struct Figure {
  double ret = 0, hit = 0, halfWidth = 0;
};

Figure figureOf(double lines, const Sample& s) {
  double feature = s.feature / s.n;
  double extra = s.extra / s.n;
  double featureVar = std::max(0.0, s.featureSq / s.n - feature * feature);
  double extraVar = std::max(0.0, s.extraSq / s.n - extra * extra);
  Figure f;
  f.ret = (lines + feature) * (1 + extra);
  f.hit = s.hits / s.n;
  f.halfWidth = 2.576 * (std::sqrt(featureVar / s.n) * (1 + extra) + (lines + feature) * std::sqrt(extraVar / s.n));
  return f;
}

// ---------------------------------------------------------------------------
// Design

struct Design {
  Reels reels;
  Reels freeReels;  // empty for a model without free-spin strips
  double firstLine = 0, lastLine = 0;
};

// The spread and the filler count whose lines pay nearest the target: the
// kinds spread more evenly until the reels without filler pay enough; then
// the filler count that meets the target.
std::pair<double, int> fillersFor(const Recipe& recipe, const VideoModelEntry& m, double lineTarget,
                                  CombinationPays& firstLine) {
  double spread = recipe.spread;
  while (spread > -3 && exactLinePay(m, designReels(recipe, m, 0, spread), firstLine) < lineTarget) spread -= 0.5;
  int lo = 0, hi = 0;
  for (int r = 0; r < m.reels; ++r) hi += m.lengths[r];
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    double pay = exactLinePay(m, designReels(recipe, m, mid, spread), firstLine);
    (pay > lineTarget ? lo : hi) = mid;
  }
  double low = exactLinePay(m, designReels(recipe, m, lo, spread), firstLine);
  double high = exactLinePay(m, designReels(recipe, m, hi, spread), firstLine);
  return {spread, std::fabs(low - lineTarget) < std::fabs(high - lineTarget) ? lo : hi};
}

// Without a filler: the spread between the rarest kinds weighing most
// (-3, the lines pay far too much) and the recipe's own, found by
// bisection, whose lines pay nearest the target.
double spreadFor(const Recipe& recipe, const VideoModelEntry& m, double lineTarget, CombinationPays& firstLine) {
  auto pay = [&](double spread) { return exactLinePay(m, designReels(recipe, m, 0, spread), firstLine); };
  double lo = -3, hi = recipe.spread;
  if (pay(lo) < lineTarget || pay(hi) > lineTarget)
    fail("the kinds of video model " + std::to_string(m.id) + " cannot meet its lines' target without a filler");
  for (int step = 0; step < 30; ++step) {
    double mid = (lo + hi) / 2;
    (pay(mid) > lineTarget ? lo : hi) = mid;
  }
  return std::fabs(pay(lo) - lineTarget) < std::fabs(pay(hi) - lineTarget) ? lo : hi;
}

Design designModel(const Recipe& recipe, const VideoModelEntry& m) {
  double lineTarget = 0.75;
  Design d;
  Design best;
  double bestMiss = 1e9;
  CombinationPays firstLine(m, 0);
  for (int round = 0; round < 4; ++round) {
    auto [spread, fillers] = recipe.statedOnly ? std::pair{spreadFor(recipe, m, lineTarget, firstLine), 0}
                                               : fillersFor(recipe, m, lineTarget, firstLine);
    d.reels = designReels(recipe, m, fillers, spread);
    if (m.extra == ExtraSpins::onFreeStrips) {
      Recipe free = recipe;
      free.fixed = recipe.freeFixed;
      d.freeReels = designReels(free, m, fillers, spread);
    }
    d.firstLine = exactLinePay(m, d.reels, firstLine);
    Sample s = simulate(m, tableOf(m, d.reels, d.freeReels), lineCountOf(m), 100000, m.id);
    Figure f = figureOf(d.firstLine, s);
    std::printf("video %u round %d: lines %.4f, all %.4f\n", m.id, round, d.firstLine, f.ret);
    // The features' figure is a short simulation: keep the round nearest
    // the target and move the lines' target by part of the miss only.
    if (std::fabs(f.ret - kTarget) < bestMiss) best = d, bestMiss = std::fabs(f.ret - kTarget);
    if (bestMiss < 0.01) break;
    lineTarget = std::max(0.05, d.firstLine + 0.8 * (kTarget - f.ret) / (1 + s.extra / s.n));
  }
  CombinationPays lastLine(m, lineCountOf(m) - 1);
  best.lastLine = exactLinePay(m, best.reels, lastLine);
  return best;
}

// The forced-outcome category of a line pay per credit.
int payCategoryOf(uint32_t pay) { return pay >= 50 ? 2 : pay >= 10 ? 3 : 4; }

// ---------------------------------------------------------------------------
// Presets: row 0 the top combination; then 33 rows each of categories 2, 3
// and 4, judged by the centre line's pay per credit.

// The forced stop of a reel is the first stop from a random start whose
// symbol meets the row's mask, so a row of two-bit symbols (or of kinds
// that two-bit symbols carry) can show any reel symbol that meets it: every
// such line must land the row's category.
bool everyLandingKeeps(const VideoModelEntry& m, const Reels& reels, const std::vector<uint32_t>& row, int category) {
  std::array<std::vector<uint32_t>, kReels> shown;
  for (int r = 0; r < m.reels; ++r) {
    for (uint32_t symbol : reels[r])
      if ((symbol & row[r]) && std::find(shown[r].begin(), shown[r].end(), symbol) == shown[r].end())
        shown[r].push_back(symbol);
  }
  for (int r = m.reels; r < kReels; ++r) shown[r] = {0};
  LineSymbols s{};
  std::function<bool(int)> each = [&](int r) {
    if (r == kReels) return payCategoryOf(m.linePay(s, 0)) == category;
    for (uint32_t symbol : shown[r]) {
      s.onReel[r] = symbol;
      if (!each(r + 1)) return false;
    }
    return true;
  };
  return each(0);
}

std::vector<uint32_t> designPresets(const Recipe& recipe, const VideoModelEntry& m, const Reels& reels) {
  std::vector<uint32_t> rows(m.top.begin(), m.top.begin() + m.reels);
  Rng rng{m.id * 31337ull};
  auto onReel = [&](int r, uint32_t mask) {
    return std::any_of(reels[r].begin(), reels[r].end(), [&](uint32_t symbol) { return (symbol & mask) != 0; });
  };
  for (int r = 0; r < m.reels; ++r)
    if (!onReel(r, m.top[r] & 0x1FFFFFFF)) fail("the top combination of " + std::to_string(m.id) + " is not on its reels");
  for (int category = 2; category <= 4; ++category) {
    std::vector<std::vector<uint32_t>> found;
    for (long attempt = 0; attempt < 2000000 && found.size() < 33; ++attempt) {
      uint32_t kind = recipe.kinds[rng.below(static_cast<uint32_t>(recipe.kinds.size()))];
      int run = category == 4 ? 0 : 3 + static_cast<int>(rng.below(3));
      LineSymbols s{};
      std::vector<uint32_t> row;
      for (int r = 0; r < m.reels; ++r) {
        uint32_t symbol = r < run && onReel(r, kind) ? kind : reels[r][rng.below(static_cast<uint32_t>(reels[r].size()))];
        s.onReel[r] = symbol;
        row.push_back(symbol);
      }
      if (payCategoryOf(m.linePay(s, 0)) != category || !everyLandingKeeps(m, reels, row, category)) continue;
      if (std::find(found.begin(), found.end(), row) == found.end() || attempt > 100000) found.push_back(row);
    }
    if (found.size() < 33) fail("no rows of category " + std::to_string(category) + " for " + std::to_string(m.id));
    for (const auto& row : found) rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Output

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

void writeStrips(FILE* f, const char* name, const VideoModelEntry& m, const Reels& reels) {
  uint32_t stride = stripStrideOf(m);
  std::fprintf(f, "const ReelStop %s%u[%u] = {\n", name, m.id, stride * m.reels);
  for (int r = 0; r < m.reels; ++r) {
    for (uint32_t i = 0; i < stride; ++i) {
      bool used = i < reels[r].size();
      std::fprintf(f, "    {%s, %d, %u},\n", used ? hex(reels[r][i]).c_str() : "0", used ? 1 : 0, used ? i + 1 : 0);
    }
  }
}

void writeData(const std::string& path, const std::map<uint32_t, Design>& designs,
               const std::map<uint32_t, std::vector<uint32_t>>& presets) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("cannot write " + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from the recipes in tools/reelgen/videoDesign.cpp: change\n"
               "// those and run the generator again (the regenerate_reels target) rather than\n"
               "// editing these tables.\n\n"
               "#include \"videoData.h\"\n\nnamespace reelhostNS::video {\n\nnamespace {\n\n");
  for (const auto& [id, d] : designs) {
    const VideoModelEntry& m = *findVideoModel(id);
    uint32_t stride = stripStrideOf(m);
    std::fprintf(f, "// symbol bits, weight, cumulative weight; reel after reel, %u entries apart\n", stride);
    writeStrips(f, "kStrips", m, d.reels);
    if (!d.freeReels[0].empty()) {
      std::fprintf(f, "};\n// the free-spin strips\n");
      writeStrips(f, "kFreeStrips", m, d.freeReels);
    }
    std::fprintf(f, "};\nconst uint32_t kLengths%u[%d] = {", id, m.reels);
    for (int r = 0; r < m.reels; ++r) std::fprintf(f, "%s%zu", r ? ", " : "", d.reels[r].size());
    std::fprintf(f, "};\nconst uint32_t kPresets%u[%zu] = {\n", id, presets.at(id).size());
    const auto& rows = presets.at(id);
    for (size_t i = 0; i < rows.size(); i += m.reels) {
      std::fprintf(f, "   ");
      for (int r = 0; r < m.reels; ++r) std::fprintf(f, " %s,", hex(rows[i + r]).c_str());
      std::fprintf(f, "  // %zu\n", i / m.reels);
    }
    std::fprintf(f, "};\n\n");
  }
  std::fprintf(f, "}  // namespace\n\nconst VideoData kVideoData[] = {\n");
  for (const auto& [id, d] : designs) {
    std::string free = d.freeReels[0].empty() ? "" : ", kFreeStrips" + std::to_string(id);
    std::fprintf(f, "    {%u, kStrips%u, kLengths%u, kPresets%u%s},\n", id, id, id, id, free.c_str());
  }
  std::fprintf(f,
               "};\nconst int kVideoDataCount = %zu;\n\n"
               "const VideoData* findVideoData(uint32_t id) {\n"
               "  for (const VideoData& d : kVideoData)\n"
               "    if (d.id == id) return &d;\n"
               "  return nullptr;\n"
               "}\n\n}  // namespace reelhostNS::video\n",
               designs.size());
  std::fclose(f);
}

constexpr const char* kReturnsHeader = "video model  lines  return   hit rate  99% interval  plays\n";
// The models whose returns differ by the bet per line, at their larger bets.
constexpr const char* kBetReturnsHeader =
    "video model at a larger bet per line  lines  bet  return   hit rate  99% interval  plays\n";

struct Recorded {
  double ret, hit, halfWidth;
  long plays;
};

using RecordKey = std::tuple<uint32_t, int, uint32_t>;  // model, lines, bet per line

std::map<RecordKey, Recorded> parseRecorded(const std::string& text) {
  std::map<RecordKey, Recorded> rows;
  for (bool withBet : {false, true}) {
    std::string header = withBet ? kBetReturnsHeader : kReturnsHeader;
    size_t at = text.find(header);
    if (at == std::string::npos) continue;
    std::istringstream in(text.substr(at + header.size()));
    uint32_t id, bet = 1;
    int lines;
    Recorded r;
    char sign;
    while (in >> id >> lines && (!withBet || in >> bet) && in >> r.ret >> r.hit >> sign >> r.halfWidth >> r.plays)
      rows[{id, lines, bet}] = r;
  }
  return rows;
}

std::string rowText(uint32_t id, int lines, uint32_t bet, const Figure& f, long plays) {
  char buf[160];
  if (bet == 1)
    std::snprintf(buf, sizeof buf, "%5u  %5d  %.4f   %.4f    +%.4f      %ld\n", id, lines, f.ret, f.hit, f.halfWidth,
                  plays);
  else
    std::snprintf(buf, sizeof buf, "%5u  %5d  %3u  %.4f   %.4f    +%.4f      %ld\n", id, lines, bet, f.ret, f.hit,
                  f.halfWidth, plays);
  return buf;
}

std::string modelName(uint32_t id, int lines, uint32_t bet) {
  std::string name = "video model " + std::to_string(id) + " at " + std::to_string(lines) + " lines";
  return bet == 1 ? name : name + " and " + std::to_string(bet) + " credits a line";
}

struct LongRun {
  Figure figure;
  long plays;
};

// Blocks of a million plays until the 99 % interval is narrow enough.
LongRun longRun(const VideoModelEntry& m, const ReelTable& t, double exact, int lines, uint32_t bet) {
  Sample total;
  long plays = 0;
  Figure f;
  for (uint64_t block = 0; plays < kMostPlays; ++block) {
    uint64_t seed = m.id * 1000003ull + uint64_t(lines) * 7777ull + block + (bet - 1) * 104729ull;
    Sample s = simulate(m, t, lines, 1000000, seed, bet);
    total.n += s.n, total.feature += s.feature, total.featureSq += s.featureSq;
    total.extra += s.extra, total.extraSq += s.extraSq, total.hits += s.hits;
    plays += 1000000;
    f = figureOf(exact, total);
    if (f.halfWidth <= kWidestInterval) break;
  }
  return {f, plays};
}

// A shorter seeded run must agree with the recorded figure, which must lie
// in the band. The short run's interval: the long run's spread scaled to the
// short run's plays (a short run sees too few rare bonuses to judge its own
// spread), or its own, whichever is wider. The line counts between one and
// all share their features and lines with the two ends, so a shorter run
// serves them.
std::string recheck(const VideoModelEntry& m, const ReelTable& t, double exact, int lines, uint32_t bet,
                    const Recorded& r) {
  long checkPlays = lines == 1 || lines == lineCountOf(m) ? 100000 : 20000;
  uint64_t seed = m.id * 104729ull + uint64_t(lines) + (bet - 1) * 7919ull;
  Figure f = figureOf(exact, simulate(m, t, lines, checkPlays, seed, bet));
  double shortWidth = std::max(f.halfWidth, r.halfWidth * std::sqrt(double(r.plays) / double(checkPlays)));
  constexpr double kPrintedDigit = 0.00005;  // the recorded figure is rounded to four places
  if (std::fabs(f.ret - r.ret) > shortWidth + r.halfWidth + kPrintedDigit)
    fail(modelName(m.id, lines, bet) + " returns " + std::to_string(f.ret) + ", outside the recorded " +
         std::to_string(r.ret));
  if (r.ret - r.halfWidth < kLowest || r.ret + r.halfWidth > kHighest)
    fail("the recorded return of " + modelName(m.id, lines, bet) + " is outside the band");
  return rowText(m.id, lines, bet, {r.ret, r.hit, r.halfWidth}, r.plays);
}

}  // namespace

std::set<uint32_t> videoModelIds() {
  std::set<uint32_t> ids;
  for (const Recipe& recipe : recipes()) ids.insert(recipe.id);
  return ids;
}

std::string designVideoModels(const std::string& outputFolder, const std::string* checkedInReturns,
                              const std::set<uint32_t>& rerun, const std::string& recordedReturns) {
  std::map<uint32_t, Design> designs;
  std::map<uint32_t, std::vector<uint32_t>> presets;
  for (const Recipe& recipe : recipes()) {
    const VideoModelEntry* m = findVideoModel(recipe.id);
    if (!m) fail("no member entry for video model " + std::to_string(recipe.id));
    designs[recipe.id] = designModel(recipe, *m);
    presets[recipe.id] = designPresets(recipe, *m, designs[recipe.id].reels);
  }
  writeData(outputFolder + "/group23video/videoData.cpp", designs, presets);

  auto recorded = parseRecorded(checkedInReturns ? *checkedInReturns : recordedReturns);
  std::string table = kReturnsHeader;
  std::string betTable;
  for (const auto& entry : designs) {
    // Plain names, not structured bindings: the lambda below captures them.
    const uint32_t id = entry.first;
    const Design& d = entry.second;
    const VideoModelEntry& m = *findVideoModel(id);
    ReelTable t = tableOf(m, d.reels, d.freeReels);
    auto exact = [&](int lines) { return lineReturn(m, d.firstLine, d.lastLine, lines); };
    if (checkedInReturns) {
      for (int lines = 1; lines <= lineCountOf(m); ++lines)
        for (uint32_t bet = 1; bet <= m.distinctBets; ++bet) {
          auto found = recorded.find({id, lines, bet});
          if (found == recorded.end()) fail("no recorded return of " + modelName(id, lines, bet));
          (bet == 1 ? table : betTable) += recheck(m, t, exact(lines), lines, bet, found->second);
        }
      continue;
    }
    // A model not named to run again keeps the rows recorded for it.
    if (!rerun.empty() && !rerun.count(id)) {
      for (int lines = 1; lines <= lineCountOf(m); ++lines)
        for (uint32_t bet = 1; bet <= m.distinctBets; ++bet) {
          auto found = recorded.find({id, lines, bet});
          if (found == recorded.end()) fail("no recorded return of " + modelName(id, lines, bet) + ": run it again");
          const Recorded& r = found->second;
          (bet == 1 ? table : betTable) += rowText(id, lines, bet, {r.ret, r.hit, r.halfWidth}, r.plays);
        }
      continue;
    }
    // The long runs of the line counts and bets are independent: run them side by side.
    std::vector<std::future<LongRun>> runs;
    for (int lines = 1; lines <= lineCountOf(m); ++lines)
      for (uint32_t bet = 1; bet <= m.distinctBets; ++bet)
        runs.push_back(std::async(std::launch::async, longRun, std::cref(m), std::cref(t), exact(lines), lines, bet));
    auto run = runs.begin();
    for (int lines = 1; lines <= lineCountOf(m); ++lines)
      for (uint32_t bet = 1; bet <= m.distinctBets; ++bet) {
        auto [f, plays] = (run++)->get();
        std::printf("%s: %.4f +- %.4f (%ld plays)\n", modelName(id, lines, bet).c_str(), f.ret, f.halfWidth, plays);
        if (f.ret - f.halfWidth < kLowest || f.ret + f.halfWidth > kHighest)
          fail(modelName(id, lines, bet) + " returns " + std::to_string(f.ret) + ", outside the band");
        (bet == 1 ? table : betTable) += rowText(id, lines, bet, f, plays);
      }
  }
  if (!betTable.empty()) table += "\n" + std::string(kBetReturnsHeader) + betTable;
  return table;
}

}  // namespace reelgen
