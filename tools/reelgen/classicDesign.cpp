// For every classic model of groups 2, 3 and 6: places the symbols that its
// rules use on each reel (blanks between them where the model has blanks),
// moves weight between stops until the exact return at every bet sits near
// the middle of 0.88-0.98 (and fails when one lies outside), checks
// everything the member table states about the strips, and fills the preset
// table with rows every forced outcome of which lands the row's category.

#include "classicDesign.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "classicReturns.h"
#include "classicTable.h"
#include "forcedStops.h"

using namespace reelhostNS;
using namespace reelhostNS::classic;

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

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

std::string idText(uint32_t id) { return std::to_string(id); }

struct Lcg {
  uint32_t state;
  uint32_t next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

struct Reels {
  int count = 3;
  uint32_t symbols[4][N] = {};
  int weights[4][N] = {};
};

// The strip table as the server reads it.
std::vector<ReelStop> stripTable(const Reels& s) {
  std::vector<ReelStop> table(s.count * N);
  for (int r = 0; r < s.count; ++r) {
    int cumulative = 0;
    for (int stop = 0; stop < N; ++stop) {
      cumulative += s.weights[r][stop];
      table[r * N + stop] = {s.symbols[r][stop], uint16_t(s.weights[r][stop]), uint16_t(cumulative)};
    }
  }
  return table;
}

// ---------------------------------------------------------------------------
// Which symbols the rules use on each reel.

bool specific(uint32_t mask) { return mask != kAny && std::popcount(mask) <= 16; }

// The stated symbols that the rules read on each reel (and the top combination's).
std::array<uint32_t, 4> ruleSymbols(const ModelEntry& e) {
  std::array<uint32_t, 4> useful{};
  const PayScheme& s = *e.pays;
  for (int l = 0; l < s.listCount; ++l) {
    const RuleList& list = s.lists[l];
    for (int p = 0; p < kPositions; ++p)
      if (list.w.positions & (1 << p))
        for (uint32_t m : list.w.masks) useful[p] |= m;
    for (int i = 0; i < list.count; ++i) {
      const Rule& rule = list.rules[i];
      for (int p = 0; p < kPositions; ++p)
        if (specific(rule.masks[p])) useful[p] |= rule.masks[p];
      for (const CountTest& t : rule.tests)
        for (int p = 0; p < kPositions; ++p)
          if (s.countPositions & (1 << p)) useful[p] |= t.ones | t.twos | t.threes;
    }
  }
  for (int i = 0; i < s.modifierCount; ++i) useful[3] |= s.modifiers[i].symbol;
  for (int p = 0; p < kPositions; ++p)
    if (s.countPositions & (1 << p)) useful[p] |= s.topWhen;
  for (int r = 0; r < e.reels; ++r) useful[r] = (useful[r] & e.symbols[r]) | (e.top[r] & e.symbols[r]);
  return useful;
}

// Stated symbols that no rule reads: they still stand on the reels, and on a
// model without blanks they take the blank's part.
std::array<uint32_t, 4> fillerSymbols(const ModelEntry& e) {
  std::array<uint32_t, 4> read = ruleSymbols(e);
  uint32_t stated = 0, placed = 0;
  for (int r = 0; r < e.reels; ++r) stated |= e.symbols[r], placed |= read[r];
  std::array<uint32_t, 4> fillers{};
  for (int r = 0; r < e.reels; ++r) fillers[r] = stated & ~placed & e.symbols[r];
  return fillers;
}

std::array<uint32_t, 4> usefulSymbols(const ModelEntry& e) {
  std::array<uint32_t, 4> useful = ruleSymbols(e);
  std::array<uint32_t, 4> fillers = fillerSymbols(e);
  for (int r = 0; r < e.reels; ++r) useful[r] |= fillers[r];
  return useful;
}

// Stops whose symbol and weight the rules themselves give.
struct StatedStop {
  uint32_t model;
  int reel;
  int stop;
  uint32_t symbol;
  int weight;
};

constexpr StatedStop kStatedStops[] = {
    {2001, 0, 0, kBlank, 10}, {2001, 0, 1, 0x4, 13}, {2001, 0, 2, kBlank, 15}, {2001, 0, 3, 0x2, 35},
    {2001, 0, 4, kBlank, 25}, {2001, 0, 5, 0x8, 10}, {2001, 0, 21, 0x1, 14},
};

// Preset rows whose masks the rules themselves give; the designer fills the
// other rows around them.
struct StatedRow {
  uint32_t model;
  int row;
  std::array<uint32_t, 3> masks;
};

constexpr StatedRow kStatedRows[] = {
    {2001, 1, {0x10, 0x10, 0x10}}, {2001, 3, {0x04, 0x04, 0x04}},  {2001, 34, {0x08, 0x04, 0x04}},
    {2001, 66, {0x01, 0x01, 0x01}}, {2001, 67, {0x02, 0x02, 0x01}}, {2001, 99, {0x01, 0x20, 0x02}},
};

// Symbols that take a reel's spare stops and may weigh as much as a blank:
// where they win nothing on their own (a model without blanks needs
// somewhere to put weight), or where their pay evens out the bets.
struct HeavySymbol {
  uint32_t model;
  int reel;
  uint32_t symbols;
};

constexpr HeavySymbol kHeavySymbols[] = {
    {3024, 1, 0x01},  // a lone 0x01 on the middle reel pays nothing
    // the prize ladder, paid only at the full bet, must carry much of its return
    {3038, 0, 0x80}, {3038, 1, 0x80}, {3038, 2, 0x80}, {3039, 0, 0x40}, {3039, 1, 0x40}, {3039, 2, 0x40},
    {3040, 0, 0x40}, {3040, 1, 0x40}, {3040, 2, 0x40},
};

uint32_t heavyOn(const ModelEntry& e, int reel) {
  for (const HeavySymbol& h : kHeavySymbols)
    if (h.model == e.id && h.reel == reel) return h.symbols;
  return 0;
}

// ---------------------------------------------------------------------------
// Placement

// Symbols whose pays grow unevenly with the bet (a table by coin count, a
// rule or list that only some coin counts have): a strip that holds few of
// them keeps the returns of the bets close.
uint32_t unevenSymbols(const ModelEntry& e) {
  uint32_t symbols = 0;
  const PayScheme& s = *e.pays;
  for (int l = 0; l < s.listCount; ++l)
    for (int i = 0; i < s.lists[l].count; ++i) {
      const Rule& rule = s.lists[l].rules[i];
      bool someCoins = rule.coinsFrom || rule.coinsTo || s.lists[l].coinsFrom || s.lists[l].coinsTo;
      if (rule.pay.kind != PayKind::byCoins && !someCoins) continue;
      for (uint32_t m : rule.masks)
        if (specific(m)) symbols |= m;
    }
  return symbols;
}

// avoid: symbols that get no more than their one stop where others can.
void placeSymbols(const ModelEntry& e, Reels& s, uint32_t avoid) {
  std::array<uint32_t, 4> useful = usefulSymbols(e);
  Lcg lcg{e.id * 2654435761u};
  s.count = e.reels;
  for (int r = 0; r < e.reels; ++r) {
    std::vector<uint32_t> kinds;
    for (uint32_t b = 1; b < kBlank; b <<= 1)
      if (useful[r] & b) kinds.push_back(b);
    if (kinds.empty()) fail("reel " + std::to_string(r) + " of " + idText(e.id) + " has no symbols");
    int slots = e.blanks ? std::max<int>(11, int(kinds.size())) : N;
    if (slots > N) fail("too many symbols on reel " + std::to_string(r) + " of " + idText(e.id));
    std::vector<uint32_t> pool = kinds;
    std::vector<uint32_t> spare;
    uint32_t filler = fillerSymbols(e)[r] | heavyOn(e, r);
    for (uint32_t k : kinds)
      if ((!(k & e.top[r]) || kinds.size() == 1) && (!filler || (k & filler))) spare.push_back(k);
    std::vector<uint32_t> even;
    for (uint32_t k : spare)
      if (!(k & avoid)) even.push_back(k);
    if (!even.empty()) spare = even;
    if (spare.empty()) spare = kinds;
    for (size_t i = 0; pool.size() < size_t(slots); ++i) pool.push_back(spare[i % spare.size()]);
    for (size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[lcg.next(uint32_t(i))]);
    // Symbols on the odd stops first, so that blanks stand between them.
    std::vector<int> order;
    for (int stop = 1; stop < N; stop += 2) order.push_back(stop);
    for (int stop = 0; stop < N; stop += 2) order.push_back(stop);
    for (int stop = 0; stop < N; ++stop) s.symbols[r][stop] = kBlank;
    // Stated stops first; the pool fills the other places in order.
    std::vector<bool> taken(N, false);
    for (const StatedStop& st : kStatedStops) {
      if (st.model != e.id || st.reel != r) continue;
      s.symbols[r][st.stop] = st.symbol;
      taken[st.stop] = true;
      auto it = std::find(pool.begin(), pool.end(), st.symbol);
      if (it != pool.end()) pool.erase(it);
    }
    size_t next = 0;
    for (int stop : order) {
      if (taken[stop] || next == pool.size()) continue;
      s.symbols[r][stop] = pool[next++];
    }
  }
}

// ---------------------------------------------------------------------------
// Pay tables: the expected pay per unit bet of every stop combination.

struct Paid {
  std::array<uint8_t, 4> stops;
  float pay;        // per unit bet; for a trigger, the free spins per unit bet
  bool trigger;
  float ownWin = 0; // a trigger's own win in a free spin, per unit bet
};

struct PayTable {
  uint32_t coins;
  std::vector<Paid> paid;
};

bool hasFreeSpins(const ModelEntry& e) {
  const PayScheme& s = *e.pays;
  for (int l = 0; l < s.listCount; ++l)
    for (int i = 0; i < s.lists[l].count; ++i)
      if (s.lists[l].rules[i].freeSpins) return true;
  return false;
}

template <class F>
void eachCombination(int reels, F f) {
  int16_t stops[5] = {};
  while (true) {
    f(stops);
    int r = reels - 1;
    while (r >= 0 && ++stops[r] == N) stops[r--] = 0;
    if (r < 0) break;
  }
}

std::vector<PayTable> payTables(const ModelEntry& e, const Reels& s) {
  std::vector<ReelStop> strips = stripTable(s);
  RandomPlan plan = randomPlanOf(*e.pays);
  std::vector<PayTable> tables;
  for (uint32_t coins = 1; coins <= fullBet(e); ++coins) {
    PayTable t{coins, {}};
    eachCombination(e.reels, [&](const int16_t* stops) {
      double pay = 0, ownWin = 0;
      bool trigger = false;
      forEachOutcome(*e.pays, plan, gridOf(strips.data(), e.reels, stops), coins, [&](const Outcome& o, double p) {
        if (o.freeSpins) {
          trigger = true;
          pay += p * o.freeSpins;
          ownWin += p * o.win;
        } else {
          pay += p * o.win;
        }
      });
      if (pay != 0 || trigger)
        t.paid.push_back({{uint8_t(stops[0]), uint8_t(stops[1]), uint8_t(stops[2]), uint8_t(stops[3])},
                          float(pay / coins), trigger, float(ownWin / coins)});
    });
    tables.push_back(std::move(t));
  }
  return tables;
}

double weightOf(const Reels& s, const std::array<uint8_t, 4>& stops, int skip = -1) {
  double w = 1;
  for (int r = 0; r < s.count; ++r)
    if (r != skip) w *= s.weights[r][stops[r]];
  return w;
}

double cube(const ModelEntry& e) {
  double c = 1;
  for (int r = 0; r < e.reels; ++r) c *= e.totals[r];
  return c;
}

// The mean win of one spin at the full bet, in credits.
double freeSpinValue(const ModelEntry& e, const Reels& s, const std::vector<PayTable>& tables) {
  const PayTable& full = tables.back();
  double sum = 0;
  // A free spin that meets the trigger again pays the trigger's own win.
  for (const Paid& p : full.paid) sum += weightOf(s, p.stops) * (p.trigger ? p.ownWin : p.pay) * full.coins;
  return sum / cube(e);
}

struct Design {
  const ModelEntry& e;
  Reels s;
  std::vector<PayTable> tables;
  double spinValue = 0;  // free spins: one spin's mean win at the full bet
  int low[4][N], high[4][N];

  double payOf(const Paid& p) const {
    return p.trigger ? kFreeSpinFactor * p.pay * spinValue : p.pay;
  }
  double returnOf(const PayTable& t) const {
    double sum = 0;
    for (const Paid& p : t.paid) sum += weightOf(s, p.stops) * payOf(p);
    return sum / cube(e);
  }
  void marginal(const PayTable& t, int reel, double out[N]) const {
    for (int i = 0; i < N; ++i) out[i] = 0;
    for (const Paid& p : t.paid) out[p.stops[reel]] += weightOf(s, p.stops, reel) * payOf(p);
  }
};

double penalty(const std::vector<double>& returns) {
  double p = 0;
  for (double r : returns) {
    double d = r - kTargetReturn;
    p += d * d;
    // Steep but smooth outside the band, so that the descent can walk back in.
    double outside = std::max(kLowestReturn - r, r - kHighestReturn);
    if (outside > 0) p += 1000.0 * outside * outside;
  }
  return p;
}

double descend(Design& d, int step) {
  const double c = cube(d.e);
  size_t n = d.tables.size();
  std::vector<double> returns(n);
  for (size_t k = 0; k < n; ++k) returns[k] = d.returnOf(d.tables[k]);
  double current = penalty(returns);
  std::vector<std::array<double, N>> m(n);
  std::vector<double> trial(n);
  for (int round = 0; round < 3000; ++round) {
    bool improved = false;
    for (int reel = 0; reel < d.e.reels; ++reel) {
      for (size_t k = 0; k < n; ++k) d.marginal(d.tables[k], reel, m[k].data());
      double best = current;
      int bestFrom = -1, bestTo = -1;
      for (int from = 0; from < N; ++from) {
        if (d.s.weights[reel][from] - step < d.low[reel][from]) continue;
        for (int to = 0; to < N; ++to) {
          if (to == from || d.s.weights[reel][to] + step > d.high[reel][to]) continue;
          for (size_t k = 0; k < n; ++k) trial[k] = returns[k] + step * (m[k][to] - m[k][from]) / c;
          double p = penalty(trial);
          if (p < best - 1e-12) best = p, bestFrom = from, bestTo = to;
        }
      }
      if (bestFrom < 0) continue;
      d.s.weights[reel][bestFrom] -= step;
      d.s.weights[reel][bestTo] += step;
      for (size_t k = 0; k < n; ++k) returns[k] = d.returnOf(d.tables[k]);
      current = penalty(returns);
      improved = true;
    }
    if (!improved) break;
  }
  return current;
}

void setBounds(Design& d) {
  for (int r = 0; r < d.e.reels; ++r) {
    int total = d.e.totals[r];
    for (int stop = 0; stop < N; ++stop) {
      uint32_t sym = d.s.symbols[r][stop];
      bool blankLike = sym == kBlank || (sym & (fillerSymbols(d.e)[r] | heavyOn(d.e, r)));
      int hi = blankLike ? std::max(22, total / 3) : std::max(10, total / 6);
      if (sym & d.e.top[r] && d.e.top[r] != kAny) hi = std::max(2, total / 24);
      d.low[r][stop] = 1;
      d.high[r][stop] = hi;
      for (const StatedStop& st : kStatedStops)
        if (st.model == d.e.id && st.reel == r && st.stop == stop) d.low[r][stop] = d.high[r][stop] = st.weight;
    }
  }
}

// Spreads each reel's total: symbols get a share of the mean stop weight
// (within bounds), the blanks share the rest; without blanks every stop but
// the top symbol's shares it.
bool initialWeights(Design& d, double symbolShare) {
  for (int r = 0; r < d.e.reels; ++r) {
    int total = d.e.totals[r];
    int base = std::max(1, int(std::lround(symbolShare * total / N)));
    std::vector<int> fillers;
    int used = 0;
    for (int stop = 0; stop < N; ++stop) {
      uint32_t sym = d.s.symbols[r][stop];
      bool top = (sym & d.e.top[r]) && d.e.top[r] != kAny;
      uint32_t blankLike = fillerSymbols(d.e)[r] | heavyOn(d.e, r);
      bool filler = d.e.blanks ? sym == kBlank : blankLike ? (sym & blankLike) != 0 : !top;
      if (filler) {
        fillers.push_back(stop);
        continue;
      }
      d.s.weights[r][stop] = std::clamp(d.e.blanks ? base : 1, d.low[r][stop], d.high[r][stop]);
      used += d.s.weights[r][stop];
    }
    int left = total - used;
    for (int stop : fillers) {
      d.s.weights[r][stop] = d.low[r][stop];
      left -= d.low[r][stop];
    }
    for (int round = 0; left > 0 && round < 1000; ++round)
      for (int stop : fillers)
        if (left > 0 && d.s.weights[r][stop] < d.high[r][stop]) ++d.s.weights[r][stop], --left;
    if (left != 0) return false;
  }
  return true;
}

void optimiseWeights(Design& d) {
  setBounds(d);
  Reels best = d.s;
  double bestPenalty = 1e300;
  bool freeSpins = hasFreeSpins(d.e);
  for (double share : {0.3, 0.6, 1.0}) {
    if (!initialWeights(d, share)) continue;
    double p = 0;
    for (int pass = 0; pass < (freeSpins ? 6 : 1); ++pass) {
      if (freeSpins) d.spinValue = freeSpinValue(d.e, d.s, d.tables);
      int big = std::max(1, d.e.totals[0] / 64);
      if (big > 1) descend(d, big);
      p = descend(d, 1);
    }
    if (p < bestPenalty) bestPenalty = p, best = d.s;
  }
  if (bestPenalty == 1e300) fail("the reel totals of " + idText(d.e.id) + " cannot be met");
  d.s = best;
  if (freeSpins) d.spinValue = freeSpinValue(d.e, d.s, d.tables);
}

// ---------------------------------------------------------------------------
// What the member table states about the strips.

void checkStated(const ModelEntry& e, const Reels& s) {
  uint32_t stated = 0, shown = 0;
  for (int r = 0; r < e.reels; ++r) {
    stated |= e.symbols[r];
    int total = 0;
    int symbolStops = 0;
    for (int stop = 0; stop < N; ++stop) {
      uint32_t sym = s.symbols[r][stop];
      total += s.weights[r][stop];
      if (s.weights[r][stop] < 1) fail(idText(e.id) + ": a stop without weight");
      if (sym == kBlank) {
        if (!e.blanks) fail(idText(e.id) + " has no blank stops");
        continue;
      }
      ++symbolStops;
      shown |= sym;
      if (std::popcount(sym) != 1 || !(sym & e.symbols[r]))
        fail("reel " + std::to_string(r) + " of " + idText(e.id) + " shows " + hex(sym) + ", which it does not state");
      bool nextIsSymbol = s.symbols[r][(stop + 1) % N] != kBlank;
      if (e.blanks && nextIsSymbol && symbolStops <= 11 && std::popcount(e.symbols[r]) <= 11)
        fail("reel " + std::to_string(r) + " of " + idText(e.id) + " has two symbols side by side");
    }
    if (total != e.totals[r])
      fail("reel " + std::to_string(r) + " of " + idText(e.id) + " weighs " + std::to_string(total) + ", not " +
           std::to_string(e.totals[r]));
    if (total >= 32768) fail("reel weight too large");
    for (const StatedStop& st : kStatedStops)
      if (st.model == e.id && st.reel == r && (s.symbols[r][st.stop] != st.symbol || s.weights[r][st.stop] != st.weight))
        fail("stop " + std::to_string(st.stop) + " of reel " + std::to_string(r) + " of " + idText(e.id) +
             " is not the one its rules give");
  }
  if (shown != stated) fail(idText(e.id) + " states symbols " + hex(stated) + " but shows " + hex(shown));
}

// ---------------------------------------------------------------------------
// Preset rows: every outcome of the forcing rule (every start stop and draw),
// on the model's strips, at the full bet.

std::vector<ForcedStop> reelResults(const Reels& s, int reel, const uint32_t* masks, uint32_t shown) {
  return forcedStops([&](int stop) { return s.symbols[reel][stop]; }, N, reel, masks, shown);
}

void rowOutcomes(const Reels& s, const uint32_t* masks, int reel, uint32_t shown, std::array<int16_t, 5>& stops,
                 std::vector<std::array<int16_t, 5>>& out) {
  if (reel == s.count) {
    out.push_back(stops);
    return;
  }
  for (const ForcedStop& r : reelResults(s, reel, masks, shown)) {
    stops[reel] = int16_t(r.stop);
    rowOutcomes(s, masks, reel + 1, r.shown, stops, out);
  }
}

int categoryOf(const ModelEntry& e, const Outcome& o) {
  if (o.top || o.progressive) return 1;
  if (o.win == 0 && o.freeSpins == 0) return 0;
  // Per coin of one line: a multi-line model's rows land one line's pays.
  double perUnit = double(o.win) / (e.maxBet / e.lineCount);
  return perUnit >= 50 ? 2 : perUnit >= 10 ? 3 : 4;
}

// The categories a row lands: for every forced outcome, the category that
// the random values of the record give it most of the time (0 when the
// outcome can lose). A row whose outcomes all share one category lands it.
std::set<int> rowCategories(const ModelEntry& e, const Reels& s, const std::vector<ReelStop>& strips,
                            const RandomPlan& plan, const uint32_t* masks) {
  std::set<int> cats;
  std::vector<std::array<int16_t, 5>> outcomes;
  std::array<int16_t, 5> stops{};
  rowOutcomes(s, masks, 0, 0, stops, outcomes);
  for (const auto& o : outcomes) {
    double chance[5] = {};
    forEachOutcome(*e.pays, plan, gridOf(strips.data(), e.reels, o.data()), fullBet(e),
                   [&](const Outcome& out, double p) { chance[categoryOf(e, out)] += p; });
    if (chance[0] > 0) {
      cats.insert(0);
      continue;
    }
    cats.insert(int(std::max_element(chance, chance + 5) - chance));
  }
  return cats;
}

int categoryOfRow(int row) { return row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4; }

std::vector<uint32_t> designPresets(const ModelEntry& e, const Reels& s) {
  std::vector<ReelStop> strips = stripTable(s);
  RandomPlan plan = randomPlanOf(*e.pays);
  int reels = e.reels;
  std::vector<uint32_t> table(kPresetRows * reels, 0);

  std::set<int> topCats = rowCategories(e, s, strips, plan, e.top.data());
  if (topCats.count(0)) fail("the top combination of " + idText(e.id) + " does not always win");
  if (*topCats.begin() != 1) std::printf("  %u: its top combination sets no top flag at the full bet\n", e.id);
  std::copy(e.top.begin(), e.top.begin() + reels, table.begin());

  std::vector<std::vector<uint32_t>> bits(reels);
  for (int r = 0; r < reels; ++r) {
    uint32_t onReel = 0;
    for (int stop = 0; stop < N; ++stop) onReel |= s.symbols[r][stop];
    for (uint32_t b = 1; b; b <<= 1)
      if (onReel & b) bits[r].push_back(b);
  }
  std::map<int, std::vector<std::vector<uint32_t>>> exact;
  std::vector<uint32_t> masks(reels);
  auto consider = [&] {
    std::set<int> cats = rowCategories(e, s, strips, plan, masks.data());
    if (cats.size() == 1 && *cats.begin() > 1) exact[*cats.begin()].push_back(masks);
  };
  std::function<void(int)> build = [&](int r) {
    if (r == reels) return consider();
    for (uint32_t b : bits[r]) {
      masks[r] = b;
      build(r + 1);
    }
  };
  build(0);
  std::set<int> stated;
  for (const StatedRow& st : kStatedRows) {
    if (st.model != e.id) continue;
    std::copy(st.masks.begin(), st.masks.begin() + reels, masks.begin());
    std::set<int> cats = rowCategories(e, s, strips, plan, masks.data());
    if (cats != std::set<int>{categoryOfRow(st.row)})
      fail("stated row " + std::to_string(st.row) + " of " + idText(e.id) + " does not land its category");
    std::copy(masks.begin(), masks.end(), &table[st.row * reels]);
    stated.insert(st.row);
  }
  for (int cat = 2; cat <= 4; ++cat) {
    std::vector<int> open;
    for (int row = 1; row < kPresetRows; ++row)
      if (categoryOfRow(row) == cat && !stated.count(row)) open.push_back(row);
    const auto& pool = exact[cat];
    if (pool.empty()) fail("no row of category " + std::to_string(cat) + " lands on " + idText(e.id));
    for (size_t i = 0; i < open.size(); ++i) {
      const auto& pick = pool[(i * pool.size()) / open.size()];
      std::copy(pick.begin(), pick.end(), &table[open[i] * reels]);
    }
  }
  return table;
}

// ---------------------------------------------------------------------------
// Output

struct Designed {
  uint32_t id;
  Reels s;
  std::vector<uint32_t> presets;
};

struct GroupFile {
  const GroupModels* tables;
  const char* folder;
  const char* name;  // Two, Three, Six
  const char* space; // groupTwo, ...
};

void writeGroup(const std::string& path, const GroupFile& g, const std::vector<Designed>& models) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("cannot write " + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from the member tables of group %s and the\n"
               "// designer's rules: change those and run the generator again (the\n"
               "// regenerate_reels target) rather than editing these tables.\n\n"
               "#include \"group%sData.h\"\n\nnamespace reelhostNS::classic::%s {\n\nnamespace {\n\n",
               g.name, g.name, g.space);
  for (const Designed& d : models) {
    std::fprintf(f, "// symbol bits, weight, cumulative weight; reel after reel\nconst ReelStop kStrips%u[%d] = {\n",
                 d.id, d.s.count * N);
    for (const ReelStop& rs : stripTable(d.s))
      std::fprintf(f, "    {%s, %d, %d},\n", hex(rs.symbolBits).c_str(), rs.weight, rs.cumulativeWeight);
    std::fprintf(f, "};\n\nconst uint32_t kPresets%u[%zu] = {\n", d.id, d.presets.size());
    for (size_t i = 0; i < d.presets.size(); i += d.s.count) {
      std::fprintf(f, "   ");
      for (int r = 0; r < d.s.count; ++r) std::fprintf(f, " %s,", hex(d.presets[i + r]).c_str());
      std::fprintf(f, "  // %zu\n", i / d.s.count);
    }
    std::fprintf(f, "};\n\n");
  }
  std::fprintf(f, "}  // namespace\n\nconst ModelData kData[kDataCount] = {\n");
  for (const Designed& d : models) std::fprintf(f, "    {%u, kStrips%u, kPresets%u},\n", d.id, d.id, d.id);
  std::fprintf(f, "};\n\n}  // namespace reelhostNS::classic::%s\n", g.space);
  std::fclose(f);
}

}  // namespace

std::string designClassicGroups(const std::string& machinesFolder) {
  const GroupFile groups[] = {
      {&kGroupTwo, "group2", "Two", "groupTwo"},
      {&kGroupThree, "group3", "Three", "groupThree"},
      {&kGroupSix, "group6", "Six", "groupSix"},
  };
  std::string table;
  for (const GroupFile& g : groups) {
    if (g.tables->count == 0) continue;
    std::vector<Designed> designed;
    for (int i = 0; i < g.tables->count; ++i) {
      const ModelEntry& e = g.tables->models[i];
      std::printf("model %u\n", e.id);
      // A first placement spreads the spare stops over every symbol; when a
      // return stays out of the band, a second one keeps the symbols that pay
      // by coin count to a stop each.
      std::optional<Design> design;
      std::vector<Figures> figures;
      bool inBand = false;
      for (uint32_t avoid : {0u, unevenSymbols(e)}) {
        Design& d = design.emplace(Design{e, {}, {}, 0, {}, {}});
        placeSymbols(e, d.s, avoid);
        d.tables = payTables(e, d.s);
        optimiseWeights(d);
        checkStated(e, d.s);
        std::vector<ReelStop> strips = stripTable(d.s);
        figures = enumerateEveryBet(e, strips.data());
        inBand = std::all_of(figures.begin(), figures.end(),
                             [](const Figures& f) { return f.returnToPlayer >= 0.88 && f.returnToPlayer <= 0.98; });
        if (inBand) break;
      }
      for (size_t k = 0; k < figures.size(); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "%5u  %3zu  %.4f   %.4f\n", e.id, k + 1, figures[k].returnToPlayer,
                      figures[k].hitRate);
        std::printf("  %s", line);
        table += line;
      }
      Design& d = *design;
      if (!inBand) {
        for (int reel = 0; reel < e.reels; ++reel) {
          for (int stop = 0; stop < N; ++stop) std::fprintf(stderr, " %X/%d", d.s.symbols[reel][stop], d.s.weights[reel][stop]);
          std::fprintf(stderr, "\n");
        }
        fail("a return of " + idText(e.id) + " is out of range");
      }
      designed.push_back({e.id, d.s, designPresets(e, d.s)});
    }
    writeGroup(machinesFolder + "/" + g.folder + "/group" + g.name + "Data.cpp", g, designed);
  }
  return table;
}

}  // namespace reelgen
