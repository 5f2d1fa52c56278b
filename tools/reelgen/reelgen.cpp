// Designs the reel strips and forced-outcome tables of the classic
// three-reel models and writes them as C++ tables.
//
//   reelgen <machines folder>          designs every group and writes the tables
//   reelgen --check <machines folder>  fails when the checked-in tables differ
//   reelgen --group8 [--members 8010,8011] <machines folder>
//       regenerates group 8 alone (group8/groupEightData.cpp and the group 8
//       rows of returns.txt): members already recorded there keep their
//       strips and rows exactly, the members named and those not yet
//       recorded are designed. After a merge conflict in those two files,
//       take one side's version and run this to add the other side's members.
//
// For every strip table: places the symbols (blanks on the even stops, the
// given stops where they are given), then moves weight between the stops of
// each reel until the return to player of every model that runs on the
// strips, at every coin count, sits near the middle of 0.88-0.98. For every
// forced-outcome table: keeps the given rows and fills the others with rows
// every outcome of which (every start stop and random draw of the forcing
// rule, on the strips of every model sharing the table) lands a win of the
// row's category. Fails loudly when a constraint cannot be met.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "classicDesign.h"
#include "design.h"
#include "videoDesign.h"
#include "groupEightDesign.h"
#include "groupFourDesign.h"
#include "forcedStops.h"
#include "groupOnePays.h"
#include "groupOneTable.h"
#include "laterVideoDesign.h"
#include "groupSevenDesign.h"

using namespace reelhostNS::groupOne;

namespace reelgen {
namespace {

constexpr int N = kReelStops;
constexpr double kTargetReturn = 0.935;
constexpr double kLowestReturn = 0.885;
constexpr double kHighestReturn = 0.975;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

struct Strips {
  uint32_t symbols[3][N] = {};
  int weights[3][N] = {};
  bool pinned[3][N] = {};
};

// A small deterministic generator, so that the output does not depend on
// the standard library's distributions.
struct Lcg {
  uint32_t state;
  uint32_t next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

Window windowAt(const Strips& s, int a, int b, int c) {
  Window w{};
  int stops[3] = {a, b, c};
  for (int r = 0; r < 3; ++r) {
    w.rows[kStopRow][r] = s.symbols[r][stops[r]];
    w.rows[kRowAbove][r] = s.symbols[r][(stops[r] + N - 1) % N];
    w.rows[kRowBelow][r] = s.symbols[r][(stops[r] + 1) % N];
  }
  return w;
}

// ---------------------------------------------------------------------------
// Placement

void placeSymbols(const StripDesign& d, Strips& s) {
  Lcg lcg{d.id * 2654435761u};
  for (int r = 0; r < 3; ++r) {
    std::vector<uint32_t> odd;
    std::vector<uint32_t> even;
    for (const SymbolCount& c : d.symbols)
      for (int i = 0; i < c.perReel[r]; ++i) ((c.symbol & d.evenSymbols) ? even : odd).push_back(c.symbol);
    std::vector<bool> taken(N, false);
    for (const PinnedStop& p : d.pins) {
      if (p.reel != r) continue;
      s.symbols[r][p.stop] = p.symbol;
      s.weights[r][p.stop] = p.weight;
      s.pinned[r][p.stop] = true;
      taken[p.stop] = true;
      auto& pool = p.stop % 2 ? odd : even;
      auto it = std::find(pool.begin(), pool.end(), p.symbol);
      if (it != pool.end()) pool.erase(it);
    }
    auto fill = [&](int parity, std::vector<uint32_t>& pool) {
      std::vector<int> free;
      for (int stop = parity; stop < N; stop += 2)
        if (!taken[stop]) free.push_back(stop);
      if (pool.size() > free.size()) fail("too many symbols for reel " + std::to_string(r) + " of " + std::to_string(d.id));
      while (pool.size() < free.size()) pool.push_back(kBlank);
      for (size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[lcg.next(static_cast<uint32_t>(i))]);
      for (size_t i = 0; i < free.size(); ++i) {
        s.symbols[r][free[i]] = pool[i];
        taken[free[i]] = true;
      }
    };
    fill(1, odd);
    fill(0, even);
  }
}

// ---------------------------------------------------------------------------
// Weights

struct WeightBounds {
  int low[3][N];
  int high[3][N];
};

WeightBounds boundsFor(const StripDesign& d, Strips& s) {
  WeightBounds b{};
  for (int r = 0; r < 3; ++r)
    for (int stop = 0; stop < N; ++stop) {
      uint32_t sym = s.symbols[r][stop];
      int lo = 1, hi = sym == kBlank ? 22 : 10;
      if (sym & d.rareSymbols) hi = 2;
      if (sym & d.unitSymbols) hi = 1;
      if (s.pinned[r][stop]) lo = hi = s.weights[r][stop];
      b.low[r][stop] = lo;
      b.high[r][stop] = hi;
    }
  return b;
}

// False when the symbols' starting weight leaves the blanks too little or too much.
bool initialWeights(const StripDesign& d, Strips& s, const WeightBounds& b, int symbolWeight) {
  for (int r = 0; r < 3; ++r) {
    int used = 0;
    std::vector<int> blanks;
    for (int stop = 0; stop < N; ++stop) {
      if (s.pinned[r][stop]) {
        used += s.weights[r][stop];
        continue;
      }
      if (s.symbols[r][stop] == kBlank) {
        blanks.push_back(stop);
        continue;
      }
      s.weights[r][stop] = std::min(symbolWeight, b.high[r][stop]);
      used += s.weights[r][stop];
    }
    int left = d.total - used;
    if (blanks.empty() || left < static_cast<int>(blanks.size()) || left > 22 * static_cast<int>(blanks.size()))
      return false;
    for (size_t i = 0; i < blanks.size(); ++i) {
      int share = left / static_cast<int>(blanks.size() - i);
      s.weights[r][blanks[i]] = share;
      left -= share;
    }
  }
  return true;
}

// Pay per unit bet of every stop triple, for one model at one bet.
struct PayTable {
  uint32_t model;
  uint32_t coins;
  std::vector<float> pay;  // [a * N * N + b * N + c]
  struct Paid {
    uint8_t stops[3];
    float pay;
  };
  std::vector<Paid> paid;  // the triples that pay, in the order of pay
};

std::vector<PayTable> payTables(const Strips& s, uint32_t stripsId) {
  std::vector<PayTable> tables;
  for (const ModelEntry& m : kModels) {
    if (m.stripsOf != stripsId) continue;
    PayBody body = payBodyFor(m.id);
    for (uint32_t coins = 1; coins <= fullBet(m); ++coins) {
      PayTable t{m.id, coins, std::vector<float>(N * N * N), {}};
      for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b)
          for (int c = 0; c < N; ++c)
            t.pay[(a * N + b) * N + c] = static_cast<float>(body(windowAt(s, a, b, c), coins).credits) / coins;
      for (int i = 0; i < N * N * N; ++i)
        if (t.pay[i] != 0)
          t.paid.push_back({{static_cast<uint8_t>(i / (N * N)), static_cast<uint8_t>(i / N % N), static_cast<uint8_t>(i % N)},
                            t.pay[i]});
      tables.push_back(std::move(t));
    }
  }
  return tables;
}

double returnOf(const PayTable& t, const Strips& s, int total) {
  double sum = 0;
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      double wab = static_cast<double>(s.weights[0][a]) * s.weights[1][b];
      const float* row = &t.pay[(a * N + b) * N];
      for (int c = 0; c < N; ++c) sum += wab * s.weights[2][c] * row[c];
    }
  return sum / (static_cast<double>(total) * total * total);
}

// The contribution of each stop of one reel, the other reels weighted.
void marginal(const PayTable& t, const Strips& s, int reel, double out[N]) {
  for (int i = 0; i < N; ++i) out[i] = 0;
  for (const PayTable::Paid& p : t.paid) {
    double w = 1;
    for (int r = 0; r < 3; ++r)
      if (r != reel) w *= s.weights[r][p.stops[r]];
    out[p.stops[reel]] += w * p.pay;
  }
}

double penalty(const std::vector<double>& returns) {
  double p = 0;
  for (double r : returns) {
    double d = r - kTargetReturn;
    p += d * d;
    if (r < kLowestReturn || r > kHighestReturn) p += 1.0;
  }
  return p;
}

// Steepest descent, one unit of weight at a time; returns the final penalty.
double descend(const StripDesign& d, Strips& s, const WeightBounds& b, const std::vector<PayTable>& tables) {
  const double cube = static_cast<double>(d.total) * d.total * d.total;
  std::vector<double> returns(tables.size());
  for (size_t k = 0; k < tables.size(); ++k) returns[k] = returnOf(tables[k], s, d.total);
  double current = penalty(returns);
  std::vector<std::array<double, N>> m(tables.size());
  for (int round = 0; round < 4000; ++round) {
    bool improved = false;
    for (int reel = 0; reel < 3; ++reel) {
      for (size_t k = 0; k < tables.size(); ++k) marginal(tables[k], s, reel, m[k].data());
      double best = current;
      int bestFrom = -1, bestTo = -1;
      std::vector<double> trial(tables.size());
      for (int from = 0; from < N; ++from) {
        if (s.weights[reel][from] <= b.low[reel][from]) continue;
        for (int to = 0; to < N; ++to) {
          if (to == from || s.weights[reel][to] >= b.high[reel][to]) continue;
          for (size_t k = 0; k < tables.size(); ++k) trial[k] = returns[k] + (m[k][to] - m[k][from]) / cube;
          double p = penalty(trial);
          if (p < best - 1e-12) {
            best = p;
            bestFrom = from;
            bestTo = to;
          }
        }
      }
      if (bestFrom < 0) continue;
      for (size_t k = 0; k < tables.size(); ++k) returns[k] += (m[k][bestTo] - m[k][bestFrom]) / cube;
      --s.weights[reel][bestFrom];
      ++s.weights[reel][bestTo];
      current = best;
      improved = true;
    }
    if (!improved) break;
  }
  return current;
}

// Descends from several starting points (symbols light to heavy) and keeps
// the best: a strip heavy in blanks can be a local optimum far from the
// target when three blanks pay.
void optimiseWeights(const StripDesign& d, Strips& s, const WeightBounds& b, const std::vector<PayTable>& tables) {
  Strips best = s;
  double bestPenalty = 1e300;
  for (int symbolWeight = 1; symbolWeight <= 6; ++symbolWeight) {
    Strips trial = s;
    if (!initialWeights(d, trial, b, symbolWeight)) continue;
    double p = descend(d, trial, b, tables);
    if (p < bestPenalty) {
      bestPenalty = p;
      best = trial;
    }
  }
  if (bestPenalty == 1e300) fail("the reel totals of " + std::to_string(d.id) + " cannot be met");
  s = best;
  bool inRange = true;
  for (size_t k = 0; k < tables.size(); ++k) {
    double r = returnOf(tables[k], s, d.total);
    std::printf("  model %u, bet %u: return %.4f\n", tables[k].model, tables[k].coins, r);
    inRange = inRange && r >= kLowestReturn && r <= kHighestReturn;
  }
  if (!inRange) {
    for (int r = 0; r < 3; ++r) {
      for (int stop = 0; stop < N; ++stop) std::fprintf(stderr, " %X/%d", s.symbols[r][stop], s.weights[r][stop]);
      std::fprintf(stderr, "\n");
    }
  }
  if (!inRange) fail("a return of the models on strips " + std::to_string(d.id) + " is out of range");
}

// ---------------------------------------------------------------------------
// Forced outcomes: every stop triple that a row can produce, exactly as the
// base class forces it (each start stop, each draw of the "around" rule).

std::vector<ForcedStop> reelResults(const Strips& s, int reel, const uint32_t* masks, uint32_t shown) {
  return forcedStops([&](int stop) { return s.symbols[reel][stop]; }, N, reel, masks, shown);
}

std::set<std::array<int, 3>> rowOutcomes(const Strips& s, const uint32_t* masks) {
  std::set<std::array<int, 3>> out;
  for (const ForcedStop& r0 : reelResults(s, 0, masks, 0))
    for (const ForcedStop& r1 : reelResults(s, 1, masks, r0.shown))
      for (const ForcedStop& r2 : reelResults(s, 2, masks, r1.shown)) out.insert({r0.stop, r1.stop, r2.stop});
  return out;
}

int categoryOf(const ModelEntry& m, const Window& w) {
  Win win = payBodyFor(m.id)(w, fullBet(m));
  if (win.topAward) return 1;
  if (win.credits == 0) return 0;
  double perUnit = static_cast<double>(win.credits) / fullBet(m);
  return perUnit >= 50 ? 2 : perUnit >= 10 ? 3 : 4;
}

// The categories that a row lands on every model sharing the table.
std::set<int> rowCategories(const std::vector<const ModelEntry*>& members, const std::map<uint32_t, Strips>& strips,
                            const uint32_t* masks) {
  std::set<int> cats;
  for (const ModelEntry* m : members) {
    const Strips& s = strips.at(m->stripsOf);
    for (const auto& o : rowOutcomes(s, masks)) cats.insert(categoryOf(*m, windowAt(s, o[0], o[1], o[2])));
  }
  return cats;
}

int categoryOfRow(int row) { return row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4; }

std::vector<uint32_t> designPresets(const PresetDesign& d, const std::map<uint32_t, Strips>& strips) {
  std::vector<const ModelEntry*> members;
  for (const ModelEntry& m : kModels)
    if (m.presetsOf == d.id) members.push_back(&m);
  int rows = static_cast<int>(members.front()->presetRows);
  std::vector<uint32_t> table(rows * 3, 0);
  std::vector<bool> filled(rows, false);

  for (const GivenRow& g : d.given) {
    std::set<int> cats = rowCategories(members, strips, g.masks);
    int want = categoryOfRow(g.row);
    // A given row must always win, at least in its category.
    if (cats.count(0) || *cats.rbegin() > want)
      fail("given row " + std::to_string(g.row) + " of " + std::to_string(d.id) + " misses its category");
    if (cats.size() > 1 || *cats.begin() != want)
      std::printf("  given row %d of %u also lands a better category\n", g.row, d.id);
    std::copy(g.masks, g.masks + 3, &table[g.row * 3]);
    filled[g.row] = true;
  }

  // Candidates: one symbol per reel, on the stop or just off it.
  uint32_t symbols = kBlank;
  for (const ModelEntry* m : members)
    for (int r = 0; r < 3; ++r)
      for (int stop = 0; stop < N; ++stop) symbols |= strips.at(m->stripsOf).symbols[r][stop];
  std::vector<uint32_t> bits;
  for (uint32_t b = 1; b; b <<= 1)
    if (symbols & b) bits.push_back(b);
  std::vector<std::array<uint32_t, 3>> candidates;
  for (uint32_t a : bits)
    for (uint32_t b : bits)
      for (uint32_t c : bits) candidates.push_back({a, b, c});
  for (uint32_t a : bits)
    for (uint32_t rule : {0x80000000u, 0x40000000u}) candidates.push_back({a | rule, a | rule, a | rule});

  std::map<int, std::vector<std::array<uint32_t, 3>>> exact;
  for (const auto& c : candidates) {
    std::set<int> cats = rowCategories(members, strips, c.data());
    if (cats.size() == 1 && *cats.begin() > 0) exact[*cats.begin()].push_back(c);
  }
  for (int cat = 1; cat <= 4; ++cat) {
    std::vector<int> open;
    for (int row = 0; row < rows; ++row)
      if (!filled[row] && categoryOfRow(row) == cat) open.push_back(row);
    if (open.empty()) continue;
    const auto& pool = exact[cat];
    if (pool.empty()) fail("no row of category " + std::to_string(cat) + " lands on " + std::to_string(d.id));
    // Spread the picks over the whole pool, so that the forced wins vary.
    for (size_t i = 0; i < open.size(); ++i) {
      const auto& pick = pool[(i * pool.size()) / open.size()];
      std::copy(pick.begin(), pick.end(), &table[open[i] * 3]);
    }
    std::printf("  presets %u: category %d, %zu rows from %zu candidates\n", d.id, cat, open.size(), pool.size());
  }
  return table;
}

// ---------------------------------------------------------------------------
// What the rules state about the strips: every model has a stated reel
// weight, and where the rules count the stops of each symbol the designed
// strips must carry exactly those counts.

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

void checkStatedStrips(const std::map<uint32_t, Strips>& strips) {
  std::map<uint32_t, const StatedStrips*> statedOf;
  for (const StatedStrips& st : statedStrips())
    for (uint32_t id : st.models) {
      if (statedOf.count(id)) fail("model " + std::to_string(id) + " is stated twice");
      statedOf[id] = &st;
    }
  for (const ModelEntry& m : kModels) {
    auto found = statedOf.find(m.id);
    if (found == statedOf.end()) fail("nothing is stated for the strips of model " + std::to_string(m.id));
    const StatedStrips& st = *found->second;
    const Strips& s = strips.at(m.stripsOf);
    for (int r = 0; r < 3; ++r) {
      int total = 0;
      for (int stop = 0; stop < N; ++stop) total += s.weights[r][stop];
      if (total != st.total)
        fail("reel " + std::to_string(r) + " of model " + std::to_string(m.id) + " weighs " + std::to_string(total) +
             ", not " + std::to_string(st.total));
      int counted = 0;
      for (const SymbolCount& c : st.counts) {
        int n = static_cast<int>(std::count(s.symbols[r], s.symbols[r] + N, c.symbol));
        counted += n;
        if (n != c.perReel[r])
          fail("reel " + std::to_string(r) + " of model " + std::to_string(m.id) + " carries " + hex(c.symbol) + " on " +
               std::to_string(n) + " stops, not " + std::to_string(c.perReel[r]));
      }
      if (!st.counts.empty() && counted != N)
        fail("reel " + std::to_string(r) + " of model " + std::to_string(m.id) + " carries symbols it should not");
    }
  }
}

// ---------------------------------------------------------------------------
// Output

void writeOutput(const char* path, const std::map<uint32_t, Strips>& strips,
                 const std::map<uint32_t, std::vector<uint32_t>>& presets) {
  FILE* f = std::fopen(path, "w");
  if (!f) fail(std::string("cannot write ") + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from tools/reelgen/design.cpp: edit the design and\n"
               "// run the generator again (the reelgen target) rather than editing these tables.\n\n"
               "#include \"groupOneData.h\"\n\n"
               "namespace reelhostNS::groupOne {\n\nnamespace {\n\n");
  for (const auto& [id, s] : strips) {
    std::fprintf(f, "// symbol bits, weight, cumulative weight; reels 0, 1, 2\nconst ReelStop kStrips%u[%d] = {\n",
                 id, 3 * N);
    for (int r = 0; r < 3; ++r) {
      int cumulative = 0;
      for (int stop = 0; stop < N; ++stop) {
        cumulative += s.weights[r][stop];
        if (cumulative >= 32768) fail("cumulative weight too large");
        std::fprintf(f, "    {%s, %d, %d},\n", hex(s.symbols[r][stop]).c_str(), s.weights[r][stop], cumulative);
      }
    }
    std::fprintf(f, "};\n\n");
  }
  for (const auto& [id, rows] : presets) {
    std::fprintf(f, "const uint32_t kPresets%u[%zu] = {\n", id, rows.size());
    for (size_t i = 0; i < rows.size(); i += 3)
      std::fprintf(f, "    %s, %s, %s,  // %zu\n", hex(rows[i]).c_str(), hex(rows[i + 1]).c_str(),
                   hex(rows[i + 2]).c_str(), i / 3);
    std::fprintf(f, "};\n\n");
  }
  std::fprintf(f, "}  // namespace\n\nconst StripTable kStripTables[kStripTableCount] = {\n");
  for (const auto& [id, s] : strips) std::fprintf(f, "    {%u, kStrips%u},\n", id, id);
  std::fprintf(f, "};\n\nconst PresetTable kPresetTables[kPresetTableCount] = {\n");
  for (const auto& [id, rows] : presets) std::fprintf(f, "    {%u, kPresets%u},\n", id, id);
  std::fprintf(f, "};\n\n}  // namespace reelhostNS::groupOne\n");
  std::fclose(f);
}

// The exact return and hit rate of every group-one model at every bet.
std::string groupOneReturns(const std::map<uint32_t, Strips>& strips) {
  std::string table;
  for (const ModelEntry& m : kModels) {
    const Strips& s = strips.at(m.stripsOf);
    PayBody body = payBodyFor(m.id);
    double total = 0;
    std::vector<double> paid(fullBet(m) + 1, 0), hits(fullBet(m) + 1, 0);
    for (int a = 0; a < N; ++a)
      for (int b = 0; b < N; ++b)
        for (int c = 0; c < N; ++c) {
          double w = double(s.weights[0][a]) * s.weights[1][b] * s.weights[2][c];
          Window window = windowAt(s, a, b, c);
          total += w;
          for (uint32_t coins = 1; coins <= fullBet(m); ++coins) {
            uint32_t credits = body(window, coins).credits;
            paid[coins] += w * credits / coins;
            if (credits) hits[coins] += w;
          }
        }
    for (uint32_t coins = 1; coins <= fullBet(m); ++coins) {
      char line[96];
      std::snprintf(line, sizeof line, "%5u  %3u  %.4f   %.4f\n", m.id, coins, paid[coins] / total, hits[coins] / total);
      table += line;
    }
  }
  return table;
}

}  // namespace
}  // namespace reelgen

namespace {

std::string readFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

const char kUsage[] =
    "usage: reelgen [--part NAME] [--models ID,ID...] <machines folder>\n"
    "           design the tables and write them into the folder\n"
    "       reelgen --check [--part NAME] <machines folder>\n"
    "           fail when the checked-in tables differ from the design\n"
    "       reelgen --group8 [--members ID,ID...] <machines folder>\n"
    "           regenerate group 8 alone: group8/groupEightData.cpp and the group 8 rows of\n"
    "           returns.txt. Members whose filler stops and rows are recorded there are kept\n"
    "           exactly; the members named and those not yet recorded are designed. After a\n"
    "           merge conflict in those files, take one side's version and run this.\n"
    "\n"
    "  --part NAME    only one part of the design: classic (group 1 and the classic models\n"
    "                 of groups 2, 3 and 6), group4, group7, video (the video machines of\n"
    "                 groups 2-6), later (8111-8120) or group8; its rows of returns.txt are\n"
    "                 replaced (or, when checking, compared) where they stand\n"
    "  --models IDS   the simulated return rows of these video models are run again in\n"
    "                 full; the other video models (and 8111-8120) keep the rows returns.txt\n"
    "                 records\n"
    "\n"
    "A full design takes about an hour on one core (the long simulations of the video\n"
    "returns); a check about seven minutes. Each part prints what it designs as it goes.\n";

// The ids of "8010,8011"; empty when one is not a number.
std::set<uint32_t> memberList(const std::string& text) {
  std::set<uint32_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 9) return {};
    ids.insert(uint32_t(std::stoul(item)));
    start = end + 1;
  }
  return ids;
}

// One part of the design: what it writes (relative to the machines folder)
// and the section of returns.txt it gives, which starts at its heading (or
// at the top of the file) and ends where the next part's begins.
struct Part {
  const char* name;
  std::vector<const char*> outputs;
  const char* heading;  // first line of its section of returns.txt; "" for none, nullptr for the top
};

const Part kParts[] = {
    {"classic", {"group1/groupOneData.cpp", "group2/groupTwoData.cpp", "group3/groupThreeData.cpp",
                 "group6/groupSixData.cpp"}, nullptr},
    {"group4", {"group4/groupFourData.cpp"}, ""},
    {"group7", {"group7/groupSevenData.cpp", "group7/returns.txt"}, ""},
    {"video", {"group23video/videoData.cpp"}, "video model  lines  return"},
    {"later", {"group81/laterVideoData.cpp"}, "\nmodel  lines  return   hit rate  99% interval  plays (simulated)"},
    {"group8", {"group8/groupEightData.cpp"}, ""},
};

const Part* partNamed(const std::string& name) {
  for (const Part& p : kParts)
    if (name == p.name) return &p;
  return nullptr;
}

// Where a part's section of the return table starts in `table` (npos: it
// has none there).
size_t sectionStart(const Part& part, const std::string& table) {
  if (!part.heading) return 0;
  if (!*part.heading) return std::string::npos;
  return table.find(part.heading);
}

// The part's section of `table`: up to the next section's start, or the
// first group 8 row for the later models (group 8's rows follow theirs).
std::pair<size_t, size_t> sectionOf(const Part& part, const std::string& table) {
  size_t start = sectionStart(part, table);
  if (start == std::string::npos) return {start, start};
  size_t end = table.size();
  for (const Part* next = &part + 1; next != std::end(kParts); ++next)
    if (size_t at = sectionStart(*next, table); at != std::string::npos && at > start) {
      end = at;
      break;
    }
  if (std::string(part.name) == "later") {
    std::string rest = table.substr(start);
    std::string withoutEight = reelgen::withGroupEightRows(rest, "");
    // The later models' rows are the rest less group 8's, which follow them.
    end = start + withoutEight.size();
  }
  return {start, end};
}

struct Run {
  bool check = false;
  const Part* only = nullptr;      // nullptr: every part
  std::set<uint32_t> models;       // --models
  std::string machines, output;    // the folder read, the folder written
  std::string checkedInReturns;
};

int secondsSince(time_t start) { return int(std::difftime(std::time(nullptr), start)); }

// Designs one part and returns its section of the return table.
std::string designPart(const Part& part, const Run& run) {
  using namespace reelgen;
  const std::string& recorded = run.checkedInReturns;
  std::string name = part.name;
  if (name == "classic") {
    std::map<uint32_t, Strips> strips;
    for (const StripDesign& d : stripDesigns()) {
      std::printf("strips %u\n", d.id);
      Strips s;
      placeSymbols(d, s);
      WeightBounds b = boundsFor(d, s);
      optimiseWeights(d, s, b, payTables(s, d.id));
      strips[d.id] = s;
    }
    checkStatedStrips(strips);
    std::map<uint32_t, std::vector<uint32_t>> presets;
    for (const PresetDesign& d : presetDesigns()) {
      std::printf("presets %u\n", d.id);
      presets[d.id] = designPresets(d, strips);
    }
    writeOutput((run.output + "/group1/groupOneData.cpp").c_str(), strips, presets);
    return "model  bet  return   hit rate\n" + groupOneReturns(strips) + designClassicGroups(run.output);
  }
  if (name == "group4") {
    designGroupFour(run.output);
    return {};
  }
  if (name == "group7") {
    designGroupSeven(run.output, run.check ? readFile(run.machines + "/group7/returns.txt") : std::string());
    return {};
  }
  if (name == "video") return designVideoModels(run.output, run.check ? &recorded : nullptr, run.models, recorded);
  // Simulated figures are re-checked by shorter runs when checking.
  // With --models, the later models (none of which it names) keep their rows after a re-check.
  if (name == "later")
    return "\n" + designLaterVideoModels(run.output, run.check || !run.models.empty() ? recorded : std::string());
  return designGroupEight(run.output, run.check ? recorded : std::string(), run.machines);
}

// The folder must hold the machine models and, when written, be writable;
// checked before anything is designed.
bool usableFolder(const Run& run) {
  int mode = run.check ? R_OK : R_OK | W_OK;
  for (const Part& part : kParts)
    for (const char* file : part.outputs) {
      if (run.only && run.only != &part) continue;
      if (::access((run.machines + "/" + file).c_str(), mode) != 0) {
        std::fprintf(stderr, "reelgen: %s is not a machines folder (%s: %s)\n", run.machines.c_str(), file,
                     std::strerror(errno));
        return false;
      }
    }
  std::string returns = run.machines + "/returns.txt";
  if (::access(returns.c_str(), mode) != 0) {
    std::fprintf(stderr, "reelgen: %s: %s\n", returns.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Compares what was written under the temporary folder with the folder's
// files, and the return table (or the part's sections of it).
bool sameAsCheckedIn(const Run& run, const std::string& returns) {
  bool same = true;
  for (const Part& part : kParts) {
    if (run.only && run.only != &part) continue;
    for (const char* file : part.outputs) {
      std::string written = run.output + "/" + file;
      std::string text = readFile(written);
      if (text.empty() || text != readFile(run.machines + "/" + file)) {
        std::fprintf(stderr, "reelgen: %s/%s differs from what the design gives: run the generator again\n",
                     run.machines.c_str(), file);
        same = false;
      }
      std::remove(written.c_str());
    }
  }
  bool tableSame = run.only ? run.checkedInReturns.find(returns) != std::string::npos : returns == run.checkedInReturns;
  if (!tableSame) {
    std::fprintf(stderr, "reelgen: %s/returns.txt differs from what the design gives: run the generator again\n",
                 run.machines.c_str());
    same = false;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace reelgen;
  // Progress reaches a pipe (a build tool's log) as it is printed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  auto usage = [](const std::string& why) {
    std::fprintf(stderr, "reelgen: %s\n%s", why.c_str(), kUsage);
    return 2;
  };
  if (!args.empty() && args[0] == "--group8") {
    std::set<uint32_t> named;
    if (args.size() == 4 && args[1] == "--members") named = memberList(args[2]);
    if (args.size() != 2 && (args.size() != 4 || named.empty())) return usage("--group8 takes --members ID,... and a folder");
    updateGroupEight(args.back(), named);
    std::printf("group 8 written into %s\n", args.back().c_str());
    return 0;
  }
  Run run;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool last = i + 1 == args.size();
    if (a == "--check") {
      run.check = true;
    } else if (a == "--part" && !last) {
      run.only = partNamed(args[++i]);
      if (!run.only) return usage("no part is named " + args[i]);
    } else if (a == "--models" && !last) {
      run.models = memberList(args[++i]);
      if (run.models.empty()) return usage("--models takes ids separated by commas, not " + args[i]);
      // An id that is not a video model would leave every model to the whole design.
      std::set<uint32_t> video = videoModelIds();
      for (uint32_t id : run.models)
        if (!video.count(id))
          return usage("--models names video models (" + std::to_string(*video.begin()) + " to " +
                       std::to_string(*video.rbegin()) + "); " + std::to_string(id) + " is not one");
    } else if (a.rfind("-", 0) == 0) {
      return usage(last ? a + " is not an option here" : "unknown option " + a);
    } else if (last) {
      run.machines = a;
    } else {
      return usage("one machines folder, last");
    }
  }
  if (run.machines.empty()) return usage("no machines folder");
  if (run.check && !run.models.empty()) return usage("--models is for writing, not checking");
  if (!run.models.empty() && run.only && run.only != partNamed("video"))
    return usage("--models names video models, which only the video part designs");
  if (!usableFolder(run)) return 1;
  run.checkedInReturns = readFile(run.machines + "/returns.txt");
  // Never write into the source tree when checking.
  run.output = run.machines;
  char temp[] = "/tmp/reelgen-XXXXXX";
  if (run.check) {
    if (!mkdtemp(temp)) fail("cannot create a temporary folder");
    run.output = temp;
    for (const Part& part : kParts)
      for (const char* file : part.outputs) {
        std::string folder = std::string(file).substr(0, std::string(file).find('/'));
        mkdir((run.output + "/" + folder).c_str(), 0700);
      }
  }
  time_t started = std::time(nullptr);
  std::string returns;
  int number = 0, parts = run.only ? 1 : int(std::size(kParts));
  for (const Part& part : kParts) {
    if (run.only && run.only != &part) continue;
    std::fprintf(stderr, "reelgen: part %d of %d, %s (%d s so far)\n", ++number, parts, part.name, secondsSince(started));
    returns += designPart(part, run);
  }
  std::fprintf(stderr, "reelgen: designed in %d s\n", secondsSince(started));
  if (!run.check) {
    std::string table = returns;
    if (run.only) {
      auto [from, to] = sectionOf(*run.only, run.checkedInReturns);
      table = run.checkedInReturns;
      if (run.only == partNamed("group8")) table = withGroupEightRows(table, returns);
      else if (from != std::string::npos) table.replace(from, to - from, returns);
    }
    if (FILE* f = std::fopen((run.machines + "/returns.txt").c_str(), "w")) {
      std::fputs(table.c_str(), f);
      std::fclose(f);
    } else {
      fail("cannot write the return table");
    }
    return 0;
  }
  bool same = sameAsCheckedIn(run, returns);
  for (const Part& part : kParts)
    for (const char* file : part.outputs) rmdir((run.output + "/" + std::string(file).substr(0, std::string(file).find('/'))).c_str());
  rmdir(run.output.c_str());
  if (!same) return 1;
  std::printf("the checked-in tables match the design\n");
  return 0;
}
