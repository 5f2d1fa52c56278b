#include "groupEightReturns.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace reelhostNS::groupEight {

namespace {

constexpr double kZ99 = 2.5758;

struct SymbolShare {
  uint32_t symbol;
  double chance;
};

std::vector<SymbolShare> sharesOf(const MemberSpec& member, const ReelStop* strips, int reel) {
  std::map<uint32_t, int> counts;
  int length = member.lengths[reel];
  for (int s = 0; s < length; ++s) ++counts[strips[reel * member.stride + s].symbolBits];
  std::vector<SymbolShare> shares;
  for (auto [symbol, count] : counts) shares.push_back({symbol, double(count) / length});
  return shares;
}

// Uniform stops and random values in the generator's range 1..2^31-2.
struct RecordDraw {
  std::mt19937_64 engine;
  const MemberSpec& member;
  void operator()(int16_t* stops, Randoms& randoms) {
    for (int reel = 0; reel < video::kReels; ++reel)
      stops[reel] = static_cast<int16_t>(engine() % member.lengths[reel]);
    for (uint32_t& r : randoms) r = 1 + static_cast<uint32_t>(engine() % 0x7FFFFFFE);
  }
};

// 8019's ladder at the best choices over many records (the best choices
// depend on all eight draws at once, so the mean is estimated, with a fixed
// seed, and its error joins the figure's interval).
UnitValue meanBestLadder8019() {
  constexpr int kSamples = 300000;
  std::mt19937_64 engine(8019);
  double sum = 0, sumSquares = 0;
  for (int i = 0; i < kSamples; ++i) {
    Randoms randoms{};
    for (uint32_t& r : randoms) r = 1 + static_cast<uint32_t>(engine() % 0x7FFFFFFE);
    uint32_t choices[8];
    double value = bestLadder8019(randoms, choices);
    sum += value;
    sumSquares += value * value;
  }
  double mean = sum / kSamples;
  return {mean, std::sqrt(std::max(0.0, sumSquares / kSamples - mean * mean) / kSamples)};
}

}  // namespace

UnitValue meanUnitValue(const MemberSpec& member) {
  switch (member.id) {
    case 8019: {
      static const UnitValue ladder = meanBestLadder8019();
      return ladder;
    }
    case 8025:
      return {meanBestSlotBonus8025(), 0};
    default:
      return {};
  }
}

double expectedRowPay(const MemberSpec& member, const ReelStop* strips) {
  std::vector<SymbolShare> reels[video::kReels];
  for (int reel = 0; reel < video::kReels; ++reel) reels[reel] = sharesOf(member, strips, reel);
  double mean = 0;
  double unitValue = meanUnitValue(member).mean;
  LineSymbols line{};
  auto walk = [&](auto& self, int reel, double chance) -> void {
    if (reel == video::kReels) {
      LineMatch match = firstMatch(member.rowsFor(false), member.scan, line);
      double pay = match.row ? match.row->pay : 0;
      pay += bonusUnitsOf(member, match) * unitValue;
      if (member.scan == Scan::bothWaysBoth && !(match.row && match.row->code % 10 == 5)) {
        LineMatch reversed = firstReversedMatch(member.rowsFor(false), line);
        if (reversed.row) pay += reversed.row->pay + bonusUnitsOf(member, reversed) * unitValue;
      }
      mean += chance * pay;
      return;
    }
    for (const SymbolShare& share : reels[reel]) {
      line.onReel[reel] = share.symbol;
      self(self, reel + 1, chance * share.chance);
    }
  };
  walk(walk, 0, 1.0);
  return mean;
}

ReturnFigure simulateReturn(const MemberSpec& member, const ReelStop* strips, uint32_t lines, uint64_t plays,
                            uint64_t seed, double rowPayPerLine, const ReelStop* freeSpinStrips) {
  RecordDraw draw{std::mt19937_64(seed), member};
  uint32_t linesPlayed = std::min<uint32_t>(lines, static_cast<uint32_t>(member.lines.size()));
  Bet bet{linesPlayed, 1};
  uint32_t lengths[video::kReels];
  std::copy(std::begin(member.lengths), std::end(member.lengths), lengths);
  UnitValue unit = meanUnitValue(member);
  double sum = 0, sumSquares = 0, units = 0;
  uint64_t hits = 0;
  // One player plays them all, so what a member keeps from spin to spin
  // (a meter) is paid as it is played.
  PlayerState state;
  for (uint64_t i = 0; i < plays; ++i) {
    // One paid spin and every free spin that it and its free spins earn.
    uint32_t spins = 0, toPlay = 1, ordinarySpins = 0;
    double win = 0, rowPay = 0, unitsByLine = 0, unitsAtMean = 0;
    while (toPlay > 0 && spins < kLongestFreeSpinChain) {
      int16_t stops[video::kReels] = {};
      Randoms randoms{};
      draw(stops, randoms);
      const ReelStop* reels = spins > 0 && freeSpinStrips ? freeSpinStrips : strips;
      Window window = video::windowOf(reels, member.stride, lengths, stops);
      // The client plays each earned spin with a positive word 4.
      int32_t freeSpinWord = spins > 0 ? 1 : 0;
      PlayerState before = state;
      SpinResult spin = evaluateSpin(member, window, bet, randoms, BonusChoices{}, freeSpinWord, &state);
      // The best choices are worked out only where the win depends on them.
      if (spin.choicesUsed) {
        state = before;
        spin = evaluateSpin(member, window, bet, randoms, bestChoices(member, randoms), freeSpinWord, &state);
      }
      win += spin.totalWin;
      // A spin in the member's free-spin form pays rows of its own: its
      // whole win is simulated. Otherwise the rows and the unit-paid bonus
      // counted line by line are known exactly, and what is simulated is the
      // rest, with the bonus at its mean value for the units the spin paid.
      if (!spin.freeSpinForm) {
        rowPay += spin.rowPay;
        unitsByLine += spin.unitsByLine * unit.mean;
        ++ordinarySpins;
      }
      unitsAtMean += double(spin.unitsPaid) * unit.mean - spin.unitWin;
      units += spin.unitsPaid;
      ++spins;
      --toPlay;
      if (member.freeSpinWord) toPlay += spin.freeSpinsWon;
    }
    if (win > 0) ++hits;
    double estimate =
        (ordinarySpins * rowPayPerLine * bet.lines + win + unitsAtMean - rowPay - unitsByLine) / bet.total();
    sum += estimate;
    sumSquares += estimate * estimate;
  }
  double n = double(plays);
  double mean = sum / n;
  double variance = std::max(0.0, sumSquares / n - mean * mean);
  ReturnFigure figure;
  figure.rtp = mean;
  // The unit value's own error moves every unit paid alike.
  figure.halfWidth = kZ99 * (std::sqrt(variance / n) + unit.standardError * units / n / bet.total());
  figure.hitRate = double(hits) / n;
  figure.plays = plays;
  return figure;
}

}  // namespace reelhostNS::groupEight
