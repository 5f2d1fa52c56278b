// The interactive bonuses of members 8019, 8022, 8025 and 8026: the
// client's choices (play commands 130-139, bounded when they arrive) enter
// the win here, bounded again where the rules say so.

#include <algorithm>

#include "groupEightLoop.h"

namespace reelhostNS::groupEight {

// --- 8019 ---

namespace {

constexpr uint32_t kClimb = 131;
constexpr uint32_t kTry = 132;
constexpr int kTopRung = 4;
// The chance of a climb from each rung; the top rung has nowhere to climb,
// so a climb there always fails (and pays the pot, as a failed climb does).
constexpr uint32_t kClimbLimits[kTopRung + 1] = {100, 80, 65, 60, 0};
// By kind: the chance of a try on rungs 0-3 (the top rung tries with the
// chance of rung 3) and the prize by the misses so far.
constexpr uint32_t kTryChances[7][4] = {{21, 30, 40, 60}, {21, 30, 40, 60}, {21, 25, 40, 60}, {20, 25, 40, 65},
                                        {20, 25, 40, 65}, {20, 25, 40, 65}, {15, 22, 40, 65}};
constexpr uint32_t kTryPrizes[7][4] = {{100, 50, 50, 50},   {150, 100, 50, 50},  {200, 100, 50, 50}, {250, 150, 100, 50},
                                       {300, 200, 100, 50}, {400, 250, 150, 50}, {500, 300, 200, 100}};
constexpr uint32_t kClimbStep = 30;

uint32_t ladderKind(const Randoms& r) {
  constexpr uint32_t kBounds[] = {1, 4, 9, 13, 17, 19, 21};
  uint32_t x = r[0] % 21;
  return static_cast<uint32_t>(std::count_if(std::begin(kBounds), std::end(kBounds), [&](uint32_t b) { return b <= x; }));
}

// Where the ladder stands after some choices; every choice draws at most one
// value, from randoms[1] on.
struct Ladder {
  uint32_t kind;
  int rung = 0;
  uint32_t misses = 0;
  size_t next = 1;
  uint32_t pot = 0;
  uint32_t paid = 0;

  void apply(const Randoms& r, uint32_t choice) {
    if (choice == kClimb) {
      uint32_t x = r[next++] % 100;
      if (x < kClimbLimits[rung]) {
        ++rung;
        pot += kClimbStep;
      } else {
        paid += pot;
      }
    } else if (choice == kTry) {
      if (misses != 3 && r[next++] % 100 >= kTryChances[kind][std::min(rung, 3)]) {
        ++misses;
        return;
      }
      pot += kTryPrizes[kind][misses];
      paid += pot;
    }
  }
};

constexpr size_t kLadderChoices = 8;

// Every match of a line, either way, counts toward the ladder's multiplier
// M: a code above 100 sets it to 2, another above 10 adds 1.
void countTowardsLadder(uint32_t& multiplier, const LineMatch& match) {
  uint32_t code = match.code();
  if (code > 100)
    multiplier = 2;
  else if (code > 10)
    multiplier += 1;
}

}  // namespace

uint32_t ladder8019(const Randoms& r, std::span<const uint32_t> choices) {
  Ladder ladder{ladderKind(r)};
  for (uint32_t choice : choices.first(std::min(choices.size(), kLadderChoices))) ladder.apply(r, choice);
  return ladder.paid;
}

uint32_t bestLadder8019(const Randoms& r, uint32_t choices[8]) {
  // Every choice pays nothing or more, so the best list has all eight: a
  // search over the 256 lists, each step taken from its parent's state.
  uint32_t path[kLadderChoices];
  uint32_t best = 0;
  std::fill(choices, choices + kLadderChoices, kClimb);
  auto search = [&](auto& self, const Ladder& at, size_t depth) -> void {
    if (depth == kLadderChoices) {
      if (at.paid > best) {
        best = at.paid;
        std::copy(path, path + kLadderChoices, choices);
      }
      return;
    }
    for (uint32_t choice : {kClimb, kTry}) {
      Ladder next = at;
      next.apply(r, choice);
      path[depth] = choice;
      self(self, next, depth + 1);
    }
  };
  search(search, Ladder{ladderKind(r)}, 0);
  return best;
}

uint32_t ladderUnits8019(const LineMatch& match) {
  uint32_t multiplier = 0;
  countTowardsLadder(multiplier, match);
  return multiplier;
}

uint32_t scatter8019(const Randoms& r) {
  constexpr uint32_t kFactors[3] = {2, 5, 7};
  uint32_t a = r[0] % 3;
  uint32_t b = (r[1] % 2 + a + 1) % 3;
  return r[2] % 3 == 0 ? kFactors[a] * kFactors[b] : kFactors[a];
}

// --- 8022 ---

uint32_t multiplier8022(const Randoms& r, uint32_t totalBet) {
  uint32_t steps = r[0] % 5 + 2;
  uint32_t special = r[1] % 15;
  uint32_t w = (r[2] % 5 + 1) * totalBet;
  size_t j = 0;
  for (uint32_t i = steps; i >= 1; --i) {
    if (i == special)
      w *= 5;
    else
      w += (r[3 + j++] % 5 + 1) * totalBet;
  }
  return w;
}

// --- 8025 ---

uint32_t lineBonus8025(const Randoms& r) {
  uint32_t n = r[0] % 9 + 2;
  uint32_t bag[7] = {1, 2, 5, 10, 20, 50, 100};
  uint32_t out[6];
  for (uint32_t m = 7; m >= 2; --m) {
    uint32_t index = r[8 - m] % m;
    out[7 - m] = bag[index];
    std::copy(bag + index + 1, bag + m, bag + index);
  }
  uint32_t fourth = r[7] % 6 != 0 ? 0 : out[3];
  return (out[0] + fourth) * n;
}

namespace {
constexpr uint32_t kSlotLow[7] = {3, 3, 2, 2, 2, 1, 1};
constexpr uint32_t kSlotHigh[7] = {5, 5, 4, 4, 4, 3, 3};
constexpr uint32_t kSlotPrizes[7] = {1, 2, 5, 10, 20, 50, 100};
}  // namespace

void slotLimits8025(const Randoms& r, uint32_t limits[7]) {
  for (int s = 0; s < 7; ++s) limits[s] = r[s] % (kSlotHigh[s] - kSlotLow[s] + 1) + kSlotLow[s];
}

double meanBestSlotBonus8025() {
  double mean = 0;
  for (int s = 0; s < 7; ++s) mean += kSlotPrizes[s] * (kSlotLow[s] + kSlotHigh[s]) / 2.0;
  return mean;
}

uint32_t slotBonus8025(const Randoms& r, const uint32_t slots[7]) {
  uint32_t limits[7];
  slotLimits8025(r, limits);
  uint32_t sum = 0;
  for (int s = 0; s < 7; ++s) {
    // The first value outside 1 to the slot's drawn limit ends the bonus.
    if (slots[s] < 1 || slots[s] > limits[s]) break;
    sum += kSlotPrizes[s] * slots[s];
  }
  return sum;
}

// --- 8026 ---

uint32_t lineBonus8026(const Randoms& r) {
  uint32_t m = r[0] % 4 + 1;
  uint32_t s = r[1] % 4 + r[2] % 4 + r[3] % 4 + r[4] % 4 + 1;
  uint32_t f = s <= 10 ? (11 - s) * 10 : 2;
  return m * f;
}

uint32_t prizeSlots8026(const int32_t slots[8]) {
  uint32_t sum = 0;
  for (int s = 0; s < 8; ++s) {
    // The first value outside 0 to 35 ends the slots.
    if (slots[s] < 0 || slots[s] > 35) break;
    sum += static_cast<uint32_t>(slots[s]);
  }
  return sum;
}

namespace {

uint32_t slotUnits8025(const LineMatch& match) { return match.row->code == 17 ? 1 : 0; }

uint32_t linePay8019(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  countTowardsLadder(loop.result.featureCount, table.match);
  countTowardsLadder(loop.result.featureCount, table.reversed);
  return table.win;
}

void after8019(LineLoop& loop) {
  uint32_t multiplier = loop.result.featureCount;
  if (multiplier > 0) {
    loop.result.choicesUsed = true;
    const BonusChoices& c = loop.choices;
    size_t count = static_cast<size_t>(std::clamp(c.ladderChoiceCount, 0, 8));
    loop.result.bonusWin = ladder8019(loop.randoms, {c.ladderChoices, count}) * multiplier * loop.bet.perLine;
    loop.result.unitsPaid = multiplier;
    loop.result.unitWin = loop.result.bonusWin;
  }
  if (reelsShowing(loop.window, 4) >= 3) {
    loop.result.featureValue = scatter8019(loop.randoms) * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 4);
  }
}

uint32_t linePay8022(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(13, 13)) return table.win;
  loop.result.choicesUsed = true;
  return table.win + loop.choices.pickSum * loop.bet.perLine;
}

void after8022(LineLoop& loop) {
  int carrying = 0;
  for (const auto& row : loop.window.cells)
    for (uint32_t cell : row) carrying += (cell & 0x4) != 0;
  if (carrying < 3) return;
  loop.result.featureValue = multiplier8022(loop.randoms, loop.totalBet());
  loop.result.featureCells = video::cellsCarrying(loop.window, 0x4);
}

// The slot bonus is paid once for every line that makes it due: paid once a
// spin, what the lines share (0x8 on reels 1 and 5: seven of the nine pairs
// of rows) would pay several times more per credit at one line than at 25.
uint32_t linePay8025(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (table.hasCode(17, 17)) ++loop.occurrences[0];
  if (!table.hasCode(23, 25)) return table.win;
  std::optional<uint32_t>& bonus = loop.onceValues[0];
  if (!bonus) bonus = lineBonus8025(loop.randoms);
  return table.win + *bonus * loop.bet.perLine;
}

void after8025(LineLoop& loop) {
  loop.result.choicesUsed = loop.occurrences[0] > 0;
  if (loop.occurrences[0] > 0)
    loop.result.bonusWin =
        slotBonus8025(loop.randoms, loop.choices.pickSlots) * loop.occurrences[0] * loop.bet.perLine;
  loop.result.unitsPaid = loop.occurrences[0];
  loop.result.unitWin = loop.result.bonusWin;
}

uint32_t linePay8026(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (table.hasCode(103, 105)) loop.lastBonusCode = 105;
  if (!table.hasCode(203, 205)) return table.win;
  return table.win + lineBonus8026(loop.randoms) * loop.bet.perLine;
}

void after8026(LineLoop& loop) {
  int n = reelsShowing(loop.window, 4096);
  if (n >= 3) {
    uint32_t count = static_cast<uint32_t>(n);
    loop.result.featureValue = (count - loop.randoms[0] % count) * 10 * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 4096);
  }
  if (loop.lastBonusCode == 105) {
    loop.result.choicesUsed = true;
    loop.result.bonusWin = prizeSlots8026(loop.choices.prizeSlots) * loop.bet.perLine;
  }
}

const MemberRules kRules[] = {
    {8019, linePay8019, after8019, nullptr, ladderUnits8019},
    {8022, linePay8022, after8022},
    {8025, linePay8025, after8025, nullptr, slotUnits8025},
    {8026, linePay8026, after8026},
};

}  // namespace

std::span<const MemberRules> interactiveRules() { return kRules; }

}  // namespace reelhostNS::groupEight
