#include "groupEightTables.h"

#include <array>
#include <iterator>

namespace reelhostNS::groupEight {

namespace {

constexpr uint32_t kAny = kAnySymbol;

// A row of `count` of the mask from reel 1, any symbol after; its code is the
// count unless the row carries a code of the member's own.
constexpr CodedPayRow left(uint32_t mask, uint32_t count, uint32_t pay, uint32_t code = 0) {
  CodedPayRow row{{kAny, kAny, kAny, kAny, kAny}, pay, code == 0 ? count : code};
  for (uint32_t reel = 0; reel < count; ++reel) row.mask[reel] = mask;
  return row;
}

// Five, four and three of a symbol from reel 1, with the wild standing in.
struct SymbolPays {
  uint32_t symbol;
  uint32_t five, four, three;
};
// A table of the wild's own rows and then every symbol's, in order.
template <size_t N>
constexpr std::array<CodedPayRow, 3 * N + 3> wildAndSymbols(SymbolPays wild, const SymbolPays (&symbols)[N]) {
  std::array<CodedPayRow, 3 * N + 3> rows{};
  size_t i = 0;
  auto add = [&](uint32_t mask, const SymbolPays& p) {
    rows[i++] = left(mask, 5, p.five);
    rows[i++] = left(mask, 4, p.four);
    rows[i++] = left(mask, 3, p.three);
  };
  add(wild.symbol, wild);
  for (const SymbolPays& p : symbols) add(p.symbol | wild.symbol, p);
  return rows;
}

// The rows of `first`, then those of `second`.
template <size_t M, size_t N>
constexpr std::array<CodedPayRow, M + N> joined(const std::array<CodedPayRow, M>& first,
                                                const std::array<CodedPayRow, N>& second) {
  std::array<CodedPayRow, M + N> rows{};
  for (size_t i = 0; i < M; ++i) rows[i] = first[i];
  for (size_t i = 0; i < N; ++i) rows[M + i] = second[i];
  return rows;
}

// The member's own leading rows, then the rest of its table.
template <size_t N, size_t M>
constexpr std::array<CodedPayRow, M + N> withLeadingRows(const CodedPayRow (&leading)[M],
                                                         const std::array<CodedPayRow, N>& rest) {
  return joined(std::to_array(leading), rest);
}

// A row of `count` of the mask ending on reel 5, any symbol before; its
// code is the count plus the table's offset for rows counted from reel 5.
constexpr CodedPayRow right(uint32_t mask, uint32_t count, uint32_t pay, uint32_t codeOffset = 0) {
  CodedPayRow row{{kAny, kAny, kAny, kAny, kAny}, pay, count + codeOffset};
  for (uint32_t reel = video::kReels - count; reel < video::kReels; ++reel) row.mask[reel] = mask;
  return row;
}

// A table that lists the left and the right forms of each combination as
// rows of their own, scanned left to right: five, four from the left, four
// from the right, three from the left, three from the right.
template <size_t N>
constexpr std::array<CodedPayRow, 5 * N> placedRows(const SymbolPays (&symbols)[N], uint32_t rightCodeOffset = 0) {
  std::array<CodedPayRow, 5 * N> rows{};
  size_t i = 0;
  for (const SymbolPays& p : symbols) {
    rows[i++] = left(p.symbol, 5, p.five);
    rows[i++] = left(p.symbol, 4, p.four);
    rows[i++] = right(p.symbol, 4, p.four, rightCodeOffset);
    rows[i++] = left(p.symbol, 3, p.three);
    rows[i++] = right(p.symbol, 3, p.three, rightCodeOffset);
  }
  return rows;
}

// Model 8001: 0x200 is wild, three of 0x400 from reel 1 (row 32) start the
// digits bonus, 0x40 on reels 1, 3 and 5 the pick game, 0x20 on reels 3-5
// the bonus of 32, 0x1 shows nothing.
constexpr uint32_t kWild8001 = 0x200;
constexpr CodedPayRow kPays8001[] = {
    left(kWild8001, 5, 5000),         left(kWild8001, 4, 1000),         left(kWild8001, 3, 200),
    left(0x100 | kWild8001, 5, 1000), left(0x100 | kWild8001, 4, 250), left(0x100 | kWild8001, 3, 50),
    left(0x100 | kWild8001, 2, 5),
    left(0x80 | kWild8001, 5, 750),   left(0x80 | kWild8001, 4, 150),  left(0x80 | kWild8001, 3, 40),
    left(0x80 | kWild8001, 2, 3),
    left(0x10 | kWild8001, 5, 500),   left(0x10 | kWild8001, 4, 100),  left(0x10 | kWild8001, 3, 30),
    left(0x10 | kWild8001, 2, 2),
    left(0x8 | kWild8001, 5, 300),    left(0x8 | kWild8001, 4, 80),    left(0x8 | kWild8001, 3, 20),
    left(0x8 | kWild8001, 2, 2),
    left(0x4 | kWild8001, 5, 200),    left(0x4 | kWild8001, 4, 50),    left(0x4 | kWild8001, 3, 15),
    left(0x2 | kWild8001, 5, 150),    left(0x2 | kWild8001, 4, 40),    left(0x2 | kWild8001, 3, 10),
    left(0x400, 5, 1000),             left(0x400, 4, 200),
    left(0x4 | kWild8001, 2, 1),      left(0x2 | kWild8001, 2, 1),
    CodedPayRow{{0x8 | kWild8001, 0x4 | kWild8001, 0x2 | kWild8001, kAny, kAny}, 2, 3},
    CodedPayRow{{0x2 | kWild8001, 0x4 | kWild8001, 0x8 | kWild8001, kAny, kAny}, 2, 3},
    left(0x400, 3, 0, 33),
    left(0x40, 5, 100),               left(0x40, 4, 25),               left(0x40, 3, 5),
    left(0x20, 5, 100),               left(0x20, 4, 25),               left(0x20, 3, 5),
    CodedPayRow{{0x10 | kWild8001, 0x8 | kWild8001, 0x4 | kWild8001, kAny, kAny}, 3, 3},
    CodedPayRow{{0x4 | kWild8001, 0x8 | kWild8001, 0x10 | kWild8001, kAny, kAny}, 3, 3},
};

// Model 8002: 0x80 is wild, three to five of 0x400 play the climb (and pay
// their row), 0x4, 0x8 or 0x10 around 0x100 on reel 3 offer the prize pick,
// 0x200 is the scatter, 0x1 shows nothing.
constexpr uint32_t kWild8002 = 0x80;
// A prize-pick row of kind t: the kind's symbol on reels 1, 2 (and 4, 5 as
// the count grows) around 0x100 on reel 3.
constexpr CodedPayRow prizePick(uint32_t symbol, uint32_t kind, uint32_t count) {
  CodedPayRow row{{symbol, symbol, 0x100, kAny, kAny}, 0, kind * 10 + count};
  if (count >= 4) row.mask[3] = symbol;
  if (count == 5) row.mask[4] = symbol;
  return row;
}
constexpr CodedPayRow kPays8002[] = {
    left(kWild8002, 5, 5000),         left(kWild8002, 4, 1000),         left(kWild8002, 3, 150),
    left(0x400, 5, 250, 15),          left(0x400, 4, 100, 14),          left(0x400, 3, 10, 13),
    prizePick(0x4, 2, 5),  prizePick(0x4, 2, 4),  prizePick(0x4, 2, 3),
    prizePick(0x8, 3, 5),  prizePick(0x8, 3, 4),  prizePick(0x8, 3, 3),
    prizePick(0x10, 4, 5), prizePick(0x10, 4, 4), prizePick(0x10, 4, 3),
    left(0x100 | kWild8002, 5, 1000), left(0x100 | kWild8002, 4, 200), left(0x100 | kWild8002, 3, 40),
    left(0x100 | kWild8002, 2, 5),
    left(0x40 | kWild8002, 5, 750),   left(0x40 | kWild8002, 4, 150),  left(0x40 | kWild8002, 3, 30),
    left(0x40 | kWild8002, 2, 3),
    left(0x20 | kWild8002, 5, 500),   left(0x20 | kWild8002, 4, 120),  left(0x20 | kWild8002, 3, 25),
    left(0x20 | kWild8002, 2, 2),
    left(0x10 | kWild8002, 5, 400),   left(0x10 | kWild8002, 4, 100),  left(0x10 | kWild8002, 3, 20),
    left(0x8 | kWild8002, 5, 300),    left(0x8 | kWild8002, 4, 80),    left(0x8 | kWild8002, 3, 15),
    left(0x4 | kWild8002, 5, 250),    left(0x4 | kWild8002, 4, 60),    left(0x4 | kWild8002, 3, 10),
    left(0x2 | kWild8002, 5, 200),    left(0x2 | kWild8002, 4, 50),    left(0x2 | kWild8002, 3, 5),
    left(0x2 | kWild8002, 2, 2),      left(0x4 | kWild8002, 2, 2),
    CodedPayRow{{0x2 | kWild8002, 0x4 | kWild8002, 0x8 | kWild8002, kAny, kAny}, 2, 3},
    CodedPayRow{{0x8 | kWild8002, 0x4 | kWild8002, 0x2 | kWild8002, kAny, kAny}, 2, 3},
    CodedPayRow{{0x10 | kWild8002, 0x8 | kWild8002, 0x4 | kWild8002, kAny, kAny}, 3, 3},
    CodedPayRow{{0x20 | kWild8002, 0x40 | kWild8002, 0x100 | kWild8002, kAny, kAny}, 5, 3},
    CodedPayRow{{0x40 | kWild8002, 0x20 | kWild8002, 0x10 | kWild8002, kAny, kAny}, 4, 3},
    CodedPayRow{{0x100 | kWild8002, 0x40 | kWild8002, 0x20 | kWild8002, kAny, kAny}, 5, 3},
};

// Model 8003: 0x80 is wild, 0x200 the scatter run, 0x100 on reels 1-3 the
// pick bonus, the rows of 0x2 carry codes 11-15, 0x1 shows nothing.
constexpr uint32_t kWild8003 = 0x80;
constexpr CodedPayRow kPays8003[] = {
    left(kWild8003, 5, 3000),        left(kWild8003, 4, 500),        left(kWild8003, 3, 100),
    left(0x40 | kWild8003, 5, 1000), left(0x40 | kWild8003, 4, 150), left(0x40 | kWild8003, 3, 30),
    left(0x20 | kWild8003, 5, 500),  left(0x20 | kWild8003, 4, 100), left(0x20 | kWild8003, 3, 20),
    left(0x10 | kWild8003, 5, 300),  left(0x10 | kWild8003, 4, 60),  left(0x10 | kWild8003, 3, 15),
    left(0x8 | kWild8003, 5, 200),   left(0x8 | kWild8003, 4, 40),   left(0x8 | kWild8003, 3, 10),
    left(0x4 | kWild8003, 5, 150),   left(0x4 | kWild8003, 4, 30),   left(0x4 | kWild8003, 3, 5),
    left(0x2 | kWild8003, 5, 100, 15), left(0x2 | kWild8003, 4, 25, 14), left(0x2 | kWild8003, 3, 5, 13),
    left(0x2 | kWild8003, 2, 2, 12), left(0x2 | kWild8003, 1, 1, 11),
    left(0x4 | kWild8003, 2, 1),
};

// Model 8004: 0x40 is wild; 0x400, 0x800 and 0x1000 on reels 1-3 (row 2)
// start the digits bonus, three to five of 0x200 or 0x80 from reel 1 the
// tree bonus, 0x100 and 0x80 count for the scatter; 0x1 shows nothing.
constexpr uint32_t kWild8004 = 0x40;
constexpr CodedPayRow kPays8004[] = {
    left(kWild8004, 5, 5000),
    CodedPayRow{{0x400, 0x800, 0x1000, kAny, kAny}, 0, 13},
    left(0x280, 5, 0, 25),             left(0x280, 4, 0, 24),             left(0x280, 3, 0, 23),
    left(kWild8004, 4, 1000),
    left(0x1000 | kWild8004, 5, 1000), left(0x1000 | kWild8004, 4, 200), left(0x1000 | kWild8004, 3, 50),
    left(0x800 | kWild8004, 5, 750),   left(0x800 | kWild8004, 4, 150),  left(0x800 | kWild8004, 3, 40),
    left(0x400 | kWild8004, 5, 500),   left(0x400 | kWild8004, 4, 120),  left(0x400 | kWild8004, 3, 30),
    left(0x20 | kWild8004, 5, 300),    left(0x20 | kWild8004, 4, 80),    left(0x20 | kWild8004, 3, 20),
    left(0x10 | kWild8004, 5, 250),    left(0x10 | kWild8004, 4, 60),    left(0x10 | kWild8004, 3, 15),
    left(0x8 | kWild8004, 5, 200),     left(0x8 | kWild8004, 4, 50),     left(0x8 | kWild8004, 3, 10),
    left(0x4 | kWild8004, 5, 150),     left(0x4 | kWild8004, 4, 40),     left(0x4 | kWild8004, 3, 8),
    left(0x2 | kWild8004, 5, 100),     left(0x2 | kWild8004, 4, 25),     left(0x2 | kWild8004, 3, 5),
};

// Model 8005: kinds 1-10 are 0x1-0x200 (codes 10 x kind + count), 0x400,
// 0x800 and 0x1000 on reels 3-5 of a line the free-spin trigger (the last
// row). Every kind pays, so the strips are filled with the trigger symbols
// on the reels where they are idle (0x800 on reel 3, 0x400 elsewhere).
constexpr CodedPayRow kind8005(uint32_t kind, uint32_t count, uint32_t pay) {
  return left(1u << (kind - 1), count, pay, 10 * kind + count);
}
constexpr CodedPayRow kPays8005[] = {
    kind8005(1, 5, 1000), kind8005(1, 4, 800),  kind8005(1, 3, 300), kind8005(1, 2, 20),  kind8005(1, 1, 3),
    kind8005(2, 5, 900),  kind8005(2, 4, 400),  kind8005(2, 3, 160), kind8005(3, 5, 800), kind8005(3, 4, 350),
    kind8005(3, 3, 110),  kind8005(4, 5, 800),  kind8005(4, 4, 300), kind8005(4, 3, 90),  kind8005(5, 5, 600),
    kind8005(5, 4, 250),  kind8005(5, 3, 65),   kind8005(6, 5, 500), kind8005(6, 4, 200), kind8005(6, 3, 55),
    kind8005(7, 5, 400),  kind8005(7, 4, 180),  kind8005(7, 3, 55),  kind8005(8, 5, 300), kind8005(8, 4, 130),
    kind8005(8, 3, 45),   kind8005(9, 5, 250),  kind8005(9, 4, 110), kind8005(9, 3, 35),  kind8005(10, 5, 200),
    kind8005(10, 4, 90),  kind8005(10, 3, 25),
    CodedPayRow{{kAny, kAny, 0x400, 0x800, 0x1000}, 1, 3},
};

// Model 8006: 0x400 is wild; 0x800 is the scatter of two cells or more,
// which the strips hold to one stop of reel 3 (below); 0x2, 0x4 and 0x8 pay
// three in any mix; 0x1 shows nothing.
constexpr uint32_t kWild8006 = 0x400;
constexpr auto kSymbols8006 = wildAndSymbols({kWild8006, 10000, 1000, 200}, {{0x200, 1000, 250, 50},
                                                                              {0x100, 500, 150, 40},
                                                                              {0x80, 400, 100, 30},
                                                                              {0x40, 300, 80, 20},
                                                                              {0x20, 200, 60, 15},
                                                                              {0x10, 150, 40, 10}});
constexpr uint32_t kMixed8006 = 0x2 | 0x4 | 0x8 | kWild8006;
constexpr CodedPayRow kMixedRow8006[] = {{{kMixed8006, kMixed8006, kMixed8006, kAny, kAny}, 5, 3}};
constexpr auto kPays8006 = joined(kSymbols8006, std::to_array(kMixedRow8006));

// Model 8007: 0x200 is wild; 0x8 on reels 1-3 or 3-5 of a line starts the
// line bonus, 16 on reels 1 and 5 the scatter; 0x400 pays three from either
// side. Every symbol pays somewhere, so the designer fills each reel with a
// symbol that is idle there.
constexpr uint32_t kWild8007 = 0x200;
constexpr CodedPayRow kPays8007[] = {
    left(kWild8007, 5, 2500),          left(0x1 | kWild8007, 5, 900),    left(0x1 | kWild8007, 4, 200),
    left(0x1 | kWild8007, 3, 50),
    left(0x100 | kWild8007, 5, 500),   left(0x100 | kWild8007, 4, 120),  left(0x100 | kWild8007, 3, 30),
    left(0x80 | kWild8007, 5, 400),    left(0x80 | kWild8007, 4, 100),   left(0x80 | kWild8007, 3, 25),
    left(0x40 | kWild8007, 5, 300),    left(0x40 | kWild8007, 4, 80),    left(0x40 | kWild8007, 3, 20),
    left(0x20 | kWild8007, 5, 200),    left(0x20 | kWild8007, 4, 60),    left(0x20 | kWild8007, 3, 15),
    left(0x4 | kWild8007, 5, 150),     left(0x4 | kWild8007, 4, 40),     left(0x4 | kWild8007, 3, 10),
    left(0x2 | kWild8007, 5, 100),     left(0x2 | kWild8007, 4, 30),     left(0x2 | kWild8007, 3, 5),
    left(0x400 | kWild8007, 5, 100),   left(0x400 | kWild8007, 4, 30),   left(0x400 | kWild8007, 3, 10),
};

// Model 8008: 0x400 is wild; line runs of 64, 8 and 16 pay beside the
// table; 0x1 shows nothing.
constexpr auto kPays8008 = wildAndSymbols({0x400, 1000, 250, 50}, {{0x200, 500, 120, 25},
                                                                    {0x100, 300, 80, 20},
                                                                    {0x80, 200, 60, 15},
                                                                    {0x20, 150, 40, 10},
                                                                    {0x4, 100, 25, 5},
                                                                    {0x2, 80, 20, 3}});

// Model 8009: lines only; 0x800 is wild, 0x1 shows nothing.
constexpr auto kPays8009 = wildAndSymbols({0x800, 480, 120, 30}, {{0x400, 300, 80, 20},
                                                                   {0x200, 200, 60, 15},
                                                                   {0x100, 150, 40, 10},
                                                                   {0x80, 100, 30, 8},
                                                                   {0x40, 80, 20, 5},
                                                                   {0x20, 60, 15, 3}});

// Model 8010: rows whose code is the count of their symbols; 0x200 is wild;
// runs of 2048 (which earn free spins), 32 and 1 replace the line's pay,
// 1024 is the scatter; five from reel 1 carrying 0x10 earn more at ten
// credits a line; 0x2 shows nothing.
constexpr auto kSymbols8010 = wildAndSymbols({0x200, 7500, 1000, 100}, {{0x100, 1000, 200, 40},
                                                                         {0x80, 750, 150, 30},
                                                                         {0x40, 500, 100, 25},
                                                                         {0x10, 400, 80, 20},
                                                                         {0x8, 300, 60, 15},
                                                                         {0x4, 200, 40, 10}});
constexpr CodedPayRow kTwoOf8010[] = {left(0x200, 2, 10), left(0x100 | 0x200, 2, 5), left(0x80 | 0x200, 2, 3)};
constexpr auto kPays8010 = joined(kSymbols8010, std::to_array(kTwoOf8010));

// Model 8011: the left and right forms of each combination are rows of
// their own (the code is the count). 0x800 is wild; three 0x400 or three 0x8
// from either end pay the line bonuses instead of their rows; four cells of 1
// pay the scatter; 4096 on reels 1, 3 and 5 earns free spins, in which 4096
// counts as 0x100000 and the last ten rows let the wild stand in for 0x400
// and 0x8; 0x10000000 shows nothing.
constexpr uint32_t kWild8011 = 0x800;
constexpr SymbolPays kOrdinary8011[] = {
    {kWild8011, 4000, 500, 100},           {0x100000 | kWild8011, 2000, 400, 80},
    {0x2000 | kWild8011, 1000, 200, 40},   {0x200 | kWild8011, 750, 150, 30},
    {0x100 | kWild8011, 500, 120, 25},     {0x80 | kWild8011, 400, 100, 20},
    {0x40 | kWild8011, 300, 80, 15},       {0x20 | kWild8011, 250, 60, 12},
    {0x10 | kWild8011, 200, 50, 10},       {0x4 | kWild8011, 150, 40, 8},
    {0x2 | kWild8011, 100, 25, 5},         {0x400, 500, 100, 20},
    {0x8, 300, 60, 10},
};
constexpr SymbolPays kFreeSpinOnly8011[] = {{0x400 | kWild8011, 500, 100, 20}, {0x8 | kWild8011, 300, 60, 10}};
constexpr CodedPayRow kTwoOf8011[] = {left(0x2 | kWild8011, 2, 2)};
constexpr auto kPays8011 =
    joined(joined(placedRows(kOrdinary8011), std::to_array(kTwoOf8011)), placedRows(kFreeSpinOnly8011));

// Model 8012: 0x800 is wild; a line run of 1024 earns free spins, of 1 and
// of 2 the two games; 0x200 shows nothing.
constexpr auto kPays8012 = wildAndSymbols({0x800, 400, 100, 25}, {{0x100, 300, 75, 20},
                                                                   {0x80, 250, 60, 15},
                                                                   {0x40, 200, 50, 12},
                                                                   {0x20, 150, 40, 10},
                                                                   {0x10, 125, 30, 8},
                                                                   {0x8, 100, 25, 5},
                                                                   {0x4, 75, 20, 3}});

// Model 8013: 0x400 is wild; three 0x2 on a paid line earn free spins,
// three 0x40 add the line bonus, 1 on reels 1, 3 and 5 the picks; 0x200
// shows nothing.
constexpr auto kPays8013 = wildAndSymbols({0x400, 1000, 250, 50}, {{0x100, 500, 120, 30},
                                                                    {0x80, 300, 80, 20},
                                                                    {0x40, 200, 60, 15},
                                                                    {0x20, 150, 40, 12},
                                                                    {0x10, 120, 30, 10},
                                                                    {0x8, 100, 25, 8},
                                                                    {0x4, 80, 20, 5},
                                                                    {0x2, 50, 15, 3}});

// Model 8014: rows whose code is the count of their symbols; 0x200 is wild;
// 64 or 128 on reels 1, 3 and 5 of a line play their games instead of the
// line's pay, 256 is the scatter; five from reel 1 carrying 0x1 earn more at
// ten credits a line; 0x2 shows nothing.
constexpr auto kSymbols8014 = wildAndSymbols({0x200, 10000, 1000, 100}, {{0x1, 1000, 200, 40},
                                                                          {0x20, 500, 100, 25},
                                                                          {0x10, 400, 80, 20},
                                                                          {0x8, 300, 60, 15},
                                                                          {0x4, 200, 40, 10}});
constexpr CodedPayRow kTwoOf8014[] = {left(0x200, 2, 10), left(0x1 | 0x200, 2, 5), left(0x20 | 0x200, 2, 3)};
constexpr auto kPays8014 = joined(kSymbols8014, std::to_array(kTwoOf8014));

// Model 8015: 0x1000 is wild; 1024 on reels 1, 3 and 5 of a line adds the
// three draws, a line run of 512 earns free spins, of 2048 the path; 0x1
// shows nothing.
constexpr auto kPays8015 = wildAndSymbols({0x1000, 2500, 500, 100}, {{0x100, 750, 150, 30},
                                                                      {0x80, 500, 120, 25},
                                                                      {0x40, 400, 100, 20},
                                                                      {0x20, 300, 80, 15},
                                                                      {0x10, 250, 60, 12},
                                                                      {0x8, 200, 50, 10},
                                                                      {0x4, 150, 40, 8},
                                                                      {0x2, 100, 25, 5}});

// Model 8016: the rows counted from reel 5 are rows of their own (codes 6-9)
// and the wild 0x1000 alone on reel 1 or reel 5 ends the table; 0x1 is the
// top symbol; 512, 1024 and 2048 pay their scatter runs; 4096 (the wild) on
// reels 1 and 5 pays the meter.
constexpr uint32_t kWild8016 = 0x1000;
constexpr SymbolPays kSymbols8016[] = {
    {0x1 | kWild8016, 3000, 500, 100},       {0x100 | kWild8016, 1000, 200, 40}, {0x80 | kWild8016, 750, 150, 30},
    {0x40 | kWild8016, 500, 120, 25},    {0x20 | kWild8016, 400, 100, 20},   {0x10 | kWild8016, 300, 80, 15},
    {0x8 | kWild8016, 250, 60, 12},      {0x4 | kWild8016, 200, 50, 10},     {0x2 | kWild8016, 150, 40, 8},
};
constexpr CodedPayRow kLast8016[] = {
    left(0x100 | kWild8016, 2, 5),
    right(0x100 | kWild8016, 2, 5, 5),
    left(kWild8016, 1, 2),
    right(kWild8016, 1, 2, 5),
};
constexpr auto kPays8016 = joined(placedRows(kSymbols8016, 5), std::to_array(kLast8016));

// Model 8017: 0x200 is wild; most rows carry ten times their kind (2-7)
// plus their count; five, four and three of 0x800 (rows 44-46) play the box
// bonus; 128 and 1024 are the scatters; 0x1 shows nothing.
constexpr uint32_t kWild8017 = 0x200;
constexpr uint32_t kKinds8017 = 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | kWild8017;
constexpr CodedPayRow kPays8017[] = {
    left(kWild8017, 5, 5000),                 left(kWild8017, 4, 1000),                 left(kWild8017, 3, 150),
    left(0x100 | kWild8017, 5, 1000, 75),     left(0x100 | kWild8017, 4, 200, 74),      left(0x100 | kWild8017, 3, 40, 73),
    left(0x40 | kWild8017, 5, 750, 65),       left(0x40 | kWild8017, 4, 150, 64),       left(0x40 | kWild8017, 3, 30, 63),
    left(0x20 | kWild8017, 5, 500, 55),       left(0x20 | kWild8017, 4, 120, 54),       left(0x20 | kWild8017, 3, 25, 53),
    left(0x10 | kWild8017, 5, 400, 45),       left(0x10 | kWild8017, 4, 100, 44),       left(0x10 | kWild8017, 3, 20, 43),
    left(0x8 | kWild8017, 5, 300, 35),        left(0x8 | kWild8017, 4, 80, 34),         left(0x8 | kWild8017, 3, 15, 33),
    left(0x4 | kWild8017, 5, 250, 25),        left(0x4 | kWild8017, 4, 60, 24),         left(0x4 | kWild8017, 3, 12, 23),
    left(0x2 | kWild8017, 5, 200),            left(0x2 | kWild8017, 4, 50),             left(0x2 | kWild8017, 3, 10),
    left(0x100 | kWild8017, 2, 5, 72),        left(0x40 | kWild8017, 2, 3, 62),         left(0x20 | kWild8017, 2, 2, 52),
    left(0x10 | kWild8017, 2, 2, 42),         left(0x8 | kWild8017, 2, 1, 32),
    left(0x40 | 0x100 | kWild8017, 5, 200),   left(0x40 | 0x100 | kWild8017, 4, 50),    left(0x40 | 0x100 | kWild8017, 3, 10),
    left(0x10 | 0x20 | kWild8017, 5, 150),    left(0x10 | 0x20 | kWild8017, 4, 40),     left(0x10 | 0x20 | kWild8017, 3, 8),
    left(0x4 | 0x8 | kWild8017, 5, 100),      left(0x4 | 0x8 | kWild8017, 4, 25),       left(0x4 | 0x8 | kWild8017, 3, 5),
    left(kKinds8017, 5, 30),                  left(kKinds8017, 4, 10),                  left(kKinds8017, 3, 3),
    left(kWild8017, 2, 10),                   left(0x2 | kWild8017, 2, 1),
    left(0x800, 5, 0, 85),                    left(0x800, 4, 0, 84),                    left(0x800, 3, 0, 83),
};

// Model 8018: 0x200 is wild, and on reels 2 and 4 of a line starting with
// one of 8-256 it multiplies the line; 1024 on three reels plays the path;
// 0x1 shows nothing.
constexpr uint32_t kWild8018 = 0x200;
// The symbols' fives pay little beside the wild's: the multipliers make
// them worth up to nine times as much.
constexpr auto kSymbols8018 = wildAndSymbols({kWild8018, 10000, 1000, 200}, {{0x100, 500, 150, 30},
                                                                              {0x80, 400, 120, 25},
                                                                              {0x40, 300, 100, 20},
                                                                              {0x20, 250, 80, 15},
                                                                              {0x10, 200, 60, 12},
                                                                              {0x8, 150, 50, 10},
                                                                              {0x4, 100, 30, 8},
                                                                              {0x2, 80, 20, 5}});
constexpr CodedPayRow kTwoOf8018[] = {left(kWild8018, 2, 10), left(0x100 | kWild8018, 2, 3)};
constexpr auto kPays8018 = joined(kSymbols8018, std::to_array(kTwoOf8018));

// Model 8019: 0x4000 is wild; three to five of the bonus symbols 0x2000,
// 0x1000 and 0x800 pay 4 and start the ladder; 0x4 is the scatter, 0x1
// shows nothing. Both scans pay, so the wild's rows come before the bonus
// rows that it stands in for.
constexpr uint32_t kWild8019 = 0x4000;
constexpr CodedPayRow kPays8019[] = {
    left(kWild8019, 5, 4000),          left(kWild8019, 4, 500),           left(kWild8019, 3, 100),
    left(0x2000 | kWild8019, 5, 4, 115), left(0x2000 | kWild8019, 4, 4, 114), left(0x2000 | kWild8019, 3, 4, 13),
    left(0x1000 | kWild8019, 5, 4, 125), left(0x1000 | kWild8019, 4, 4, 124), left(0x1000 | kWild8019, 3, 4, 23),
    left(0x800 | kWild8019, 5, 4, 135),  left(0x800 | kWild8019, 4, 4, 134),  left(0x800 | kWild8019, 3, 4, 33),
    left(0x400 | kWild8019, 5, 1000),  left(0x400 | kWild8019, 4, 200),  left(0x400 | kWild8019, 3, 40),
    left(0x200 | kWild8019, 5, 750),   left(0x200 | kWild8019, 4, 150),  left(0x200 | kWild8019, 3, 30),
    left(0x100 | kWild8019, 5, 500),   left(0x100 | kWild8019, 4, 100),  left(0x100 | kWild8019, 3, 25),
    left(0x80 | kWild8019, 5, 400),    left(0x80 | kWild8019, 4, 80),    left(0x80 | kWild8019, 3, 20),
    left(0x40 | kWild8019, 5, 300),    left(0x40 | kWild8019, 4, 60),    left(0x40 | kWild8019, 3, 15),
    left(0x20 | kWild8019, 5, 250),    left(0x20 | kWild8019, 4, 50),    left(0x20 | kWild8019, 3, 10),
    left(0x10 | kWild8019, 5, 200),    left(0x10 | kWild8019, 4, 40),    left(0x10 | kWild8019, 3, 8),
    left(0x8 | kWild8019, 5, 150),     left(0x8 | kWild8019, 4, 30),     left(0x8 | kWild8019, 3, 6),
    left(0x2 | kWild8019, 5, 100),     left(0x2 | kWild8019, 4, 20),     left(0x2 | kWild8019, 3, 5),
    left(0x400 | kWild8019, 2, 5),     left(0x200 | kWild8019, 2, 3),
};

// Model 8020: 0x8 is wild and, on reel 3 under 64-1024 on reel 1,
// multiplies the line; three of 0x2 and 0x4 in any mix on reels 1-3 (rows
// 27-34, codes 103-133 by the number of 0x4) start the pick bonus; 0x1 shows
// nothing.
constexpr uint32_t kWild8020 = 0x8;
constexpr std::array<CodedPayRow, 26> kSymbols8020 = {
    left(kWild8020, 5, 5000),         left(kWild8020, 4, 1000),         left(kWild8020, 3, 200),
    left(0x400 | kWild8020, 5, 500),  left(0x400 | kWild8020, 4, 150), left(0x400 | kWild8020, 3, 60),
    left(0x400 | kWild8020, 2, 10),
    left(0x200 | kWild8020, 5, 400),  left(0x200 | kWild8020, 4, 120), left(0x200 | kWild8020, 3, 50),
    left(0x200 | kWild8020, 2, 5),
    left(0x100 | kWild8020, 5, 300),  left(0x100 | kWild8020, 4, 100), left(0x100 | kWild8020, 3, 40),
    left(0x80 | kWild8020, 5, 250),   left(0x80 | kWild8020, 4, 80),   left(0x80 | kWild8020, 3, 35),
    left(0x40 | kWild8020, 5, 200),   left(0x40 | kWild8020, 4, 60),   left(0x40 | kWild8020, 3, 30),
    left(0x20 | kWild8020, 5, 150),   left(0x20 | kWild8020, 4, 50),   left(0x20 | kWild8020, 3, 25),
    left(0x10 | kWild8020, 5, 120),   left(0x10 | kWild8020, 4, 40),   left(0x10 | kWild8020, 3, 20),
};
// Every mix of 0x2 and 0x4 on reels 1-3, coded by the number of 0x4.
constexpr std::array<CodedPayRow, 8> kPickRows8020 = [] {
  std::array<CodedPayRow, 8> rows{};
  for (uint32_t mix = 0; mix < 8; ++mix) {
    uint32_t fours = 0;
    rows[mix] = CodedPayRow{{kAny, kAny, kAny, kAny, kAny}, 0, 0};
    for (uint32_t reel = 0; reel < 3; ++reel) {
      bool four = (mix >> reel & 1) != 0;
      rows[mix].mask[reel] = four ? 0x4 : 0x2;
      fours += four;
    }
    rows[mix].code = 103 + 10 * fours;
  }
  return rows;
}();
constexpr auto kPays8020 = joined(kSymbols8020, kPickRows8020);

// Model 8021: 0x2 from reel 1 starts the staged picks, 0x4 on reel 1 with
// 0x8 on reel 5 the prize after the lines (its row pays nothing and ends the
// scan), 0x1 shows nothing.
constexpr CodedPayRow kPays8021[] = {
    left(0x2, 5, 0, 15),  left(0x2, 4, 0, 14),  left(0x2, 3, 0, 13),
    CodedPayRow{{0x4, kAny, kAny, kAny, 0x8}, 0, 1},
    left(0x800, 5, 1000), left(0x800, 4, 200),  left(0x800, 3, 50),
    left(0x400, 5, 750),  left(0x400, 4, 150),  left(0x400, 3, 40),
    left(0x200, 5, 500),  left(0x200, 4, 100),  left(0x200, 3, 30),
    left(0x100, 5, 400),  left(0x100, 4, 80),   left(0x100, 3, 25),
    left(0x80, 5, 300),   left(0x80, 4, 60),    left(0x80, 3, 20),
    left(0x40, 5, 250),   left(0x40, 4, 50),    left(0x40, 3, 15),
    left(0x20, 5, 200),   left(0x20, 4, 40),    left(0x20, 3, 10),
    left(0x10, 5, 150),   left(0x10, 4, 30),    left(0x10, 3, 5),
};

// Model 8022: three 0x2 either way pay the player's picks; three cells
// carrying 0x4 start the multiplier; 0x1000 is wild, 0x1 shows nothing.
constexpr auto kSymbols8022 = wildAndSymbols({0x1000, 1000, 250, 50}, {{0x800, 500, 120, 30},
                                                                        {0x400, 400, 100, 25},
                                                                        {0x200, 300, 80, 20},
                                                                        {0x100, 250, 60, 15},
                                                                        {0x80, 200, 50, 12},
                                                                        {0x40, 150, 40, 10},
                                                                        {0x20, 120, 30, 8},
                                                                        {0x10, 100, 25, 5},
                                                                        {0x8, 80, 20, 3}});
constexpr auto kPays8022 = withLeadingRows<kSymbols8022.size()>({{{0x2, 0x2, 0x2, kAny, kAny}, 0, 13}}, kSymbols8022);

// Model 8023: 0x2000 is wild, 0x2 the scatter, 0x10000000 shows nothing.
constexpr uint32_t kWild8023 = 0x2000;
constexpr CodedPayRow kPays8023[] = {
    left(0x1000 | kWild8023, 5, 6666), left(0x1000 | kWild8023, 4, 500), left(0x1000 | kWild8023, 3, 50),
    left(0x800 | kWild8023, 5, 1000),  left(0x800 | kWild8023, 4, 200),  left(0x800 | kWild8023, 3, 40),
    left(0x400 | kWild8023, 5, 750),   left(0x400 | kWild8023, 4, 150),  left(0x400 | kWild8023, 3, 30),
    left(0x200 | kWild8023, 5, 500),   left(0x200 | kWild8023, 4, 100),  left(0x200 | kWild8023, 3, 25),
    left(0x100 | kWild8023, 5, 400),   left(0x100 | kWild8023, 4, 80),   left(0x100 | kWild8023, 3, 20),
    left(0x80 | kWild8023, 5, 300),    left(0x80 | kWild8023, 4, 60),    left(0x80 | kWild8023, 3, 15),
    left(0x40 | kWild8023, 5, 250),    left(0x40 | kWild8023, 4, 50),    left(0x40 | kWild8023, 3, 10),
    left(0x20 | kWild8023, 5, 200),    left(0x20 | kWild8023, 4, 40),    left(0x20 | kWild8023, 3, 8),
    left(0x10 | kWild8023, 5, 150),    left(0x10 | kWild8023, 4, 30),    left(0x10 | kWild8023, 3, 6),
    left(0x8 | kWild8023, 5, 100),     left(0x8 | kWild8023, 4, 20),     left(0x8 | kWild8023, 3, 5),
    left(0x4 | kWild8023, 5, 80),      left(0x4 | kWild8023, 4, 15),     left(0x4 | kWild8023, 3, 4),
    left(0x1 | kWild8023, 5, 50),      left(0x1 | kWild8023, 4, 10),     left(0x1 | kWild8023, 3, 2),
};

// Model 8024: 0x4000 is wild, 0x4 and 0x8 pay by their cell counts, 0x2000
// shows nothing.
constexpr uint32_t kWild8024 = 0x4000;
constexpr CodedPayRow kPays8024[] = {
    left(kWild8024, 5, 1000),
    left(0x1000 | kWild8024, 5, 800), left(0x1000 | kWild8024, 4, 150), left(0x1000 | kWild8024, 3, 30),
    left(0x800 | kWild8024, 5, 600),  left(0x800 | kWild8024, 4, 120),  left(0x800 | kWild8024, 3, 25),
    left(0x400 | kWild8024, 5, 500),  left(0x400 | kWild8024, 4, 100),  left(0x400 | kWild8024, 3, 20),
    left(0x200 | kWild8024, 5, 400),  left(0x200 | kWild8024, 4, 80),   left(0x200 | kWild8024, 3, 15),
    left(0x100 | kWild8024, 5, 300),  left(0x100 | kWild8024, 4, 60),   left(0x100 | kWild8024, 3, 12),
    left(0x80 | kWild8024, 5, 250),   left(0x80 | kWild8024, 4, 50),    left(0x80 | kWild8024, 3, 10),
    left(0x40 | kWild8024, 5, 200),   left(0x40 | kWild8024, 4, 40),    left(0x40 | kWild8024, 3, 8),
    left(0x20 | kWild8024, 5, 150),   left(0x20 | kWild8024, 4, 30),    left(0x20 | kWild8024, 3, 6),
    left(0x10 | kWild8024, 5, 100),   left(0x10 | kWild8024, 4, 20),    left(0x10 | kWild8024, 3, 5),
    left(0x2 | kWild8024, 5, 80),     left(0x2 | kWild8024, 4, 15),     left(0x2 | kWild8024, 3, 4),
    left(0x1 | kWild8024, 5, 50),     left(0x1 | kWild8024, 4, 10),     left(0x1 | kWild8024, 3, 2),
};

// Model 8025: 0x8 on reels 1 and 5 of a line makes the slot bonus due
// (row 1), three to five of 0x200 start the line bonus (rows 2-4); 0x400 is
// wild, 0x1 shows nothing.
constexpr uint32_t kWild8025 = 0x400;
constexpr auto kSymbols8025 = wildAndSymbols({kWild8025, 1000, 250, 50}, {{0x100, 500, 120, 30},
                                                                          {0x80, 400, 100, 25},
                                                                          {0x40, 300, 80, 20},
                                                                          {0x20, 250, 60, 15},
                                                                          {0x10, 200, 50, 10},
                                                                          {0x4, 150, 40, 8},
                                                                          {0x2, 100, 25, 5}});
constexpr auto kPays8025 = withLeadingRows<kSymbols8025.size()>(
    {CodedPayRow{{0x8, kAny, kAny, kAny, 0x8}, 2, 17}, left(0x200, 5, 0, 25), left(0x200, 4, 0, 24),
     left(0x200, 3, 0, 23)},
    kSymbols8025);

// Model 8026: three to five of 0x800 make the prize slots due (rows 1-3),
// of 0x400 start the line bonus (rows 4-6); 4096 is the scatter, 0x200 is
// wild (its five pay the top 1024), 0x1 shows nothing.
constexpr uint32_t kWild8026 = 0x200;
constexpr auto kSymbols8026 = wildAndSymbols({kWild8026, 1024, 200, 50}, {{0x100, 500, 120, 30},
                                                                          {0x80, 400, 100, 25},
                                                                          {0x40, 300, 80, 20},
                                                                          {0x20, 250, 60, 15},
                                                                          {0x10, 200, 50, 10},
                                                                          {0x8, 150, 40, 8},
                                                                          {0x4, 120, 30, 6},
                                                                          {0x2, 100, 25, 5}});
constexpr auto kPays8026 = withLeadingRows<kSymbols8026.size()>(
    {left(0x800, 5, 0, 105), left(0x800, 4, 0, 104), left(0x800, 3, 0, 103), left(0x400, 5, 0, 205),
     left(0x400, 4, 0, 204), left(0x400, 3, 0, 203)},
    kSymbols8026);

// Model 8027: 0x1000 is wild, 0x40 the scatter of the pick bonus, 0x80 on
// reels 3-5 of a line the line bonus (row 19), 0x1 shows nothing.
constexpr uint32_t kWild8027 = 0x1000;
constexpr CodedPayRow kPays8027[] = {
    left(kWild8027, 5, 8000),          left(kWild8027, 4, 1000),          left(kWild8027, 3, 100),
    left(0x800 | kWild8027, 5, 1000),  left(0x800 | kWild8027, 4, 200),  left(0x800 | kWild8027, 3, 40),
    left(0x800 | kWild8027, 2, 5),
    left(0x400 | kWild8027, 5, 750),   left(0x400 | kWild8027, 4, 150),  left(0x400 | kWild8027, 3, 30),
    left(0x400 | kWild8027, 2, 3),
    left(0x200 | kWild8027, 5, 500),   left(0x200 | kWild8027, 4, 100),  left(0x200 | kWild8027, 3, 25),
    left(0x200 | kWild8027, 2, 2),
    left(0x100 | kWild8027, 5, 400),   left(0x100 | kWild8027, 4, 80),   left(0x100 | kWild8027, 3, 20),
    CodedPayRow{{kAny, kAny, 0x80, 0x80, 0x80}, 0, 8},
    left(0x20 | kWild8027, 5, 300),    left(0x20 | kWild8027, 4, 60),    left(0x20 | kWild8027, 3, 15),
    left(0x10 | kWild8027, 5, 250),    left(0x10 | kWild8027, 4, 50),    left(0x10 | kWild8027, 3, 10),
    left(0x8 | kWild8027, 5, 200),     left(0x8 | kWild8027, 4, 40),     left(0x8 | kWild8027, 3, 8),
    left(0x4 | kWild8027, 5, 150),     left(0x4 | kWild8027, 4, 30),     left(0x4 | kWild8027, 3, 6),
    left(0x2 | kWild8027, 5, 100),     left(0x2 | kWild8027, 4, 20),     left(0x2 | kWild8027, 3, 5),
};

// Model 8028: 0x1000 is wild, three to five of 0x4 start the line bonus,
// 0x8 is the scatter, 0x1 shows nothing.
constexpr uint32_t kWild8028 = 0x1000;
constexpr CodedPayRow kPays8028[] = {
    left(kWild8028, 5, 2000),          left(kWild8028, 4, 400),           left(kWild8028, 3, 50),
    left(kWild8028, 2, 10),
    left(0x4, 5, 0, 15),               left(0x4, 4, 0, 14),               left(0x4, 3, 0, 13),
    left(0x800 | kWild8028, 5, 1000),  left(0x800 | kWild8028, 4, 200),  left(0x800 | kWild8028, 3, 40),
    left(0x800 | kWild8028, 2, 5),
    left(0x400 | kWild8028, 5, 750),   left(0x400 | kWild8028, 4, 150),  left(0x400 | kWild8028, 3, 30),
    left(0x400 | kWild8028, 2, 4),
    left(0x200 | kWild8028, 5, 500),   left(0x200 | kWild8028, 4, 100),  left(0x200 | kWild8028, 3, 25),
    left(0x200 | kWild8028, 2, 3),
    left(0x100 | kWild8028, 5, 400),   left(0x100 | kWild8028, 4, 80),   left(0x100 | kWild8028, 3, 20),
    left(0x100 | kWild8028, 2, 2),
    left(0x80 | kWild8028, 5, 300),    left(0x80 | kWild8028, 4, 60),    left(0x80 | kWild8028, 3, 15),
    left(0x80 | kWild8028, 2, 2),
    left(0x40 | kWild8028, 5, 250),    left(0x40 | kWild8028, 4, 50),    left(0x40 | kWild8028, 3, 10),
    left(0x40 | kWild8028, 2, 1),
    left(0x20 | kWild8028, 5, 200),    left(0x20 | kWild8028, 4, 40),    left(0x20 | kWild8028, 3, 8),
    left(0x20 | kWild8028, 2, 1),
    left(0x10 | kWild8028, 5, 150),    left(0x10 | kWild8028, 4, 30),    left(0x10 | kWild8028, 3, 6),
    left(0x2 | kWild8028, 5, 100),     left(0x2 | kWild8028, 4, 20),     left(0x2 | kWild8028, 3, 5),
};

// Model 8029: 0x4 starts the match game, 0x2 the value table, 0x800, 0x400
// and 0x200 the small guess; their rows pay nothing themselves. 0x1000 is
// wild in the other rows, 0x1 shows nothing.
constexpr uint32_t kWild8029 = 0x1000;
constexpr CodedPayRow kPays8029[] = {
    left(0x4, 5, 0, 15),    left(0x4, 4, 0, 14),    left(0x4, 3, 0, 13),
    left(0x2, 5, 0, 25),    left(0x2, 4, 0, 24),    left(0x2, 3, 0, 23),
    left(0x800, 5, 0, 35),  left(0x800, 4, 0, 34),  left(0x800, 3, 0, 33),
    left(0x400, 5, 0, 45),  left(0x400, 4, 0, 44),  left(0x400, 3, 0, 43),
    left(0x200, 5, 0, 55),  left(0x200, 4, 0, 54),  left(0x200, 3, 0, 53),
    left(0x1000, 5, 1000),             left(0x1000, 4, 400),             left(0x1000, 3, 150),
    left(0x100 | kWild8029, 5, 500),   left(0x100 | kWild8029, 4, 150),  left(0x100 | kWild8029, 3, 50),
    left(0x80 | kWild8029, 5, 400),    left(0x80 | kWild8029, 4, 120),   left(0x80 | kWild8029, 3, 40),
    left(0x40 | kWild8029, 5, 300),    left(0x40 | kWild8029, 4, 100),   left(0x40 | kWild8029, 3, 30),
    left(0x20 | kWild8029, 5, 250),    left(0x20 | kWild8029, 4, 80),    left(0x20 | kWild8029, 3, 20),
    left(0x10 | kWild8029, 5, 200),    left(0x10 | kWild8029, 4, 60),    left(0x10 | kWild8029, 3, 10),
    left(0x8 | kWild8029, 5, 150),     left(0x8 | kWild8029, 4, 40),     left(0x8 | kWild8029, 3, 5),
};

// Model 8030: 0x400 is wild, a line run of 0x200 earns free spins, a line
// run of 0x10 plays the 16 game, 0x1 shows nothing.
constexpr uint32_t kWild8030 = 0x400;
constexpr CodedPayRow kPays8030[] = {
    left(kWild8030, 5, 30000),        left(kWild8030, 4, 2000),        left(kWild8030, 3, 200),
    left(0x100 | kWild8030, 5, 1000), left(0x100 | kWild8030, 4, 200), left(0x100 | kWild8030, 3, 40),
    left(0x100 | kWild8030, 2, 5),
    left(0x80 | kWild8030, 5, 750),   left(0x80 | kWild8030, 4, 150),  left(0x80 | kWild8030, 3, 30),
    left(0x40 | kWild8030, 5, 500),   left(0x40 | kWild8030, 4, 100),  left(0x40 | kWild8030, 3, 25),
    left(0x20 | kWild8030, 5, 400),   left(0x20 | kWild8030, 4, 80),   left(0x20 | kWild8030, 3, 20),
    left(0x8 | kWild8030, 5, 300),    left(0x8 | kWild8030, 4, 60),    left(0x8 | kWild8030, 3, 15),
    left(0x4 | kWild8030, 5, 200),    left(0x4 | kWild8030, 4, 40),    left(0x4 | kWild8030, 3, 10),
    left(0x2 | kWild8030, 5, 100),    left(0x2 | kWild8030, 4, 20),    left(0x2 | kWild8030, 3, 5),
};

constexpr int16_t kNoIndex = -1;  // 65535: the reel has no picture index of its own

// The reel windows and stop heights of 8001-8005 (8005's windows are a
// pixel wider).
struct Widths {
  int16_t small, middle, large;
};
constexpr LayoutValues layout9(int16_t pictures, Widths w = {72, 90, 116}) {
  return LayoutValues{pictures, 24, 3, 5, 60, 266, 8, {w.small, w.middle, w.large}, {190, 240, 307}, {64, 80, 103}};
}

// The reel windows (heights at the three display sizes, the widths being
// 78, 98, 126) and stop heights of members 8006-8015.
struct MiddleWindow {
  int16_t heights[3];
  int16_t stopHeights[3];
};
constexpr MiddleWindow kTallWindow{{237, 297, 381}, {79, 99, 127}};   // 8008, 8009, 8015
constexpr MiddleWindow kShortWindow{{228, 288, 381}, {76, 96, 127}};  // 8007, 8011-8014
constexpr MiddleWindow kWindow8010{{228, 288, 378}, {76, 96, 126}};
constexpr MiddleWindow kWindow8006{{228, 288, 366}, {76, 96, 122}};
constexpr LayoutValues layoutMiddle(int16_t pictures, int16_t texts, int16_t numbers, MiddleWindow w,
                                    int16_t index = kNoIndex) {
  return LayoutValues{pictures,
                      24,
                      texts,
                      numbers,
                      0,
                      index,
                      20,
                      {78, 98, 126},
                      {w.heights[0], w.heights[1], w.heights[2]},
                      {w.stopHeights[0], w.stopHeights[1], w.stopHeights[2]}};
}

// The reel windows and stop heights of 8016-8020.
constexpr LayoutValues layoutNineLate(int16_t pictures) {
  return LayoutValues{pictures, 26, 3, 7, 66, 298, 8, {72, 122, 116}, {190, 308, 307}, {75, 100, 125}};
}

// The twenty-five-line members' reel windows and stop heights.
constexpr LayoutValues layout25(int16_t pictures, int16_t numbers, int16_t kind, int16_t index) {
  return LayoutValues{pictures, 26, 2, numbers, kind, index, 20, {78, 126, 126}, {228, 345, 366}, {76, 115, 122}};
}

std::span<const Payline> twentyFive() { return video::lineSet(video::LineSetId::twentyFive); }
std::span<const Payline> nine() { return video::lineSet(video::LineSetId::standardNine); }

const MemberSpec kMembers[] = {
    {8001, nine(), {33, 35, 41, 34, 49}, 49, Scan::leftToRight, kPays8001, false, kWild8001, 0x1, layout9(67)},
    {8002, nine(), {38, 45, 44, 42, 44}, 45, Scan::leftToRight, kPays8002, false, kWild8002, 0x1, layout9(65)},
    {8003, nine(), {35, 31, 39, 27, 30}, 39, Scan::leftToRight, kPays8003, false, kWild8003, 0x1, layout9(66)},
    {8004, nine(), {49, 49, 46, 46, 36}, 49, Scan::leftToRight, kPays8004, true, kWild8004, 0x1, layout9(68)},
    {8005, nine(), {100, 46, 38, 36, 34}, 100, Scan::leftToRight, kPays8005, true, 0, 0x400,
     layout9(70, {73, 91, 117})},
    {8006, twentyFive(), {184, 184, 184, 184, 184}, 184, Scan::bothWaysFirst, kPays8006, false, kWild8006, 0x1,
     layoutMiddle(163, 2, 9, kWindow8006)},
    {8007, twentyFive(), {172, 172, 172, 172, 172}, 172, Scan::bothWaysFirst, kPays8007, false, kWild8007, 0x10,
     layoutMiddle(138, 3, 10, kShortWindow, 266)},
    {8008, twentyFive(), {50, 50, 50, 50, 50}, 50, Scan::bothWaysFirst, kPays8008, false, 0x400, 0x1,
     layoutMiddle(163, 2, 7, kTallWindow)},
    {8009, twentyFive(), {119, 119, 119, 119, 119}, 119, Scan::bothWaysFirst, kPays8009, false, 0x800, 0x1,
     layoutMiddle(163, 2, 8, kTallWindow)},
    {8010, twentyFive(), {40, 40, 40, 40, 40}, 40, Scan::bothWaysFirst, kPays8010, true, 0x200, 0x2,
     layoutMiddle(163, 2, 7, kWindow8010)},
    {8011, twentyFive(), {97, 97, 97, 97, 97}, 97, Scan::leftToRight, kPays8011, true, kWild8011, 0x10000000,
     layoutMiddle(163, 4, 7, kShortWindow), static_cast<uint8_t>(std::size(kFreeSpinOnly8011) * 5)},
    {8012, twentyFive(), {91, 91, 91, 91, 91}, 91, Scan::bothWaysFirst, kPays8012, true, 0x800, 0x200,
     layoutMiddle(163, 2, 9, kShortWindow)},
    {8013, twentyFive(), {79, 79, 79, 79, 79}, 79, Scan::bothWaysFirst, kPays8013, true, 0x400, 0x200,
     layoutMiddle(163, 4, 7, kShortWindow)},
    {8014, twentyFive(), {40, 39, 40, 40, 41}, 41, Scan::bothWaysFirst, kPays8014, false, 0x200, 0x2,
     layoutMiddle(138, 2, 7, kShortWindow)},
    {8015, twentyFive(), {54, 54, 54, 54, 54}, 54, Scan::bothWaysFirst, kPays8015, true, 0x1000, 0x1,
     layoutMiddle(163, 2, 7, kTallWindow)},
    {8016, nine().first(5), {26, 26, 26, 26, 26}, 26, Scan::leftToRight, kPays8016, false, kWild8016, 0x4,
     layoutNineLate(57)},
    {8017, nine(), {36, 40, 47, 57, 55}, 57, Scan::leftToRight, kPays8017, false, kWild8017, 0x1, layoutNineLate(79)},
    {8018, nine(), {35, 32, 35, 36, 32}, 36, Scan::leftToRight, kPays8018, false, kWild8018, 0x1, layoutNineLate(78)},
    {8019, nine(), {52, 53, 53, 52, 52}, 53, Scan::bothWaysBoth, kPays8019, false, kWild8019, 0x1,
     layoutNineLate(79)},
    {8020, nine(), {27, 30, 36, 29, 26}, 36, Scan::leftToRight, kPays8020, false, kWild8020, 0x1, layoutNineLate(78)},
    {8021, twentyFive(), {35, 34, 34, 34, 35}, 35, Scan::leftToRight, kPays8021, false, 0, 0x1,
     layout25(180, 7, 0, kNoIndex)},
    {8022, twentyFive(), {41, 41, 41, 41, 41}, 41, Scan::bothWaysFirst, kPays8022, false, 0x1000, 0x1,
     layout25(184, 7, 0, kNoIndex)},
    {8023, twentyFive(), {35, 36, 45, 36, 36}, 45, Scan::bothWaysFirst, kPays8023, false, kWild8023, 0x10000000,
     layout25(182, 7, 1, 13)},
    {8024, twentyFive(), {79, 79, 79, 79, 79}, 79, Scan::leftToRight, kPays8024, false, kWild8024, 0x2000,
     layout25(183, 7, 0, kNoIndex)},
    {8025, twentyFive(), {48, 48, 48, 48, 48}, 48, Scan::bothWaysFirst, kPays8025, false, kWild8025, 0x1,
     layout25(180, 7, 0, kNoIndex)},
    {8026, twentyFive(), {34, 35, 34, 35, 34}, 35, Scan::bothWaysFirst, kPays8026, false, kWild8026, 0x1,
     layout25(184, 7, 0, kNoIndex)},
    {8027, twentyFive(), {69, 69, 73, 73, 74}, 74, Scan::bothWaysFirst, kPays8027, false, kWild8027, 0x1,
     layout25(180, 7, 1, 9)},
    {8028, twentyFive(), {36, 38, 36, 40, 41}, 41, Scan::leftToRight, kPays8028, false, kWild8028, 0x1,
     layout25(181, 7, 0, kNoIndex)},
    {8029, twentyFive(), {41, 41, 41, 41, 41}, 41, Scan::leftToRight, kPays8029, false, kWild8029, 0x1,
     layout25(185, 7, 0, kNoIndex)},
    {8030, twentyFive(), {62, 62, 62, 62, 62}, 62, Scan::bothWaysFirst, kPays8030, true, kWild8030, 0x1,
     layout25(186, 8, 0, kNoIndex)},
};

}  // namespace

std::span<const MemberSpec> members() { return kMembers; }

const MemberSpec* findMember(uint32_t id) {
  for (const MemberSpec& m : kMembers)
    if (m.id == id) return &m;
  return nullptr;
}

}  // namespace reelhostNS::groupEight
