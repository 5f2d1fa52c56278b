// The interactive bonuses of members 8022, 8025 and 8026: the client's
// choices (play commands 130-139, bounded when they arrive) enter the win
// here, bounded again where the rules say so.

#include <algorithm>

#include "groupEightLoop.h"

namespace reelhostNS::groupEight {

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

void slotLimits8025(const Randoms& r, uint32_t limits[7]) {
  constexpr uint32_t kLow[7] = {3, 3, 2, 2, 2, 1, 1};
  constexpr uint32_t kHigh[7] = {5, 5, 4, 4, 4, 3, 3};
  for (int s = 0; s < 7; ++s) limits[s] = r[s] % (kHigh[s] - kLow[s] + 1) + kLow[s];
}

uint32_t slotBonus8025(const Randoms& r, const uint32_t slots[7]) {
  constexpr uint32_t kPrizes[7] = {1, 2, 5, 10, 20, 50, 100};
  uint32_t limits[7];
  slotLimits8025(r, limits);
  uint32_t sum = 0;
  for (int s = 0; s < 7; ++s) {
    // The first value outside 1 to the slot's drawn limit ends the bonus.
    if (slots[s] < 1 || slots[s] > limits[s]) break;
    sum += kPrizes[s] * slots[s];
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

uint32_t linePay8022(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(13, 13)) return table.win;
  return table.win + loop.choices.pickSum * loop.bet.perLine;
}

void after8022(LineLoop& loop) {
  int carrying = 0;
  for (const auto& row : loop.window.cells)
    for (uint32_t cell : row) carrying += (cell & 0x4) != 0;
  if (carrying >= 3) loop.result.featureValue = multiplier8022(loop.randoms, loop.totalBet());
}

uint32_t linePay8025(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (table.hasCode(17, 17)) loop.lastBonusCode = 17;
  if (!table.hasCode(23, 25)) return table.win;
  std::optional<uint32_t>& bonus = loop.onceValues[0];
  if (!bonus) bonus = lineBonus8025(loop.randoms);
  return table.win + *bonus * loop.bet.perLine;
}

void after8025(LineLoop& loop) {
  if (loop.lastBonusCode == 17)
    loop.result.bonusWin = slotBonus8025(loop.randoms, loop.choices.pickSlots) * loop.bet.perLine;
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
  }
  if (loop.lastBonusCode == 105) loop.result.bonusWin = prizeSlots8026(loop.choices.prizeSlots) * loop.bet.perLine;
}

const MemberRules kRules[] = {
    {8022, linePay8022, after8022},
    {8025, linePay8025, after8025},
    {8026, linePay8026, after8026},
};

}  // namespace

std::span<const MemberRules> interactiveRules() { return kRules; }

}  // namespace reelhostNS::groupEight
