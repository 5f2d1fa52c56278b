#include "videoStripDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace reelgen {

namespace {

constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;
constexpr double kWidestInterval = 0.005;

// The stops of each symbol on a reel with `empty` filler stops: the
// profile's counts, trimmed from the most plentiful symbols or grown on them
// until the paying stops fit, so that the rare symbols keep their counts.
// Empty when they cannot fit.
std::vector<std::pair<uint32_t, int>> countsFor(std::span<const SymbolStops> symbols, uint32_t filler, int reel,
                                                int length, int empty) {
  std::vector<std::pair<uint32_t, int>> counts;
  int used = 0;
  for (const SymbolStops& s : symbols) {
    counts.push_back({s.symbol, s.stops[reel]});
    used += s.stops[reel];
  }
  int paying = length - empty;
  auto most = [&](bool withRoomToTrim) {
    size_t best = counts.size();
    for (size_t i = 0; i < counts.size(); ++i) {
      if (counts[i].second == 0 || (withRoomToTrim && counts[i].second == 1)) continue;
      if (best == counts.size() || counts[i].second >= counts[best].second) best = i;
    }
    return best;
  };
  while (used > paying) {
    size_t i = most(true);
    if (i == counts.size()) return {};
    --counts[i].second;
    --used;
  }
  while (used < paying) {
    // Grows the least plentiful of the common symbols (two stops or more).
    size_t best = counts.size();
    for (size_t i = 0; i < counts.size(); ++i)
      if (symbols[i].stops[reel] >= 2 && (best == counts.size() || counts[i].second < counts[best].second))
        best = i;
    if (best == counts.size()) best = most(false);
    ++counts[best].second;
    ++used;
  }
  counts.push_back({filler, empty});
  return counts;
}

}  // namespace

[[noreturn]] void failDesign(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

// Spreads every symbol evenly around the reel: symbol s's k-th stop is due
// at (k + phase) / count of the way round, and the stops are taken in the
// order they fall due.
std::vector<ReelStop> placeStrips(const StripShape& shape, std::span<const SymbolStops> symbols, uint32_t filler,
                                  int knob) {
  return placeStrips(shape, symbols, std::vector<uint32_t>(size_t(shape.reels), filler), knob);
}

std::vector<ReelStop> placeStrips(const StripShape& shape, std::span<const SymbolStops> symbols,
                                  std::span<const uint32_t> fillerByReel, int knob) {
  std::vector<ReelStop> strips(size_t(shape.reels) * shape.stride, ReelStop{0, 0, 0});
  Lcg lcg{shape.id * 2654435761u};
  for (int reel = 0; reel < shape.reels; ++reel) {
    int length = shape.lengths[reel];
    int empty = knob / shape.reels + (shape.reels - 1 - reel < knob % shape.reels ? 1 : 0);
    std::vector<std::pair<uint32_t, int>> counts = countsFor(symbols, fillerByReel[size_t(reel)], reel, length, empty);
    if (counts.empty()) return {};
    std::vector<std::pair<double, uint32_t>> due;
    for (auto [symbol, count] : counts) {
      double phase = lcg.unit();
      for (int k = 0; k < count; ++k) due.push_back({(k + phase) / count, symbol});
    }
    std::stable_sort(due.begin(), due.end());
    for (int s = 0; s < length; ++s) strips[reel * shape.stride + s] = ReelStop{due[s].second, 1, 0};
  }
  return strips;
}

std::vector<ReelStop> designStrips(const StripShape& shape, std::span<const SymbolStops> symbols, uint32_t filler,
                                   const std::function<double(const std::vector<ReelStop>&)>& quickReturn,
                                   int* chosenKnob) {
  return designStrips(shape, symbols, std::vector<uint32_t>(size_t(shape.reels), filler), quickReturn, chosenKnob);
}

std::vector<ReelStop> designStrips(const StripShape& shape, std::span<const SymbolStops> symbols,
                                   std::span<const uint32_t> fillerByReel,
                                   const std::function<double(const std::vector<ReelStop>&)>& quickReturn,
                                   int* chosenKnob) {
  int low = 0;
  int high = shape.reels * *std::min_element(shape.lengths, shape.lengths + shape.reels);
  auto tryKnob = [&](int knob, double& rtp) {
    std::vector<ReelStop> strips = placeStrips(shape, symbols, fillerByReel, knob);
    rtp = strips.empty() ? 0 : quickReturn(strips);
    return strips;
  };
  while (high - low > 1) {
    int middle = (low + high) / 2;
    double rtp;
    tryKnob(middle, rtp);
    (rtp > kVideoTarget ? low : high) = middle;
  }
  double rtpLow, rtpHigh;
  std::vector<ReelStop> atLow = tryKnob(low, rtpLow);
  std::vector<ReelStop> atHigh = tryKnob(high, rtpHigh);
  bool lowIsNearer = std::fabs(rtpLow - kVideoTarget) < std::fabs(rtpHigh - kVideoTarget);
  std::vector<ReelStop> best = lowIsNearer ? atLow : atHigh;
  if (best.empty()) failDesign("no strips fit model " + std::to_string(shape.id));
  if (chosenKnob) *chosenKnob = lowIsNearer ? low : high;
  return best;
}

// --- Preset rows ---

int categoryOf(uint32_t win, uint32_t topPay) {
  if (win >= topPay) return 1;
  if (win == 0) return 0;
  return win >= 50 ? 2 : win >= 10 ? 3 : 4;
}

namespace {

// Every stop of the reel that shows the symbol at the stop.
std::vector<int16_t> stopsShowing(const PresetModel& m, int reel, uint32_t symbol) {
  std::vector<int16_t> stops;
  for (int s = 0; s < m.shape.lengths[reel]; ++s)
    if (m.strips[reel * m.shape.stride + s].symbolBits & symbol) stops.push_back(int16_t(s));
  return stops;
}

// True when every forced outcome of the masks (every combination of stops
// showing them, or a fixed sample where there are many) wins the category
// with one line at one credit, each under random values of its own and at
// least kRecordsPerRow records in all: a row whose win the record decides
// (a bonus, a multiplier) lands another category under some of them.
bool landsCategory(const PresetModel& m, const std::vector<uint32_t>& masks, int category) {
  std::vector<std::vector<int16_t>> choices;
  size_t combinations = 1;
  for (int reel = 0; reel < m.shape.reels; ++reel) {
    choices.push_back(stopsShowing(m, reel, masks[reel]));
    if (choices.back().empty()) return false;
    combinations *= choices.back().size();
  }
  constexpr size_t kMostOutcomes = 500;
  constexpr size_t kRecordsPerRow = 256;
  size_t outcomes = std::min(combinations, kMostOutcomes);
  Lcg lcg{m.shape.id};
  Lcg records{m.shape.id * 2654435761u + 1};
  for (size_t i = 0; i < std::max(outcomes, kRecordsPerRow); ++i) {
    int16_t stops[reelhostNS::video::kReels] = {};
    size_t index = combinations <= kMostOutcomes ? i % outcomes : size_t(lcg.unit() * double(combinations));
    for (int reel = 0; reel < m.shape.reels; ++reel) {
      stops[reel] = choices[reel][index % choices[reel].size()];
      index /= choices[reel].size();
    }
    RecordRandoms randoms;
    // Values as the machines' generator draws them: 1 to 2^31 - 2.
    for (uint32_t& r : randoms) {
      uint32_t high = uint32_t(records.unit() * 65536.0), low = uint32_t(records.unit() * 65536.0);
      r = 1 + ((high << 15) ^ low) % 0x7FFFFFFEu;
    }
    if (categoryOf(m.winAtOneCredit(stops, randoms), m.topPay) != category) return false;
  }
  return true;
}

// Candidate rows for a category: the symbols of a pay row on the reels it
// names, and on the others a breaker that lands the row's category.
std::vector<std::vector<uint32_t>> candidatesFor(const PresetModel& m, int category) {
  constexpr size_t kEnough = 8;
  std::vector<std::vector<uint32_t>> found;
  for (const reelhostNS::video::CodedPayRow& row : m.pays) {
    if (!m.isPayRow(row) || categoryOf(row.pay, m.topPay) != category || found.size() >= kEnough) continue;
    bool landed = false;
    // A breaker index past the list stands for each reel's own filler.
    size_t breakers = m.breakers.size() + (m.reelFillers.empty() ? 0 : 1);
    for (int variant = 0; variant < 3 && !landed; ++variant)
      for (size_t b = 0; b < breakers; ++b) {
        std::vector<uint32_t> masks(m.shape.reels);
        for (int reel = 0; reel < m.shape.reels; ++reel) {
          uint32_t breaker = b < m.breakers.size() ? m.breakers[b] : m.reelFillers[size_t(reel)];
          masks[reel] = row.mask[reel] == reelhostNS::video::kAnySymbol ? breaker : m.symbolFor(row.mask[reel], reel, variant);
        }
        if (landsCategory(m, masks, category)) {
          found.push_back(masks);
          landed = true;
          break;
        }
      }
  }
  return found;
}

}  // namespace

std::vector<uint32_t> designPresets(const PresetModel& m) {
  std::vector<uint32_t> presets;
  for (int category = 1; category <= 4; ++category) {
    std::vector<std::vector<uint32_t>> candidates = candidatesFor(m, category);
    if (candidates.empty())
      failDesign("no preset row lands category " + std::to_string(category) + " on " + std::to_string(m.shape.id));
    int rows = category == 1 ? 1 : 33;
    for (int i = 0; i < rows; ++i)
      for (uint32_t mask : candidates[i % candidates.size()]) presets.push_back(mask);
  }
  return presets;
}

namespace {

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}

}  // namespace

void writeStripTable(FILE* f, const char* name, const StripShape& shape, const std::vector<ReelStop>& strips) {
  std::fprintf(f, "// symbol bits, weight, cumulative weight (filled by the model); %d reels of %u entries\n",
               shape.reels, shape.stride);
  std::fprintf(f, "ReelStop %s%u[%zu] = {\n", name, shape.id, strips.size());
  for (size_t i = 0; i < strips.size(); i += 6) {
    std::fprintf(f, "   ");
    for (size_t k = i; k < std::min(i + 6, strips.size()); ++k)
      std::fprintf(f, " {%s, %u, 0},", hex(strips[k].symbolBits).c_str(), strips[k].weight);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "};\n\n");
}

void writeStripTables(FILE* f, const StripShape& shape, const std::vector<ReelStop>& strips,
                      const std::vector<uint32_t>& presets) {
  writeStripTable(f, "kStrips", shape, strips);
  std::fprintf(f, "const uint32_t kPresets%u[%zu] = {\n", shape.id, presets.size());
  for (size_t i = 0; i < presets.size(); i += size_t(shape.reels)) {
    std::fprintf(f, "   ");
    for (int k = 0; k < shape.reels; ++k) std::fprintf(f, " %s,", hex(presets[i + size_t(k)]).c_str());
    std::fprintf(f, "  // %zu\n", i / size_t(shape.reels));
  }
  std::fprintf(f, "};\n\n");
}

// --- Return table rows ---

const char kSimulatedSectionHead[] = "model  lines  return   hit rate  99% interval  plays (simulated)\n";

namespace {

std::string figureRow(uint32_t id, uint32_t lines, const SimulatedFigure& f) {
  char row[128];
  std::snprintf(row, sizeof row, "%5u  %5u  %.4f   %.4f    +-%.4f      %llu\n", id, lines, f.rtp, f.hitRate,
                f.halfWidth, static_cast<unsigned long long>(f.plays));
  return row;
}

struct Recorded {
  double rtp, hit, halfWidth;
  unsigned long long plays;
  std::string row;
};

bool findRecorded(const std::string& table, uint32_t id, uint32_t lines, Recorded& out) {
  size_t start = table.find(kSimulatedSectionHead);
  if (start == std::string::npos) return false;
  std::istringstream in(table.substr(start + sizeof kSimulatedSectionHead - 1));
  std::string row;
  while (std::getline(in, row)) {
    unsigned rid = 0, rlines = 0;
    Recorded r{};
    if (std::sscanf(row.c_str(), "%u %u %lf %lf +-%lf %llu", &rid, &rlines, &r.rtp, &r.hit, &r.halfWidth,
                    &r.plays) == 6 &&
        rid == id && rlines == lines) {
      r.row = row + "\n";
      out = r;
      return true;
    }
  }
  return false;
}

}  // namespace

// Doubles the plays until the interval is narrow enough.
std::string fullFigureRow(uint32_t id, uint32_t lines, const Simulation& simulate, uint64_t seed) {
  SimulatedFigure f;
  for (uint64_t plays = 250000;; plays *= 2) {
    f = simulate(plays, seed);
    if (f.halfWidth <= kWidestInterval - 0.0005 || plays >= 32000000) break;
  }
  if (f.rtp - f.halfWidth < kLowest || f.rtp + f.halfWidth > kHighest)
    failDesign("model " + std::to_string(id) + " at " + std::to_string(lines) + " lines returns " +
               std::to_string(f.rtp) + ", outside the band");
  return figureRow(id, lines, f);
}

// A shorter seeded run agrees with the recorded figure when the two
// intervals overlap. The short run's interval is the long run's spread
// scaled to its plays, or its own where wider: a short run sees too few of
// the rare big wins to judge its own spread.
std::string recheckFigureRow(uint32_t id, uint32_t lines, const std::string& recorded, const Simulation& simulate,
                             uint64_t seed, uint64_t checkPlays) {
  Recorded r;
  if (!findRecorded(recorded, id, lines, r)) failDesign("no recorded return for " + std::to_string(id));
  if (r.rtp - r.halfWidth < kLowest || r.rtp + r.halfWidth > kHighest || r.halfWidth > kWidestInterval)
    failDesign("the recorded return of " + std::to_string(id) + " leaves the band or is too wide");
  SimulatedFigure f = simulate(checkPlays, seed);
  double shortWidth = std::max(f.halfWidth, r.halfWidth * std::sqrt(double(r.plays) / double(checkPlays)));
  // The table prints four decimals: a figure without spread (a model with
  // no simulated feature) agrees to within the rounding.
  constexpr double kRounding = 0.00005;
  if (std::fabs(f.rtp - r.rtp) > shortWidth + r.halfWidth + kRounding)
    failDesign("model " + std::to_string(id) + " at " + std::to_string(lines) + " lines returns " +
               std::to_string(f.rtp) + ", outside the recorded " + std::to_string(r.rtp));
  return r.row;
}

std::string recordedFigureRow(uint32_t id, uint32_t lines, const std::string& recorded) {
  Recorded r;
  return findRecorded(recorded, id, lines, r) ? r.row : std::string();
}

}  // namespace reelgen
