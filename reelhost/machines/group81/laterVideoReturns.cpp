#include "laterVideoReturns.h"

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace reelhostNS::laterVideo {

namespace {

constexpr double kZ99 = 2.5758;

// What a line meets on one reel: the symbol on the line's row and whether
// the reel shows the model's expanding wild in any row.
struct CellShare {
  uint32_t symbol;
  bool wildReel;
  double share;
};

std::vector<CellShare> sharesOf(const ModelSpec& model, const Reels& reels, int reel, int row) {
  std::map<std::pair<uint32_t, bool>, int> counts;
  int length = reels.lengths[reel];
  const ReelStop* strip = reels.strips + reel * reels.stride;
  auto at = [&](int stop) { return strip[((stop % length) + length) % length].symbolBits; };
  bool expanding = model.form == LineForm::expandingWilds && reel >= 1 && reel <= 3;
  constexpr int kOffset[video::kRows] = {0, -1, 1};
  for (int s = 0; s < length; ++s) {
    bool wild = expanding && (at(s - 1) == model.wild || at(s) == model.wild || at(s + 1) == model.wild);
    ++counts[{at(s + kOffset[row]), wild}];
  }
  std::vector<CellShare> shares;
  for (auto [key, count] : counts) shares.push_back({key.first, key.second, double(count) / length});
  return shares;
}

// Uniform stops and random values in the generator's range 1..2^31-2.
struct RecordDraw {
  std::mt19937_64 engine;
  const Reels& reels;
  void operator()(int16_t* stops, Randoms& randoms) {
    for (int reel = 0; reel < reels.count; ++reel) stops[reel] = static_cast<int16_t>(engine() % reels.lengths[reel]);
    for (uint32_t& r : randoms) r = 1 + static_cast<uint32_t>(engine() % 0x7FFFFFFE);
  }
};

}  // namespace

namespace {

// The mean of a line bonus game at one credit per line and the standard
// error of that mean, by a seeded run of the game alone (kept: the game does
// not depend on the strips).
std::pair<double, double> bonusMoments(const ModelSpec& model, const CodedPayRow& row) {
  static std::map<const CodedPayRow*, std::pair<double, double>> known;
  if (auto found = known.find(&row); found != known.end()) return found->second;
  constexpr int kGames = 400000;
  std::mt19937_64 engine(model.id * 1000 + uint64_t(&row - model.pays.data()));
  double sum = 0, sumSquares = 0;
  for (int i = 0; i < kGames; ++i) {
    Randoms randoms;
    for (uint32_t& r : randoms) r = 1 + static_cast<uint32_t>(engine() % 0x7FFFFFFE);
    double win = lineBonus(model, row, randoms, 1);
    sum += win;
    sumSquares += win * win;
  }
  double mean = sum / kGames;
  return known[&row] = {mean, std::sqrt(std::max(0.0, sumSquares / kGames - mean * mean) / kGames)};
}

}  // namespace

LineExpectation expectedLinePay(const ModelSpec& model, const Reels& reels, uint32_t lines) {
  lines = std::min<uint32_t>(lines, static_cast<uint32_t>(model.lines.size()));
  // Every line meets the same cells unless the wild reels depend on its rows.
  bool sameForEveryLine = model.form != LineForm::expandingWilds;
  std::vector<double> bonusChance(model.pays.size(), 0.0);
  LineExpectation expectation;
  for (uint32_t n = 0; n < (sameForEveryLine ? 1 : lines); ++n) {
    double weight = sameForEveryLine ? lines : 1;
    std::vector<std::vector<CellShare>> shares;
    for (int reel = 0; reel < model.reels; ++reel) shares.push_back(sharesOf(model, reels, reel, model.lines[n].rows[reel]));
    LineSymbols line{};
    unsigned wildReels = 0;
    SpinResult ignored;
    // Walks every tuple of cells, reel by reel.
    auto walk = [&](auto&& self, int reel, double p) -> void {
      if (reel == model.reels) {
        expectation.meanPay += weight * p * linePay(model, line, Bet{1, 1}, nullptr, wildReels, ignored);
        const CodedPayRow* row = firstMatch(model, line);
        if (row && startsLineBonus(model, *row)) bonusChance[size_t(row - model.pays.data())] += weight * p;
        return;
      }
      for (const CellShare& s : shares[reel]) {
        line.onReel[reel] = s.symbol;
        wildReels = s.wildReel ? wildReels | (1u << reel) : wildReels & ~(1u << reel);
        self(self, reel + 1, p * s.share);
      }
    };
    walk(walk, 0, 1.0);
  }
  double variance = 0;
  for (size_t i = 0; i < bonusChance.size(); ++i) {
    if (bonusChance[i] == 0) continue;
    auto [mean, error] = bonusMoments(model, model.pays[i]);
    expectation.meanPay += bonusChance[i] * mean;
    variance += bonusChance[i] * error * bonusChance[i] * error;
  }
  expectation.meanPay /= lines;
  expectation.halfWidth = kZ99 * std::sqrt(variance) / lines;
  return expectation;
}

ReturnFigure simulateReturn(const ModelSpec& model, const Reels& reels, uint32_t lines, uint64_t plays,
                            uint64_t seed, const LineExpectation& expected) {
  RecordDraw draw{std::mt19937_64(seed), reels};
  Bet bet{std::min<uint32_t>(lines, static_cast<uint32_t>(model.lines.size())), 1};
  double sum = 0, sumSquares = 0;
  uint64_t hits = 0;
  for (uint64_t i = 0; i < plays; ++i) {
    int16_t stops[video::kReels] = {};
    Randoms randoms{};
    draw(stops, randoms);
    uint32_t win = playWithRun(model, reels, stops, randoms, bet, draw);
    if (win > 0) ++hits;
    // What the lines pay by themselves, their bonus games included, is
    // known exactly; the rest is simulated.
    Window window = windowAt(reels, stops);
    double lineWins = 0;
    SpinResult ignored;
    unsigned wildReels = expandingWildReels(model, window);
    for (uint32_t n = 0; n < bet.lines; ++n)
      lineWins +=
          linePay(model, video::lineSymbols(window, model.lines[n], model.reels), bet, &randoms, wildReels, ignored);
    double rest = (double(win) - lineWins) / bet.total();
    sum += rest;
    sumSquares += rest * rest;
  }
  double n = double(plays);
  double mean = sum / n;
  double variance = std::max(0.0, sumSquares / n - mean * mean);
  double simulated = kZ99 * std::sqrt(variance / n);
  ReturnFigure figure;
  figure.rtp = expected.meanPay + mean;
  figure.halfWidth = std::sqrt(simulated * simulated + expected.halfWidth * expected.halfWidth);
  figure.hitRate = double(hits) / n;
  figure.plays = plays;
  return figure;
}

}  // namespace reelhostNS::laterVideo
