/*
 * Builds the two line pay tables from one list of symbol kinds and holds the pick table and the
 * pay lines. A builder names kinds and a count, rowOf looks up the pay and fills the masks from
 * the left, and the order of the add calls becomes the order in which the rows are searched. The
 * accessors build each table once and hand out the same object afterwards.
 */
#include "freeSpinsAheadTables.h"

namespace reelhostNS::freeSpinsAhead {

namespace {

constexpr uint32_t A = video::kAnySymbol;

// The pays of five, four, three and two of each kind (0: no such row). A
// kind with the wild's bit is the kind completed by the wild and pays twice
// the plain kind.
struct KindPays {
  uint32_t mask;
  uint32_t pays[4];  // five, four, three, two
};
constexpr KindPays kKinds[] = {
    {0x1, {10000, 1500, 100, 5}}, {0x2, {5000, 500, 50, 5}}, {0x4, {1000, 150, 25, 0}},   {0x6, {2000, 300, 50, 0}},
    {0x8, {1000, 150, 25, 0}},    {0xA, {2000, 300, 50, 0}}, {0x10, {250, 100, 20, 0}},   {0x12, {500, 200, 40, 0}},
    {0x20, {200, 75, 15, 0}},     {0x22, {400, 150, 30, 0}}, {0x40, {150, 75, 15, 0}},    {0x42, {300, 150, 30, 0}},
    {0x80, {100, 50, 10, 0}},     {0x82, {200, 100, 20, 0}}, {0x100, {75, 50, 10, 0}},    {0x102, {150, 100, 20, 0}},
    {0x200, {75, 25, 5, 0}},      {0x202, {150, 50, 10, 0}}, {0x400, {60, 20, 5, 0}},     {0x402, {120, 40, 10, 0}},
    {0x800, {50, 15, 5, 2}},      {0x802, {100, 30, 10, 4}},
};

// The row for `count` of the kind (5, 4, 3 or 2), the pay times `factor`.
LinePayRow rowOf(uint32_t kind, int count, uint32_t factor) {
  for (const KindPays& k : kKinds)
    if (k.mask == kind) {
      // The pays are stored from five down, so 5 - count is the index. Kind 0x6 with count 4 and
      // factor 3 reads pays[1], 300, and gives 900 with the masks 0x6, 0x6, 0x6, 0x6 and A, which
      // leaves the last reel free.
      LinePayRow row{{A, A, A, A, A}, k.pays[5 - count] * factor};
      for (int reel = 0; reel < count; ++reel) row.mask[reel] = kind;
      return row;
    }
  return {};
}

void add(std::vector<LinePayRow>& table, std::initializer_list<uint32_t> kinds, int count, uint32_t factor) {
  for (uint32_t kind : kinds) table.push_back(rowOf(kind, count, factor));
}

// The plain kind stands before the one with the wild's bit: mask 0x6 also fits a line of 0x4
// alone, which would then pay double.
constexpr std::initializer_list<uint32_t> kFourToTwentyTwo = {0x4, 0x6, 0x8, 0xA, 0x10, 0x12, 0x20, 0x22};
constexpr std::initializer_list<uint32_t> kFortyToEightOhTwo = {0x40,  0x42,  0x80,  0x82,  0x100, 0x102,
                                                                 0x200, 0x202, 0x400, 0x402, 0x800, 0x802};
constexpr std::initializer_list<uint32_t> kFourToTwoOhTwo = {0x4,  0x6,  0x8,  0xA,  0x10,  0x12,  0x20,  0x22,
                                                             0x40, 0x42, 0x80, 0x82, 0x100, 0x102, 0x200, 0x202};

// The rows are not simply sorted by count. Four 0x2 followed by a 0x40 fit both the row for four
// 0x2 (500) and the row for five 0x42 (300), so the 0x2 row is added first.
std::vector<LinePayRow> buildBaseTable() {
  std::vector<LinePayRow> t;
  for (int count : {5, 4, 3, 2}) add(t, {0x1}, count, 1);
  add(t, {0x2}, 5, 1);
  add(t, kFourToTwentyTwo, 5, 1);
  add(t, {0x2}, 4, 1);
  add(t, kFortyToEightOhTwo, 5, 1);
  add(t, kFourToTwoOhTwo, 4, 1);
  add(t, {0x2}, 3, 1);
  add(t, {0x400, 0x402, 0x800, 0x802}, 4, 1);
  add(t, kFourToTwentyTwo, 3, 1);
  add(t, kFortyToEightOhTwo, 3, 1);
  add(t, {0x2, 0x800, 0x802}, 2, 1);
  return t;
}

std::vector<LinePayRow> buildFreeSpinTable() {
  std::vector<LinePayRow> t;
  for (int count : {5, 4, 3}) {
    add(t, {0x2}, count, 3);
    add(t, kFourToTwentyTwo, count, 3);
    add(t, kFortyToEightOhTwo, count, 3);
  }
  // Only these kinds have a pay for two; a row of two for another kind would pay 0.
  add(t, {0x2, 0x800, 0x802}, 2, 3);
  return t;
}

}  // namespace

const std::vector<LinePayRow>& basePayTable() {
  // A function-local static is built on the first call, safely also when threads race for it, and
  // the reference stays valid until the program ends.
  static const std::vector<LinePayRow> table = buildBaseTable();
  return table;
}

const std::vector<LinePayRow>& freeSpinPayTable() {
  static const std::vector<LinePayRow> table = buildFreeSpinTable();
  return table;
}

// Initialising std::array with too few values compiles and fills the rest with 0, so
// kPickTableSize has to change together with the list.
const std::array<uint8_t, kPickTableSize> kPickTable = {
    3, 6, 15, 4, 6, 15, 5, 6, 20, 3, 6, 20, 4, 6, 25, 5, 6, 25, 3, 7, 40, 4, 7, 100, 5,  7,  15, 3, 7,
    15, 4, 7, 20, 5, 7, 20, 3, 8, 25, 4, 8, 25, 5, 8, 40, 3, 8, 50, 4, 8, 15, 5, 8, 15, 3, 10, 20, 4, 10,
    20, 5, 10, 25, 3, 10, 25, 4, 10, 40, 5, 10, 50, 3, 10, 100};

// The twenty lines of model 7001, then five more.
const std::array<Payline, kLines> kPaylines = {{
    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2},
    {0, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, {1, 1, 0, 2, 2}, {2, 2, 0, 1, 1}, {0, 1, 0, 1, 0},
    {0, 2, 0, 2, 0}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 2, 0, 1},
    {1, 0, 1, 0, 1}, {2, 0, 2, 0, 2}, {1, 1, 2, 1, 1}, {2, 2, 1, 2, 2}, {0, 1, 2, 1, 0},
    {0, 2, 1, 2, 0}, {1, 2, 1, 2, 1}, {2, 1, 2, 1, 2}, {1, 2, 2, 2, 1}, {2, 1, 1, 1, 2},
}};

}  // namespace reelhostNS::freeSpinsAhead
