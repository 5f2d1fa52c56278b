// The line bonuses and features of the twenty-five-line members 8021-8030
// other than 8022, 8025 and 8026.

#include <algorithm>

#include "groupEightLoop.h"

namespace reelhostNS::groupEight {

// --- Bonus values ---

uint32_t stagedPicks8021(HalfRandomStream& stream) {
  // Stages before the last one reached give three picks, the last gives one to three, and the
  // values add up: 1, 5 and 10 from the first stage, then a single 25 from the second, return 41.
  constexpr uint32_t kStages[4][5] = {
      {1, 5, 10, 25, 0}, {5, 25, 50, 125, 0}, {10, 50, 100, 250, 500}, {20, 100, 200, 500, 1000}};
  uint32_t last = stream.next(4);
  uint32_t value = 0;
  for (uint32_t stage = 0; stage <= last; ++stage) {
    uint32_t picks = stage < last ? 3 : stream.next(3) + 1;
    for (uint32_t pick = 0; pick < picks; ++pick) {
      // An entry of 0 is drawn again; a spent stream answers entry 0, which is never 0.
      uint32_t entry;
      do entry = kStages[stage][stream.next(5)];
      while (entry == 0);
      value += entry;
    }
  }
  return value;
}

// Fills eight slots with three keys and five other symbols, then adds up the first three to seven.
// Slots of key, key and symbol 2 make 100 + 100 + 10 = 210, which the two keys double to 420.
uint32_t matchGame8029(const Randoms& r) {
  constexpr uint32_t kSymbolValues[7] = {1, 5, 10, 15, 20, 25, 100};
  constexpr uint32_t kKey = 6;
  constexpr int kSlots = 8;
  uint32_t picks = r[0] % 5 + 3;
  uint32_t places[6] = {0, 1, 2, 3, 4, 5};
  bool taken[6] = {};
  // The key's place in the list holds the key and is spent.
  uint32_t keyPlace = r[1] % 6;
  places[keyPlace] = kKey;
  taken[keyPlace] = true;
  int32_t slots[kSlots];
  std::fill(std::begin(slots), std::end(slots), -1);
  // Ends because eight symbols go into eight slots, leaving a free one at each call; a ninth would
  // loop forever.
  auto emptySlotFrom = [&](uint32_t slot) {
    while (slots[slot] >= 0) slot = (slot + 1) % kSlots;
    return slot;
  };
  for (size_t i = 2; i <= 4; ++i) slots[emptySlotFrom(r[i] % kSlots)] = kKey;
  // r[i] picks the symbol and r[i + 1] its slot. Five rounds use up the five places the key left,
  // so no slot keeps the -1 that would index outside kSymbolValues below.
  for (size_t i = 5; i <= 13; i += 2) {
    uint32_t place = r[i] % 6;
    while (taken[place]) place = (place + 1) % 6;
    taken[place] = true;
    slots[emptySlotFrom(r[i + 1] % kSlots)] = static_cast<int32_t>(places[place]);
  }
  uint32_t sum = 0, keys = 0;
  for (uint32_t slot = 0; slot < picks; ++slot) {
    sum += kSymbolValues[slots[slot]];
    keys += slots[slot] == static_cast<int32_t>(kKey);
  }
  return keys >= 2 ? sum * keys : sum;
}

// A first number below 50 settles it; otherwise a second one does. r[0] = 70 and r[1] = 60 give
// 20, which linePay8027 turns into 1200 times the bet per line.
uint32_t lineBonus8027(const Randoms& r) {
  uint32_t x = r[0] % 100;
  if (x < 50) return x >= 30 ? 4 : 3;
  uint32_t y = r[1] % 100;
  return y < 30 ? 10 : y < 55 ? 15 : y < 75 ? 20 : y < 90 ? 25 : 30;
}

// r[0] serves twice: 12 offers 5 picks and also makes the first pick worth 12 % 9 + 1 = 4.
uint32_t scatterPicks8027(const Randoms& r, int32_t choice, uint32_t totalBet) {
  int32_t offered = static_cast<int32_t>(r[0] % 5 + 3);
  // A choice the scatter does not offer is a choice of none.
  if (choice < 0 || choice > offered) choice = 0;
  uint32_t sum = 0;
  for (int32_t i = 0; i < choice; ++i) sum += r[static_cast<size_t>(i)] % 9 + 1;
  return sum * totalBet;
}

uint32_t game16Of8030(HalfRandomStream& stream, uint32_t betPerLine) {
  struct Range {
    uint32_t lo, hi;
  };
  constexpr Range kSteps[4] = {{0, 4}, {0, 7}, {3, 8}, {6, 9}};
  uint32_t steps = stream.next(4) + 1;
  uint32_t value = 0;
  for (uint32_t i = 0; i < steps; ++i) {
    // The + 1 makes hi reachable: the third step draws 0-5 and lands on 3-8. A v of 3 at 2 per
    // line adds 110.
    uint32_t v = kSteps[i].lo + stream.next(kSteps[i].hi - kSteps[i].lo + 1);
    // The 50 is credits whatever the bet.
    value += 10 * v * betPerLine + 50;
  }
  return value;
}

namespace {

// --- Line pays ---

// Rows 1-3, 0x2 from reel 1, start the staged picks, drawn anew on every line.
uint32_t linePay8021(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(13, 15)) return table.win;
  return table.win + stagedPicks8021(loop.stream) * loop.bet.perLine;
}

// A line run of 1 is only recorded.
uint32_t linePay8023(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  if (lineRun(line, 1) > 0) ++loop.result.featureCount;
  return table.win;
}

// Row 19 starts the line bonus only left to right.
uint32_t linePay8027(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(8, 8) || table.match.reversed) return table.win;
  return table.win + lineBonus8027(loop.randoms) * 60 * loop.bet.perLine;
}

uint32_t linePay8028(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(13, 15)) return table.win;
  return table.win + 5 * (loop.randoms[0] % 5 + 1) * loop.bet.perLine;
}

uint32_t linePay8029(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  const Randoms& r = loop.randoms;
  uint32_t perLine = loop.bet.perLine;
  if (table.hasCode(13, 15)) return table.win + matchGame8029(r) * perLine;
  if (table.hasCode(23, 25)) {
    constexpr uint32_t kValues[15] = {2, 5, 15, 5, 3, 2, 4, 5, 2, 25, 15, 3, 5, 3, 1000};
    return table.win + kValues[r[1] % 15] * (r[0] % 3 + 1) * perLine;
  }
  // The code's tens digit less 3 has to equal r[0] % 3 for 3 bets instead of 1: code 44 gives 1,
  // and so does r[0] = 7.
  if (table.hasCode(33, 55)) return table.win + (r[0] % 3 == table.code() / 10 - 3 ? 3 : 1) * perLine;
  return table.win;
}

// Free spins earned by a line run of 512 on model 8030: five plus the draw
// the run makes (0-4).
constexpr uint32_t kFreeSpinsBase8030 = 5;

// A run of 512 is looked for first and hides a run of 16 on the same line. Either replaces the
// table win instead of adding to it.
uint32_t linePay8030(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  if (lineRun(line, 512, &loop.startedReels) > 0) {
    loop.result.freeSpinsWon += kFreeSpinsBase8030 + loop.stream.next(5);
    return 0;
  }
  if (lineRun(line, 16, &loop.startedReels) > 0) {
    std::optional<uint32_t>& game16 = loop.onceValues[0];
    // Drawn for the first line that needs it; later lines are paid the same amount and leave the
    // stream alone.
    if (!game16) game16 = game16Of8030(loop.stream, loop.bet.perLine);
    return *game16;
  }
  return table.win;
}

// --- After the lines ---

void after8021(LineLoop& loop) {
  if (!reelShows(loop.window, 0, 4) || !reelShows(loop.window, 4, 8)) return;
  // Running bounds out of 30 for prizes 2 to 15: x = 12 passes 1, 3, 6 and 10 and stops at 14,
  // giving prize 6. The last bound has to exceed the highest x, 29, to end the search.
  constexpr uint32_t kBounds[14] = {1, 3, 6, 10, 14, 18, 21, 23, 25, 26, 27, 28, 29, 30};
  uint32_t x = loop.randoms[0] % 30;
  uint32_t prize = 2;
  while (kBounds[prize - 2] <= x) ++prize;
  loop.result.featureValue = prize * loop.totalBet();
  loop.result.featureCells = cellsShowing(loop.window, 4, 0b00001) | cellsShowing(loop.window, 8, 0b10000);
}

void after8023(LineLoop& loop) {
  if (reelsShowing(loop.window, 2) < 3) return;
  loop.result.featureValue = (loop.randoms[0] % 4 + 2) * 10 * loop.totalBet();
  loop.result.featureCells = cellsShowing(loop.window, 2);
}

void after8024(LineLoop& loop) {
  constexpr uint32_t kFours[5] = {2, 4, 6, 8, 10};
  constexpr uint32_t kEights[12] = {1, 2, 3, 4, 1, 2, 3, 4, 10, 12, 14, 16};
  const Randoms& r = loop.randoms;
  // Exactly three cells pay, not four. Symbol 8 is tried only when symbol 4 fails, and has its own
  // draw.
  if (cellCount(loop.window, 4) == 3) {
    loop.result.featureValue = kFours[r[0] % 5] * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 4);
  } else if (cellCount(loop.window, 8) == 3) {
    loop.result.featureValue = kEights[r[1] % 12] * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 8);
  }
}

void after8027(LineLoop& loop) {
  if (reelsShowing(loop.window, 64) < 3) return;
  loop.result.choicesUsed = true;
  loop.result.featureValue = scatterPicks8027(loop.randoms, loop.choices.bonusChoice, loop.totalBet());
  loop.result.featureCells = cellsShowing(loop.window, 64);
}

void after8028(LineLoop& loop) {
  if (reelsShowing(loop.window, 8) < 3) return;
  // 20 to 40 in steps of 4, doubled on two values in ten: r[0] = 3 and r[1] = 9 give 64.
  uint32_t a = (loop.randoms[0] % 6) * 4 + 20;
  loop.result.featureValue = (loop.randoms[1] % 10 >= 8 ? 2 * a : a) * loop.totalBet();
  loop.result.featureCells = cellsShowing(loop.window, 8);
}

// A null entry means the member has no rule for that step.
const MemberRules kRules[] = {
    {8021, linePay8021, after8021}, {8023, linePay8023, after8023}, {8024, nullptr, after8024},
    {8027, linePay8027, after8027}, {8028, linePay8028, after8028}, {8029, linePay8029, nullptr},
    {8030, linePay8030, nullptr},
};

}  // namespace

std::span<const MemberRules> twentyFiveLineRules() { return kRules; }

}  // namespace reelhostNS::groupEight
