/*
 * Turns a grid of symbols, a bet and random values into an Outcome by running the rule lists of a
 * PayScheme. evaluateScheme chooses the lines by line mode, evaluateLine runs the lists on each of
 * them, and payAmount prices the rule that matched. The win and top flag of a line come back in a
 * LineResult, while step, free spins and wheel value go straight into the shared Outcome, where a
 * later match overwrites an earlier one. Modifier, extras, cap and the final top checks follow in
 * that order, each working on the result of the one before.
 */
#include "classicRules.h"

#include <algorithm>

namespace reelhostNS::classic {

// Entries are grid rows, with row 1 the stop before and row 2 the stop after, so {1, 0, 2} is a
// diagonal. The first three must stay the plain rows in order, because markedRows books row r as
// line r.
const video::Payline kClassicLines[5] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 0, 2}, {2, 0, 1}};

// The rows of a scheme that plays rows, across all of its reels.
constexpr video::Payline kRowLines[3] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}};

std::span<const video::Payline> payLinesOf(const PayScheme& scheme) {
  std::span<const video::Payline> all(kClassicLines);
  switch (scheme.lineMode) {
    case LineMode::single: return all.first(1);
    // Lines played beyond the known ones read a known line again, so they add no line here: maxBet
    // 9 with knownLines 5 gives five.
    case LineMode::lines: return all.first(std::min<size_t>({scheme.maxBet, scheme.knownLines, all.size()}));
    case LineMode::coinLines: return all.first(3);
    case LineMode::markedRows: return kRowLines;
  }
  return {};
}

int payLineReelsOf(const PayScheme& scheme, int reels) {
  return scheme.lineMode == LineMode::markedRows ? reels : 3;
}

namespace {

using Line = std::array<uint32_t, kPositions>;

// Steps must be in ascending order of bound, and there must be at least one. The last step takes
// whatever is left without its bound being compared: with bounds 3 and 10 under modulus 10, r = 2
// gives the first step and r = 3 the last.
int32_t ladderValue(const Ladder& ladder, const Randoms& randoms, int32_t* add = nullptr) {
  uint32_t r = randoms.at(ladder.random) % ladder.modulus;
  for (uint8_t i = 0; i + 1 < ladder.count; ++i) {
    if (ladder.steps[i].bound > r) {
      if (add) *add = ladder.steps[i].add;
      return ladder.steps[i].value;
    }
  }
  if (add) *add = ladder.steps[ladder.count - 1].add;
  return ladder.steps[ladder.count - 1].value;
}

// The three masks are tested independently, so a symbol that meets both ones and twos adds 3.
int score(const CountTest& t, const Line& line, uint8_t positions) {
  int n = 0;
  for (int p = 0; p < kPositions; ++p) {
    if (!(positions & (1 << p))) continue;
    if (line[p] & t.ones) n += 1;
    if (line[p] & t.twos) n += 2;
    if (line[p] & t.threes) n += 3;
  }
  return n;
}

bool testHolds(const CountTest& t, const Line& line, uint8_t positions) {
  switch (t.compare) {
    // An unused test holds, so a rule without counts depends on its masks alone.
    case Compare::none: return true;
    case Compare::equal: return score(t, line, positions) == t.value;
    case Compare::atLeast: return score(t, line, positions) >= t.value;
  }
  return false;
}

// A limit of 0 leaves that end of the range open.
bool inCoinRange(uint8_t from, uint8_t to, uint32_t coins) {
  return (from == 0 || coins >= from) && (to == 0 || coins <= to);
}

bool ruleMatches(const Rule& rule, const Line& line, uint8_t positions, uint32_t coins, int lineIndex) {
  if (!inCoinRange(rule.coinsFrom, rule.coinsTo, coins)) return false;
  // lineIndex is the line as played, counted from 0, even when it reads the symbols of another
  // line.
  if (rule.lines && !(rule.lines & (1 << lineIndex))) return false;
  // All four positions are tested, whatever countPositions says. A cell without any bit fails even
  // kAny, so a position without a reel must hold a nonzero value.
  for (int p = 0; p < kPositions; ++p)
    if ((line[p] & rule.masks[p]) == 0) return false;
  return testHolds(rule.tests[0], line, positions) && testHolds(rule.tests[1], line, positions);
}

// A position that meets no mask leaves the product as it is, and an unused mask of 0 meets
// nothing. Two wilds of factors 2 and 3 give 6.
uint32_t multiplierOf(const Multiplier& w, const Line& line) {
  uint32_t product = 1;
  for (int p = 0; p < kPositions; ++p) {
    if (!(w.positions & (1 << p))) continue;
    for (int k = 0; k < 3; ++k) {
      if (w.masks[k] & line[p]) {
        product *= w.factors[k];
        break;
      }
    }
  }
  return product;
}

// The credits of a pay; kJackpot marks the progressive jackpot.
int64_t payAmount(const Pay& pay, uint32_t coins, uint16_t maxBet, const Randoms& randoms, Outcome& out) {
  uint32_t c = coins;
  int64_t amount = 0;
  switch (pay.kind) {
    case PayKind::fixed: amount = pay.amounts[0]; break;
    case PayKind::perCoin: amount = int64_t(pay.amounts[0]) * c; break;
    // The quotient is 0 below the maximum bet and 1 at it, so the last coin adds nothing: 10 per
    // coin with maxBet 3 pays 20 for two coins and 20 for three.
    case PayKind::perCoinPrime: amount = int64_t(pay.amounts[0]) * (c - c / maxBet); break;
    case PayKind::perCoinLessOne: amount = c == 0 ? 0 : int64_t(pay.amounts[0]) * (c - 1); break;
    case PayKind::byCoins: amount = c >= 1 && c <= pay.amounts.size() ? pay.amounts[c - 1] : 0; break;
    case PayKind::prize: amount = ladderValue(*pay.ladder, randoms); break;
    case PayKind::prizePerCoin: amount = int64_t(ladderValue(*pay.ladder, randoms)) * c; break;
    case PayKind::bonus: {
      int32_t base = ladderValue(*pay.ladder, randoms);
      int32_t add = 0;
      int32_t factor = ladderValue(*pay.ladder2, randoms, &add);
      // For example, base 50 with factor 2 and add 10 pays 110.
      amount = int64_t(base) * factor + add;
      break;
    }
    case PayKind::wheel: {
      const Wheel& wheel = *pay.wheel;
      uint32_t n = wheel.segments.size();
      uint32_t i = randoms.at(wheel.randomA) % n;
      // The offset runs over the even numbers 2 to 20, which is less than the 22 segments, so j
      // never equals i. For i = 20 and a second draw of 3, j = 28 mod 22 = 6.
      uint32_t j = (i + 2 * (randoms.at(wheel.randomB) % 10) + 2) % n;
      out.featureValue = uint32_t(wheel.segments[i] + wheel.segments[j]);
      amount = out.featureValue;
      break;
    }
  }
  return amount;
}

// What one line won, kept apart from the Outcome so that conditions between lists see this line
// only.
struct LineResult {
  uint64_t win = 0;
  bool top = false;
  bool progressive = false;
  int firstList = -1;  // the list and rule of the `first` match
  int firstRule = -1;
};

// Runs the lists in order, and each list contributes at most its first matching rule. The order
// matters, because addUnlessMatched and addUnlessWon depend on what earlier lists did.
LineResult evaluateLine(const PayScheme& s, const Line& line, uint32_t coins, int lineIndex, const Randoms& randoms,
                        Outcome& out) {
  LineResult result;
  bool matchedFirst = false;
  for (int l = 0; l < s.listCount; ++l) {
    const RuleList& list = s.lists[l];
    if (!inCoinRange(list.coinsFrom, list.coinsTo, coins)) continue;
    if (list.combine == Combine::addUnlessMatched && matchedFirst) continue;
    if (list.combine == Combine::addUnlessWon && result.win > 0) continue;
    for (int i = 0; i < list.count; ++i) {
      const Rule& rule = list.rules[i];
      if (!ruleMatches(rule, line, s.countPositions, coins, lineIndex)) continue;
      int64_t amount = payAmount(rule.pay, coins, s.maxBet, randoms, out);
      // The marker is compared before the wild multiplier, which would turn -1 into another
      // number. The jackpot adds no credits here and is passed on as a flag.
      if (amount == kJackpot) {
        result.progressive = true;
        result.top = true;
        amount = 0;
      } else if (rule.pay.timesW) {
        amount *= multiplierOf(list.w, line);
      }
      // With 50 already won, a raise to 30 changes nothing and a raise to 80 leaves 80.
      if (list.combine == Combine::raise)
        result.win = std::max<uint64_t>(result.win, uint64_t(amount));
      else
        result.win += uint64_t(amount);
      result.top = result.top || rule.top;
      if (rule.step) out.step = uint32_t(ladderValue(*rule.step, randoms));
      if (rule.freeSpins) out.freeSpins = rule.freeSpins;
      // A match counts even if it pays 0. Only the earliest one is kept, for the afterFirstRule
      // case of applyModifier.
      if (list.combine == Combine::first && !matchedFirst) {
        matchedFirst = true;
        result.firstList = l;
        result.firstRule = i;
      }
      break;
    }
  }
  return result;
}

// The line of kClassicLines that line lineIndex reads.
int readLineIndex(const PayScheme& s, int lineIndex) {
  int known = std::clamp<int>(s.knownLines, 1, int(std::size(kClassicLines)));
  // With three known lines, lineIndex 4 reads index 0 if beyondIsFirst is set, or else index 2.
  return lineIndex < known ? lineIndex : (s.beyondIsFirst ? 0 : known - 1);
}

Line lineOf(const Grid& grid, int index) {
  // Position 3 stays kAny, so the fourth mask of a three-reel rule is met.
  Line line{kAny, kAny, kAny, kAny};
  for (int reel = 0; reel < 3; ++reel) line[reel] = grid.cells[kClassicLines[index].rows[reel]][reel];
  return line;
}

// Adds in 64 bits and stops at the 32-bit maximum instead of wrapping round.
void addLineWin(Outcome& out, int index, uint64_t win) {
  out.lineWins[index] = uint32_t(std::min<uint64_t>(uint64_t(out.lineWins[index]) + win, 0xFFFFFFFFu));
}

Line rowOf(const Grid& grid, int row) {
  return {grid.cells[row][0], grid.cells[row][1], grid.cells[row][2], grid.cells[row][3]};
}

// The first modifier whose symbol shows on position 3 decides, and later ones are not tried. A
// special case replaces the win and skips the normal operation.
void applyModifier(const PayScheme& s, const Line& line, const LineResult& base, const Randoms& randoms,
                   Outcome& out) {
  for (int i = 0; i < s.modifierCount; ++i) {
    const Modifier& m = s.modifiers[i];
    if (!(line[3] & m.symbol)) continue;
    bool special = (m.special == ModifierCase::afterFirstRule && base.firstList == 0 && base.firstRule == 0) ||
                   (m.special == ModifierCase::whenWinIs && out.win == uint32_t(m.specialArg));
    if (special) {
      out.win = uint32_t(m.specialWin);
      return;
    }
    switch (m.op) {
      case ModifierOp::multiply: out.win *= uint32_t(m.value); break;
      case ModifierOp::add: out.win += uint32_t(m.value); break;
      case ModifierOp::step:
        out.step = uint32_t(ladderValue(*m.ladder, randoms));
        // This comes before the topWhen and topAbove checks, which can still set the flag again.
        if (s.stepClearsTop) out.top = false;
        break;
    }
    return;
  }
}

}  // namespace

Outcome evaluateScheme(const PayScheme& s, const Grid& grid, uint32_t coins, const Randoms& randoms) {
  Outcome out;
  uint64_t win = 0;
  switch (s.lineMode) {
    case LineMode::single: {
      Line line = rowOf(grid, 0);
      LineResult r = evaluateLine(s, line, coins, 0, randoms, out);
      out.win = uint32_t(r.win);
      out.top = r.top;
      out.progressive = r.progressive;
      // A jackpot without other credits has a win of 0 here, so no modifier touches it.
      if (s.modifierCount && coins >= s.maxBet && out.win > 0) applyModifier(s, line, r, randoms, out);
      win = out.win;
      break;
    }
    case LineMode::lines:
      for (uint32_t i = 0; i < coins; ++i) {
        int index = readLineIndex(s, int(i));
        // Rules see the line as played, while its win is booked under the line actually read.
        LineResult r = evaluateLine(s, lineOf(grid, index), coins, int(i), randoms, out);
        addLineWin(out, index, r.win);
        win += r.win;
        out.top = out.top || r.top;
      }
      break;
    case LineMode::coinLines:
      for (uint32_t k = 1; k <= coins; ++k) {
        // Coins 1 to 3 play at rate 1, 4 to 6 at rate 2 and later ones at rate 3, and the rules
        // see this rate as their coins. Coin 5 plays index 1 at rate 2.
        uint32_t rate = std::min<uint32_t>((k - 1) / 3 + 1, 3);
        int index = readLineIndex(s, int((k - 1) % 3));
        LineResult r = evaluateLine(s, lineOf(grid, index), rate, int((k - 1) % 3), randoms, out);
        addLineWin(out, index, r.win);
        win += r.win;
        out.top = out.top || r.top;
      }
      break;
    case LineMode::markedRows:
      for (int row = 0; row < 3; ++row) {
        Line line = rowOf(grid, row);
        // Row 0 is played without a marker.
        if (row > 0 && !(line[0] & s.marker)) continue;
        LineResult r = evaluateLine(s, line, coins, row, randoms, out);
        addLineWin(out, row, r.win);  // row r is line r of kClassicLines
        win += r.win;
        out.top = out.top || r.top;
      }
      break;
  }
  // The extras use the step left after all lines. With a win of 50 and step 3, a base of 100 gives
  // 350, while multiplying gives 200; step 0 leaves the win unchanged in both cases.
  if (s.extra == Extra::addBaseTimesStep) win += uint64_t(s.extraBase) * out.step;
  if (s.extra == Extra::multiplyByStepPlusOne) win *= uint64_t(out.step) + 1;
  out.win = uint32_t(std::min<uint64_t>(win, 0xFFFFFFFFu));
  // Looks at the stop row alone, in every line mode.
  if (s.topWhen) {
    Line line = rowOf(grid, 0);
    bool all = true;
    for (int p = 0; p < kPositions; ++p)
      if ((s.countPositions & (1 << p)) && !(line[p] & s.topWhen)) all = false;
    out.top = out.top || all;
  }
  // Compares the final win, after modifiers, extras and the cap.
  if (s.topAbove && out.win > uint32_t(s.topAbove)) out.top = true;
  return out;
}

}  // namespace reelhostNS::classic
