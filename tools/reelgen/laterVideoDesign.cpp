#include "laterVideoDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "laterVideoReturns.h"

using namespace reelhostNS;
using namespace reelhostNS::laterVideo;

namespace reelgen {
namespace {

constexpr double kTarget = 0.935;
constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;
constexpr double kWidestInterval = 0.005;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

// Stops per reel of each symbol before scaling; the empty stop takes the rest.
struct SymbolStops {
  uint32_t symbol;
  int stops[video::kReels];
};

struct Profile {
  uint32_t id;
  std::vector<SymbolStops> symbols;
};

// A stop that shows no symbol of the model: no pay row names it, so the
// return falls as these stops grow.
constexpr uint32_t kEmptyStop = 0x4000;

// Where a symbol stands is part of its role: wilds of 8112 and 8116 and the
// free-spin symbol of 8115 only on reels 1-3, the fixed-reel bonus symbols
// only on their reels.
const std::vector<Profile>& profiles() {
  static const std::vector<Profile> list = {
      {8111, {{0x1, {1, 1, 1, 1, 1}},    {0x2, {1, 1, 1, 1, 1}},   {0x4, {1, 1, 1, 1, 1}},
                     {0x8, {1, 1, 1, 1, 1}},    {0x10, {1, 1, 1, 1, 1}},  {0x20, {1, 1, 1, 1, 1}},
                     {0x40, {2, 2, 2, 2, 2}},   {0x80, {2, 2, 2, 2, 2}},  {0x100, {2, 2, 2, 2, 2}},
                     {0x200, {2, 2, 2, 2, 2}},  {0x400, {2, 2, 2, 2, 2}}, {0x1000, {1, 1, 1, 1, 1}}}},
      {8112, {{0x1, {2, 2, 2, 2, 2}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {2, 2, 2, 2, 2}},
                     {0x8, {3, 3, 3, 3, 3}},    {0x10, {3, 3, 3, 3, 3}},  {0x20, {3, 3, 3, 3, 3}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {4, 4, 4, 4, 4}},  {0x100, {4, 4, 4, 4, 4}},
                     {0x400, {2, 2, 2, 2, 2}},  {0x800, {0, 2, 2, 2, 0}}, {0x1000, {2, 2, 2, 2, 2}}}},
      {8113, {{0x1, {1, 1, 1, 1, 1}},   {0x2, {2, 2, 2, 0, 0}},   {0x4, {2, 0, 0, 0, 0}},
                      {0x8, {0, 0, 0, 0, 2}},   {0x10, {1, 1, 1, 1, 1}},  {0x20, {2, 2, 2, 1, 2}},
                      {0x40, {2, 2, 2, 1, 2}},  {0x80, {3, 2, 2, 2, 3}},  {0x100, {3, 2, 2, 2, 3}},
                      {0x200, {3, 3, 3, 2, 3}}, {0x400, {3, 3, 3, 2, 3}}, {0x800, {4, 3, 3, 2, 4}}}},
      {8114, {{0x1, {2, 2, 2, 2, 2}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {1, 1, 1, 1, 1}},
                     {0x8, {2, 2, 2, 2, 2}},    {0x10, {3, 3, 3, 3, 3}},  {0x20, {2, 0, 2, 0, 2}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {3, 3, 3, 3, 3}},  {0x200, {3, 3, 3, 3, 3}},
                     {0x400, {3, 3, 3, 3, 3}},  {0x800, {3, 3, 3, 3, 3}}, {0x1000, {1, 1, 1, 1, 1}}}},
      {8115, {{0x2, {2, 2, 2, 2, 2}},     {0x4, {2, 2, 2, 2, 2}},   {0x8, {2, 2, 2, 2, 2}},
                   {0x10, {3, 3, 3, 3, 3}},    {0x20, {3, 3, 3, 3, 3}},  {0x40, {2, 2, 2, 2, 2}},
                   {0x80, {2, 2, 2, 2, 2}},    {0x100, {1, 1, 1, 1, 1}}, {0x200, {0, 1, 1, 1, 0}}}},
      {8116, {{0x2, {3, 0, 0, 0, 3}},     {0x4, {3, 2, 2, 2, 2}},   {0x8, {4, 3, 3, 3, 3}},
                   {0x10, {2, 2, 2, 2, 2}},    {0x20, {6, 5, 5, 5, 5}},  {0x40, {8, 6, 6, 6, 6}},
                   {0x80, {4, 3, 3, 3, 3}},    {0x100, {5, 4, 4, 4, 4}}, {0x200, {6, 5, 5, 5, 5}},
                   {0x400, {0, 1, 1, 1, 0}}}},
      {8117, {{0x1, {1, 1, 1, 1, 1}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {2, 2, 2, 2, 2}},
                     {0x8, {2, 2, 2, 2, 2}},    {0x10, {2, 2, 2, 2, 2}},  {0x20, {2, 2, 2, 2, 2}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {3, 3, 3, 3, 3}},  {0x100, {3, 3, 3, 3, 3}},
                     {0x200, {3, 3, 3, 3, 3}},  {0x400, {3, 3, 3, 3, 3}}}},
      {8118, {{0x1, {3, 3, 3}},   {0x2, {3, 3, 3}},    {0x4, {6, 6, 6}},    {0x8, {8, 8, 8}},
                    {0x10, {8, 8, 8}},  {0x20, {4, 4, 4}},   {0x80, {10, 10, 10}}, {0x100, {6, 6, 6}},
                    {0x200, {10, 10, 10}}, {0x400, {10, 10, 10}}}},
      {8119, {{0x1, {6, 6, 6, 6, 6}},   {0x2, {6, 6, 6, 6, 6}},   {0x4, {3, 3, 3, 3, 3}},
                      {0x8, {3, 3, 3, 3, 3}},   {0x10, {5, 5, 5, 5, 5}},  {0x20, {5, 5, 5, 5, 5}},
                      {0x40, {1, 1, 1, 1, 1}},  {0x80, {1, 1, 1, 1, 1}},  {0x100, {2, 2, 2, 2, 2}},
                      {0x200, {2, 2, 2, 2, 2}}, {0x400, {2, 2, 2, 2, 2}}, {0x800, {2, 2, 2, 2, 2}},
                      {0x1000, {2, 2, 2, 2, 2}}}},
      {8120, {{0x1, {4, 4, 4}},    {0x2, {6, 6, 6}},     {0x4, {10, 10, 10}},  {0x8, {12, 12, 12}},
                    {0x10, {14, 14, 14}}, {0x20, {16, 16, 16}}, {0x40, {18, 18, 18}}, {0x100, {18, 18, 18}},
                    {0x200, {20, 20, 20}}, {0x400, {10, 10, 10}}, {0x800, {4, 4, 4}}, {0x1000, {4, 4, 4}}}},
  };
  return list;
}

struct Design {
  std::vector<ReelStop> strips;  // reels x stride
  std::vector<uint32_t> presets; // kPresetRowsFull x reels
};

Reels reelsOf(const ModelSpec& m, const Design& d) { return Reels{d.strips.data(), m.stride, m.lengths, m.reels}; }

// A small deterministic generator, so that the output does not depend on
// the standard library's distributions.
struct Lcg {
  uint32_t state;
  double unit() {
    state = state * 1103515245u + 12345u;
    return double((state >> 8) & 0xFFFF) / 65536.0;
  }
};

// The stops of each symbol on a reel with `empty` empty stops: the
// profile's counts, trimmed from the most plentiful symbols or grown on them
// until the paying stops fit, so that the rare symbols keep their counts.
// Empty when they cannot fit.
std::vector<std::pair<uint32_t, int>> countsFor(const Profile& p, int reel, int length, int empty) {
  std::vector<std::pair<uint32_t, int>> counts;
  int used = 0;
  for (const SymbolStops& s : p.symbols) {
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
      if (p.symbols[i].stops[reel] >= 2 && (best == counts.size() || counts[i].second < counts[best].second))
        best = i;
    if (best == counts.size()) best = most(false);
    ++counts[best].second;
    ++used;
  }
  counts.push_back({kEmptyStop, empty});
  return counts;
}

// Spreads every symbol evenly around the reel: symbol s's k-th stop is due
// at (k + phase) / count of the way round, and the stops are taken in the
// order they fall due. The knob gives the empty stops: knob / reels on every
// reel and one more on the last knob % reels reels, whose stops weigh least.
std::vector<ReelStop> placeStrips(const ModelSpec& m, const Profile& p, int knob) {
  std::vector<ReelStop> strips(size_t(m.reels) * m.stride, ReelStop{0, 0, 0});
  Lcg lcg{m.id * 2654435761u};
  for (int reel = 0; reel < m.reels; ++reel) {
    int length = m.lengths[reel];
    int empty = knob / m.reels + (m.reels - 1 - reel < knob % m.reels ? 1 : 0);
    std::vector<std::pair<uint32_t, int>> counts = countsFor(p, reel, length, empty);
    if (counts.empty()) return {};
    std::vector<std::pair<double, uint32_t>> due;
    for (auto [symbol, count] : counts) {
      double phase = lcg.unit();
      for (int k = 0; k < count; ++k) due.push_back({(k + phase) / count, symbol});
    }
    std::stable_sort(due.begin(), due.end());
    for (int s = 0; s < length; ++s) strips[reel * m.stride + s] = ReelStop{due[s].second, 1, 0};
  }
  return strips;
}

// The mean of the returns at one line and at every line, by short runs.
constexpr uint64_t kQuickPlays = 60000;
double quickReturn(const ModelSpec& m, const Design& d) {
  Reels reels = reelsOf(m, d);
  uint32_t all = uint32_t(m.lines.size());
  double one = simulateReturn(m, reels, 1, kQuickPlays, m.id, expectedLinePay(m, reels, 1)).rtp;
  double full = simulateReturn(m, reels, all, kQuickPlays, m.id, expectedLinePay(m, reels, all)).rtp;
  return (one + full) / 2;
}

// The number of empty stops that brings the return nearest the target; the
// return falls as they grow.
Design designStrips(const ModelSpec& m, const Profile& p) {
  int low = 0;
  int high = m.reels * *std::min_element(m.lengths, m.lengths + m.reels);
  auto tryKnob = [&](int knob, double& rtp) {
    Design d;
    d.strips = placeStrips(m, p, knob);
    rtp = d.strips.empty() ? 0 : quickReturn(m, d);
    return d;
  };
  while (high - low > 1) {
    int middle = (low + high) / 2;
    double rtp;
    tryKnob(middle, rtp);
    (rtp > kTarget ? low : high) = middle;
  }
  double rtpLow, rtpHigh;
  Design atLow = tryKnob(low, rtpLow);
  Design atHigh = tryKnob(high, rtpHigh);
  Design best = std::fabs(rtpLow - kTarget) < std::fabs(rtpHigh - kTarget) ? atLow : atHigh;
  if (best.strips.empty()) fail("no strips fit model " + std::to_string(m.id));
  return best;
}

// --- Preset rows ---

// 1 for the top pay, then 2 from 50 credits, 3 from 10, 4 below; 0 for none.
int categoryOf(uint32_t win, uint32_t topPay) {
  if (win >= topPay) return 1;
  if (win == 0) return 0;
  return win >= 50 ? 2 : win >= 10 ? 3 : 4;
}

uint32_t topPayOf(const ModelSpec& m) {
  uint32_t top = 0;
  for (const CodedPayRow& row : m.pays)
    if (row.code <= 7) top = std::max(top, row.pay);
  return top;
}

// Every stop of the reel that shows the symbol at the stop.
std::vector<int16_t> stopsShowing(const ModelSpec& m, const Design& d, int reel, uint32_t symbol) {
  std::vector<int16_t> stops;
  for (int s = 0; s < m.lengths[reel]; ++s)
    if (d.strips[reel * m.stride + s].symbolBits & symbol) stops.push_back(int16_t(s));
  return stops;
}

// True when every forced outcome of the masks (every combination of stops
// showing them, or a fixed sample where there are many, under two sets of
// random values) wins the category with one line at one credit.
bool landsCategory(const ModelSpec& m, const Design& d, const std::vector<uint32_t>& masks, int category) {
  std::vector<std::vector<int16_t>> choices;
  size_t combinations = 1;
  for (int reel = 0; reel < m.reels; ++reel) {
    choices.push_back(stopsShowing(m, d, reel, masks[reel]));
    if (choices.back().empty()) return false;
    combinations *= choices.back().size();
  }
  constexpr size_t kMostOutcomes = 500;
  size_t outcomes = std::min(combinations, kMostOutcomes);
  Reels reels = reelsOf(m, d);
  uint32_t top = topPayOf(m);
  Lcg lcg{m.id};
  for (size_t i = 0; i < outcomes; ++i) {
    int16_t stops[video::kReels] = {};
    size_t index = combinations <= kMostOutcomes ? i : size_t(lcg.unit() * double(combinations));
    for (int reel = 0; reel < m.reels; ++reel) {
      stops[reel] = choices[reel][index % choices[reel].size()];
      index /= choices[reel].size();
    }
    for (uint32_t seed : {1u, 977u}) {
      Randoms randoms;
      for (int k = 0; k < kRandoms; ++k) randoms[k] = seed * 2654435761u + k * 40503u;
      uint32_t win = evaluateSpin(m, windowAt(reels, stops), Bet{1, 1}, randoms).totalWin;
      if (categoryOf(win, top) != category) return false;
    }
  }
  return true;
}

// The symbol a row's mask stands for on a reel: one of its bits that is not
// the wild (nor a multiplier of 8120), the variant-th counting from the reel.
uint32_t symbolFor(const ModelSpec& m, uint32_t mask, int reel, int variant) {
  uint32_t plain = mask & ~m.wild;
  if (m.form == LineForm::reelMultipliers) plain &= ~0x3u;
  if (plain == 0) plain = mask;
  std::vector<uint32_t> bits;
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if (plain & bit) bits.push_back(bit);
  return bits[size_t(reel + variant) % bits.size()];
}

// Candidate rows for a category: the symbols of a pay row on the reels it
// names, and on the others the empty stop or a symbol that lands the
// row's category.
std::vector<std::vector<uint32_t>> candidatesFor(const ModelSpec& m, const Profile& p, const Design& d,
                                                 int category) {
  constexpr size_t kEnough = 8;
  std::vector<std::vector<uint32_t>> found;
  uint32_t top = topPayOf(m);
  std::vector<uint32_t> breakers = {kEmptyStop};
  for (const SymbolStops& s : p.symbols) breakers.push_back(s.symbol);
  for (const CodedPayRow& row : m.pays) {
    if (row.code > 7 || categoryOf(row.pay, top) != category || found.size() >= kEnough) continue;
    bool landed = false;
    for (int variant = 0; variant < 3 && !landed; ++variant)
      for (uint32_t breaker : breakers) {
        std::vector<uint32_t> masks(m.reels);
        for (int reel = 0; reel < m.reels; ++reel)
          masks[reel] = row.mask[reel] == video::kAnySymbol ? breaker : symbolFor(m, row.mask[reel], reel, variant);
        if (landsCategory(m, d, masks, category)) {
          found.push_back(masks);
          landed = true;
          break;
        }
      }
  }
  return found;
}

std::vector<uint32_t> designPresets(const ModelSpec& m, const Profile& p, const Design& d) {
  std::vector<uint32_t> presets;
  for (int category = 1; category <= 4; ++category) {
    std::vector<std::vector<uint32_t>> candidates = candidatesFor(m, p, d, category);
    if (candidates.empty()) fail("no preset row lands category " + std::to_string(category) + " on " + std::to_string(m.id));
    int rows = category == 1 ? 1 : 33;
    for (int i = 0; i < rows; ++i)
      for (uint32_t mask : candidates[i % candidates.size()]) presets.push_back(mask);
  }
  return presets;
}

// --- Output ---

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}

void writeData(const std::string& path, const std::vector<std::pair<const ModelSpec*, Design>>& designs) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("cannot write " + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from tools/reelgen/laterVideoDesign.cpp: edit the design and\n"
               "// run the generator again (the reelgen target) rather than editing these tables.\n\n"
               "#include \"laterVideoModels.h\"\n\n"
               "namespace reelhostNS::laterVideo {\n\nnamespace {\n\n");
  for (const auto& [m, d] : designs) {
    std::fprintf(f, "// symbol bits, weight, cumulative weight (filled by the model); %d reels of %u entries\n",
                 m->reels, m->stride);
    std::fprintf(f, "ReelStop kStrips%u[%zu] = {\n", m->id, d.strips.size());
    for (size_t i = 0; i < d.strips.size(); i += 6) {
      std::fprintf(f, "   ");
      for (size_t k = i; k < std::min(i + 6, d.strips.size()); ++k)
        std::fprintf(f, " {%s, %u, 0},", hex(d.strips[k].symbolBits).c_str(), d.strips[k].weight);
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "};\n\nconst uint32_t kPresets%u[%zu] = {\n", m->id, d.presets.size());
    for (size_t i = 0; i < d.presets.size(); i += m->reels) {
      std::fprintf(f, "   ");
      for (int k = 0; k < m->reels; ++k) std::fprintf(f, " %s,", hex(d.presets[i + k]).c_str());
      std::fprintf(f, "  // %zu\n", i / m->reels);
    }
    std::fprintf(f, "};\n\n");
  }
  std::fprintf(f, "}  // namespace\n\nconst ModelData kModelData[kModelCount] = {\n");
  for (const auto& [m, d] : designs) std::fprintf(f, "    {%u, kStrips%u, kPresets%u},\n", m->id, m->id, m->id);
  std::fprintf(f, "};\n\n}  // namespace reelhostNS::laterVideo\n");
  std::fclose(f);
}

// --- Returns ---

constexpr char kSectionHead[] = "model  lines  return   hit rate  99% interval  plays (simulated)\n";

std::string figureRow(uint32_t id, uint32_t lines, const ReturnFigure& f) {
  char row[128];
  std::snprintf(row, sizeof row, "%5u  %5u  %.4f   %.4f    +-%.4f      %llu\n", id, lines, f.rtp, f.hitRate,
                f.halfWidth, static_cast<unsigned long long>(f.plays));
  return row;
}

// Doubles the plays until the interval is narrow enough.
ReturnFigure fullRun(const ModelSpec& m, const Reels& reels, uint32_t lines, const LineExpectation& meanLinePay) {
  for (uint64_t plays = 250000;; plays *= 2) {
    ReturnFigure f = simulateReturn(m, reels, lines, plays, m.id * 31 + lines, meanLinePay);
    if (f.halfWidth <= kWidestInterval - 0.0005 || plays >= 32000000) return f;
  }
}

struct Recorded {
  double rtp, hit, halfWidth;
  unsigned long long plays;
  std::string row;
};

bool findRecorded(const std::string& table, uint32_t id, uint32_t lines, Recorded& out) {
  size_t start = table.find(kSectionHead);
  if (start == std::string::npos) return false;
  std::istringstream in(table.substr(start + sizeof kSectionHead - 1));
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

// A shorter seeded run agrees with the recorded figure when the two
// intervals overlap. The short run's interval is the long run's spread
// scaled to its plays, or its own where wider: a short run sees too few of
// the rare big wins to judge its own spread.
std::string recheck(const ModelSpec& m, const Reels& reels, uint32_t lines, const LineExpectation& meanLinePay,
                    const std::string& recorded) {
  constexpr uint64_t kCheckPlays = 60000;
  Recorded r;
  if (!findRecorded(recorded, m.id, lines, r)) fail("no recorded return for " + std::to_string(m.id));
  if (r.rtp - r.halfWidth < kLowest || r.rtp + r.halfWidth > kHighest || r.halfWidth > kWidestInterval)
    fail("the recorded return of " + std::to_string(m.id) + " leaves the band or is too wide");
  ReturnFigure f = simulateReturn(m, reels, lines, kCheckPlays, m.id * 7 + lines, meanLinePay);
  double shortWidth = std::max(f.halfWidth, r.halfWidth * std::sqrt(double(r.plays) / kCheckPlays));
  if (std::fabs(f.rtp - r.rtp) > shortWidth + r.halfWidth)
    fail("model " + std::to_string(m.id) + " at " + std::to_string(lines) + " lines returns " +
         std::to_string(f.rtp) + ", outside the recorded " + std::to_string(r.rtp));
  return r.row;
}

}  // namespace

std::string designLaterVideoModels(const std::string& output, const std::string& recorded) {
  std::vector<std::pair<const ModelSpec*, Design>> designs;
  std::string table = kSectionHead;
  for (const Profile& p : profiles()) {
    const ModelSpec& m = *findModel(p.id);
    std::printf("strips %u\n", m.id);
    Design d = designStrips(m, p);
    d.presets = designPresets(m, p, d);
    Reels reels = reelsOf(m, d);
    for (uint32_t lines : {1u, uint32_t(m.lines.size())}) {
      LineExpectation mean = expectedLinePay(m, reels, lines);
      if (!recorded.empty()) {
        table += recheck(m, reels, lines, mean, recorded);
        continue;
      }
      ReturnFigure f = fullRun(m, reels, lines, mean);
      if (f.rtp - f.halfWidth < kLowest || f.rtp + f.halfWidth > kHighest)
        fail("model " + std::to_string(m.id) + " at " + std::to_string(lines) + " lines returns " +
             std::to_string(f.rtp) + ", outside the band");
      table += figureRow(m.id, lines, f);
    }
    designs.push_back({&m, std::move(d)});
  }
  writeData(output + "/group81/laterVideoData.cpp", designs);
  return table;
}

}  // namespace reelgen
