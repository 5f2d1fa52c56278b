// The line bonuses, scatters, pick games, free spins and meters of the nine-
// and five-line members 8001-8005 and 8016-8020.

#include <algorithm>
#include <bit>

#include "groupEightLoop.h"

namespace reelhostNS::groupEight {

namespace {

// The first entry whose bound lies above x, or the fallback when none does.
struct Bound {
  uint32_t bound, value;
};
uint32_t firstAbove(std::span<const Bound> bounds, uint32_t x, uint32_t fallback = 0) {
  for (const Bound& b : bounds)
    if (x < b.bound) return b.value;
  return fallback;
}

}  // namespace

// --- 8001 ---

uint32_t digits8001(Randoms& r) {
  uint32_t a = r[0] % 30, b = r[1] % 12;
  uint32_t d0 = a < 19 ? 1 : a < 29 ? 2 : 5;
  uint32_t d1 = b < 8 ? 0 : b < 11 ? 2 : 5;
  uint32_t d2 = r[2] % 2 == 1 ? 5 : 0;
  // The digits become the values a later code-33 line of the spin reads.
  r[0] = d0, r[1] = d1, r[2] = d2;
  return 100 * d0 + 10 * d1 + d2;
}

uint32_t pickValue8001(uint32_t x) {
  constexpr Bound kLow[] = {{2, 1}, {7, 2}, {12, 3}, {18, 4}, {23, 5}, {25, 6}, {27, 7}};
  constexpr Bound kHigh[] = {{7, 8}, {15, 9}, {20, 10}, {26, 15}};
  if (x % 30 < 27) return firstAbove(kLow, x % 30);
  return firstAbove(kHigh, x % 28, 20);
}

uint32_t pickGame8001(Randoms& r) {
  constexpr Bound kCounts[] = {{3, 3}, {7, 4}, {9, 5}};
  uint32_t count = firstAbove(kCounts, r[3] % 10, 6);
  r[3] = count;
  // A dud pick pays nothing and brings as many picks again.
  int dud = -1;
  if (r[4] % 100 < 17 && r[5] % 9 + 1 < count) dud = static_cast<int>(r[5] % 9);
  uint32_t picks = dud >= 0 ? 2 * count : count;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < picks; ++i) {
    uint32_t& x = r[6 + i];
    x = static_cast<int>(i) == dud ? 0 : pickValue8001(x);
    sum += x;
  }
  return sum;
}

uint32_t bonusOf32For8001(Randoms& r, uint32_t totalBet) {
  uint32_t a = r[18] % 120;
  uint32_t f = r[19] % 5;
  uint32_t y = f < 3 ? 5 : f < 4 ? 10 : 20;
  if (a < 5) return (2 + y) * totalBet;
  if (a < 15) return (5 + y) * totalBet;
  if (a < 20) return (10 + y) * totalBet;
  if (a < 44) return 5 * totalBet;
  if (a < 52) return 10 * totalBet;
  if (a < 60) return 20 * totalBet;
  // The pick game again, on the values as they stand: its sum is this
  // award alone (an earlier pick game of the spin keeps its own award).
  if (a < 80) return pickGame8001(r) * totalBet;
  return (a < 110 ? 5 : 10) * totalBet;
}

// --- 8002 ---

uint32_t climb8002(Randoms& r, uint32_t n, uint32_t betPerLine) {
  struct Table {
    uint32_t modulus;
    uint32_t bounds[4];
  };
  // By step, then by n - 3.
  constexpr Table kCells[5][3] = {
      {{20, {2, 16, 19, 20}}, {20, {1, 10, 17, 20}}, {20, {1, 4, 13, 20}}},
      {{19, {2, 14, 18, 19}}, {20, {1, 9, 17, 20}}, {20, {1, 4, 12, 20}}},
      {{20, {2, 14, 18, 20}}, {20, {1, 8, 17, 20}}, {20, {1, 4, 11, 20}}},
      {{20, {2, 13, 18, 20}}, {20, {1, 7, 17, 20}}, {20, {1, 4, 10, 20}}},
      {{20, {2, 12, 17, 20}}, {20, {1, 4, 16, 20}}, {20, {1, 3, 8, 20}}},
  };
  constexpr Table kBlocks[5][3] = {
      {{10, {9, 10, 10}}, {1, {1, 1, 1}}, {1, {1, 1, 1}}},
      {{2, {1, 2, 2}}, {1, {1, 1, 1}}, {1, {1, 1, 1}}},
      {{1, {0, 1, 1}}, {2, {1, 2, 2}}, {1, {1, 1, 1}}},
      {{2, {0, 1, 2}}, {3, {0, 2, 3}}, {2, {1, 2, 2}}},
      {{1, {0, 0, 1}}, {1, {0, 0, 1}}, {1, {0, 1, 1}}},
  };
  constexpr Bound kMultipliers[3][8] = {
      {{850, 0}, {895, 2}, {925, 3}, {948, 4}, {963, 5}, {975, 6}, {990, 7}, {1000, 8}},
      {{600, 0}, {720, 2}, {800, 3}, {860, 4}, {900, 5}, {924, 6}, {956, 7}, {1000, 8}},
      {{400, 0}, {520, 2}, {640, 3}, {730, 4}, {790, 5}, {820, 6}, {880, 7}, {1000, 8}},
  };
  constexpr uint32_t kPrizes[5] = {5, 10, 15, 25, 35};
  uint32_t kind = n - 3;
  uint32_t m = firstAbove(kMultipliers[kind], r[2] % 1000);
  // Step s pays three times when the multiplier names it.
  auto factor = [m](int s) {
    bool tripled = (s == 1 && (m == 2 || m == 6)) || (s == 2 && (m == 3 || m == 7)) ||
                   (s == 3 && (m == 4 || m == 8)) || (s == 4 && m >= 5);
    return tripled ? 3u : 1u;
  };
  // The index of the first of `count` bounds above h % modulus, or the fallback.
  auto indexAbove = [](const Table& t, uint32_t h, int count, int fallback) {
    uint32_t x = h % t.modulus;
    for (int j = 0; j < count; ++j)
      if (t.bounds[j] > x) return j;
    return fallback;
  };
  int32_t cells[15];
  uint32_t value = 0;
  bool stopped = false;
  for (int s = 0; s < 5; ++s) {
    uint32_t a = r[3 + 2 * s], b = r[4 + 2 * s];
    uint32_t halves[4] = {a & 0xFFFF, a >> 16, b & 0xFFFF, b >> 16};
    int blocks = indexAbove(kBlocks[s][kind], halves[3], 3, 3);
    bool blocked[3] = {};
    if (blocks == 1 || blocks == 2) {
      uint32_t first = a % 7;
      if (first < 3) blocked[first] = true;
      uint32_t second = b % 6;
      if (blocks == 2 && second < 3 && second < first) blocked[second] = true;
    }
    for (int i = 0; i < 3; ++i) {
      int cell = indexAbove(kCells[s][kind], halves[i], 4, 0);
      cells[3 * s + i] = blocked[i] ? -1 : cell;
      stopped = stopped || blocked[i];
      if (!stopped) value += kPrizes[s] * factor(s) * static_cast<uint32_t>(cell) * betPerLine;
    }
  }
  // The multiplier and the cells are what a later climb of the spin reads.
  r[2] = m;
  for (int i = 0; i < 15; ++i) r[3 + i] = static_cast<uint32_t>(cells[i]);
  return value;
}

uint32_t prizePick8002(uint32_t code, uint32_t x) {
  constexpr uint32_t kPrizes[3][3][3] = {
      {{120, 60, 30}, {300, 180, 140}, {1000, 600, 350}},
      {{100, 50, 24}, {280, 170, 120}, {900, 500, 300}},
      {{80, 40, 20}, {240, 150, 60}, {800, 400, 200}},
  };
  return kPrizes[code / 10 - 2][code % 10 - 3][(x % 6) / 2];
}

// --- 8003 ---

uint32_t pickBonus8003(const Randoms& r) {
  struct Picks {
    uint32_t bound, small, large;
  };
  static constexpr Picks kTable0[] = {{100, 2, 0}, {125, 1, 1}, {225, 3, 0}, {255, 2, 1}, {285, 1, 2}};
  static constexpr Picks kTable1[] = {{95, 3, 0},  {125, 2, 1}, {145, 1, 2}, {240, 4, 0},
                               {260, 3, 1}, {270, 2, 2}, {275, 1, 3}};
  static constexpr Picks kTable2[] = {
      {100, 4, 0}, {115, 3, 1}, {130, 2, 2}, {145, 1, 3}, {245, 5, 0}, {257, 4, 1}, {277, 3, 2},
      {289, 2, 3}, {339, 6, 0}, {343, 5, 1}, {351, 4, 2}, {357, 3, 3}, {360, 2, 4}, {362, 1, 5},
      {392, 7, 0}, {397, 6, 1}, {400, 5, 2}, {403, 4, 3}, {405, 3, 4}, {407, 2, 5}, {408, 1, 6},
      {418, 8, 0}, {420, 7, 1}, {422, 6, 2}, {424, 5, 3}, {426, 4, 4}, {428, 4, 4}, {430, 5, 3},
      {431, 9, 0}, {432, 7, 2}, {433, 6, 3}, {434, 10, 0}, {435, 9, 1}, {436, 7, 3}, {437, 5, 5}};
  const std::span<const Picks> kTables[3] = {kTable0, kTable1, kTable2};
  constexpr uint32_t kRanges[3] = {285, 275, 437};
  constexpr Bound kSmall[] = {{25, 2}, {50, 3}, {75, 4}, {100, 5}, {115, 6}, {130, 7}, {142, 10}};
  constexpr Bound kLarge[] = {{18, 7}, {36, 10}, {46, 15}, {53, 20}, {56, 30}, {57, 40}};
  uint32_t k = r[0] % 3;
  uint32_t x = r[1] % kRanges[k];
  const Picks* row = &kTables[k].back();
  for (const Picks& p : kTables[k])
    if (p.bound > x) {
      row = &p;
      break;
    }
  uint32_t sum = 0;
  for (uint32_t i = 0; i < row->small + row->large; ++i) {
    uint32_t v = r[2 + i];
    sum += i < row->small ? firstAbove(kSmall, v % 142) : firstAbove(kLarge, v % 57);
  }
  return sum;
}

// --- 8004 ---

uint32_t digits8004(const Randoms& r) {
  uint32_t a = r[0] % 6, b = r[1] % 6, c = r[2] % 6;
  uint32_t d0 = a < 3 ? 0 : a < 5 ? 1 : 2;
  uint32_t d1 = b < 1 ? 3 : b < 3 ? 6 : 7;
  uint32_t d2 = c < 1 ? 5 : c < 3 ? 8 : 9;
  return 100 * d0 + 10 * d1 + d2;
}

namespace {

// A row of the tree's prize table: its bound, group and prizes for 3-5.
struct TreeRow {
  uint32_t bound, group, prize[3];
};
constexpr TreeRow kTreeRows[9] = {{15, 1, {40, 150, 500}},  {30, 2, {50, 170, 600}},   {45, 3, {60, 200, 750}},
                                  {58, 4, {75, 225, 900}},  {71, 5, {90, 250, 1000}},  {82, 6, {100, 300, 1200}},
                                  {89, 7, {120, 350, 1400}}, {95, 8, {130, 400, 1500}}, {100, 9, {150, 500, 1750}}};

// The first row whose bound is at least x.
uint32_t treeRowOf(uint32_t x) {
  for (uint32_t i = 0; i < 9; ++i)
    if (kTreeRows[i].bound >= x) return i;
  return 8;
}

// A board: its bound and nine tiles (7 a prize, 1 pick again, 2 or 3 the
// end, 4-6 open the group of that number).
struct Board {
  uint32_t bound;
  uint8_t tiles[9];
};
constexpr Board kBoards3[] = {
    {3, {7, 2, 4, 7, 2, 1, 7, 2, 2}},  {6, {7, 2, 4, 7, 2, 2, 7, 2, 1}},  {7, {7, 6, 4, 7, 2, 1, 7, 7, 2}},
    {8, {7, 5, 4, 7, 7, 2, 7, 2, 1}},  {11, {7, 1, 5, 7, 7, 2, 7, 2, 2}}, {12, {7, 1, 6, 7, 2, 2, 7, 7, 2}},
    {14, {7, 2, 1, 7, 2, 5, 7, 2, 2}}, {16, {7, 2, 2, 7, 2, 5, 7, 2, 1}}, {17, {7, 2, 1, 7, 6, 5, 7, 7, 2}},
    {18, {7, 7, 2, 7, 4, 5, 7, 2, 1}}, {21, {7, 7, 2, 7, 1, 4, 7, 2, 2}}, {22, {7, 2, 2, 7, 1, 6, 7, 7, 2}},
    {25, {7, 2, 1, 7, 2, 2, 7, 2, 6}}, {28, {7, 2, 2, 7, 2, 1, 7, 2, 6}}, {29, {7, 2, 1, 7, 7, 2, 7, 5, 6}},
    {32, {7, 7, 2, 7, 2, 1, 7, 4, 6}}, {36, {7, 7, 2, 7, 2, 2, 7, 1, 4}}, {40, {7, 2, 2, 7, 7, 2, 7, 1, 5}}};
constexpr Board kBoards4[] = {
    {3, {7, 3, 4, 7, 2, 1, 7, 2, 3}},  {6, {7, 3, 4, 7, 2, 3, 7, 2, 1}},  {7, {7, 6, 4, 7, 2, 1, 7, 7, 3}},
    {8, {7, 5, 4, 7, 7, 3, 7, 2, 1}},  {9, {7, 1, 5, 7, 7, 3, 7, 2, 3}},  {10, {7, 1, 6, 7, 2, 3, 7, 7, 3}},
    {12, {7, 2, 1, 7, 3, 5, 7, 2, 3}}, {14, {7, 2, 3, 7, 3, 5, 7, 2, 1}}, {15, {7, 2, 1, 7, 6, 5, 7, 7, 3}},
    {16, {7, 7, 3, 7, 4, 5, 7, 2, 1}}, {19, {7, 7, 3, 7, 1, 4, 7, 2, 3}}, {20, {7, 2, 3, 7, 1, 6, 7, 7, 3}},
    {23, {7, 2, 1, 7, 2, 3, 7, 3, 6}}, {26, {7, 2, 3, 7, 2, 1, 7, 3, 6}}, {27, {7, 2, 1, 7, 7, 3, 7, 5, 6}},
    {29, {7, 7, 3, 7, 2, 1, 7, 4, 6}}, {32, {7, 7, 3, 7, 2, 3, 7, 1, 4}}, {35, {7, 2, 3, 7, 7, 3, 7, 1, 5}}};
constexpr Board kBoards5[] = {
    {2, {7, 3, 4, 7, 3, 1, 7, 3, 3}},  {4, {7, 3, 4, 7, 3, 3, 7, 3, 1}},  {7, {7, 6, 4, 7, 3, 1, 7, 7, 3}},
    {9, {7, 5, 4, 7, 7, 3, 7, 3, 1}},  {12, {7, 1, 5, 7, 7, 3, 7, 3, 3}}, {15, {7, 1, 6, 7, 3, 3, 7, 7, 3}},
    {17, {7, 3, 1, 7, 3, 5, 7, 3, 3}}, {19, {7, 3, 3, 7, 3, 5, 7, 3, 1}}, {21, {7, 3, 1, 7, 6, 5, 7, 7, 3}},
    {24, {7, 7, 3, 7, 4, 5, 7, 3, 1}}, {25, {7, 7, 3, 7, 1, 4, 7, 3, 3}}, {27, {7, 3, 3, 7, 1, 6, 7, 7, 3}},
    {29, {7, 3, 1, 7, 3, 3, 7, 3, 6}}, {30, {7, 3, 3, 7, 3, 1, 7, 3, 6}}, {31, {7, 3, 1, 7, 7, 3, 7, 5, 6}},
    {32, {7, 7, 3, 7, 3, 1, 7, 4, 6}}, {33, {7, 7, 3, 7, 3, 3, 7, 1, 4}}};

}  // namespace

uint32_t treeBonus8004(Randoms& r, uint32_t n) {
  const std::span<const Board> kBoards[3] = {kBoards3, kBoards4, kBoards5};
  constexpr uint32_t kRanges[3] = {40, 35, 34};
  uint32_t size = n - 3;
  std::span<const Board> boards = kBoards[size];
  uint32_t x = r[4] % kRanges[size];
  uint32_t boardIndex = static_cast<uint32_t>(boards.size() - 1);
  for (uint32_t i = 0; i < boards.size(); ++i)
    if (boards[i].bound >= x) {
      boardIndex = i;
      break;
    }
  const uint8_t* tiles = boards[boardIndex].tiles;
  uint32_t sum = 0;
  // A stage: the prize of the row that randoms[rowAt] draws, and the tile
  // that randoms[tileAt] picks in the row's third of the board.
  auto stage = [&](size_t rowAt, size_t tileAt) {
    uint32_t row = treeRowOf(r[rowAt] % 100);
    sum += kTreeRows[row].prize[size];
    uint32_t third = (kTreeRows[row].group - 1) / 3;
    uint32_t tile = tiles[r[tileAt] % 3 + 3 * third];
    r[rowAt] = kTreeRows[row].group;
    r[tileAt] = tile;
    return tile;
  };
  r[4] = boardIndex;
  uint32_t v = stage(3, 5);
  if (v == 1) {
    v = stage(6, 7);
    if (v == 1) v = 7;  // a second pick-again is a prize only
  }
  // Each group opens once: a board whose groups name each other ends.
  bool opened[3] = {};
  uint32_t toOpen[3];
  int pending = 0;
  if (v >= 4 && v <= 6) toOpen[pending++] = v;
  while (pending > 0) {
    uint32_t group = toOpen[--pending];
    if (opened[group - 4]) continue;
    opened[group - 4] = true;
    for (uint32_t i = 0; i < 3; ++i) {
      uint32_t index = 3 * (group - 4) + i;
      uint32_t tile = tiles[index];
      if (tile == group) continue;
      sum += kTreeRows[index].prize[size];
      if (tile >= 4 && tile <= 6 && !opened[tile - 4] && pending < 3) toOpen[pending++] = tile;
    }
  }
  return sum;
}

// --- 8005 ---

uint32_t lineMultiplier8005(const Randoms& r) {
  uint32_t x = r[0] % 13;
  return x < 4 ? 1 : x < 8 ? 2 : x < 10 ? 3 : x < 12 ? 4 : 5;
}

uint32_t freeSpinPay8005(const Window& window) {
  struct Entry {
    uint32_t mask;
    uint32_t pays[6];  // by the number of reels carrying it, 0-5
  };
  constexpr Entry kEntries[11] = {
      {0x1, {0, 2, 5, 80, 200, 1000}}, {0x2, {0, 0, 0, 40, 100, 500}}, {0x4, {0, 0, 0, 20, 80, 400}},
      {0x8, {0, 0, 0, 15, 80, 400}},   {0x10, {0, 0, 0, 10, 60, 300}}, {0x20, {0, 0, 0, 10, 50, 250}},
      {0x40, {0, 0, 0, 10, 40, 200}},  {0x80, {0, 0, 0, 7, 25, 100}},  {0x100, {0, 0, 0, 5, 20, 80}},
      {0x200, {0, 0, 0, 5, 20, 60}},   {0x1C00, {0, 0, 0, 1, 0, 0}}};
  uint32_t sum = 0;
  for (const Entry& e : kEntries) sum += e.pays[reelsCarrying(window, e.mask)];
  return sum;
}

// --- 8016 ---

uint32_t scatterPick8016(uint32_t n, uint32_t x) {
  constexpr uint32_t kValues[7] = {5, 10, 15, 20, 25, 50, 125};
  constexpr uint32_t kWeights[3][7] = {{2359, 2350, 2350, 1760, 595, 585, 1},
                                       {1, 1, 1, 1, 6664, 1666, 1666},
                                       {1, 1, 1, 1, 1, 4997, 4998}};
  uint32_t draw = x % 10000, sum = 0;
  for (int i = 0; i < 7; ++i) {
    sum += kWeights[n - 3][i];
    if (draw < sum) return kValues[i];
  }
  return kValues[6];
}

// --- 8017 ---

uint32_t boxBonus8017(const Randoms& r, uint32_t n) {
  constexpr uint32_t kPrizes[3][7] = {{0, 25, 50, 60, 40, 15, 10}, {0, 40, 75, 100, 60, 30, 20}, {0, 100, 175, 200, 150, 75, 50}};
  constexpr uint32_t kBoxes[10] = {1, 1, 2, 3, 4, 4, 5, 5, 6, 6};
  auto prize = [&](uint32_t value) { return kPrizes[n - 3][value % 10] * (value / 10); };
  uint32_t picks = r[0] % 10 < 4 ? 4 : r[0] % 10 < 8 ? 5 : 6;
  bool taken[10] = {};
  uint32_t values[11] = {};
  uint32_t sum = 0;
  for (uint32_t k = 1; k <= 10; ++k) {
    uint32_t box = r[k] % 10;
    while (taken[box]) box = (box + 1) % 10;
    taken[box] = true;
    uint32_t w = r[k] % 9;
    values[k] = kBoxes[box] + (w < 2 ? 20 : w == 2 || (w == 3 && n > 3) ? 30 : 10);
    if (k <= picks) sum += prize(values[k]);
  }
  // One of the picks may be taken back; it was added, so the sum stays positive.
  uint32_t x = r[11] % 10 + 1;
  if (x <= picks) sum -= prize(values[x]);
  return sum;
}

uint32_t scatterOf128For8017(const Randoms& r, int n) {
  constexpr uint32_t kBase[3] = {3, 5, 15};
  int reels = n;
  if (r[0] % uint32_t(reels) < uint32_t(reels - reels / 2)) return kBase[reels - 3];
  uint32_t x = r[1] % 20;
  switch (reels) {
    case 3: return x < 4 ? 5 : x < 15 ? 10 : 12;
    case 4: return x < 10 ? 10 : x < 17 ? 12 : 15;
    default: return x < 2 ? 30 : x < 10 ? 40 : 50;
  }
}

uint32_t scatterOf1024For8017(const Randoms& r, int n) {
  constexpr uint32_t kSteps[3][6] = {{2, 3, 0, 5, 1, 0}, {4, 6, 0, 10, 3, 0}, {15, 20, 0, 40, 10, 0}};
  uint32_t c = r[0] % 6 < 3 ? 3 : r[0] % 6 < 5 ? 4 : 5;
  uint32_t sum = c;
  for (uint32_t k = 0; k < c; ++k) {
    uint32_t x = r[1 + k] % 10;
    int s = x < 2 ? 0 : x < 4 ? 1 : x < 5 ? 2 : x < 7 ? 3 : x < 9 ? 4 : 5;
    sum += kSteps[n - 3][s];
  }
  return sum;
}

// --- 8018 ---

uint32_t path8018(const Randoms& r) {
  constexpr uint32_t kLevel1[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  constexpr uint32_t kLevel2a[3] = {10, 11, 12}, kLevel2b[2] = {14, 15};
  constexpr uint32_t kLevel3a[2] = {16, 17}, kLevel3b[2] = {19, 20}, kLevel4[2] = {22, 24};
  uint32_t sum = kLevel1[r[2] % 9];
  switch (r[3] % 3) {
    case 0: sum += kLevel2a[r[4] % 3]; break;
    case 1: sum += kLevel2b[r[4] % 2]; break;
    default:
      if (r[4] % 8 != 0) return sum;
  }
  switch (r[5] % 3) {
    case 0: sum += kLevel3a[r[6] % 2]; break;
    case 1: sum += kLevel3b[r[6] % 2]; break;
    default: return sum;
  }
  if (r[7] % 3 == 0) sum += kLevel4[r[8] % 2] + (r[9] % 3 == 0 ? 50 : 0);
  return sum;
}

// --- 8020 ---

uint32_t lineMultiplier8020(const Randoms& r) {
  uint32_t x = r[0] % 15;
  return x < 10 ? 2 : x < 14 ? 3 : 5;
}

uint32_t pickBonus8020(const Randoms& r, uint32_t fours) {
  constexpr uint32_t kValues[8] = {250, 200, 150, 100, 80, 70, 50, 30};
  constexpr uint32_t kMultipliers[5] = {8, 5, 4, 3, 2};
  uint32_t choices = 8 - fours;
  uint32_t value = r[0] % 5 == 0 ? 100 : 0;
  uint32_t multiplier = 1;
  size_t next = 2;
  if (fours == 3) {
    multiplier = kMultipliers[r[1] % 5];
  } else if (r[1] % 10 == 0) {
    multiplier = kMultipliers[r[2] % 5];
    next = 3;
  }
  if (r[next] % 5 != 0) {
    value += kValues[r[next + 1] % choices];
  } else {
    // Two different choices a < b, every pair as likely: z numbers the
    // pairs, those with a = 0 first.
    uint32_t z = r[next + 1] % ((choices - 1) * choices / 2);
    uint32_t a = 0, below = choices - 1;
    while (z >= below) below += choices - 2 - a++;
    uint32_t b = a + 1 + r[next + 2] % (choices - 1 - a);
    value += kValues[a] + kValues[b];
  }
  return value * multiplier;
}

namespace {

// The reels (0-4) that show the value, as bits.
unsigned reelsWith(const Window& window, uint32_t value) {
  unsigned bits = 0;
  for (int reel = 0; reel < video::kReels; ++reel)
    if (reelShows(window, reel, value)) bits |= 1u << reel;
  return bits;
}

bool showsOn(const Window& window, uint32_t value, unsigned reels) { return (reelsWith(window, value) & reels) == reels; }

constexpr unsigned kReels135 = 0b10101, kReels123 = 0b00111, kReels345 = 0b11100, kReels15 = 0b10001;

uint32_t linePay8001(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(33, 33)) return table.win;
  return table.win + digits8001(loop.randoms) * loop.bet.perLine;
}

void after8001(LineLoop& loop) {
  if (showsOn(loop.window, 64, kReels135)) {
    loop.result.featureValue = pickGame8001(loop.randoms) * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 64, kReels135);
  }
  if (showsOn(loop.window, 32, kReels345)) {
    loop.result.featureCount = bonusOf32For8001(loop.randoms, loop.totalBet());
    loop.result.totalWin += loop.result.featureCount;
    loop.result.featureCells |= cellsShowing(loop.window, 32, kReels345);
  }
}

uint32_t linePay8002(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  // Only the last climb of the spin is paid.
  if (table.hasCode(13, 15))
    loop.result.featureValue = climb8002(loop.randoms, table.code() - 10, loop.bet.perLine);
  // The prize pick pays once, from the last line that offers it.
  if (table.hasCode(23, 45) && table.code() % 10 >= 3) loop.lastBonusCode = table.code();
  return table.win;
}

void after8002(LineLoop& loop) {
  if (loop.lastBonusCode != 0)
    loop.result.featureValue += prizePick8002(loop.lastBonusCode, loop.randoms[0]) * loop.bet.perLine;
  constexpr uint32_t kScatter[6] = {0, 0, 0, 3, 15, 125};
  loop.result.bonusWin = kScatter[reelsShowing(loop.window, 512)] * loop.totalBet();
  if (loop.result.bonusWin != 0) loop.result.featureCells = cellsShowing(loop.window, 512);
}

void after8003(LineLoop& loop) {
  // The first run of three or more adjacent reels showing 512, from reel 1.
  unsigned showing = reelsWith(loop.window, 512);
  int run = 0, reel = 0;
  for (; reel < video::kReels; ++reel) {
    if (showing >> reel & 1) {
      ++run;
      continue;
    }
    if (run >= 3) break;
    run = 0;
  }
  constexpr uint32_t kRuns[6] = {0, 0, 0, 2, 10, 20};
  loop.result.bonusWin = kRuns[run] * loop.totalBet();
  // The run ends before `reel`.
  if (run >= 3) loop.result.featureCells = cellsShowing(loop.window, 512, ((1u << run) - 1) << (reel - run));
  if (showsOn(loop.window, 256, kReels123)) {
    loop.result.featureValue = pickBonus8003(loop.randoms) * loop.totalBet();
    loop.result.featureCells |= cellsShowing(loop.window, 256, kReels123);
  }
}

// The free spins a trigger earns: 8004's scatter once a spin, 8005's
// trigger on every line that shows it (its free spins pay by the bet on a
// line, so a trigger line earns as much at any number of lines).
constexpr uint32_t kFreeSpinsPerTrigger = 5;

uint32_t linePay8004(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  // The digits bonus pays once a spin however many lines start it.
  if (table.hasCode(13, 13) && !loop.onceValues[0]) {
    loop.onceValues[0] = digits8004(loop.randoms);
    loop.result.featureValue = *loop.onceValues[0] * loop.bet.perLine;
  }
  // Only the last tree bonus of the spin is paid.
  if (table.hasCode(23, 25)) loop.result.bonusWin = treeBonus8004(loop.randoms, table.code() - 20) * loop.bet.perLine;
  return table.win;
}

void after8004(LineLoop& loop) {
  constexpr uint32_t kScatter = 0x180;
  int reels = reelsCarrying(loop.window, kScatter);
  constexpr uint32_t kScatterPays[6] = {0, 0, 0, 2, 10, 40};
  loop.result.featureCount = kScatterPays[reels] * loop.totalBet();
  loop.result.totalWin += loop.result.featureCount;
  if (reels < 3) return;
  loop.result.freeSpinsWon = kFreeSpinsPerTrigger;
  loop.result.featureCells = video::cellsCarrying(loop.window, kScatter);
}

constexpr uint8_t kTriggerReels8005 = 0b11100;

bool trigger8005(const LineSymbols& line) {
  return (line.onReel[2] & 0x400) && (line.onReel[3] & 0x800) && (line.onReel[4] & 0x1000);
}

uint32_t linePay8005(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  // Free spins pay by the reels, after the lines, and scan no line.
  if (loop.freeSpinWord != 0) return 0;
  if (trigger8005(line)) {
    // The trigger's pay stands on its cells, in place of the row's.
    loop.result.freeSpinsWon += kFreeSpinsPerTrigger;
    loop.result.lineReels[loop.line] = kTriggerReels8005;
    return loop.bet.perLine;
  }
  if (table.hasCode(23, 35) && table.code() % 10 >= 3) return table.win * lineMultiplier8005(loop.randoms);
  return table.win;
}

void after8005(LineLoop& loop) {
  if (loop.freeSpinWord != 0) loop.result.totalWin += freeSpinPay8005(loop.window) * loop.bet.perLine;
}

// 8004's free spins play another reel set and 8005's scan no line: their
// rows do not pay as the paid spins' do.
bool ownFreeSpinForm(Window&, int32_t) { return true; }

constexpr uint32_t kMeterUnit = 25;     // credits bet per meter unit
constexpr uint32_t kMeterPayout = 50;   // units that pay the meter by themselves

void after8016(LineLoop& loop) {
  const Window& w = loop.window;
  unsigned run2048 = video::longestRun(reelsWith(w, 2048)), run1024 = video::longestRun(reelsWith(w, 1024)),
           run512 = video::longestRun(reelsWith(w, 512));
  int r2048 = std::popcount(run2048), r1024 = std::popcount(run1024), r512 = std::popcount(run512);
  uint32_t fixed = 0, n = 0;
  if (r512 == 5) {
    fixed = 100, n = 5;
  } else if (r1024 == 4 || r512 == 4) {
    fixed = 25, n = 4;
  } else if (r2048 == 3 || r1024 == 3 || r512 == 3) {
    fixed = 3, n = 3;
  }
  if (n != 0) {
    loop.result.bonusWin += (fixed + scatterPick8016(n, loop.randoms[0])) * loop.totalBet();
    // The runs of the award's length paid it, each value up to its longest
    // paying run (2048 three reels, 1024 four, 512 five).
    struct Run {
      uint32_t value;
      unsigned reels;
      uint32_t longestPaid;
    };
    for (const Run& r : {Run{2048, run2048, 3}, Run{1024, run1024, 4}, Run{512, run512, 5}})
      if (uint32_t(std::popcount(r.reels)) == n && n <= r.longestPaid)
        loop.result.featureCells |= cellsShowing(w, r.value, r.reels);
  }
  // The meter counts every 25 credits bet, one unit a spin at most, and
  // pays its units as credits.
  PlayerState& meter = *loop.state;
  meter.bonusMeterCredits += loop.totalBet();
  if (meter.bonusMeterCredits >= kMeterUnit) {
    meter.bonusMeterCredits -= kMeterUnit;
    meter.bonusMeterCount += 1;
  }
  if (meter.bonusMeterCount >= kMeterPayout || showsOn(w, 4096, kReels15)) {
    if (meter.bonusMeterCount > 0 && showsOn(w, 4096, kReels15))
      loop.result.featureCells |= cellsShowing(w, 4096, kReels15);
    loop.result.featureCount = meter.bonusMeterCount;
    loop.result.totalWin += meter.bonusMeterCount;
    meter.bonusMeterCount = 0;
  }
}

uint32_t linePay8017(LineLoop& loop, const LineSymbols&, const TableMatch& table) {
  if (!table.hasCode(83, 85)) return table.win;
  return boxBonus8017(loop.randoms, table.code() % 10) * loop.bet.perLine;
}

void after8017(LineLoop& loop) {
  if (int n = reelsShowing(loop.window, 128); n >= 3) {
    loop.result.bonusWin += scatterOf128For8017(loop.randoms, n) * loop.totalBet();
    loop.result.featureCells |= cellsShowing(loop.window, 128);
  }
  if (int n = reelsShowing(loop.window, 1024); n >= 3) {
    loop.result.bonusWin += scatterOf1024For8017(loop.randoms, n) * loop.totalBet();
    loop.result.featureCells |= cellsShowing(loop.window, 1024);
  }
}

// 512 is the wild that multiplies a line starting with one of the kinds
// 8 to 256.
uint32_t linePay8018(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  uint32_t first = line.onReel[0];
  bool multiplied = first >= 8 && first <= 256 && (first & (first - 1)) == 0;
  if (!table.match.row || !multiplied) return table.win;
  uint32_t win = table.win;
  bool firstApplied = line.onReel[1] == 512;
  if (firstApplied) win *= loop.randoms[0] % 2 + 2;
  if (line.onReel[3] == 512 && (table.match.row->code >= 4 || firstApplied)) win *= loop.randoms[1] % 2 + 2;
  return win;
}

void after8018(LineLoop& loop) {
  if (reelsShowing(loop.window, 1024) < 3) return;
  loop.result.featureValue = path8018(loop.randoms) * loop.totalBet();
  loop.result.featureCells = cellsShowing(loop.window, 1024);
}

bool showsOneOf(uint32_t symbol, std::initializer_list<uint32_t> values) {
  return std::find(values.begin(), values.end(), symbol) != values.end();
}

uint32_t linePay8020(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  if (table.hasCode(103, 133)) return table.win + pickBonus8020(loop.randoms, (table.code() - 100) / 10) * loop.bet.perLine;
  bool multiplied = table.match.row && line.onReel[2] == 8 && showsOneOf(line.onReel[0], {64, 128, 256, 512, 1024});
  return multiplied ? table.win * lineMultiplier8020(loop.randoms) : table.win;
}

const MemberRules kRules[] = {
    {8001, linePay8001, after8001},
    {8002, linePay8002, after8002},
    {8003, nullptr, after8003},
    {8004, linePay8004, after8004, ownFreeSpinForm},
    {8005, linePay8005, after8005, ownFreeSpinForm},
    {8016, nullptr, after8016},
    {8017, linePay8017, after8017},
    {8018, linePay8018, after8018},
    {8020, linePay8020, nullptr},
};

}  // namespace

std::span<const MemberRules> nineLineRules() { return kRules; }

}  // namespace reelhostNS::groupEight
