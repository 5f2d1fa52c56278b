#include "miniGamesDesign.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "groupSevenPresets.h"
#include "miniGameMeters.h"
#include "miniGamesRules.h"

using namespace reelhostNS;
using namespace reelhostNS::miniGames;

namespace reelgen::groupSeven {

namespace {

constexpr double kTarget = 0.935;
constexpr double kLowest = 0.88;
constexpr double kHighest = 0.98;

// --- Mini reels ---

// The symbols of each game's reels, in the order they stand between the
// blanks, with their weights; game 1's middle reel holds sixteen symbols
// and six blanks.
struct MiniRecipe {
  std::vector<std::pair<uint32_t, uint32_t>> symbols;  // symbol, weight
  uint32_t blankWeight;                                // each blank's starting weight
};

const MiniRecipe& recipeOf(int reel) {
  static const std::vector<MiniRecipe> recipes = [] {
    std::vector<MiniRecipe> r(kGames * kMiniReelsPerGame);
    auto eleven = [](std::vector<std::pair<uint32_t, uint32_t>> s) { return s; };
    // Game 0: the first four entries are stated (blank 1, 0x4 6, blank 1, 0x8 5).
    r[0] = {eleven({{0x4, 6}, {0x8, 5}, {0x10, 14}, {0x2, 12}, {0x1, 6}, {0x10, 14}, {0x8, 12}, {0x4, 13}, {0x2, 12},
                    {0x10, 14}, {0x8, 10}}), 1};
    r[1] = {eleven({{0x8, 12}, {0x10, 14}, {0x4, 12}, {0x1, 6}, {0x2, 11}, {0x10, 14}, {0x8, 12}, {0x4, 11}, {0x2, 11},
                    {0x10, 11}, {0x8, 10}}), 1};
    r[2] = {eleven({{0x10, 10}, {0x8, 10}, {0x4, 10}, {0x1, 5}, {0x2, 8}, {0x10, 10}, {0x8, 9}, {0x4, 8}, {0x2, 8},
                    {0x10, 10}, {0x8, 11}}), 1};
    // Game 1.
    r[3] = {eleven({{0x10, 10}, {0x20, 10}, {0x4, 7}, {0x40, 11}, {0x8, 9}, {0x10, 10}, {0x20, 10}, {0x40, 11},
                    {0x8, 9}, {0x4, 7}, {0x20, 10}}), 1};
    r[4] = {{{0x10, 10}, {0x20, 10}, {0x1, 5}, {0x40, 11}, {0x3, 6}, {0x8, 9}, {0x10, 10}, {0x2, 7}, {0x20, 10},
             {0x40, 11}, {0x4, 8}, {0x8, 9}, {0x10, 10}, {0x20, 10}, {0x40, 11}, {0x4, 10}}, 1};
    r[5] = {eleven({{0x10, 8}, {0x20, 8}, {0x4, 5}, {0x40, 9}, {0x8, 7}, {0x10, 7}, {0x20, 8}, {0x40, 9}, {0x8, 7},
                    {0x4, 5}, {0x20, 7}}), 1};
    // Games 2 to 4: the special symbol light, blanks of 1 to 9.
    for (int g = 2; g < 5; ++g) {
      uint32_t special = g == 2 ? 0x20 : 0x1;
      std::vector<uint32_t> kinds = g == 2 ? std::vector<uint32_t>{0x1, 0x2, 0x4, 0x8, 0x10}
                                           : std::vector<uint32_t>{0x2, 0x4, 0x8, 0x10, 0x20};
      for (int j = 0; j < 3; ++j) {
        std::vector<std::pair<uint32_t, uint32_t>> s;
        for (int i = 0; i < 11; ++i) {
          if (i == 5) s.push_back({special, 1});
          else s.push_back({kinds[static_cast<size_t>((i + j) % 5)], 0});
        }
        r[static_cast<size_t>(3 * g + j)] = {s, 5};
      }
    }
    return r;
  }();
  return recipes[static_cast<size_t>(reel)];
}

// The symbol that preset spin 9's value must draw on the reel.
uint32_t rowZeroSymbol(int reel) {
  int game = reel / 3, j = reel % 3;
  if (game == 0) return 0x1;
  if (game == 1) return j == 1 ? 0x1 : 0x4;
  return game == 2 ? 0x20 : 0x1;
}

// One mini reel: blanks and symbols alternating from a blank (game 1's
// middle reel: its six blanks spread among the sixteen symbols), symbol
// weights filling the stated total, then weight moved so that preset spin
// 9's value falls on the first-row symbol.
std::vector<MiniReelStop> buildMiniReel(int reel) {
  const MiniRecipe& recipe = recipeOf(reel);
  uint32_t total = kMiniReelTotals[reel];
  int game = reel / 3;
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  if (recipe.symbols.size() == 16) {
    size_t next = 0;
    for (int i = 0; i < kMiniStops; ++i) {
      bool blank = i % 4 == 0 && i < 24;  // entries 0, 4, 8, 12, 16, 20
      if (blank) entries.push_back({kMiniBlank, recipe.blankWeight});
      else entries.push_back(recipe.symbols[next++]);
    }
  } else {
    for (const auto& symbol : recipe.symbols) {
      entries.push_back({kMiniBlank, recipe.blankWeight});
      entries.push_back(symbol);
    }
  }
  // Fill the total: symbols of weight 0 share what the rest leaves, then the
  // remainder goes to the blanks of games 2-4 or the last symbols.
  uint32_t given = 0, open = 0;
  for (auto& e : entries) given += e.second, open += e.second == 0;
  if (given > total) fail("7001: mini reel " + std::to_string(reel) + " is heavier than its total");
  uint32_t left = total - given;
  for (auto& e : entries)
    if (e.second == 0) e.second = left / open;
  given = 0;
  for (auto& e : entries) given += e.second;
  for (size_t i = entries.size(); given < total; i = i == 0 ? entries.size() : i) {
    --i;
    auto& e = entries[i];
    bool adjustable = e.first == kMiniBlank ? game >= 2 && e.second < 9 : e.first != rowZeroSymbol(reel);
    if (adjustable && !(reel == 0 && i < 4)) ++e.second, ++given;
  }
  // Move the first-row symbol's entry onto preset spin 9's draw.
  uint32_t r = static_cast<uint32_t>(kRowZeroRandoms[static_cast<size_t>(reel)]) % total;
  size_t target = 0;
  while (entries[target].first != rowZeroSymbol(reel)) ++target;
  auto startOfTarget = [&] {
    uint32_t start = 0;
    for (size_t i = 0; i < target; ++i) start += entries[i].second;
    return start;
  };
  auto adjustable = [&](size_t i) {
    if ((reel == 0 && i < 4) || i == target) return false;
    return entries[i].first != kMiniBlank || game >= 2;
  };
  uint32_t most = total;
  auto maximum = [&](size_t i) { return entries[i].first == kMiniBlank ? 9u : most; };
  for (uint32_t start = startOfTarget(); start > r || start + entries[target].second <= r; start = startOfTarget()) {
    // Weight moves across the symbol: from before it to after it when it
    // starts past the draw, the other way when it ends before it.
    bool lighterBefore = start > r;
    size_t from = entries.size(), to = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!adjustable(i)) continue;
      bool before = i < target;
      if (before == lighterBefore && entries[i].second > 1 && from == entries.size()) from = i;
      if (before != lighterBefore && entries[i].second < maximum(i) && to == entries.size()) to = i;
    }
    if (from == entries.size() || to == entries.size())
      fail("7001: preset spin 9 cannot land mini reel " + std::to_string(reel));
    --entries[from].second;
    ++entries[to].second;
  }
  std::vector<MiniReelStop> stops;
  uint32_t running = 0;
  for (const auto& e : entries) {
    running += e.second;
    stops.push_back({e.first, e.second, running});
  }
  if (running != total) fail("7001: mini reel " + std::to_string(reel) + " does not weigh its total");
  return stops;
}

// Game k's figures over every draw of its three reels: the expected pay per
// credit of the total bet (with and without its first row) and the chances
// of its first row and of any row.
struct MiniGameFigures {
  double pay = 0, payWithoutFirstRow = 0, firstRowChance = 0, anyRowChance = 0;
};

MiniGameFigures miniGameFigures(const std::vector<std::vector<MiniReelStop>>& reels, int game) {
  MiniGameFigures f;
  for (const auto& a : reels[static_cast<size_t>(3 * game)])
    for (const auto& b : reels[static_cast<size_t>(3 * game + 1)])
      for (const auto& c : reels[static_cast<size_t>(3 * game + 2)]) {
        uint32_t symbols[3] = {a.symbolBits, b.symbolBits, c.symbolBits};
        int row = miniGameRow(game, symbols);
        if (row < 0) continue;
        double p = double(a.weight) / kMiniReelTotals[3 * game] * b.weight / kMiniReelTotals[3 * game + 1] * c.weight /
                   kMiniReelTotals[3 * game + 2];
        double pay = p * miniPayTable(game)[static_cast<size_t>(row)].pay;
        f.pay += pay;
        f.anyRowChance += p;
        if (row == 0) f.firstRowChance += p;
        else f.payWithoutFirstRow += pay;
      }
  return f;
}

// --- Main strips ---

const std::vector<uint32_t> kKinds = {0x40, 0x20, 0x4, 0x2, 0x8, 0x10, 0x1};  // richest first
const std::vector<double> kRich = {2, 3, 3, 3, 4, 4, 4};
const std::vector<double> kLean = {1, 2, 3, 3, 5, 6, 8};

// Stops pinned so that the preset spins show what they stand for.
struct Pin {
  int stop;
  uint32_t symbol;
};
const std::vector<Pin> kPins[kReels] = {
    {{13, 0x80}, {30, 0x80}, {41, 0x80}, {2, 0x40}, {18, 0x40}, {25, 0x40}},
    {{22, 0x100}, {30, 0x100}, {44, 0x100}, {10, 0x40}, {37, 0x40}},
    {{17, 0x200}, {5, 0x200}, {38, 0x200}, {27, 0x40}},
    {{44, 0x400}, {8, 0x400}, {20, 0x400}, {27, 0x40}},
    {{10, 0x800}, {30, 0x800}, {40, 0x800}, {24, 0x40}},
};
// Stops that must not show the top symbol (three and four of it, not more).
const std::vector<int> kNotTop[kReels] = {{}, {}, {}, {34}, {12, 13}};

Strip placeMainReel(int reel, const std::vector<int>& counts) {
  std::vector<int> left = counts;
  Strip strip;
  strip.symbols.assign(kStride, 0);
  strip.weights.assign(kStride, 1);
  for (const Pin& pin : kPins[reel]) {
    strip.symbols[static_cast<size_t>(pin.stop)] = pin.symbol;
    if (pin.symbol == kTopSymbol) --left[0];
  }
  if (left[0] < 0) fail("7001: more top symbols pinned than counted");
  // The free stops by largest lag, as placeStrip does, with the stops that
  // must not show the top symbol given another kind.
  int free = 0;
  for (uint32_t s : strip.symbols) free += s == 0;
  std::vector<int> placed(kKinds.size(), 0);
  int index = 0;
  uint32_t previous = 0;
  for (int stop = 0; stop < static_cast<int>(kStride); ++stop) {
    if (strip.symbols[static_cast<size_t>(stop)] != 0) {
      previous = strip.symbols[static_cast<size_t>(stop)];
      continue;
    }
    ++index;
    bool noTop = std::find(kNotTop[reel].begin(), kNotTop[reel].end(), stop) != kNotTop[reel].end();
    size_t best = kKinds.size();
    double bestLag = -1e9;
    for (size_t k = 0; k < kKinds.size(); ++k) {
      if (placed[k] >= left[k] || (noTop && k == 0)) continue;
      double lag = left[k] * double(index) / free - placed[k] - (kKinds[k] == previous ? 0.5 : 0.0);
      if (lag > bestLag + 1e-12) bestLag = lag, best = k;
    }
    if (best == kKinds.size()) fail("7001: no kind left for a stop");
    ++placed[best];
    previous = kKinds[best];
    strip.symbols[static_cast<size_t>(stop)] = kKinds[best];
  }
  return strip;
}

std::vector<Strip> buildMain(const Counts& counts) {
  std::vector<Strip> reels;
  for (int r = 0; r < kReels; ++r) reels.push_back(placeMainReel(r, counts[static_cast<size_t>(r)]));
  return reels;
}

double rowPay(size_t row) { return kPayRows[row].pay; }

double lineReturn(const std::vector<Strip>& reels) {
  std::vector<std::map<uint32_t, double>> dists;
  for (const Strip& s : reels) dists.push_back(rowDistribution(s, 0));
  return lineExpectation(dists, kPayRows, rowPay);
}

// The chance, for each game, that its reel counts and three or more reels do.
std::array<double, kGames> countedChances(const std::vector<Strip>& reels) {
  double shows[kReels];
  for (int r = 0; r < kReels; ++r) {
    const Strip& s = reels[static_cast<size_t>(r)];
    int stops = 0;
    for (int stop = 0; stop < s.length(); ++stop)
      stops += (s.at(stop - 1) | s.at(stop) | s.at(stop + 1)) & bonusSymbolOf(r) ? 1 : 0;
    shows[r] = double(stops) / s.length();
  }
  std::array<double, kGames> counted{};
  for (unsigned set = 0; set < 32; ++set) {
    if (std::popcount(set) < 3) continue;
    double p = 1;
    for (int r = 0; r < kReels; ++r) p *= (set >> r) & 1 ? shows[r] : 1 - shows[r];
    for (int g = 0; g < kGames; ++g)
      if ((set >> g) & 1) counted[static_cast<size_t>(g)] += p;
  }
  return counted;
}

// The share of plays that win anything at each line count (index n - 1 for
// n lines), from seeded windows: a play is a hit when one of its lines pays,
// or else with the chance that one of the games its window counts lands a
// row (the mini draws do not depend on the window).
constexpr int kSimulatedSpins = 400000;

std::array<double, kLines> hitRates(const std::vector<Strip>& reels, const std::array<double, kGames>& anyRowChance) {
  Lcg rng{0x7001};
  video::LinePayTable table{kPayRows, kTopRowPay};
  std::array<double, kLines + 1> firstPayingLine{};  // index kLines: no line pays
  std::array<double, kLines + 1> miniOnly{};
  for (int i = 0; i < kSimulatedSpins; ++i) {
    int stops[kReels];
    for (int r = 0; r < kReels; ++r) stops[r] = static_cast<int>(rng.next(kStride));
    video::Window w = windowAt(reels, stops, kReels);
    int first = 0;
    while (first < kLines && video::scanPayTable(table, video::lineSymbols(w, kPaylines[first]), kReels).pay == 0) ++first;
    unsigned counted = bonusReels(w);
    double noGame = 1;
    if (std::popcount(counted) >= 3)
      for (int g = 0; g < kGames; ++g)
        if (counted & (1u << g)) noGame *= 1 - anyRowChance[static_cast<size_t>(g)];
    firstPayingLine[static_cast<size_t>(first)] += 1;
    miniOnly[static_cast<size_t>(first)] += 1 - noGame;
  }
  // With n lines: the plays whose first paying line is among them, and the
  // chance of a game for the rest.
  std::array<double, kLines> rates{};
  double linesHit = 0;
  for (int n = 1; n <= kLines; ++n) {
    linesHit += firstPayingLine[static_cast<size_t>(n - 1)];
    double gamesOnly = 0;
    for (int f = n; f <= kLines; ++f) gamesOnly += miniOnly[static_cast<size_t>(f)];
    rates[static_cast<size_t>(n - 1)] = (linesHit + gamesOnly) / kSimulatedSpins;
  }
  return rates;
}

}  // namespace

MiniGamesDesign designMiniGames() {
  MiniGamesDesign d;
  for (int reel = 0; reel < kGames * kMiniReelsPerGame; ++reel) d.miniReels.push_back(buildMiniReel(reel));
  double miniShareOf[kGames], miniShareAtMost[kGames], meterShare[kGames];
  std::array<double, kGames> anyRowChance{};
  for (int g = 0; g < kGames; ++g) {
    MiniGameFigures f = miniGameFigures(d.miniReels, g);
    miniShareOf[g] = f.pay;
    miniShareAtMost[g] = f.payWithoutFirstRow;
    // At the maximum bet the first row wins the meter: at its limit, the
    // most a client can make it.
    meterShare[g] = f.firstRowChance * kMostMeters[static_cast<size_t>(g)] / kMaxBet;
    anyRowChance[static_cast<size_t>(g)] = f.anyRowChance;
  }
  auto returnOf = [&](const std::vector<Strip>& reels) {
    std::array<double, kGames> counted = countedChances(reels);
    double mini = 0;
    for (int g = 0; g < kGames; ++g) mini += counted[static_cast<size_t>(g)] * miniShareOf[g];
    return lineReturn(reels) + mini;
  };
  Counts start;
  for (int r = 0; r < kReels; ++r) start.push_back(blendCounts(kRich, kLean, 0.5, kStride - 3));
  // A reel keeps at least the top symbols its pins need.
  auto keepsPins = [](const Counts& c) {
    for (int r = 0; r < kReels; ++r) {
      int pinned = 0;
      for (const Pin& pin : kPins[r]) pinned += pin.symbol == kTopSymbol;
      if (c[static_cast<size_t>(r)][0] < pinned) return false;
    }
    return true;
  };
  Counts counts = tuneCounts(
      start, [&](const Counts& c) { return keepsPins(c) ? returnOf(buildMain(c)) : 1e9; }, kTarget);
  d.main = buildMain(counts);
  for (int r = 0; r < kReels; ++r)
    if (!spaced(d.main[static_cast<size_t>(r)], kBonusSymbols, 3, true)) fail("7001: two bonus symbols within three stops");

  std::array<double, kGames> counted = countedChances(d.main);
  double lines = lineReturn(d.main);
  double below = lines, atMax = lines;
  for (int g = 0; g < kGames; ++g) {
    below += counted[static_cast<size_t>(g)] * miniShareOf[g];
    atMax += counted[static_cast<size_t>(g)] * (miniShareAtMost[g] + meterShare[g]);
  }
  std::printf("7001: lines %.4f, below the maximum bet %.4f, at the maximum bet with the meters at their limits %.4f\n",
              lines, below, atMax);
  for (double r : {below, atMax})
    if (r < kLowest || r > kHighest) fail("7001: a return left the band");
  // Every line pays alike and every game pays by the total bet, so the
  // return is the same at every line count; the hit rate is not.
  std::array<double, kLines> hits = hitRates(d.main, anyRowChance);
  char buf[200];
  for (int n = 1; n <= kLines; ++n) {
    std::snprintf(buf, sizeof buf, " 7001     %2d  %.4f   %.4f\n", n, below, hits[static_cast<size_t>(n - 1)]);
    d.returnRows += buf;
  }
  std::snprintf(buf, sizeof buf, " 7001     20  %.4f   %.4f    (5 a line: the maximum bet of 100)\n", atMax, hits[kLines - 1]);
  d.returnRows += buf;

  MiniReelStop reels[kGames * kMiniReelsPerGame][kMiniStops];
  for (size_t i = 0; i < d.miniReels.size(); ++i) std::copy(d.miniReels[i].begin(), d.miniReels[i].end(), reels[i]);
  WindowWin win = [&](const video::Window& w) {
    std::array<int32_t, kGames * kMiniReelsPerGame> none{};
    return double(evaluateSpin(w, Bet{1, 1}, none, reels).totalWin);
  };
  d.presets = presetRows({0x40, 0x40, 0x40, 0x40, 0x40}, {{0x40, 0x40, 0x40, 0x40, 0x20}, {0x40, 0x40, 0x40, 0x20, 0x20}},
                         rowCandidates(kPayRows, kReels, kKinds, 0, 0xFFFFFFFF), {d.main}, kTopRowPay, win, "7001");
  return d;
}

}  // namespace reelgen::groupSeven
