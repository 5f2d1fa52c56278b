#include "freeSpinsAheadDesign.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <numeric>
#include <sstream>

#include "freeSpinsAheadRules.h"
#include "groupSevenPresets.h"

using namespace reelhostNS;
using namespace reelhostNS::freeSpinsAhead;

namespace reelgen::groupSeven {

namespace {

constexpr double kTarget = 0.935;
constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;
constexpr double kWidestInterval = 0.005;
// Runs per figure: more at few lines, where a run weighs more against the
// bet, at least 40000.
int simulatedRuns(uint32_t lines) { return lines == 1 ? 100000 : std::max(40000, int(100000 / lines)); }
// The shorter runs that re-check the recorded figures between one line and
// all when checking.
constexpr int kCheckRuns = 4000;
constexpr int kSimulatedSpins = 200000;

// Line kinds from the richest (the wild) to the poorest.
const std::vector<uint32_t> kKinds = {0x2, 0x1, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
const std::vector<double> kRich = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};
const std::vector<double> kLean = {0.3, 0.4, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10};

// Specials per reel, evenly spaced (so at least three stops apart: a window
// never shows two, and never the pick symbol with the free-spin scatter).
const std::vector<uint32_t> kBaseSpecials[kReels] = {
    {kPickSymbol, kFreeSpinScatter, kBonusScatter}, {kFreeSpinScatter, kBonusScatter},
    {kPickSymbol, kFreeSpinScatter, kBonusScatter}, {kFreeSpinScatter, kBonusScatter},
    {kPickSymbol, kFreeSpinScatter, kBonusScatter}};
const std::vector<uint32_t> kFreeSpecials[kReels] = {
    {kFreeSpinScatter, kBonusScatter}, {kFreeSpinScatter, kBonusScatter},
    {kFreeSpinScatter, kBonusScatter, kMultiplierSymbol}, {kFreeSpinScatter, kBonusScatter},
    {kFreeSpinScatter, kBonusScatter}};

std::vector<Strip> buildStrips(const std::vector<uint32_t> (&specials)[kReels], const Counts& counts, bool freeSpins) {
  std::vector<Strip> reels;
  for (int r = 0; r < kReels; ++r) {
    Strip strip = placeStrip(static_cast<int>(kReelLengths[r]), specials[r], 1 + 4 * r, kKinds,
                             counts[static_cast<size_t>(r)]);
    if (freeSpins && r == 2) lightenAround(strip, kMultiplierSymbol, 10, 1);
    reels.push_back(strip);
  }
  return reels;
}

Counts countsAt(const std::vector<uint32_t> (&specials)[kReels], double x) {
  Counts counts;
  for (int r = 0; r < kReels; ++r)
    counts.push_back(blendCounts(kRich, kLean, x, static_cast<int>(kReelLengths[r] - specials[r].size())));
  return counts;
}

double baseRowPay(size_t row) { return basePayTable()[row].pay; }

// One line's expected pay per credit on the base strips (every stop weighs
// 1, so every line has the same).
double baseLineReturn(const std::vector<Strip>& reels) {
  std::vector<std::map<uint32_t, double>> dists;
  for (const Strip& s : reels) dists.push_back(rowDistribution(s, 0));
  return lineExpectation(dists, basePayTable(), baseRowPay);
}

// The base spin's features, exactly: a window shows at most one special a
// reel, so each reel is in one of four states.
struct BaseFeatures {
  double pickAndBonus;  // per credit of the total bet
  double trigger;       // the chance of a record starting free spins
};

BaseFeatures baseFeatures(const std::vector<Strip>& reels) {
  const uint32_t states[] = {0, kPickSymbol, kFreeSpinScatter, kBonusScatter};
  double p[kReels][4];
  for (int r = 0; r < kReels; ++r) {
    auto dist = rowDistribution(reels[static_cast<size_t>(r)], 0);
    double shows[4] = {0, 0, 0, 0};
    for (int k = 1; k < 4; ++k) shows[k] = 3 * (dist.count(states[k]) ? dist[states[k]] : 0.0);
    p[r][0] = 1 - shows[1] - shows[2] - shows[3];
    for (int k = 1; k < 4; ++k) p[r][k] = shows[k];
  }
  double meanPick = std::accumulate(kPickTable.begin(), kPickTable.end(), 0.0) / kPickTableSize;
  BaseFeatures f{0, 0};
  for (int code = 0; code < 1024; ++code) {
    double prob = 1;
    int count[4] = {0, 0, 0, 0};
    for (int r = 0; r < kReels; ++r) {
      int state = (code >> (2 * r)) & 3;
      prob *= p[r][state];
      ++count[state];
    }
    if (prob == 0) continue;
    if (count[1] == 3) {
      f.pickAndBonus += prob * meanPick;
      continue;
    }
    const double bonusPays[6] = {0, 0, 0, 2, 20, 80};
    f.pickAndBonus += prob * bonusPays[count[3]];
    if (count[2] >= 3) f.trigger += prob;
  }
  return f;
}

// Draws stops by weight from a group of a reel's stops.
struct StopGroup {
  std::vector<int> stops;
  std::vector<uint32_t> running;  // cumulative weights
  double weight() const { return running.empty() ? 0 : running.back(); }
  int draw(Lcg& rng) const {
    uint32_t r = rng.next(running.back());
    return stops[static_cast<size_t>(std::upper_bound(running.begin(), running.end(), r) - running.begin())];
  }
};

// Each reel's stops split by whether the window shows the free-spin scatter.
struct ReelSampler {
  StopGroup showing, other;
  explicit ReelSampler(const Strip& s) {
    for (int stop = 0; stop < s.length(); ++stop) {
      bool shows = s.at(stop - 1) == kFreeSpinScatter || s.at(stop) == kFreeSpinScatter || s.at(stop + 1) == kFreeSpinScatter;
      StopGroup& g = shows ? showing : other;
      g.stops.push_back(stop);
      g.running.push_back((g.running.empty() ? 0 : g.running.back()) + s.weights[static_cast<size_t>(stop)]);
    }
  }
  double showChance() const { return showing.weight() / (showing.weight() + other.weight()); }
  int draw(Lcg& rng) const {
    uint32_t r = rng.next(static_cast<uint32_t>(showing.weight() + other.weight()));
    return r < showing.weight() ? showing.draw(rng) : other.draw(rng);
  }
};

struct Sampler {
  const std::vector<Strip>& reels;
  std::vector<ReelSampler> bySet;
  // The sets of reels showing the scatter that start free spins, as
  // cumulative chances (drawing a window given that it starts free spins).
  std::vector<std::pair<double, unsigned>> triggering;
  explicit Sampler(const std::vector<Strip>& r) : reels(r) {
    for (const Strip& s : reels) bySet.emplace_back(s);
    double running = 0;
    for (unsigned set = 0; set < 32; ++set) {
      if (std::popcount(set) < 3) continue;
      double p = 1;
      for (int reel = 0; reel < kReels; ++reel) {
        double c = bySet[static_cast<size_t>(reel)].showChance();
        p *= (set >> reel) & 1 ? c : 1 - c;
      }
      running += p;
      triggering.push_back({running, set});
    }
  }
  video::Window window(Lcg& rng) const {
    int stops[kReels];
    for (int r = 0; r < kReels; ++r) stops[r] = bySet[static_cast<size_t>(r)].draw(rng);
    return windowAt(reels, stops, kReels);
  }
  video::Window triggeringWindow(Lcg& rng) const {
    double u = rng.next(1u << 30) / double(1u << 30) * triggering.back().first;
    unsigned set = triggering.back().second;
    for (auto [upTo, s] : triggering)
      if (u < upTo) {
        set = s;
        break;
      }
    int stops[kReels];
    for (int r = 0; r < kReels; ++r) {
      const ReelSampler& reel = bySet[static_cast<size_t>(r)];
      stops[r] = (set >> r) & 1 ? reel.showing.draw(rng) : reel.other.draw(rng);
    }
    return windowAt(reels, stops, kReels);
  }
};

// What a run adds to the triggering spin's win, per credit, over runs
// started by triggering base windows: its mean and spread.
struct RunFigures {
  double mean, spread;
};

RunFigures simulateRuns(const std::vector<Strip>& base, const std::vector<Strip>& freeSpins, uint32_t lines, int runs,
                         uint64_t seed) {
  Lcg rng{seed};
  Bet bet{lines, 1};
  Sampler baseWindows(base), freeWindows(freeSpins);
  double sum = 0, squares = 0;
  for (int run = 0; run < runs; ++run) {
    video::Window start = baseWindows.triggeringWindow(rng);
    SpinResult first = evaluateBaseSpin(start, bet, rng.next(kPickTableSize));
    uint32_t total = first.totalWin;
    uint32_t remaining = kFreeSpinsAwarded;
    for (uint32_t spins = 0; remaining > 0 && spins < kMostFreeSpins; ++spins) {
      SpinResult spin = evaluateFreeSpin(freeWindows.window(rng), bet);
      total = compoundRunWin(total, spin.totalWin, spin.multiplier);
      remaining = remaining + spin.featureCount - 1;
    }
    double extra = (double(total) - first.totalWin) / lines;
    sum += extra;
    squares += extra * extra;
  }
  double mean = sum / runs;
  return {mean, std::sqrt(squares / runs - mean * mean)};
}

// The share of plays that win anything at each line count (index n - 1 for
// n lines), from seeded windows: a play hits when one of its first n lines
// pays, or its pick or scatters pay, or it starts free spins.
std::array<double, kLines> hitRates(const std::vector<Strip>& base) {
  Lcg rng{0x7002u * 3};
  Sampler windows(base);
  video::LinePayTable table{basePayTable(), 0};
  std::array<int, kLines + 1> firstHitLine{};  // index kLines: no line, no feature
  int featureHits = 0;
  for (int i = 0; i < kSimulatedSpins; ++i) {
    video::Window w = windows.window(rng);
    SpinResult oneLine = evaluateBaseSpin(w, Bet{1, 1}, rng.next(kPickTableSize));
    if (oneLine.totalWin > oneLine.lineWin || startsFreeSpins(w)) {
      ++featureHits;
      continue;
    }
    int first = 0;
    while (first < kLines && video::scanPayTable(table, video::lineSymbols(w, kPaylines[first]), kReels).pay == 0) ++first;
    ++firstHitLine[static_cast<size_t>(first)];
  }
  std::array<double, kLines> rates{};
  int hits = featureHits;
  for (int n = 1; n <= kLines; ++n) {
    hits += firstHitLine[static_cast<size_t>(n - 1)];
    rates[static_cast<size_t>(n - 1)] = double(hits) / kSimulatedSpins;
  }
  return rates;
}

// A recorded row of the return table: " 7002  lines  return  hit  +-interval  runs".
struct RecordedRun {
  double ret = 0, interval = 0;
  int runs = 0;
};

std::map<uint32_t, RecordedRun> recordedRuns(const std::string& table) {
  std::map<uint32_t, RecordedRun> rows;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    unsigned model = 0, lines = 0;
    double hit = 0;
    RecordedRun r;
    if (std::sscanf(line.c_str(), " %u %u %lf %lf +-%lf %d", &model, &lines, &r.ret, &hit, &r.interval, &r.runs) == 6 &&
        model == kMachineId)
      rows[lines] = r;
  }
  return rows;
}

Masks designPresets(const std::vector<Strip>& base) {
  // A preset row never starts free spins: forced records stay base records.
  WindowWin win = [](const video::Window& w) {
    return startsFreeSpins(w) ? -1.0 : double(evaluateBaseSpin(w, Bet{1, 1}, 0).totalWin);
  };
  const Masks fiveWilds = {kWild, kWild, kWild, kWild, kWild};
  return presetRows({0x1, 0x1, 0x1, 0x1, 0x1}, {fiveWilds},
                    rowCandidates(basePayTable(), kReels, kKinds, kWild, 0xFFFFFFFF), {base}, 10000, win, "7002");
}

void checkSpacing(const std::vector<Strip>& reels, bool freeSpins) {
  for (int r = 0; r < kReels; ++r) {
    const Strip& s = reels[static_cast<size_t>(r)];
    if (!spaced(s, kSpecialSymbols, 3, false)) fail("7002: two special symbols within three stops");
    for (uint32_t symbol : s.symbols) {
      if (symbol == kPickSymbol && (freeSpins || r % 2 == 1)) fail("7002: a pick symbol off base reels 0, 2, 4");
      if (symbol == kMultiplierSymbol && (!freeSpins || r != 2)) fail("7002: a multiplier off free-spin reel 2");
    }
  }
  if (freeSpins && reels[2].totalWeight() != 333) fail("7002: free-spin reel 2 does not weigh 333");
}

}  // namespace

FreeSpinsAheadDesign designFreeSpinsAhead(const std::string& checkedIn) {
  FreeSpinsAheadDesign d;
  d.freeSpins = buildStrips(kFreeSpecials, countsAt(kFreeSpecials, 1), true);
  // The runs' share, estimated on the leanest base strips, sets the lines'
  // target; the figures below are then made on the final strips.
  std::vector<Strip> lean = buildStrips(kBaseSpecials, countsAt(kBaseSpecials, 1), false);
  double runShare =
      baseFeatures(lean).trigger * simulateRuns(lean, d.freeSpins, kLines, simulatedRuns(kLines), 0x7002u + kLines).mean;
  double featureShare = baseFeatures(lean).pickAndBonus;
  double lineTarget = kTarget - runShare - featureShare;
  auto lineReturnOf = [&](const Counts& c) { return baseLineReturn(buildStrips(kBaseSpecials, c, false)); };
  // The blend nearest the target first, then single stops.
  Counts start;
  double startGap = 1e9;
  for (int step = 0; step <= 10; ++step) {
    Counts c = countsAt(kBaseSpecials, step / 10.0);
    double gap = std::fabs(lineReturnOf(c) - lineTarget);
    if (gap < startGap) startGap = gap, start = c;
  }
  Counts counts = tuneCounts(start, lineReturnOf, lineTarget);
  d.base = buildStrips(kBaseSpecials, counts, false);
  checkSpacing(d.base, false);
  checkSpacing(d.freeSpins, true);

  double lineReturn = baseLineReturn(d.base);
  BaseFeatures features = baseFeatures(d.base);
  std::array<double, kLines> hits = hitRates(d.base);
  auto returnOf = [&](const RunFigures& runs) { return lineReturn + features.pickAndBonus + features.trigger * runs.mean; };
  auto intervalOf = [&](const RunFigures& runs, int count) {
    return 2.576 * features.trigger * runs.spread / std::sqrt(double(count));
  };
  auto seedOf = [](uint32_t lines) { return uint64_t(0x7002u + lines); };
  // One line and all are simulated in full whenever the design runs; the
  // line counts between them in full when designing, and by shorter runs
  // against their recorded figures when checking.
  std::map<uint32_t, RecordedRun> recorded = recordedRuns(checkedIn);
  std::map<uint32_t, std::future<RunFigures>> fullRuns;
  for (uint32_t lines = 1; lines <= kLines; ++lines) {
    bool full = checkedIn.empty() || lines == 1 || lines == kLines;
    if (full)
      fullRuns[lines] = std::async(std::launch::async, simulateRuns, std::cref(d.base), std::cref(d.freeSpins), lines,
                                   simulatedRuns(lines), seedOf(lines));
  }
  char buf[160];
  for (uint32_t lines = 1; lines <= kLines; ++lines) {
    double hit = hits[lines - 1];
    RecordedRun row;
    if (fullRuns.count(lines)) {
      RunFigures runs = fullRuns[lines].get();
      row = {returnOf(runs), intervalOf(runs, simulatedRuns(lines)), simulatedRuns(lines)};
      std::printf("7002 at %u lines: return %.4f +-%.4f, hit rate %.4f (lines %.4f, features %.4f, runs %.4f)\n", lines,
                  row.ret, row.interval, hit, lineReturn, features.pickAndBonus, features.trigger * runs.mean);
    } else {
      auto found = recorded.find(lines);
      if (found == recorded.end()) fail("7002: no recorded return at " + std::to_string(lines) + " lines");
      row = found->second;
      RunFigures runs = simulateRuns(d.base, d.freeSpins, lines, kCheckRuns, seedOf(lines) * 104729u);
      // The short run's own interval, or the recorded one scaled to its
      // runs, whichever is wider.
      double shortWidth =
          std::max(intervalOf(runs, kCheckRuns), row.interval * std::sqrt(double(row.runs) / kCheckRuns));
      if (std::fabs(returnOf(runs) - row.ret) > shortWidth + row.interval)
        fail("7002 at " + std::to_string(lines) + " lines returns " + std::to_string(returnOf(runs)) +
             ", outside the recorded " + std::to_string(row.ret));
    }
    if (row.ret - row.interval < kLowest || row.ret + row.interval > kHighest) fail("7002: a return left the band");
    if (row.interval > kWidestInterval) fail("7002: the return's interval is wider than 0.005");
    std::snprintf(buf, sizeof buf, " 7002    %2u  %.4f   %.4f    +-%.4f    %d\n", lines, row.ret, hit, row.interval,
                  row.runs);
    d.returnRows += buf;
  }
  d.presets = designPresets(d.base);
  return d;
}

}  // namespace reelgen::groupSeven
