// For every group 4 video machine that forces its outcomes from a table of
// win combinations: builds the line pay table from the model's symbol kinds
// (the pays its rules fix kept, the others spread over the categories its
// combination table must count), puts its scatter, bonus and line-bonus
// combinations in front of the line rows, places the scatter and bonus
// symbols evenly on the strips and moves stops between the line symbols
// until the return that the combination table gives sits near 0.935.
//
// The return the designer aims at is computed from the combination table
// alone: line rows exactly (each reel's line symbol is independent and every
// stop weighs 1), scatter and bonus rows over the symbols each reel's window
// shows, at each row's average pay. The return tools check the figures
// against the server's own evaluation.

#include "groupFourDesign.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace reelgen {

namespace {

constexpr int kReels = 5;
constexpr double kTarget = 0.935;
constexpr double kTolerance = 0.002;
constexpr uint32_t kAny = 0xFFFFFFFF;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reelgen: %s\n", what.c_str());
  std::exit(1);
}

// What a combination row names; kept with the row for the client.
enum ComboKind : uint32_t { kLineKind = 0, kScatterKind = 1, kBonusKind = 2, kLineBonusKind = 3 };

struct Combo {
  uint32_t masks[kReels];
  uint32_t anyRow;
  uint32_t kind;
  double pay;
};

// A symbol kind of the line pay table: its rows are `length` in a row from
// reel 1, in the order of `lengths`; value orders its rows among the others.
struct Kind {
  uint32_t mask;
  std::vector<int> lengths;
  double value;
  uint32_t wild = 0;    // a wild that stands in for the kind: one row per placement of it
  bool second = false;  // a row of the second pay table
  // A kind whose mask holds a wild beside its plain symbol: the combination
  // table lists the rows of these lengths twice, the plain symbol alone first.
  uint32_t plain = 0;
  std::vector<int> splitLengths = {};
};

// A pay the model's rules fix.
struct Quoted {
  uint32_t mask;
  int length;
  uint32_t pay;
};

struct BonusLine {
  uint32_t masks[kReels];
  uint32_t count;
  uint32_t prize[4];
};

// Symbols placed before the line symbols, evenly spread: count per reel.
struct Special {
  uint32_t symbol;
  int perReel[kReels];
};

struct Schedule {
  uint32_t id;
  int lengths[kReels];
  uint32_t symbolMask;
  int payRows;
  uint32_t topPay;  // of the combination table
  int topRow;       // the pay table row that holds the pay table's top value
  int categories[4];
  int anyRows;
  int comboRows;
  int secondRows = 0;
  std::vector<Kind> kinds = {};
  std::vector<Quoted> quoted = {};
  std::vector<Combo> front = {};  // scatter, bonus and line-bonus rows, in table order
  std::vector<BonusLine> bonusLines = {};
  std::vector<Special> specials = {};
  bool joinSpacing = false;  // reel 1's 0x400 stands more than two stops from every 0x1 and 0x2
};

// ---------------------------------------------------------------------------
// Schedule helpers

Combo lineMasks(uint32_t symbol, int length, uint32_t anyRow, uint32_t kind, double pay) {
  Combo c{{kAny, kAny, kAny, kAny, kAny}, anyRow, kind, pay};
  for (int r = 0; r < length; ++r) c.masks[r] = symbol;
  return c;
}

Combo onReels(std::initializer_list<int> reels, uint32_t symbol, double pay, uint32_t kind = kBonusKind) {
  Combo c{{kAny, kAny, kAny, kAny, kAny}, 1, kind, pay};
  for (int r : reels) c.masks[r - 1] = symbol;
  return c;
}

// Five of a scatter symbol, four with the open reel on reel 5, 4, 3, 2 and 1
// in turn, three with every choice of two open reels.
std::vector<Combo> scatterBlock(uint32_t s, double five, double four, double three) {
  std::vector<Combo> rows;
  rows.push_back(lineMasks(s, 5, 1, kScatterKind, five));
  for (int open = 4; open >= 0; --open) {
    Combo c = lineMasks(s, 5, 1, kScatterKind, four);
    c.masks[open] = kAny;
    rows.push_back(c);
  }
  for (int a = 4; a >= 0; --a)
    for (int b = a - 1; b >= 0; --b) {
      Combo c = lineMasks(s, 5, 1, kScatterKind, three);
      c.masks[a] = c.masks[b] = kAny;
      rows.push_back(c);
    }
  return rows;
}

// Five, four and three in a row from reel 1 of each symbol of a line-bonus
// table; the combination's pay is its average prize.
struct BonusKindPrizes {
  uint32_t mask;
  uint32_t prize[3][4];  // five, four, three
};

std::vector<BonusLine> bonusTable(const std::vector<BonusKindPrizes>& kinds) {
  std::vector<BonusLine> rows;
  for (int n = 5; n >= 3; --n)
    for (const BonusKindPrizes& k : kinds) {
      BonusLine b{{kAny, kAny, kAny, kAny, kAny}, uint32_t(n), {}};
      for (int r = 0; r < n; ++r) b.masks[r] = k.mask;
      std::copy(std::begin(k.prize[5 - n]), std::end(k.prize[5 - n]), b.prize);
      rows.push_back(b);
    }
  return rows;
}

// The prize drawn with q = r % 100: < 40, < 70, < 90, else.
double averagePrize(const uint32_t (&p)[4]) { return 0.4 * p[0] + 0.3 * p[1] + 0.2 * p[2] + 0.1 * p[3]; }
// The doubling bonus: v doubles for every leading draw of 2, at most five times.
constexpr double kDoublingAverage = 3.5;

std::vector<Combo> bonusCombos(const std::vector<BonusLine>& rows, bool doubling) {
  std::vector<Combo> combos;
  for (const BonusLine& b : rows) {
    Combo c{{}, 0, kLineBonusKind, doubling ? b.prize[0] * kDoublingAverage : averagePrize(b.prize)};
    std::copy(std::begin(b.masks), std::end(b.masks), c.masks);
    combos.push_back(c);
  }
  return combos;
}

std::vector<Combo> concat(std::initializer_list<std::vector<Combo>> parts) {
  std::vector<Combo> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Kinds of the line pay table in value order: every kind pays five, four
// and three; the first `twos` pay two as well.
std::vector<Kind> kindsOf(std::initializer_list<uint32_t> masks, int twos) {
  std::vector<Kind> kinds;
  double value = 1.0;
  int i = 0;
  for (uint32_t m : masks) {
    std::vector<int> lengths = {5, 4, 3};
    if (i++ < twos) lengths.push_back(2);
    kinds.push_back({m, lengths, value});
    value *= 0.8;
  }
  return kinds;
}

// Mixed kinds (any of several symbols), valued below every plain kind.
void addMixes(std::vector<Kind>& kinds, std::initializer_list<uint32_t> masks, std::vector<int> lengths) {
  double value = 0.1;
  for (uint32_t m : masks) {
    kinds.push_back({m, lengths, value});
    value *= 0.8;
  }
}

// The line-bonus prizes of models 4017 and 4021.
constexpr uint32_t kPrizes[4][3][4] = {
    {{200, 250, 300, 350}, {50, 75, 100, 125}, {15, 20, 25, 30}},
    {{150, 200, 250, 300}, {50, 60, 70, 80}, {10, 15, 20, 25}},
    {{100, 150, 200, 250}, {40, 50, 60, 70}, {5, 10, 15, 20}},
    {{50, 75, 100, 125}, {20, 30, 40, 50}, {2, 4, 6, 8}},
};

std::vector<BonusKindPrizes> prizeKinds(uint32_t a, uint32_t b, uint32_t c, uint32_t mix) {
  std::vector<BonusKindPrizes> kinds;
  uint32_t masks[4] = {a, b, c, mix};
  for (int k = 0; k < 4; ++k) {
    BonusKindPrizes p{masks[k], {}};
    for (int n = 0; n < 3; ++n) std::copy(std::begin(kPrizes[k][n]), std::end(kPrizes[k][n]), p.prize[n]);
    kinds.push_back(p);
  }
  return kinds;
}

// The doubling bonus of model 4010: multipliers per kind for five, four, three.
std::vector<BonusKindPrizes> doublingKinds() {
  constexpr uint32_t kMultipliers[4][3] = {{500, 60, 8}, {200, 40, 6}, {100, 25, 4}, {50, 10, 2}};
  constexpr uint32_t kMasks[4] = {0x1, 0x2, 0x4, 0x7};
  std::vector<BonusKindPrizes> kinds;
  for (int k = 0; k < 4; ++k) {
    BonusKindPrizes p{kMasks[k], {}};
    for (int n = 0; n < 3; ++n) p.prize[n][0] = kMultipliers[k][n];
    kinds.push_back(p);
  }
  return kinds;
}

Special same(uint32_t symbol, int count) { return {symbol, {count, count, count, count, count}}; }

// Average scatter prizes of 5, 10 or 25 by reel count (models 4009, 4013, 4018).
constexpr double kPrizeFive = 5 * 0.05 + 10 * 0.10 + 25 * 0.85;
constexpr double kPrizeFour = 5 * 0.17 + 10 * 0.39 + 25 * 0.44;
constexpr double kPrizeThree = 5 * 0.85 + 10 * 0.10 + 25 * 0.05;

std::vector<Schedule> schedules() {
  std::vector<Schedule> s;

  {  // 4007: pick bonus on reels 2-4; the first rows of its table are fixed.
    Schedule m{4007, {47, 51, 51, 51, 47}, 1023, 32, 2500, 0, {1, 16, 12, 4}, 1, 33};
    m.kinds = kindsOf({0x40, 0x2, 0x1, 0x4, 0x8, 0x10, 0x80, 0x100, 0x200}, 0);
    for (int k : {0, 1, 3, 4}) m.kinds[k].lengths.push_back(2);
    addMixes(m.kinds, {0x380}, {3});
    m.quoted = {{0x40, 5, 2500}, {0x40, 4, 250}, {0x40, 3, 50}, {0x40, 2, 10}, {0x2, 5, 750}, {0x2, 4, 150},
                {0x2, 3, 40},    {0x2, 2, 5},    {0x1, 5, 500},  {0x1, 4, 75},  {0x1, 3, 20},  {0x380, 3, 2}};
    m.front = {onReels({2, 3, 4}, 0x20, 40)};
    m.specials = {{0x20, {1, 3, 3, 3, 1}}};
    s.push_back(m);
  }
  {  // 4008: line bonus of 0x4 on reels 1-3, scatter 0x20 on reels 1, 3, 5.
    Schedule m{4008, {52, 49, 52, 49, 52}, 1023, 45, 7500, 7, {1, 21, 18, 11}, 1, 51};
    m.kinds = {{0x1, {5, 4, 3, 2}, 0.8}, {0x2, {5, 4, 3}, 0.7}, {0x40, {5, 4, 3, 2}, 2.0}};
    for (uint32_t k : {0x8u, 0x10u, 0x80u, 0x100u, 0x200u}) m.kinds.push_back({k, {5, 4, 3, 2}, 0.5});
    for (int i = 3; i < 8; ++i) m.kinds[i].value *= std::pow(0.8, i - 3);
    addMixes(m.kinds, {0x3, 0x18, 0x380}, {5, 4, 3, 2});
    addMixes(m.kinds, {0x108}, {5, 4});
    m.quoted = {{0x40, 5, 7500}};
    constexpr double ladder = 1 + 2.0 / 3 + 2.0 / 9 + 2 * 2.0 / 27;  // the steps a, b and c
    const uint32_t notBonus = 1023 & ~0x204u;
    m.front = {onReels({1, 3, 5}, 0x20, 15),
               {{0x4, 0x4, 0x4, 0x4, 0x4}, 0, kLineBonusKind, 200 * ladder},
               {{0x4, 0x4, 0x4, 0x4, notBonus}, 0, kLineBonusKind, 80 * ladder},
               {{0x4, 0x4, 0x4, 0x4, 0x200}, 0, kLineBonusKind, 40 * ladder},
               {{0x4, 0x4, 0x4, notBonus, kAny}, 0, kLineBonusKind, 10 * ladder},
               {{0x4, 0x4, 0x4, 0x200, kAny}, 0, kLineBonusKind, 5 * ladder}};
    m.specials = {{0x20, {3, 1, 3, 1, 3}}, same(0x4, 3)};
    s.push_back(m);
  }
  {  // 4009: line bonus of 0x4 when a line pays nothing, scatter picks of 0x2.
    Schedule m{4009, {52, 52, 52, 52, 52}, 2047, 33, 5000, 0, {1, 22, 20, 9}, 16, 52};
    m.kinds = kindsOf({0x400, 0x200, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x1}, 6);
    m.quoted = {{0x400, 5, 5000}};
    constexpr double steps = 1.0 / 3 + 2 * 4.0 / 9 + 3 * 4.0 / 27 + 5 * 2.0 / 27;
    m.front = concat({scatterBlock(0x2, 5 * kPrizeFive, 4 * kPrizeFour, 3 * kPrizeThree),
                      {{{0x4, 0x4, 0x4, 0x4, 0x4}, 0, kLineBonusKind, 250 * steps},
                       {{0x4, 0x4, 0x4, 0x4, 2047 & ~0x4u}, 0, kLineBonusKind, 75 * steps},
                       {{0x4, 0x4, 0x4, 2047 & ~0x4u, kAny}, 0, kLineBonusKind, 15 * steps}}});
    m.specials = {same(0x2, 2), same(0x4, 3)};
    s.push_back(m);
  }
  {  // 4010: doubling line bonus, scatter 0x20; the pay table's top stands in row 4.
    Schedule m{4010, {51, 51, 51, 51, 51}, 1023, 20, 1750, 4, {1, 18, 14, 15}, 16, 48};
    m.kinds = {{0x80, {5, 4, 3, 2}, 0.6}, {0x40, {5, 4, 3, 2}, 2.0}};
    for (Kind k : kindsOf({0x100, 0x200, 0x8, 0x10}, 0)) m.kinds.push_back({k.mask, k.lengths, k.value * 0.5});
    m.quoted = {{0x40, 5, 800}};
    m.bonusLines = bonusTable(doublingKinds());
    m.front = concat({scatterBlock(0x20, 150, 40, 5), bonusCombos(m.bonusLines, true)});
    m.specials = {same(0x20, 2), same(0x1, 2), same(0x2, 2), same(0x4, 3)};
    s.push_back(m);
  }
  {  // 4011: bonus of 0x20 on reel 1 with three to five of 0x4, 0x8, 0x10, else a scatter.
    Schedule m{4011, {48, 42, 42, 42, 42}, 1023, 20, 4000, 0, {1, 10, 16, 4}, 11, 31};
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x40, 0x2, 0x1}, 2);
    m.quoted = {{0x200, 5, 4000}};
    constexpr double four = 3 * (30 + 35 + 40 + 45 + 50 + 50) / 6.0;
    constexpr double three = 3 * (4 + 5 + 6 + 7 + 8 + 10) / 6.0;
    std::vector<Combo> bonus = {onReels({1, 2, 3, 4, 5}, 0x1C, four)};
    bonus[0].masks[0] = 0x20;
    for (int open = 5; open >= 2; --open) {
      Combo c = onReels({1, 2, 3, 4, 5}, 0x1C, three);
      c.masks[0] = 0x20;
      c.masks[open - 1] = kAny;
      bonus.push_back(c);
    }
    std::vector<Combo> scatter = scatterBlock(0x1C, 80, 15, 0);
    scatter.resize(6);
    for (Combo& c : scatter) c.kind = kScatterKind;
    m.front = concat({bonus, scatter});
    m.specials = {{0x20, {3, 1, 1, 1, 1}}, same(0x4, 1), same(0x8, 1), same(0x10, 1)};
    s.push_back(m);
  }
  {  // 4012: the client's bonus game on 0x200 of reels 1, 3 and 5, paid up to 25 x the total bet.
    Schedule m{4012, {37, 34, 37, 34, 37}, 1023, 31, 5000, 0, {1, 15, 10, 6}, 1, 32};
    m.kinds = kindsOf({0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1}, 4);
    m.quoted = {{0x100, 5, 5000}};
    m.front = {onReels({1, 3, 5}, 0x200, 25)};
    m.specials = {{0x200, {2, 1, 2, 1, 2}}};
    s.push_back(m);
  }
  for (uint32_t id : {4013u, 4018u}) {  // scatter prizes of 0x1
    Schedule m{id, {51, 51, 51, 51, 51}, 1023, 32, id == 4013 ? 7000u : 5000u, 0,
               {1, 22, 20, 5}, 16, 48};
    if (id == 4018) m.categories[1] = 23, m.categories[2] = 19;
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2}, 5);
    m.quoted = {{0x200, 5, m.topPay}};
    m.front = scatterBlock(0x1, 5 * kPrizeFive, 4 * kPrizeFour, 3 * kPrizeThree);
    m.specials = {same(0x1, 2)};
    s.push_back(m);
  }
  {  // 4014: scatter 0x10 times 1 to 5.
    Schedule m{4014, {51, 51, 51, 51, 51}, 1023, 34, 5000, 0, {1, 21, 19, 9}, 16, 50};
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x40, 0x20, 0x8, 0x4, 0x2, 0x1}, 7);
    m.quoted = {{0x200, 5, 5000}};
    m.front = scatterBlock(0x10, 300, 60, 15);
    m.specials = {same(0x10, 2)};
    s.push_back(m);
  }
  {  // 4015: bonus of 0x100 on reels 1, 3 and 5.
    Schedule m{4015, {46, 42, 46, 42, 46}, 1023, 60, 5000, 0, {1, 28, 20, 12}, 1, 61};
    m.kinds = kindsOf({0x200, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1}, 9);
    addMixes(m.kinds, {0xC0, 0x30, 0xC, 0x3, 0x38, 0x7}, {5, 4, 3, 2});
    m.quoted = {{0x200, 5, 5000}};
    m.front = {onReels({1, 3, 5}, 0x100, 0.1 * 1 + 0.24 * 4 + 0.36 * 9 + 0.2 * 16 + 0.1 * 25)};
    m.specials = {{0x100, {3, 1, 3, 1, 3}}};
    s.push_back(m);
  }
  {  // 4016: scatter picks of 0x40.
    Schedule m{4016, {52, 52, 52, 52, 52}, 1023, 45, 5000, 0, {1, 27, 24, 9}, 16, 61};
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1}, 9);
    addMixes(m.kinds, {0x30, 0xC, 0x3}, {5, 4, 3});
    m.quoted = {{0x200, 5, 5000}};
    m.front = scatterBlock(0x40, 3 * (55 + 60 + 65 + 70 + 75 + 75) / 6.0, 2 * 25, 10);
    m.specials = {same(0x40, 2)};
    s.push_back(m);
  }
  {  // 4017: line bonus of 0x20, 0x8, 0x10 and their mix; scatter 0x2.
    Schedule m{4017, {33, 33, 33, 33, 33}, 1023, 23, 10000, 0, {1, 23, 22, 5}, 16, 51};
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x40, 0x4, 0x1}, 5);
    m.quoted = {{0x200, 5, 10000}};
    m.bonusLines = bonusTable(prizeKinds(0x20, 0x8, 0x10, 0x38));
    m.front = concat({scatterBlock(0x2, 300, 60, 10), bonusCombos(m.bonusLines, false)});
    m.specials = {same(0x2, 1), same(0x20, 1), same(0x8, 1), same(0x10, 2)};
    s.push_back(m);
  }
  {  // 4019: line bonus of 0x20-0x100 on reels 1-3, scatter 0x1.
    Schedule m{4019, {45, 45, 45, 45, 45}, 1023, 19, 2000, 0, {1, 10, 12, 15}, 16, 38};
    m.kinds = kindsOf({0x200, 0x10, 0x8, 0x4, 0x2}, 4);
    m.quoted = {{0x200, 5, 2000}};
    constexpr uint32_t b = 0x1E0;
    m.front = concat({scatterBlock(0x1, 150, 25, 5),
                      {{{b, b, b, b, b}, 0, kLineBonusKind, (250 + 75 + 50 + 25) / 4.0},
                       {{b, b, b, b, 1023 & ~b}, 0, kLineBonusKind, (60 + 30 + 20 + 10) / 4.0},
                       {{b, b, b, 1023 & ~b, kAny}, 0, kLineBonusKind, (20 + 6 + 4 + 2) / 4.0}}});
    m.specials = {same(0x1, 2), same(0x20, 1), same(0x40, 1), same(0x80, 1), same(0x100, 1)};
    s.push_back(m);
  }
  {  // 4020: bonus of 0x1 on reels 1, 3 and 5.
    Schedule m{4020, {56, 51, 56, 51, 56}, 2047, 60, 4000, 0, {1, 25, 20, 15}, 1, 61};
    m.kinds = kindsOf({0x400, 0x200, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2}, 10);
    addMixes(m.kinds, {0x180, 0x60, 0x18, 0x6, 0x700}, {5, 4, 3, 2});
    m.quoted = {{0x400, 5, 4000}};
    m.front = {onReels({1, 3, 5}, 0x1, (50 + 10 + 5) / 3.0)};
    m.specials = {{0x1, {3, 1, 3, 1, 3}}};
    s.push_back(m);
  }
  {  // 4021: line bonus of 0x2, 0x200, 0x8 and the mix 0x20A; scatter 0x4.
    Schedule m{4021, {36, 36, 36, 36, 36}, 1023, 23, 8000, 0, {1, 23, 21, 6}, 16, 51};
    m.kinds = kindsOf({0x100, 0x80, 0x40, 0x20, 0x10, 0x1}, 5);
    m.quoted = {{0x100, 5, 8000}};
    m.bonusLines = bonusTable(prizeKinds(0x2, 0x200, 0x8, 0x20A));
    m.front = concat({scatterBlock(0x4, 400, 80, 10), bonusCombos(m.bonusLines, false)});
    m.specials = {same(0x4, 1), same(0x2, 1), same(0x200, 1), same(0x8, 2)};
    s.push_back(m);
  }
  {  // 4022: three scatter kinds 0x40, 0x80, 0x100 and their mix.
    Schedule m{4022, {32, 32, 32, 32, 32}, 1023, 24, 7500, 0, {1, 17, 22, 8}, 24, 48};
    m.kinds = kindsOf({0x200, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1}, 3);
    m.quoted = {{0x200, 5, 7500}};
    std::vector<Combo> scatters;
    struct Pays {
      uint32_t mask;
      double five, four;
    };
    for (Pays p : {Pays{0x40, 400, 40}, Pays{0x80, 300, 30}, Pays{0x100, 200, 20}, Pays{0x1C0, 50, 5}}) {
      std::vector<Combo> block = scatterBlock(p.mask, p.five, p.four, 0);
      block.resize(6);
      scatters.insert(scatters.end(), block.begin(), block.end());
    }
    m.front = scatters;
    m.specials = {same(0x40, 1), same(0x80, 1), same(0x100, 1)};
    s.push_back(m);
  }
  {  // 4023: scatter kinds 0x1 and 0x2, joined by 0x400 on reel 1.
    Schedule m{4023, {46, 45, 45, 45, 45}, 2047, 28, 2000, 0, {1, 16, 26, 31}, 46, 74};
    m.kinds = kindsOf({0x200, 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4}, 4);
    m.quoted = {{0x200, 5, 2000}};
    constexpr double m3 = 3;  // the average of the multipliers 2, 3 and 4
    std::vector<Combo> joined;
    struct Base {
      uint32_t symbol;
      double five, four, three;
    };
    for (Base b : {Base{0x1, 75, 15, 3}, Base{0x2, 50, 10, 2}}) {
      joined.push_back(onReels({1}, 0x400, m3 * b.five, kScatterKind));
      for (int r = 2; r <= 5; ++r) joined.back().masks[r - 1] = b.symbol;
      for (int open = 4; open >= 2; --open) {
        Combo c = onReels({1}, 0x400, m3 * b.four, kScatterKind);
        for (int r = 2; r <= 5; ++r) c.masks[r - 1] = r == open ? kAny : b.symbol;
        joined.push_back(c);
      }
      for (int kept = 4; kept >= 2; --kept) {
        Combo c = onReels({1}, 0x400, m3 * b.three, kScatterKind);
        c.masks[kept - 1] = b.symbol;
        c.masks[4] = b.symbol;
        joined.push_back(c);
      }
    }
    m.front = concat({joined, scatterBlock(0x1, 75, 15, 3), scatterBlock(0x2, 50, 10, 2)});
    m.specials = {same(0x1, 2), same(0x2, 2), same(0x400, 1)};
    m.joinSpacing = true;
    s.push_back(m);
  }
  {  // 4024: scatter 0x1; the wild 0x8 among 0x4, 0x80 and 0x100 in a second table.
    Schedule m{4024, {40, 40, 40, 40, 40}, 2047, 21, 10000, -1, {1, 151, 34, 24}, 16, 210};
    m.secondRows = 173;
    for (Kind k : kindsOf({0x400, 0x200, 0x40, 0x20, 0x10, 0x2}, 3)) m.kinds.push_back({k.mask, k.lengths, k.value * 0.3});
    double value = 1.0;
    for (uint32_t symbol : {0x4u, 0x80u, 0x100u}) {
      m.kinds.push_back({symbol, {5, 4, 3, 2}, value, 0x8, true});
      value *= 0.8;
    }
    m.kinds.push_back({0x8, {5, 4, 3, 2}, 3.0, 0, true});
    m.kinds.push_back({0x184, {3}, 0.05, 0, true});
    m.quoted = {{0x8, 5, 10000}};
    m.front = scatterBlock(0x1, 200, 25, 5);
    m.specials = {same(0x1, 2)};
    s.push_back(m);
  }
  {  // 4025: scatter 0x100; the wild 0x200 joins every plain kind.
    Schedule m{4025, {47, 47, 47, 47, 47}, 1023, 58, 5000, 0, {1, 33, 34, 23}, 16, 91};
    m.kinds = {{0x200, {5, 4, 3, 2}, 3.0}};
    double value = 1.0;
    for (uint32_t symbol : {0x80u, 0x40u, 0x20u, 0x10u, 0x8u, 0x4u, 0x2u, 0x1u}) {
      std::vector<int> split = {5, 4};
      if (symbol == 0x80) split.push_back(3);
      m.kinds.push_back({symbol | 0x200, {5, 4, 3, 2}, value, 0, false, symbol, split});
      value *= 0.8;
    }
    addMixes(m.kinds, {0xC0, 0x30, 0xC, 0x3}, {5, 4, 3, 2});
    addMixes(m.kinds, {0x38, 0x7}, {5, 4, 3});
    m.quoted = {{0x200, 5, 5000}};
    m.front = scatterBlock(0x100, 500, 50, 5);
    m.specials = {same(0x100, 1)};
    s.push_back(m);
  }
  return s;
}

// ---------------------------------------------------------------------------
// The pay table

struct PayRow {
  uint32_t masks[kReels];
  uint32_t pay;
  bool second = false;
  uint32_t firstWildReel = 0;  // 1-5 in a combination that mixes the wild in, else 0
  uint32_t wildFactor = 1;     // the wilds plus one in such a combination, else 1
  uint32_t plain = 0;          // listed twice in the combination table: this symbol alone first
};

double lengthFactor(int n) {
  switch (n) {
    case 5: return 1;
    case 4: return 0.15;
    case 3: return 0.03;
    default: return 0.006;
  }
}

// Pays for `count` rows of a category, falling geometrically from hi to lo.
std::vector<uint32_t> spreadPays(int count, double hi, double lo) {
  std::vector<uint32_t> pays;
  for (int i = 0; i < count; ++i) {
    double t = count == 1 ? 0 : double(i) / (count - 1);
    double v = hi * std::pow(lo / hi, t);
    uint32_t p = v >= 50 ? uint32_t(std::lround(v / 5) * 5) : uint32_t(std::lround(v));
    pays.push_back(std::clamp<uint32_t>(p, uint32_t(lo), uint32_t(hi)));
  }
  return pays;
}

int category(double pay) { return pay >= 50 ? 2 : (pay >= 10 ? 3 : 4); }

// The rows of a kind, in table order: for each length, the plain row, or
// with a wild every placement of it among the kind's reels (fewest wilds
// first), never all wild.
std::vector<PayRow> rowsOfKind(const Kind& k, std::vector<double>& scores) {
  std::vector<PayRow> rows;
  for (int n : k.lengths) {
    std::vector<uint32_t> placements = {0};
    if (k.wild) {
      placements.clear();
      for (uint32_t p = 0; p + 1 < (1u << n); ++p) placements.push_back(p);
      std::stable_sort(placements.begin(), placements.end(),
                       [](uint32_t a, uint32_t b) { return std::popcount(a) < std::popcount(b); });
    }
    for (uint32_t p : placements) {
      PayRow row{{kAny, kAny, kAny, kAny, kAny}, 0, k.second};
      if (std::find(k.splitLengths.begin(), k.splitLengths.end(), n) != k.splitLengths.end()) row.plain = k.plain;
      for (int r = 0; r < n; ++r) row.masks[r] = (p >> r) & 1 ? k.wild : k.mask;
      int wilds = std::popcount(p);
      if (wilds) {
        row.firstWildReel = uint32_t(std::countr_zero(p) + 1);
        row.wildFactor = uint32_t(wilds + 1);
      }
      rows.push_back(row);
      scores.push_back(k.value * lengthFactor(n) * (1 + 0.25 * wilds));
    }
  }
  return rows;
}

// The plain row of `length` of a symbol: the row a fixed pay names.
bool isPlainRow(const PayRow& row, uint32_t mask, int length) {
  for (int r = 0; r < kReels; ++r)
    if (row.masks[r] != (r < length ? mask : kAny)) return false;
  return true;
}

std::vector<PayRow> payTable(const Schedule& m) {
  std::vector<PayRow> table;
  std::vector<double> scores;
  for (const Kind& k : m.kinds) {
    std::vector<PayRow> rows = rowsOfKind(k, scores);
    table.insert(table.end(), rows.begin(), rows.end());
  }
  int second = int(std::count_if(table.begin(), table.end(), [](const PayRow& r) { return r.second; }));
  if (int(table.size()) - second != m.payRows || second != m.secondRows)
    fail("model " + std::to_string(m.id) + ": " + std::to_string(table.size()) + " pay rows scheduled, " +
         std::to_string(m.payRows + m.secondRows) + " stated");

  // What the line rows must count per category: the stated counts less the
  // front rows and the fixed pays.
  int need[4] = {m.categories[0], m.categories[1], m.categories[2], m.categories[3]};
  auto take = [&](double pay) {
    if (pay == m.topPay && need[0] > 0) --need[0];
    else --need[category(pay) - 1];
  };
  for (const Combo& c : m.front) take(c.pay);
  std::vector<bool> fixed(table.size(), false);
  for (const Quoted& q : m.quoted) {
    auto it = std::find_if(table.begin(), table.end(), [&](const PayRow& r) { return isPlainRow(r, q.mask, q.length); });
    if (it == table.end()) fail("model " + std::to_string(m.id) + ": a fixed pay names no row");
    it->pay = q.pay;
    fixed[size_t(it - table.begin())] = true;
    for (int twice = it->plain ? 2 : 1; twice > 0; --twice) take(q.pay);
  }
  if (need[0] != 0 || need[1] < 0 || need[2] < 0 || need[3] < 0)
    fail("model " + std::to_string(m.id) + ": the fixed rows do not fit the stated categories");

  // The open rows by falling value take the category slots in turn; a row
  // listed twice takes two slots of one category, so when it would straddle
  // two categories the next single row goes before it.
  std::vector<size_t> open;
  int slots = 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (!fixed[i]) {
      open.push_back(i);
      slots += table[i].plain ? 2 : 1;
    }
  if (slots != need[1] + need[2] + need[3])
    fail("model " + std::to_string(m.id) + ": the line rows do not fill the stated categories");
  std::stable_sort(open.begin(), open.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
  std::vector<uint32_t> pays;
  for (auto part : {spreadPays(need[1], std::min(1000.0, m.topPay / 5.0), 50), spreadPays(need[2], 45, 10),
                    spreadPays(need[3], 8, 2)})
    pays.insert(pays.end(), part.begin(), part.end());
  int bounds[2] = {need[1], need[1] + need[2]};
  int slot = 0;
  for (size_t k = 0; k < open.size(); ++k) {
    bool straddles = table[open[k]].plain && (slot + 1 == bounds[0] || slot + 1 == bounds[1]);
    if (straddles) {
      auto single = std::find_if(open.begin() + long(k) + 1, open.end(), [&](size_t i) { return !table[i].plain; });
      if (single == open.end()) fail("model " + std::to_string(m.id) + ": a twice-listed row straddles two categories");
      std::rotate(open.begin() + long(k), single, single + 1);
    }
    table[open[k]].pay = pays[size_t(slot)];
    slot += table[open[k]].plain ? 2 : 1;
  }

  if (m.topRow >= 0) {
    uint32_t top = 0;
    for (const PayRow& r : table) top = std::max(top, r.pay);
    if (table[size_t(m.topRow)].pay != top) fail("model " + std::to_string(m.id) + ": the top pay is not in its row");
  }
  return table;
}

std::vector<Combo> comboTable(const Schedule& m, const std::vector<PayRow>& pays) {
  std::vector<Combo> combos = m.front;
  for (const PayRow& p : pays) {
    Combo c{{}, 0, kLineKind, double(p.pay)};  // the first table's rows come before the second's
    std::copy(std::begin(p.masks), std::end(p.masks), c.masks);
    if (p.plain) {
      Combo plain = c;
      for (uint32_t& mask : plain.masks)
        if (mask != kAny) mask = p.plain;
      combos.push_back(plain);
    }
    combos.push_back(c);
  }
  return combos;
}

// The checks the combination table must pass: rows, any-row rows, top pay
// and rows per category as the base class counts them.
void checkCombos(const Schedule& m, const std::vector<Combo>& combos) {
  std::string id = std::to_string(m.id);
  if (int(combos.size()) != m.comboRows) fail("model " + id + ": combination rows differ from the stated count");
  int anyRows = 0;
  double top = 0;
  int counts[4] = {};
  for (const Combo& c : combos) {
    anyRows += c.anyRow ? 1 : 0;
    top = std::max(top, c.pay);
    ++counts[category(c.pay) - 1];
  }
  --counts[category(top) - 1];
  ++counts[0];
  if (anyRows != m.anyRows) fail("model " + id + ": any-row combinations differ from the stated count");
  if (top != m.topPay) fail("model " + id + ": the top pay differs from the stated one");
  for (int k = 0; k < 4; ++k)
    if (counts[k] != m.categories[k]) fail("model " + id + ": category " + std::to_string(k + 1) + " counts differ");
}

// ---------------------------------------------------------------------------
// The strips

struct Strips {
  std::vector<uint32_t> stops[kReels];
};

std::vector<uint32_t> lineSymbols(const Schedule& m) {
  uint32_t special = 0;
  for (const Special& s : m.specials) special |= s.symbol;
  std::vector<uint32_t> out;
  for (int bit = 0; bit < 32; ++bit) {
    uint32_t b = 1u << bit;
    if ((m.symbolMask & b) && !(special & b)) out.push_back(b);
  }
  return out;
}

// Specials spread evenly round the reel, kinds taking turns; then the line
// symbols by their counts, each as far from its last stop as the counts allow.
std::vector<uint32_t> placeReel(const Schedule& m, int reel, const std::vector<uint32_t>& symbols,
                                const std::vector<int>& counts) {
  int length = m.lengths[reel];
  std::vector<uint32_t> specials;
  std::vector<int> left;
  for (const Special& s : m.specials) left.push_back(s.perReel[reel]);
  for (bool more = true; more;) {
    more = false;
    for (size_t k = 0; k < m.specials.size(); ++k)
      if (left[k] > 0) {
        specials.push_back(m.specials[k].symbol);
        --left[k];
        more = true;
      }
  }
  std::vector<uint32_t> stops(length, 0);
  int total = int(specials.size());
  for (int i = 0; i < total; ++i) stops[(2 * i + 1) * length / (2 * total)] = specials[i];
  std::vector<int> credit(symbols.size(), 0);
  int sum = 0;
  for (int c : counts) sum += c;
  for (int s = 0; s < length; ++s) {
    if (stops[s]) continue;
    size_t best = 0;
    for (size_t k = 0; k < symbols.size(); ++k) {
      credit[k] += counts[k];
      if (credit[k] > credit[best]) best = k;
    }
    credit[best] -= sum;
    stops[s] = symbols[best];
  }
  return stops;
}

// Exact expected line pay over independent reels: each reel's symbol with
// its probability, the first matching row pays.
using RowSet = std::bitset<256>;

struct ReelDist {
  std::vector<uint32_t> symbols;
  std::vector<double> p;
};

struct LineRows {
  std::vector<const Combo*> rows;
};

// Also fills given[r][k], the expectation when reel r shows its k-th symbol:
// the expectation is linear in each reel's probabilities, so these give the
// effect of every move of a stop exactly.
double linePayExpectation(const LineRows& lines, const ReelDist* dist, std::vector<double>* given = nullptr) {
  size_t n = lines.rows.size();
  std::vector<RowSet> meets[kReels];
  for (int r = 0; r < kReels; ++r) {
    for (uint32_t sym : dist[r].symbols) {
      RowSet set;
      for (size_t i = 0; i < n; ++i)
        if (lines.rows[i]->masks[r] & sym) set.set(i);
      meets[r].push_back(set);
    }
    if (given) given[r].assign(dist[r].symbols.size(), 0.0);
  }
  double total = 0;
  size_t pick[kReels] = {};
  auto walk = [&](auto&& self, int r, const RowSet& alive, double prob) -> void {
    if (alive.none()) return;
    if (r == kReels) {
      for (size_t i = 0; i < n; ++i)
        if (alive.test(i)) {
          double pay = prob * lines.rows[i]->pay;
          total += pay;
          if (given)
            for (int j = 0; j < kReels; ++j) given[j][pick[j]] += pay / dist[j].p[pick[j]];
          return;
        }
      return;
    }
    for (size_t k = 0; k < dist[r].symbols.size(); ++k) {
      pick[r] = k;
      self(self, r + 1, alive & meets[r][k], prob * dist[r].p[k]);
    }
  };
  RowSet all;
  for (size_t i = 0; i < n; ++i) all.set(i);
  walk(walk, 0, all, 1.0);
  return total;
}

// The scatter and bonus rows: each reel shows a set of their masks, with the
// probability of the stops whose window shows it; the first row every reel
// meets pays its average.
double anyRowExpectation(const Schedule& m, const std::vector<Combo>& combos, const Strips& strips) {
  std::vector<const Combo*> rows;
  for (const Combo& c : combos)
    if (c.anyRow) rows.push_back(&c);
  std::map<uint64_t, double> states[kReels];
  for (int r = 0; r < kReels; ++r) {
    const auto& reel = strips.stops[r];
    int length = int(reel.size());
    for (int s = 0; s < length; ++s) {
      uint32_t shown = reel[s] | reel[(s + length - 1) % length] | reel[(s + 1) % length];
      uint64_t set = 0;
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->masks[r] & m.symbolMask & shown) set |= uint64_t(1) << i;
      states[r][set] += 1.0 / length;
    }
  }
  double total = 0;
  auto walk = [&](auto&& self, int r, uint64_t alive, double prob) -> void {
    if (!alive) return;
    if (r == kReels) {
      total += prob * rows[std::countr_zero(alive)]->pay;
      return;
    }
    for (auto& [set, p] : states[r]) self(self, r + 1, alive & set, prob * p);
  };
  walk(walk, 0, rows.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << rows.size()) - 1, 1.0);
  return total;
}

ReelDist distOf(const std::vector<uint32_t>& reel) {
  std::map<uint32_t, int> counts;
  for (uint32_t s : reel) ++counts[s];
  ReelDist d;
  for (auto& [sym, c] : counts) {
    d.symbols.push_back(sym);
    d.p.push_back(double(c) / reel.size());
  }
  return d;
}

struct Design {
  Strips strips;
  double lineReturn;
  double anyReturn;
};

// Starts from counts that favour the low kinds, then moves one stop at a
// time between line symbols of a reel, the move that brings the return
// closest to the target, until it is within the tolerance.
Design designStrips(const Schedule& m, const std::vector<Combo>& combos) {
  std::vector<uint32_t> symbols = lineSymbols(m);
  std::vector<double> value(symbols.size(), 0.05);
  for (const Kind& k : m.kinds)
    for (size_t i = 0; i < symbols.size(); ++i)
      if (k.mask == symbols[i]) value[i] = k.value;
  std::vector<int> counts[kReels];
  for (int r = 0; r < kReels; ++r) {
    int free = m.lengths[r];
    for (const Special& s : m.specials) free -= s.perReel[r];
    double wsum = 0;
    for (double v : value) wsum += 1 / std::sqrt(v);
    int given = 0;
    for (double v : value) {
      counts[r].push_back(std::max(1, int(free * (1 / std::sqrt(v)) / wsum)));
      given += counts[r].back();
    }
    for (int k = int(symbols.size()) - 1; given < free; k = (k == 0 ? int(symbols.size()) - 1 : k - 1)) {
      ++counts[r][k];
      ++given;
    }
    if (given != free) fail("model " + std::to_string(m.id) + ": reel too short for its symbols");
  }

  LineRows lines;
  for (const Combo& c : combos)
    if (!c.anyRow) lines.rows.push_back(&c);
  Strips strips;
  auto place = [&] {
    for (int r = 0; r < kReels; ++r) strips.stops[r] = placeReel(m, r, symbols, counts[r]);
  };
  place();
  double anyReturn = anyRowExpectation(m, combos, strips);
  double target = kTarget - anyReturn;
  if (target < 0.3) fail("model " + std::to_string(m.id) + ": its scatters and bonuses leave too little to the lines");

  ReelDist dist[kReels];
  for (int r = 0; r < kReels; ++r) dist[r] = distOf(strips.stops[r]);
  std::vector<double> given[kReels];
  double current = linePayExpectation(lines, dist, given);
  for (int step = 0; step < 4000 && std::fabs(current - target) > kTolerance; ++step) {
    double bestGap = std::fabs(current - target);
    int bestReel = -1;
    size_t from = 0, to = 0;
    for (int r = 0; r < kReels; ++r) {
      auto at = [&](uint32_t symbol) {
        auto it = std::find(dist[r].symbols.begin(), dist[r].symbols.end(), symbol);
        return given[r][size_t(it - dist[r].symbols.begin())];
      };
      int length = m.lengths[r];
      for (size_t a = 0; a < symbols.size(); ++a) {
        if (counts[r][a] <= 1) continue;
        for (size_t b = 0; b < symbols.size(); ++b) {
          if (a == b || counts[r][b] >= length / 3) continue;
          double after = current + (at(symbols[b]) - at(symbols[a])) / length;
          if (std::fabs(after - target) < bestGap - 1e-12) {
            bestGap = std::fabs(after - target);
            bestReel = r, from = a, to = b;
          }
        }
      }
    }
    if (bestReel < 0) break;
    --counts[bestReel][from];
    ++counts[bestReel][to];
    strips.stops[bestReel] = placeReel(m, bestReel, symbols, counts[bestReel]);
    dist[bestReel] = distOf(strips.stops[bestReel]);
    current = linePayExpectation(lines, dist, given);
  }
  if (std::fabs(current - target) > 0.01)
    fail("model " + std::to_string(m.id) + ": the line return stops at " + std::to_string(current) +
         ", its target is " + std::to_string(target));
  return {strips, current, anyReturn};
}

// Reel 1's joining symbol must stand more than two stops from every 0x1 and
// 0x2, so that reel 1 never shows both in one window.
void checkSpacing(const Schedule& m, const Strips& strips) {
  if (!m.joinSpacing) return;
  const auto& reel = strips.stops[0];
  int length = int(reel.size());
  for (int s = 0; s < length; ++s) {
    if (reel[s] != 0x400) continue;
    for (int d = -2; d <= 2; ++d)
      if (reel[(s + d + length) % length] & 0x3)
        fail("model " + std::to_string(m.id) + ": reel 1's joining symbol stands too close to a scatter");
  }
}

// Every combination can be forced: the forcing picks any symbol of a mask
// for a reel, so every reel carries every symbol of the model.
void checkForceable(const Schedule& m, const Strips& strips) {
  for (int r = 0; r < kReels; ++r) {
    uint32_t carried = 0;
    for (uint32_t s : strips.stops[r]) carried |= s;
    if (carried != m.symbolMask)
      fail("model " + std::to_string(m.id) + ": reel " + std::to_string(r + 1) + " lacks a symbol of the model");
  }
}

// ---------------------------------------------------------------------------
// Output

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

std::string masksText(const uint32_t* masks) {
  std::string t = "{";
  for (int r = 0; r < kReels; ++r) t += (r ? ", " : "") + hex(masks[r]);
  return t + "}";
}

std::string payText(double pay) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", pay);
  std::string t = buf;
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

std::string modelText(const Schedule& m, const Design& d, const std::vector<PayRow>& pays,
                      const std::vector<Combo>& combos) {
  std::string id = std::to_string(m.id);
  int stride = *std::max_element(std::begin(m.lengths), std::end(m.lengths));
  std::string t = "// Model " + id + ": return " + std::to_string(d.lineReturn + d.anyReturn).substr(0, 6) +
                  " by its combination table (lines " + std::to_string(d.lineReturn).substr(0, 6) +
                  ", scatters and bonuses " + std::to_string(d.anyReturn).substr(0, 6) + ").\n";
  t += "const ReelStop kStrips" + id + "[" + std::to_string(stride * kReels) + "] = {\n";
  for (int r = 0; r < kReels; ++r) {
    t += "    // reel " + std::to_string(r + 1) + "\n";
    for (int s = 0; s < stride; ++s) {
      bool used = s < m.lengths[r];
      t += "    {" + hex(used ? d.strips.stops[r][s] : 0) + ", " + (used ? "1, " + std::to_string(s + 1) : "0, 0") +
           "},\n";
    }
  }
  t += "};\n";
  for (bool second : {false, true}) {
    if (second && m.secondRows == 0) break;
    t += std::string("const video::LinePayRow k") + (second ? "SecondPays" : "Pays") + id + "[" +
         std::to_string(second ? m.secondRows : m.payRows) + "] = {\n";
    for (const PayRow& p : pays)
      if (p.second == second) t += "    {" + masksText(p.masks) + ", " + std::to_string(p.pay) + "},\n";
    t += "};\n";
  }
  if (m.secondRows) {
    t += "// the first reel of the wilds and the wilds plus one, per row of the second table\n";
    t += "const WildDetail kWildDetails" + id + "[" + std::to_string(m.secondRows) + "] = {\n";
    for (const PayRow& p : pays)
      if (p.second) t += "    {" + std::to_string(p.firstWildReel) + ", " + std::to_string(p.wildFactor) + "},\n";
    t += "};\n";
  }
  if (!m.bonusLines.empty()) {
    t += "const LineBonusRow kBonusLines" + id + "[" + std::to_string(m.bonusLines.size()) + "] = {\n";
    for (const BonusLine& b : m.bonusLines) {
      t += "    {" + masksText(b.masks) + ", " + std::to_string(b.count) + ", {";
      for (int k = 0; k < 4; ++k) t += (k ? ", " : "") + std::to_string(b.prize[k]);
      t += "}},\n";
    }
    t += "};\n";
  }
  t += "// masks, any row, {kind, 0}, average pay per credit on a line (scatters and bonuses: per credit bet)\n";
  t += "const WinCombo kCombos" + id + "[" + std::to_string(combos.size()) + "] = {\n";
  for (const Combo& c : combos)
    t += "    {" + masksText(c.masks) + ", " + std::to_string(c.anyRow) + ", {" + std::to_string(c.kind) + ", 0}, " +
         payText(c.pay) + "},\n";
  t += "};\n\n";
  return t;
}

std::string entryText(const Schedule& m) {
  std::string id = std::to_string(m.id);
  int stride = *std::max_element(std::begin(m.lengths), std::end(m.lengths));
  std::string lengths;
  for (int r = 0; r < kReels; ++r) lengths += (r ? ", " : "") + std::to_string(m.lengths[r]);
  std::string bonus = m.bonusLines.empty() ? "{}" : "kBonusLines" + id;
  std::string second = m.secondRows ? "kSecondPays" + id : "{}";
  std::string details = m.secondRows ? "kWildDetails" + id : "{}";
  return "    {" + id + ", {" + lengths + "}, " + std::to_string(stride) + ", kStrips" + id + ", kPays" + id + ", " +
         second + ", " + details + ", " + bonus + ", kCombos" + id + "},\n";
}

}  // namespace

void designGroupFour(const std::string& machinesFolder) {
  std::string body;
  std::string entries;
  for (const Schedule& m : schedules()) {
    std::printf("group 4 model %u\n", m.id);
    std::vector<PayRow> pays = payTable(m);
    std::vector<Combo> combos = comboTable(m, pays);
    checkCombos(m, combos);
    Design d = designStrips(m, combos);
    checkSpacing(m, d.strips);
    checkForceable(m, d.strips);
    body += modelText(m, d, pays, combos);
    entries += entryText(m);
  }
  std::string text =
      "// Generated by tools/reelgen from the schedules of the group 4 models and\n"
      "// the designer's rules: change those and run the generator again (the\n"
      "// regenerate_reels target) rather than editing these tables.\n\n"
      "#include \"groupFourTable.h\"\n\n"
      "namespace reelhostNS::groupFour {\n\n"
      "namespace {\n\n"
      "// symbol bits, weight, cumulative weight; reel after reel, each padded to the stride\n" +
      body +
      "const DesignedTables kTables[] = {\n" + entries +
      "};\n\n"
      "}  // namespace\n\n"
      "std::span<const DesignedTables> designedTables() { return kTables; }\n\n"
      "}  // namespace reelhostNS::groupFour\n";
  std::string path = machinesFolder + "/group4/groupFourData.cpp";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fail("cannot write " + path);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

}  // namespace reelgen
