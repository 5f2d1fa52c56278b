// The video machines whose play goes on after the triggering evaluation:
// model 3012 (three free spins paying triple), model 3015 (five free spins,
// doubled when the twin free-spin symbol starts them) and model 3017 (hold
// and respin), and the choices and extra spins of every video machine.

#include <algorithm>
#include <bit>

#include "videoFeatures.h"
#include "videoFreeSpins.h"
#include "videoModelTable.h"

namespace reelhostNS::video {

namespace {

// --- Model 3012: pays by counts of kinds anywhere on the line -------------

struct KindCounts {
  // Indexed by the position of a symbol's bit: 0x1 counts at 0 and 0x80 at 7.
  int count[8] = {};
};

// The pay of a line's largest count of one kind: five, four, three by kind
// A-H; the first rule that holds.
uint32_t countPay3012(const KindCounts& k) {
  auto any = [&](int from, int to, int n) {
    for (int kind = from; kind <= to; ++kind)
      if (k.count[kind] >= n) return true;
    return false;
  };
  // Five of a kind also passes the tests for four and three, so the counts must be tried from high
  // to low.
  if (k.count[0] >= 5) return 5000;
  if (any(1, 2, 5)) return 2500;
  if (any(3, 7, 5)) return 250;
  if (k.count[0] >= 4) return 200;
  if (k.count[1] >= 4) return 100;
  if (any(2, 3, 4)) return 50;
  if (any(4, 7, 4)) return 20;
  if (k.count[0] >= 3) return 18;
  if (k.count[1] >= 3) return 14;
  if (any(2, 3, 3)) return 10;
  if (any(4, 7, 3)) return 5;
  return 0;
}

LinePay linePay3012(const LineSymbols& line) {
  KindCounts k;
  // Zero and symbols above 0x80 are left out, because their bit position would fall outside the
  // eight counts.
  for (uint32_t symbol : line.onReel)
    if (symbol != 0 && symbol <= 0x80) ++k.count[std::countr_zero(symbol)];
  uint32_t pay = countPay3012(k);
  // A kind pays from three on: only one kind can count that many of five.
  uint8_t reels = 0;
  if (pay != 0)
    for (int reel = 0; reel < kReels; ++reel) {
      uint32_t symbol = line.onReel[reel];
      if (symbol != 0 && symbol <= 0x80 && k.count[std::countr_zero(symbol)] >= 3) reels |= uint8_t(1u << reel);
    }
  constexpr uint32_t kLeftEnd = 0x100;
  auto left = [&](int reel) { return (line.onReel[reel] & kLeftEnd) != 0; };
  // This pay is added to that of the kinds, not chosen against it. Two 0x100 on reels 1 and 2
  // followed by three 0x1 pay 18 + 5 = 23, and all five reels are marked.
  if (left(0)) {
    int ends = left(1) ? (left(2) ? 3 : 2) : 1;
    pay += ends == 3 ? 10 : ends == 2 ? 5 : 2;
    reels |= uint8_t((1u << ends) - 1);
  }
  return {pay, k.count[0] >= 5, reels};
}

const LineRules& rules3012() {
  static const LineRules rules = ruleLines(LineSetId::five, linePay3012);
  return rules;
}

// --- Model 3015: kinds with doubling twins --------------------------------

constexpr uint32_t kTwinOnReel[kReels] = {0x2 | 0x800, 0x80 | 0x20000, 0x8 | 0x2000, 0x200 | 0x8000, 0x20 | 0x80000};
constexpr uint32_t kLeftEnd3015 = 0x10000;
constexpr uint32_t kLeftEndTwin = 0x20000;

LinePay linePay3015(const LineSymbols& line) {
  KindCounts k;
  bool twin[8] = {};
  for (uint32_t symbol : line.onReel) {
    // The two lowest bits belong to kind 0, the next two to kind 1 and so on, the odd bit being
    // the twin. 0x8 is bit 3, so it counts for kind 1 and sets its twin. The bound 0x8000 is bit
    // 15, the last that fits kind 7.
    if (symbol == 0 || symbol > 0x8000 || !std::has_single_bit(symbol)) continue;
    int bit = std::countr_zero(symbol);
    ++k.count[bit / 2];
    if (bit % 2) twin[bit / 2] = true;
  }
  // One twin among the counted symbols doubles the pay; further twins do not double it again.
  auto doubled = [&](int kind, uint32_t pay) { return twin[kind] ? 2 * pay : pay; };
  auto first = [&](int from, int to, int n) {
    for (int kind = from; kind <= to; ++kind)
      if (k.count[kind] >= n) return kind;
    return -1;
  };
  // The cells of the kind that paid.
  auto kindReels = [&](int kind) {
    uint8_t reels = 0;
    for (int reel = 0; reel < kReels; ++reel) {
      uint32_t symbol = line.onReel[reel];
      if (symbol != 0 && symbol <= 0x8000 && std::has_single_bit(symbol) && std::countr_zero(symbol) / 2 == kind)
        reels |= uint8_t(1u << reel);
    }
    return reels;
  };
  LinePay out;
  int kind = -1;
  if (k.count[0] >= 5) {
    out = {doubled(0, 2500), twin[0], kindReels(0)};
  } else if (k.count[1] >= 5) {
    out = {doubled(1, 1000), false, kindReels(1)};
  } else if ((kind = first(2, 7, 5)) >= 0) {
    out = {doubled(kind, 250), false, kindReels(kind)};
  } else if ((kind = first(0, 7, 4)) >= 0) {
    constexpr uint32_t kFours[8] = {250, 100, 50, 50, 20, 20, 20, 20};
    out = {doubled(kind, kFours[kind]), false, kindReels(kind)};
  } else if ((line.onReel[0] & kTwinOnReel[0]) && (line.onReel[1] & kTwinOnReel[1]) &&
             (line.onReel[2] & kTwinOnReel[2])) {
    bool fourth = line.onReel[3] & kTwinOnReel[3], fifth = fourth && (line.onReel[4] & kTwinOnReel[4]);
    out = {fifth ? 100u : fourth ? 50u : 25u, false, uint8_t(fifth ? 0x1F : fourth ? 0x0F : 0x07)};
  } else if ((kind = first(0, 7, 3)) >= 0) {
    constexpr uint32_t kThrees[8] = {20, 15, 10, 10, 5, 5, 5, 5};
    out = {doubled(kind, kThrees[kind]), false, kindReels(kind)};
  }
  // Added on top of whatever the kinds paid. 0x20000 may stand in on reel 2 but not on reel 1 or
  // 3, and from two reels on its presence anywhere on the line doubles this part: 0x10000,
  // 0x20000, 0x10000 adds 20 instead of 10.
  if (line.onReel[0] == kLeftEnd3015) {
    bool second = line.onReel[1] == kLeftEnd3015 || line.onReel[1] == kLeftEndTwin;
    bool third = second && line.onReel[2] == kLeftEnd3015;
    uint32_t left = !second ? 2 : third ? 10 : 5;
    bool twinOnLine = std::find(std::begin(line.onReel), std::end(line.onReel), kLeftEndTwin) != std::end(line.onReel);
    out.pay += second && twinOnLine ? 2 * left : left;
    out.reels |= uint8_t(third ? 0x07 : second ? 0x03 : 0x01);
  }
  return out;
}

const LineRules& rules3015() {
  static const LineRules rules = ruleLines(LineSetId::alternateNine, linePay3015);
  return rules;
}

// An index from 0, so at least nine lines must be played for it to count.
constexpr int kNinthLine = 8;
constexpr uint32_t kNinthLineSymbols[kReels] = {0x2, 0x1, 0x1, 0x1, 0x1};

bool ninthLineTop(const LineSymbols& line) { return std::equal(line.onReel, line.onReel + kReels, kNinthLineSymbols); }

// --- Model 3017: scatters from the left are held and the others respin ----

constexpr uint32_t kScatter3017 = 0x800;

void scatterAndHold(const Window& w, EvaluationContext& c) {
  // The pay counts reels anywhere, while the hold below needs an unbroken run from reel 1.
  // Scatters on reels 1, 2 and 4 pay 5 times the total bet but hold just two reels.
  constexpr uint32_t kCountPays[kReels + 1] = {0, 0, 2, 5, 10, 50};
  FeatureWin scatter = scatterCountWin(w, kScatter3017, kCountPays, totalBet(c));
  c.totalWin += scatter.win;
  // The hold needs two scatters, which the count has paid already.
  c.featureCells = scatter.cells;
  // Cleared before the early return, so a window without a hold leaves none behind from an earlier
  // evaluation in the same context.
  std::fill(std::begin(c.heldReels), std::end(c.heldReels), 0u);
  c.requestBonus = 0;
  c.freeSpinsWon = 0;
  if (rowShowing(w, 0, kScatter3017) < 0 || rowShowing(w, 1, kScatter3017) < 0) return;
  int held = 2;
  while (held < kReels && rowShowing(w, held, kScatter3017) >= 0) ++held;
  for (int reel = 0; reel < held; ++reel) c.heldReels[reel] = 1;
  c.requestBonus = static_cast<uint32_t>(held);
  // With all five reels held nothing is left to respin, and the 0 ends the run in playExtraSpins.
  c.freeSpinsWon = held == kReels ? 0 : 3;
}

}  // namespace

void evaluate3012(const Window& w, const Randoms&, EvaluationContext& c) {
  evaluateLines(rules3012(), w, c);
  // Reels 1, 3 and 5 must each show a symbol with a bit of 0x3FE00, not necessarily the same one.
  // The cells are also the condition for the 5 times total bet and the three free spins below.
  c.featureCells = reelSetCells(w, 0x3FE00, 0b10101);
  if (c.featureCells) c.totalWin += 5 * totalBet(c);
  c.freeSpinsWon = c.featureCells ? 3 : 0;
}

uint32_t linePayOf3012(const LineSymbols& line, int) { return linePay3012(line).pay; }

void evaluate3015(const Window& w, const Randoms&, EvaluationContext& c) {
  c.featureValue = 0;
  evaluateLines(rules3015(), w, c);
  // Five A with the twin on reel 1 pays 10000 on the ninth line.
  if (c.linesPlayed > kNinthLine && ninthLineTop(lineSymbols(w, rules3015().lines[kNinthLine]))) {
    // The line rule has already put 2 x 2500 = 5000 per credit into the total for this line. It is
    // taken out before 10000 goes in, so the total stays in step with lineWins.
    c.totalWin -= c.lineWins[kNinthLine];
    c.lineWins[kNinthLine] = 10000 * c.betPerLine;
    c.totalWin += c.lineWins[kNinthLine];
  }
  c.freeSpinsWon = 0;
  c.featureCells = reelSetCells(w, 0xC0000, 0b10101);
  if (c.featureCells) {
    bool doubled = false;
    for (int row = 0; row < kRows; ++row) doubled = doubled || w.cells[row][4] == 0x80000;
    // extraSpinRun reads this value later: 2 makes the free spins pay double, 3 leaves them
    // single. The 0 set at the start marks a window without the trigger.
    c.featureValue = doubled ? 2 : 3;
    c.totalWin += (doubled ? 10 : 5) * totalBet(c);
    c.freeSpinsWon = 5;
  }
}

uint32_t linePayOf3015(const LineSymbols& line, int n) {
  // Here n counts from 0. The ninth-line exception is repeated so that the pay per line agrees
  // with evaluate3015.
  return n == kNinthLine && ninthLineTop(line) ? 10000 : linePay3015(line).pay;
}

void evaluate3017(const Window& w, const Randoms&, EvaluationContext& c) {
  static const LineRules rules = tableRules(3017, LineSetId::standardNine);
  evaluateLines(rules, w, c);
  scatterAndHold(w, c);
}

void respinUnheldReels(Window& held, const Window& fresh, const Randoms& randoms, EvaluationContext& context) {
  // The held flags must be read before evaluate3017, which clears and sets them anew. Held reels
  // keep their scatters in `held`, so they are found again and the number of held reels can grow
  // but not shrink from one respin to the next.
  for (int reel = 0; reel < kReels; ++reel)
    if (!context.heldReels[reel])
      for (int row = 0; row < kRows; ++row) held.cells[row][reel] = fresh.cells[row][reel];
  evaluate3017(held, randoms, context);
}

std::span<const uint32_t> meaningfulChoices(const VideoModelEntry& m) {
  static constexpr uint32_t kReelChoices[] = {0, 2, 4};
  static constexpr uint32_t kBonusGames[] = {1, 2, 3};
  static constexpr uint32_t kLargestReport[] = {0xFFFFFFFF};
  switch (m.choice) {
    case Choice::reel: return kReelChoices;
    case Choice::bonusGame: return kBonusGames;
    case Choice::reportedBonus: return kLargestReport;
    case Choice::none: break;
  }
  return {};
}

ExtraSpinRun extraSpinRun(const VideoModelEntry& m, const EvaluationContext& context) {
  // No spins won gives an empty run, which playExtraSpins takes as its sign to return 0. The run
  // is a copy, so evaluations during the spins can overwrite freeSpinsWon and featureValue without
  // changing its multiplier.
  if (context.freeSpinsWon == 0) return {};
  switch (m.extra) {
    case ExtraSpins::tripled: return {context.freeSpinsWon, 3};
    case ExtraSpins::multiplied: return {context.freeSpinsWon, context.featureValue == 2 ? 2u : 1u};
    case ExtraSpins::respins: return {context.freeSpinsWon, 1};
    case ExtraSpins::onFreeStrips: return {context.freeSpinsWon, context.featureValue};
    case ExtraSpins::none: break;
  }
  return {};
}

}  // namespace reelhostNS::video
