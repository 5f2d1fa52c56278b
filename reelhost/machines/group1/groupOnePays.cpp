/*
 * Computes what each group-one model pays for a window of three rows by three reels. A pay body
 * takes the window and the coin count, reads the stop line or several pay lines, applies any moves
 * of neighbouring symbols and scores the result by a rule list, a wild-count table, a classic body
 * or its own code. payBodyFor maps a model id to its body. payingReels runs that body again with
 * reels emptied to learn which reels a win needs, so a body must depend on nothing but its two
 * arguments. Symbols are single bits and sets are masks.
 */
#include "groupOnePays.h"

#include <algorithm>
#include <array>
#include <bit>

#include "payingReels.h"

namespace reelhostNS::groupOne {

// The order matters: coin k opens entry k - 1, top awards are listed by the same number, and a
// single-line machine takes just the first entry, which therefore has to be the stop row.
const video::Payline kPayLines[9] = {
    {kStopRow, kStopRow, kStopRow},    {kRowAbove, kRowAbove, kRowAbove},
    {kRowBelow, kRowBelow, kRowBelow}, {kRowAbove, kStopRow, kRowBelow},
    {kRowBelow, kStopRow, kRowAbove},  {kStopRow, kRowAbove, kStopRow},
    {kStopRow, kRowBelow, kStopRow},   {kRowBelow, kStopRow, kRowBelow},
    {kRowAbove, kStopRow, kRowAbove},
};

namespace {

// A blank is a real bit, not 0. That keeps it apart from the zero cells payingReels writes, so a
// pay for three blanks is lost when a reel is emptied.
constexpr uint32_t kBlank = 0x10000000;

// ---------------------------------------------------------------------------
// Pays: per coin, or a table by coin count (the last entry serves any larger
// count, which only a client breaking the protocol sends).

struct Pay {
  int32_t perCoin = 0;
  int32_t table[9] = {};
  int tableLength = 0;

  // Table entries are whole pays, not pays per coin: byCoins(500, 1000, 10000) gives 1000 for two
  // coins, and 10000 for three or more. With no table the pay grows with the coins, so x(40) gives
  // 120 for three. Zero coins pay nothing, which also keeps the index from falling below 0.
  uint32_t at(uint32_t coins) const {
    if (coins == 0) return 0;
    if (tableLength == 0) return static_cast<uint32_t>(perCoin) * coins;
    return static_cast<uint32_t>(table[std::min<uint32_t>(coins, tableLength) - 1]);
  }
};

constexpr Pay x(int32_t perCoin) { return Pay{perCoin, {}, 0}; }

template <class... T>
constexpr Pay byCoins(T... pays) {
  // The length is taken from the number of arguments, so a single argument makes a fixed pay:
  // byCoins(60) gives 60 for one coin and for three. More than nine arguments do not fit the table
  // and fail to compile.
  return Pay{0, {static_cast<int32_t>(pays)...}, static_cast<int>(sizeof...(T))};
}

// Three symbols of a pay line, after any moves.
using Line = std::array<uint32_t, 3>;

// Counts the places whose symbol lies in the set, so different symbols of one set count together:
// 0x2, 0x4, 0x8 give 3 for the set 0xE. A zero cell matches no set.
int countIn(const Line& line, uint32_t set) {
  return static_cast<int>(std::count_if(line.begin(), line.end(),
                                        [set](uint32_t s) { return (s & set) != 0; }));
}

// ---------------------------------------------------------------------------
// Moves: a symbol next to the line stands on it instead. The first move whose
// row shows its symbol decides; the stop row itself may be re-read (a form of
// a symbol standing for the symbol).

struct Move {
  Row row;
  uint32_t from;
  uint32_t to;
};

template <size_t N>
Line lineAfterMoves(const Window& w, const std::array<Move, N>& moves, int8_t* movedRows = nullptr) {
  Line line{};
  for (int reel = 0; reel < 3; ++reel) {
    // The stop row is the default, and the first move that fits replaces it, even if the symbol on
    // the line would have paid more. With kMoves1005, 0x8 in the row below puts 0x2 on the line
    // and records 1 for that reel. The comparison is for equality, so a move's from must be one
    // symbol and not a set.
    line[reel] = w.rows[kStopRow][reel];
    for (const Move& m : moves) {
      if (w.rows[m.row][reel] == m.from) {
        line[reel] = m.to;
        if (movedRows) movedRows[reel] = static_cast<int8_t>(m.row == kRowBelow ? 1 : m.row == kRowAbove ? -1 : 0);
        break;
      }
    }
  }
  return line;
}

// The pay of the line after the moves, with the rows the moves read.
template <size_t N, class LinePay>
Win payAfterMoves(const Window& w, const std::array<Move, N>& moves, LinePay pay) {
  // Starts at zero because lineAfterMoves writes only the reels where a move applied. The copy
  // follows the pay call since pay returns a fresh Win that knows nothing of the moves.
  int8_t rows[3] = {};
  Win win = pay(lineAfterMoves(w, moves, rows));
  std::copy(std::begin(rows), std::end(rows), win.movedRows);
  return win;
}

// Reads row 0 directly, so it gives the stop line only while kStopRow is 0.
Line stopLine(const Window& w) { return {w.rows[0][0], w.rows[0][1], w.rows[0][2]}; }

Line payLine(const Window& w, int line) {
  const int8_t* rows = kPayLines[line].rows;
  return {w.rows[rows[0]][0], w.rows[rows[1]][1], w.rows[rows[2]][2]};
}

// ---------------------------------------------------------------------------
// First-match rule lists: reel-by-reel sets (a wild may stand in where the
// rule allows it) or a count of line symbols from a set. Rule lists are
// written in falling pay order, so the first match is also the highest.

enum class Match : uint8_t { Reels, AtLeast };

// The match kind decides which fields count. Reels uses the three sets and wildSubstitutes, while
// AtLeast uses sets[0] and count and ignores the wilds argument.
struct Rule {
  Match match;
  uint32_t sets[3];
  int count;
  bool wildSubstitutes;
  Pay pay;
  bool top;
};

// The wild may stand in unless subst is false. Which symbols are wild is not part of the rule but
// is passed to firstMatch, so one list can serve models with a wild and models without one.
constexpr Rule reels(uint32_t a, uint32_t b, uint32_t c, Pay pay, bool subst = true) {
  return Rule{Match::Reels, {a, b, c}, 0, subst, pay, false};
}
constexpr Rule three(uint32_t set, Pay pay, bool subst = true) { return reels(set, set, set, pay, subst); }
// No wild stands in here, because a top award needs the named symbols themselves. When the set is
// the wild, three real wilds are required.
constexpr Rule topAward(uint32_t set, Pay pay) { return Rule{Match::Reels, {set, set, set}, 0, false, pay, true}; }
constexpr Rule topInOrder(uint32_t a, uint32_t b, uint32_t c, Pay pay) {
  return Rule{Match::Reels, {a, b, c}, 0, false, pay, true};
}
constexpr Rule atLeast(int n, uint32_t set, Pay pay) { return Rule{Match::AtLeast, {set, 0, 0}, n, false, pay, false}; }

bool ruleMatches(const Rule& rule, const Line& line, uint32_t wilds) {
  // A wild helps in a count only when the set names it, as 0x30 does for the wild 0x20.
  if (rule.match == Match::AtLeast) return countIn(line, rule.sets[0]) >= rule.count;
  uint32_t extra = rule.wildSubstitutes ? wilds : 0;
  for (int reel = 0; reel < 3; ++reel)
    if ((line[reel] & (rule.sets[reel] | extra)) == 0) return false;
  return true;
}

template <size_t N>
Win firstMatch(const std::array<Rule, N>& rules, uint32_t wilds, const Line& line, uint32_t coins) {
  // The search ends at the first rule that matches, even if its pay at this coin count is 0. A new
  // rule must therefore stand ahead of the lower pays that the same line would also meet.
  for (const Rule& rule : rules)
    if (ruleMatches(rule, line, wilds)) return Win{rule.pay.at(coins), rule.top};
  return Win{};
}

// One rule list from parts, kept in the order given.
template <size_t... N>
constexpr std::array<Rule, (N + ...)> join(const std::array<Rule, N>&... parts) {
  // The size is the sum of the parts, and the comma fold copies them from left to right, so the
  // order of the arguments is the order in which firstMatch tests the rules.
  std::array<Rule, (N + ...)> all{};
  size_t next = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + next), next += N), ...);
  return all;
}

// ---------------------------------------------------------------------------
// Wild-count tables: the pay depends on how many wilds the line holds and on
// how many of the other symbols fall into a set.

struct CountRow {
  // The pay is per coin and already contains the wilds' multiplier. The counts apply to the
  // symbols that are not wild, so with two wilds the highest useful atLeast is 1.
  uint32_t set;
  int atLeast;
  int32_t pay;
};

// rows and rowCounts share the index, the number of wilds. The counts are written by hand and have
// to equal the array lengths, because wildCountPay reads exactly that many rows.
struct WildCountTable {
  uint32_t wild;
  Pay top;
  const CountRow* rows[3];  // by the number of wilds, 0 to 2
  int rowCounts[3];
};

Win wildCountPay(const WildCountTable& t, const Line& line, uint32_t coins) {
  int wilds = countIn(line, t.wild);
  // Three wilds have to be settled first: rows and rowCounts end at index 2, so a count of 3 must
  // not reach the lookup below.
  if (wilds == 3) return Win{t.top.at(coins), true};
  Line others = line;
  for (uint32_t& s : others)
    if (s == t.wild) s = 0;
  for (int i = 0; i < t.rowCounts[wilds]; ++i) {
    const CountRow& row = t.rows[wilds][i];
    if (countIn(others, row.set) >= row.atLeast) return Win{static_cast<uint32_t>(row.pay) * coins, false};
  }
  return Win{};
}

// ---------------------------------------------------------------------------
// Classic bodies: a multiplying wild standing for any symbol, three of a
// kind, any three of a set, a count symbol and wild-only pays; the highest
// pay of all readings of the wilds is paid.

struct KindPay {
  uint32_t set;
  int32_t pay;
};

// Pays other than top are per coin. countPays is indexed by the number of count symbols less one
// and wildOnly by the number of wilds less one. wildOnly is a floor for a line whose readings pay
// less, and it is not multiplied.
struct ClassicBody {
  uint32_t wild;
  uint32_t multiplier;
  Pay top;
  uint32_t symbols;  // what a wild may be read as
  std::array<KindPay, 6> threeOfAKind;
  std::array<KindPay, 2> anyThree;
  uint32_t countSymbol;
  int32_t countPays[3];
  int32_t wildOnly[2];
  int32_t threeBlanks;
};

uint32_t classicBasePay(const ClassicBody& b, const Line& line, bool countAllowed) {
  int32_t best = 0;
  // Finds the highest pay before any multiplier, so the order of the entries does not matter.
  // Unfilled array places have set 0 and are skipped.
  for (const KindPay& k : b.threeOfAKind)
    if (k.set && countIn(line, k.set) == 3) best = std::max(best, k.pay);
  for (const KindPay& k : b.anyThree)
    if (k.set && countIn(line, k.set) == 3) best = std::max(best, k.pay);
  // countAllowed comes from the line before the wilds were read as symbols. This function cannot
  // tell a read wild from a real symbol, so the caller has to decide it.
  if (b.countSymbol && countAllowed) {
    int n = countIn(line, b.countSymbol);
    if (n > 0) best = std::max(best, b.countPays[n - 1]);
  }
  if (b.threeBlanks && countIn(line, kBlank) == 3) best = std::max(best, b.threeBlanks);
  return static_cast<uint32_t>(best);
}

Win classicPay(const ClassicBody& b, const Line& line, uint32_t coins) {
  int wilds = countIn(line, b.wild);
  if (wilds == 3) return Win{b.top.at(coins), true};
  // A wild reads as the count symbol only beside a real one.
  bool countAllowed = countIn(line, b.countSymbol) > 0;
  if (wilds == 0) return Win{classicBasePay(b, line, countAllowed) * coins, false};

  uint32_t best = 0;
  // Two wilds multiply with each other: the 9 of kBody1040 becomes 81, and two wilds beside 0x1
  // pay 60 x 81 = 4860 per coin.
  uint32_t factor = wilds == 1 ? b.multiplier : b.multiplier * b.multiplier;
  // Two places are enough, because lines with no wild and with three wilds have already returned.
  int wildReels[2];
  int n = 0;
  for (int reel = 0; reel < 3; ++reel)
    if (line[reel] == b.wild) wildReels[n++] = reel;
  // Every reading of the wilds as one of the model's symbols.
  for (uint32_t first = b.symbols; first; first &= first - 1) {
    // Isolates the lowest set bit, which the loop step then clears, so the loop visits each symbol
    // of the mask once. For 0x3F it gives 0x1, 0x2, 0x4 and so on up to 0x20.
    uint32_t a = first & (~first + 1);
    Line reading = line;
    reading[wildReels[0]] = a;
    if (wilds == 1) {
      best = std::max(best, classicBasePay(b, reading, countAllowed));
      continue;
    }
    // The second wild is read independently of the first, so two wilds may stand for different
    // symbols, for instance to complete a mixed set.
    for (uint32_t second = b.symbols; second; second &= second - 1) {
      reading[wildReels[1]] = second & (~second + 1);
      best = std::max(best, classicBasePay(b, reading, countAllowed));
    }
  }
  // The floor is compared after the multiplication. On 1028 two wilds and a blank have no paying
  // reading, so the wildOnly pay of 5 applies as it stands, not times four.
  uint32_t pay = std::max(best * factor, static_cast<uint32_t>(b.wildOnly[wilds - 1]));
  return Win{pay * coins, false};
}

// Multi-line models: coin k opens line k; line pays are credits; a top
// combination pays the top award of its line.
template <class LinePay>
Win multiLinePay(const Window& w, uint32_t coins, const Pay& topByLine, LinePay linePay) {
  Win total;
  // One coin opens one line, so the coin count is also the number of lines. The cap matches the
  // nine entries of kPayLines.
  uint32_t lines = std::min<uint32_t>(coins, 9);
  for (uint32_t i = 0; i < lines; ++i) {
    Win win = linePay(payLine(w, static_cast<int>(i)));
    if (win.topAward) {
      win.credits = topByLine.at(i + 1);
      total.topAward = true;
    }
    total.lineCredits[i] = win.credits;
    total.credits += win.credits;
  }
  return total;
}

// ===========================================================================
// Models 1001, 1002, 1003, 1024, 1025, 9001 (and the classes running their
// code): a moving 0x10 and a substituting wild 0x20.

constexpr std::array<Move, 1> kTenFromBelow = {{{kRowBelow, 0x10, 0x10}}};
// from and to are equal because the symbol does not change; it only counts as standing on the
// line. The row above is the stop before the line.
constexpr std::array<Move, 1> kTenFromAbove = {{{kRowAbove, 0x10, 0x10}}};

// The set 0x30 counts the moving 0x10 and the wild 0x20 together, so one of each on a line pays 5.
// mixedSet decides whether 0x10 may join the mixed pay: 0x10, 0x2, 0x4 pays 5 per coin with 0x3E,
// but with 0x0E it falls through to the single-symbol pay of 2.
constexpr std::array<Rule, 9> movingTenRules(Pay top, Pay sevens, uint32_t mixedSet) {
  return {{
      topAward(0x20, top),
      three(0x1, sevens),
      three(0x8, x(40)),
      three(0x10, x(25)),
      three(0x4, x(20)),
      three(0x2, x(10)),
      three(mixedSet, x(5)),
      atLeast(2, 0x30, x(5)),
      atLeast(1, 0x30, x(2)),
  }};
}

constexpr auto kRules1001 = movingTenRules(byCoins(2000, 5000), byCoins(200, 500), 0x3E);
constexpr auto kRules1002 = movingTenRules(byCoins(500, 1000, 10000), byCoins(200, 400, 1000), 0x3E);
constexpr auto kRules1003 = movingTenRules(byCoins(12000), x(200), 0x3E);
constexpr auto kRules1024 = movingTenRules(byCoins(2000, 5000), byCoins(200, 500), 0x0E);
constexpr auto kRules1025 = movingTenRules(byCoins(500, 1000, 10000), byCoins(200, 400, 1000), 0x0E);
constexpr auto kRules9001 = movingTenRules(byCoins(1000, 2000, 3000, 4000, 12000), x(200), 0x1E);

// The moves have to come before the rules, since a 0x10 below the line counts for them. With three
// blanks on the line and 0x10 below reel 1, the line becomes 0x10, blank, blank and pays 2 per
// coin, with 1 recorded as that reel's move.
Win pays1001(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromBelow, [c](const Line& l) { return firstMatch(kRules1001, 0x20, l, c); });
}
Win pays1002(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromBelow, [c](const Line& l) { return firstMatch(kRules1002, 0x20, l, c); });
}
Win pays1003(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromBelow, [c](const Line& l) { return firstMatch(kRules1003, 0x20, l, c); });
}
Win pays1024(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromAbove, [c](const Line& l) { return firstMatch(kRules1024, 0x20, l, c); });
}
Win pays1025(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromAbove, [c](const Line& l) { return firstMatch(kRules1025, 0x20, l, c); });
}
Win pays9001(const Window& w, uint32_t c) {
  return payAfterMoves(w, kTenFromBelow, [c](const Line& l) { return firstMatch(kRules9001, 0x20, l, c); });
}

// ===========================================================================
// Models 1005, 1006, 1015, 1022, 1023: kinds counted with a doubling wild.

constexpr std::array<Move, 6> kMoves1005 = {{
    {kRowBelow, 0x8, 0x2}, {kRowBelow, 0x40, 0x10}, {kRowBelow, 0x200, 0x80},
    {kRowAbove, 0x4, 0x2}, {kRowAbove, 0x20, 0x10}, {kRowAbove, 0x100, 0x80},
}};
// Here a moved symbol keeps its own bit, while kMoves1005 turns it into the plain form. Both work
// because a kind's mask holds its three forms: 0xE covers 0x2, 0x4 and 0x8.
constexpr std::array<Move, 6> kMoves1015 = {{
    {kRowBelow, 0x4, 0x4}, {kRowBelow, 0x20, 0x20}, {kRowBelow, 0x100, 0x100},
    {kRowAbove, 0x8, 0x8}, {kRowAbove, 0x40, 0x40}, {kRowAbove, 0x200, 0x200},
}};
// Each kind has two forms here, such as 0x2 and 0x4 in the mask 0x6, and only the second one
// moves, from the row below.
constexpr std::array<Move, 3> kMoves1022 = {{
    {kRowBelow, 0x4, 0x4}, {kRowBelow, 0x10, 0x10}, {kRowBelow, 0x40, 0x40},
}};

// Rows of the kind-count pay scheme for kinds A, B, C, count symbol D and E.
struct KindScheme {
  CountRow twoWilds[5];
  CountRow oneWild[7];
  CountRow noWild[8];
};

// Each wild doubles, so kind b pays 25 for three, 50 for two with a wild and 100 for one with two
// wilds. The mixed row for kinds is absent with two wilds because the one symbol left always
// belongs to a single kind. Rows stay in falling pay order for wildCountPay.
constexpr KindScheme kindScheme(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  uint32_t kinds = a | b | c;
  return KindScheme{
      {{e, 1, 320}, {c, 1, 160}, {b, 1, 100}, {d, 1, 40}, {a, 1, 40}},
      {{e, 2, 160}, {c, 2, 80}, {b, 2, 50}, {d, 2, 20}, {a, 2, 20}, {kinds, 2, 10}, {d, 1, 10}},
      {{e, 3, 80}, {c, 3, 40}, {b, 3, 25}, {d, 3, 10}, {a, 3, 10}, {kinds, 3, 5}, {d, 2, 5}, {d, 1, 2}},
  };
}

constexpr KindScheme kScheme1005 = kindScheme(0xE, 0x70, 0x380, 0x800, 0x1);
constexpr KindScheme kScheme1015 = kindScheme(0xE, 0x70, 0x380, 0x400, 0x1);
constexpr KindScheme kScheme1022 = kindScheme(0x6, 0x18, 0x60, 0x80, 0x1);

constexpr WildCountTable kindTable(const KindScheme& s, uint32_t wild, Pay top) {
  // Stores pointers into the scheme, so the scheme must be a static object and not a temporary.
  // The rows are listed by wild count, the reverse of their order in KindScheme, and 8, 7 and 5
  // repeat its array lengths.
  return WildCountTable{wild, top, {s.noWild, s.oneWild, s.twoWilds}, {8, 7, 5}};
}

constexpr WildCountTable kTable1005 = kindTable(kScheme1005, 0x400, byCoins(800, 1600));
// 1005 and 1006 share one scheme and differ in the top award alone, so a change to kScheme1005
// alters both models and the re-skin 8101.
constexpr WildCountTable kTable1006 = kindTable(kScheme1005, 0x400, byCoins(800, 1600, 2500));
constexpr WildCountTable kTable1015 = kindTable(kScheme1015, 0x800, byCoins(800, 1600, 2400, 3200, 5000));
constexpr WildCountTable kTable1022 = kindTable(kScheme1022, 0x100, byCoins(800, 1600));
constexpr WildCountTable kTable1023 = kindTable(kScheme1022, 0x100, byCoins(800, 1600, 2500));

Win pays1005(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1005, [c](const Line& l) { return wildCountPay(kTable1005, l, c); });
}
Win pays1006(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1005, [c](const Line& l) { return wildCountPay(kTable1006, l, c); });
}
Win pays1015(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1015, [c](const Line& l) { return wildCountPay(kTable1015, l, c); });
}
Win pays1022(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1022, [c](const Line& l) { return wildCountPay(kTable1022, l, c); });
}
Win pays1023(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1022, [c](const Line& l) { return wildCountPay(kTable1023, l, c); });
}

// ===========================================================================
// Models 1013, 1016, 1043: wild-count tables without moves.

constexpr CountRow k1013None[] = {{0x1, 3, 200}, {0x2, 3, 100}, {0x8, 3, 40}, {0xB, 3, 20},
                                  {0x4, 3, 10},  {0xC, 3, 5},   {0xF, 3, 2}};
constexpr CountRow k1013One[] = {{0x1, 2, 400}, {0x2, 2, 200}, {0x8, 2, 80}, {0xB, 2, 40},
                                 {0x4, 2, 20},  {0xC, 2, 10},  {0xF, 2, 4}};
// Doubles the one-wild pays. The sets of several symbols drop out, because a single remaining
// symbol is already covered by a row of its own or pays nothing.
constexpr CountRow k1013Two[] = {{0x1, 1, 800}, {0x2, 1, 400}, {0x8, 1, 160}, {0x4, 1, 40}};
constexpr WildCountTable kTable1013 = {0x10, byCoins(1000, 2500, 4000), {k1013None, k1013One, k1013Two}, {7, 7, 4}};

constexpr CountRow k1016None[] = {{0x2, 3, 60},  {0x20, 3, 50}, {0x22, 3, 40}, {0x10, 3, 30}, {0x8, 3, 20},
                                  {0x40, 3, 10}, {0x4, 3, 10},  {0x3C, 3, 5},  {0x40, 2, 5},  {0x40, 1, 2}};
// Each wild multiplies by five: three 0x2 pay 60, two with one wild 300 and one with two wilds
// 1500. The table holds the products, so a changed base pay has to be changed in all three arrays.
constexpr CountRow k1016One[] = {{0x2, 2, 300}, {0x20, 2, 250}, {0x22, 2, 200}, {0x10, 2, 150}, {0x8, 2, 100},
                                 {0x4, 2, 50},  {0x40, 2, 50},  {0x3C, 2, 25},  {0x40, 1, 25}};
constexpr CountRow k1016Two[] = {{0x2, 1, 1500}, {0x20, 1, 1250}, {0x10, 1, 750}, {0x8, 1, 500},
                                 {0x4, 1, 250},  {0x40, 1, 250},  {kBlank, 1, 25}};
constexpr WildCountTable kTable1016 = {
    0x1, byCoins(2000, 4000, 6000, 8000, 20000), {k1016None, k1016One, k1016Two}, {10, 9, 7}};

constexpr CountRow k1043None[] = {{0x1, 3, 60}, {0x8, 3, 30}, {0x4, 3, 20}, {0x2, 3, 10},
                                  {0x10, 3, 10}, {0xE, 3, 5}, {0x10, 2, 5}, {0x10, 1, 2}};
// Each wild multiplies by four. One 0x10 beside a wild counts as two of them, so it pays 5 x 4 =
// 20 and not 2 x 4.
constexpr CountRow k1043One[] = {{0x1, 2, 240}, {0x8, 2, 120}, {0x4, 2, 80}, {0x2, 2, 40},
                                 {0x10, 2, 40}, {0xE, 2, 20},  {0x10, 1, 20}};
constexpr CountRow k1043Two[] = {{0x1, 1, 960}, {0x8, 1, 480}, {0x4, 1, 320}, {0x2, 1, 160}, {0x10, 1, 160}};
// The top pay is 0 here because multiLinePay puts in the amount of the line. The row still has to
// report a top award, which wildCountPay does for three wilds.
constexpr WildCountTable kTable1043 = {0x20, x(0), {k1043None, k1043One, k1043Two}, {8, 7, 5}};

Win pays1013(const Window& w, uint32_t c) { return wildCountPay(kTable1013, stopLine(w), c); }
Win pays1016(const Window& w, uint32_t c) { return wildCountPay(kTable1016, stopLine(w), c); }
Win pays1043(const Window& w, uint32_t c) {
  // Each line is scored at one coin, since further coins open lines and do not raise the pay of a
  // line. Coins beyond three add nothing.
  return multiLinePay(w, std::min<uint32_t>(c, 3), byCoins(1000, 2000, 5000),
                      [](const Line& l) { return wildCountPay(kTable1043, l, 1); });
}

// ===========================================================================
// Models 1004, 1011, 1009, 1010, 1019, 1020, 8104, 1044: rule lists.

// Sevens 0x2, 0x4, 0x1 and bars 0x8, 0x10, 0x20 (models 1004, 1011, 1021,
// 1032, 1045): the sevens in order, then threes of a kind and of a set, in
// falling pay order. The models differ in the sevens-in-order rule and the
// pays above the mixed bars.
struct SevensAndBarsPays {
  Pay threeTwos;
  int32_t threeFours;
  int32_t threeOnes;
  int32_t anySevens;
  int32_t barsInOrder;
  int32_t threeTwenties;
  int32_t threeTens;
};

// The rule with 0xA, 0x14, 0x21 accepts the seven or the bar of each reel's colour: 0x2, 0x10, 0x1
// pays 20. It stands after the pure orders, which such a line would also meet, so that those keep
// their higher pays.
constexpr std::array<Rule, 10> sevensAndBars(Rule sevensInOrder, const SevensAndBarsPays& p) {
  return {{
      sevensInOrder,
      three(0x2, p.threeTwos),
      three(0x4, x(p.threeFours)),
      three(0x1, x(p.threeOnes)),
      three(0x7, x(p.anySevens)),
      reels(0x8, 0x10, 0x20, x(p.barsInOrder)),
      three(0x20, x(p.threeTwenties)),
      three(0x10, x(p.threeTens)),
      reels(0xA, 0x14, 0x21, x(20)),
      three(0x8, x(10)),
  }};
}

// A bar with the seven of its colour, on every reel.
constexpr std::array<Rule, 3> kColourPairs = {{three(0xA, x(2)), three(0x14, x(2)), three(0x21, x(2))}};
constexpr std::array<Rule, 1> kAnyBars = {{three(0x38, x(5))}};
constexpr std::array<Rule, 1> kThreeBlanks = {{three(kBlank, x(1))}};

constexpr SevensAndBarsPays kPays1004 = {x(200), 150, 100, 50, 50, 40, 25};

// With the wild 0x40, two wilds and 0x1 on reel 3 complete the order 0x2, 0x4, 0x1 and pay 239,
// well above the 5 for two wilds. The wild pays of 5 and 2 are therefore placed among the low
// pays, in falling order, and not next to the top award.
constexpr auto kRules1004 = join(std::array<Rule, 1>{{topAward(0x40, x(5000))}},
                                 sevensAndBars(reels(0x2, 0x4, 0x1, x(239)), kPays1004), kAnyBars,
                                 std::array<Rule, 1>{{atLeast(2, 0x40, x(5))}}, kColourPairs,
                                 std::array<Rule, 2>{{atLeast(1, 0x40, x(2)), three(kBlank, x(1), false)}});

// There are two wilds, 0x40 and 0x80. Three of the same one are a top award, and the rule for 0xC0
// catches a mixture of both. It has to follow the two top rules, because three equal wilds would
// meet it too.
constexpr auto kRules1011 = join(std::array<Rule, 3>{{topAward(0x40, byCoins(500, 5000)),
                                                      topAward(0x80, byCoins(500, 5000)), three(0xC0, x(400), false)}},
                                 sevensAndBars(reels(0x2, 0x4, 0x1, x(300)), kPays1004),
                                 std::array<Rule, 2>{{atLeast(2, 0xC0, x(5)), three(0x38, x(5))}}, kColourPairs,
                                 std::array<Rule, 1>{{atLeast(1, 0xC0, x(2))}});

// The set 0x50 joins the wild 0x40 with 0x10, so the two count together: a wild, a 0x10 and a
// blank pay 5 per coin. 0x10 is read on the line alone, as these models have no moves.
constexpr std::array<Rule, 10> countTenRules(Pay top, Pay sevens) {
  return {{
      topAward(0x40, top),
      three(0x1, sevens),
      three(0x20, x(100)),
      three(0x8, x(40)),
      three(0x4, x(20)),
      three(0x50, x(10)),
      three(0x2, x(10)),
      three(0xE, x(5)),
      atLeast(2, 0x50, x(5)),
      atLeast(1, 0x50, x(2)),
  }};
}
constexpr auto kRules1009 = countTenRules(byCoins(1000, 5000), byCoins(200, 500));
constexpr auto kRules1010 = countTenRules(byCoins(1000, 2000, 10000), byCoins(200, 400, 1000));

// 1019, 1020 and 8104: 0x40-0x400 are look-alikes of 0x1-0x10; 0x10 and
// 0x400 are the wild.
constexpr std::array<Rule, 8> lookAlikeRules(Pay top) {
  // Each mask pairs a symbol with its look-alike six bits higher, such as 0x41 for 0x1 and 0x40.
  // The mixed set 0x38E is 0xE with the matching 0x380. A symbol left out of its pair would look
  // the same to the player but pay differently.
  return {{
      topAward(0x410, top),
      three(0x41, x(100)),
      three(0x208, x(50)),
      three(0x104, x(20)),
      three(0x82, x(10)),
      three(0x38E, x(5)),
      atLeast(2, 0x410, x(5)),
      atLeast(1, 0x410, x(2)),
  }};
}
constexpr auto kRules1019 = lookAlikeRules(byCoins(500, 1600));
constexpr auto kRules1020 = lookAlikeRules(byCoins(500, 1000, 2500));

constexpr std::array<Rule, 9> kRules1044 = {{
    topAward(0x20, x(0)),
    three(0x1, x(200)),
    three(0x8, x(80)),
    three(0x4, x(40)),
    three(0x2, x(10)),
    three(0x10, x(10)),
    three(0xE, x(5)),
    atLeast(2, 0x30, x(5)),
    atLeast(1, 0x30, x(2)),
}};

Win pays1004(const Window& w, uint32_t c) { return firstMatch(kRules1004, 0x40, stopLine(w), c); }
Win pays1011(const Window& w, uint32_t c) { return firstMatch(kRules1011, 0xC0, stopLine(w), c); }
Win pays1009(const Window& w, uint32_t c) { return firstMatch(kRules1009, 0x40, stopLine(w), c); }
Win pays1010(const Window& w, uint32_t c) { return firstMatch(kRules1010, 0x40, stopLine(w), c); }
Win pays1019(const Window& w, uint32_t c) { return firstMatch(kRules1019, 0x410, stopLine(w), c); }
Win pays1020(const Window& w, uint32_t c) { return firstMatch(kRules1020, 0x410, stopLine(w), c); }
Win pays1044(const Window& w, uint32_t c) {
  return multiLinePay(w, std::min<uint32_t>(c, 3), byCoins(1000, 2000, 10000),
                      [](const Line& l) { return firstMatch(kRules1044, 0x20, l, 1); });
}

// ===========================================================================
// Models 1017 and 1018: two families, arrows and an ordered top award.

constexpr std::array<Move, 12> kMoves1017 = {{
    {kRowBelow, 0x40, 0x10},  {kRowBelow, 0x200, 0x80}, {kRowBelow, 0x1000, 0x400},
    {kRowAbove, 0x20, 0x10},  {kRowAbove, 0x100, 0x80}, {kRowAbove, 0x800, 0x400},
    {kStopRow, 0x20, 0x10},   {kStopRow, 0x40, 0x10},   {kStopRow, 0x100, 0x80},
    {kStopRow, 0x200, 0x80},  {kStopRow, 0x800, 0x400}, {kStopRow, 0x1000, 0x400},
}};

// The rules name 0x10, 0x80 and 0x400 but not their arrow forms, because kMoves1017 has already
// turned these into the plain symbols. The top award is bound to the reels: 0x4, 0x8, 0x2 in
// another order gets only the 80 of the set 0xE.
constexpr std::array<Rule, 15> familyRules(Pay top, Pay threeFours) {
  return {{
      topInOrder(0x4, 0x8, 0x2, top),
      three(0x4, threeFours),
      three(0x8, x(200)),
      three(0x2, x(150)),
      three(0xE, x(80)),
      reels(0x10, 0x80, 0x400, x(50)),
      three(0x400, x(40)),
      three(0x80, x(25)),
      reels(0x14, 0x88, 0x402, x(20)),
      three(0x10, x(10)),
      three(0x490, x(5)),
      three(0x14, x(2)),
      three(0x88, x(2)),
      three(0x402, x(2)),
      three(0x49E, x(1)),
  }};
}
constexpr auto kRules1017 = familyRules(byCoins(500, 5000), x(250));
constexpr auto kRules1018 = familyRules(byCoins(500, 1000, 10000), byCoins(250, 500, 1000));

// Neighbouring arrows are tried before the stop row in kMoves1017, so an arrow moving in wins over
// one standing on the line. The wild argument is 0, which makes the substitution flags in these
// rules have no effect.
Win pays1017(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1017, [c](const Line& l) { return firstMatch(kRules1017, 0, l, c); });
}
Win pays1018(const Window& w, uint32_t c) {
  return payAfterMoves(w, kMoves1017, [c](const Line& l) { return firstMatch(kRules1018, 0, l, c); });
}

// ===========================================================================
// Models 1021 (and 8105): colour sequences; each wild stands for the best
// high or low symbol and doubles.

constexpr auto kBase1021 = join(sevensAndBars(reels(0x2, 0x4, 0x1, x(300)), {x(120), 100, 80, 40, 40, 30, 20}),
                                kAnyBars, kColourPairs, kThreeBlanks);

// Scores at one coin and without a wild, because pays1021 reads the wilds itself and multiplies by
// the wild factor and the coins afterwards.
uint32_t base1021(const Line& line) { return firstMatch(kBase1021, 0, line, 1).credits; }

Win pays1021(const Window& w, uint32_t c) {
  Line line = stopLine(w);
  int wilds = countIn(line, 0x40);
  if (wilds == 3) return Win{byCoins(1000, 2000, 10000).at(c), true};
  if (wilds == 0) return Win{base1021(line) * c, false};
  // Two wilds and a blank have a fixed pay and leave before the readings, which would find nothing
  // for a line with a blank and end at 2.
  if (wilds == 2 && countIn(line, kBlank) == 1) return Win{5 * c, false};
  uint32_t best = 0;
  for (uint32_t a = 1; a <= 0x20; a <<= 1) {
    for (uint32_t b = 1; b <= 0x20; b <<= 1) {
      Line reading = line;
      uint32_t next = a;
      // The first wild found takes a and the next one takes b. With a single wild b is not used,
      // so the inner loop stops after one pass.
      for (uint32_t& s : reading) {
        if (s != 0x40) continue;
        s = next;
        next = b;
      }
      best = std::max(best, base1021(reading));
      if (wilds == 1) break;
    }
  }
  // A wild in a line without a paying reading still gives 2. Otherwise each wild doubles: 0x40,
  // 0x4, 0x1 reads as 0x2, 0x4, 0x1 for 300 and pays 600 per coin.
  uint32_t pay = best == 0 ? 2 : best * (wilds == 1 ? 2 : 4);
  return Win{pay * c, false};
}

// ===========================================================================
// Models 1032 and 1045: colour-ordered sevens and bars.

constexpr std::array<Rule, 15> colourRules(Pay top, Pay threeTwos) {
  // The ordered sevens are the top award here, so the order has to be exact. The callers pass no
  // wild, and the four parts add up to the 15 rules of the return type.
  return join(sevensAndBars(topInOrder(0x2, 0x4, 0x1, top), {threeTwos, 200, 150, 80, 50, 40, 25}), kAnyBars,
              kColourPairs, kThreeBlanks);
}
constexpr auto kRules1032 = colourRules(byCoins(2400, 4800, 10000), byCoins(1199, 2400, 5000));
constexpr auto kRules1045 = colourRules(x(0), x(1000));

Win pays1032(const Window& w, uint32_t c) { return firstMatch(kRules1032, 0, stopLine(w), c); }
Win pays1045(const Window& w, uint32_t c) {
  return multiLinePay(w, std::min<uint32_t>(c, 3), byCoins(2400, 4800, 10000),
                      [](const Line& l) { return firstMatch(kRules1045, 0, l, 1); });
}

// ===========================================================================
// Models 1033 and 1034 (and 8108): fixed pays that further coins open.

constexpr std::array<Rule, 8> kRules1033 = {{
    Rule{Match::Reels, {0x10, 0x10, 0x10}, 0, false, byCoins(0, 1000), true},
    three(0x1, byCoins(0, 100)),
    three(0x11, byCoins(0, 50)),
    three(0x8, byCoins(100)),
    three(0x4, byCoins(50)),
    three(0x2, byCoins(10)),
    three(0xE, byCoins(5)),
    three(kBlank, byCoins(1)),
}};
// A leading 0 means that the first coin does not open the pay: three 0x1 give 0, 150 or 300. The
// single-entry pays are the same for any coin count, so three 0x8 give 60 whether one coin or
// three are played.
constexpr std::array<Rule, 8> kRules1034 = {{
    Rule{Match::Reels, {0x10, 0x10, 0x10}, 0, false, byCoins(0, 500, 1000), true},
    three(0x1, byCoins(0, 150, 300)),
    three(0x11, byCoins(0, 100, 200)),
    three(0x8, byCoins(60)),
    three(0x4, byCoins(40)),
    three(0x2, byCoins(20)),
    three(0xE, byCoins(10)),
    three(kBlank, byCoins(2)),
}};

// The top award stands only at the coin counts that pay it in full.
Win fixedTop(Win win, uint32_t coins, uint32_t topCoins) {
  // Clears the flag and leaves the credits. On 1034 two coins with three 0x10 still pay 500 but
  // are not reported as a top award; on 1033 one coin pays 0.
  if (win.topAward && coins < topCoins) win.topAward = false;
  return win;
}
Win pays1033(const Window& w, uint32_t c) { return fixedTop(firstMatch(kRules1033, 0, stopLine(w), c), c, 2); }
Win pays1034(const Window& w, uint32_t c) { return fixedTop(firstMatch(kRules1034, 0, stopLine(w), c), c, 3); }

// ===========================================================================
// Classic bodies: 1028, 1029, 1037, 1038, 1039, 1040, 1014, 1012 and the
// multi-line 1046, 1047, 1048, 1049, 1050.

constexpr ClassicBody kBody1028 = {0x40, 2, byCoins(1000, 2000, 4000), 0x3F,
                                   {{{0x2, 200}, {0x4, 150}, {0x1, 100}, {0x20, 40}, {0x10, 20}, {0x8, 10}}},
                                   {{{0x7, 50}, {0x38, 5}}}, 0, {}, {2, 5}, 1};
constexpr ClassicBody kBody1029 = {0x20, 2, byCoins(800, 1600), 0x1F,
                                   {{{0x1, 80}, {0x8, 40}, {0x4, 25}, {0x2, 10}}},
                                   {{{0xE, 5}}}, 0x10, {2, 5, 10}, {}, 0};
// The wild multiplies by 10, so two of them beside 0x2 pay 50 x 100 = 5000 per coin. 1037 and 1038
// share the rest and differ in the top award by coins.
constexpr ClassicBody body1037(Pay top) {
  return {0x1, 10, top, 0x3E, {{{0x2, 50}, {0x10, 30}, {0x8, 20}, {0x4, 10}}}, {{{0x1C, 5}}}, 0x20, {2, 5, 10}, {}, 0};
}
constexpr ClassicBody kBody1037 = body1037(byCoins(5000, 10000, 25000));
constexpr ClassicBody kBody1038 = body1037(byCoins(5000, 10000, 15000, 20000, 25000));
// There is no count symbol here; a wild alone pays instead, 2 for one and 10 for two, when no
// reading brings more.
constexpr ClassicBody kBody1039 = {0x10, 3, byCoins(1000, 2500), 0xF,
                                   {{{0x1, 100}, {0x8, 40}, {0x4, 20}, {0x2, 10}}},
                                   {{{0xE, 5}}}, 0, {}, {2, 10}, 0};
constexpr ClassicBody kBody1040 = {0x20, 9, byCoins(5000, 10000, 15000), 0x1F,
                                   {{{0x1, 60}, {0x8, 40}, {0x4, 20}, {0x2, 10}}},
                                   {{{0xE, 5}}}, 0x10, {2, 5, 10}, {}, 0};
constexpr ClassicBody kBody1014 = {0x20, 2, byCoins(800, 1600, 2500), 0x1F,
                                   {{{0x1, 80}, {0x8, 40}, {0x4, 25}, {0x2, 10}}},
                                   {{{0xE, 5}}}, 0x10, {2, 5, 10}, {}, 0};
constexpr ClassicBody kBody1012 = {0x40, 5, byCoins(2000, 5000, 15000), 0x3F,
                                   {{{0x1, 60}, {0x10, 50}, {0x8, 30}, {0x4, 20}, {0x2, 10}}},
                                   {{{0x11, 40}, {0x1E, 5}}}, 0x20, {2, 5, 10}, {0, 25}, 0};
// Unlike kBody1039 a single wild alone pays nothing. The top is 0 because multiLinePay supplies
// the award of the line.
constexpr ClassicBody kBody1050 = {0x10, 3, x(0), 0xF,
                                   {{{0x1, 100}, {0x8, 40}, {0x4, 20}, {0x2, 10}}},
                                   {{{0xE, 5}}}, 0, {}, {0, 10}, 0};
// Gives the same pays as kBody1012, but the wild is the lowest bit and the other symbols sit one
// bit higher, so masks cannot be copied between the two.
constexpr ClassicBody kBody1048 = {0x1, 5, x(0), 0x7E,
                                   {{{0x2, 60}, {0x20, 50}, {0x10, 30}, {0x8, 20}, {0x4, 10}}},
                                   {{{0x22, 40}, {0x3C, 5}}}, 0x40, {2, 5, 10}, {0, 25}, 0};

// The body is a template argument so that each instance is a plain function that fits PayBody and
// can stand in kBodies without carrying data.
template <const ClassicBody& B>
Win classic(const Window& w, uint32_t c) {
  return classicPay(B, stopLine(w), c);
}

template <const ClassicBody& B>
Win classicLines(const Window& w, uint32_t c, const Pay& topByLine, uint32_t lineCount) {
  // Each line is played with one coin, so the body's own top pay does not matter here; topByLine
  // replaces it.
  return multiLinePay(w, std::min(c, lineCount), topByLine, [](const Line& l) { return classicPay(B, l, 1); });
}

Win pays1046(const Window& w, uint32_t c) { return classicLines<kBody1040>(w, c, byCoins(5000, 10000, 15000), 3); }
Win pays1047(const Window& w, uint32_t c) {
  return classicLines<kBody1014>(w, c, byCoins(800, 1600, 2400, 3200, 5000), 5);
}
Win pays1048(const Window& w, uint32_t c) {
  return classicLines<kBody1048>(w, c, byCoins(2000, 4000, 6000, 8000, 10000), 5);
}
Win pays1049(const Window& w, uint32_t c) {
  return classicLines<kBody1039>(w, c, byCoins(1000, 2000, 3000, 4000, 6000), 5);
}
Win pays1050(const Window& w, uint32_t c) {
  return classicLines<kBody1050>(w, c, byCoins(2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 5000), 9);
}

// ===========================================================================
// Models 1035 and 1036: feature symbols on reel 3.

Win featureReelPay(const Window& w, uint32_t c, Pay top, Pay threeOnes) {
  Line line = stopLine(w);
  // The coins are already in these pays, so the callers multiply only by the feature's factor. A
  // zero cell meets none of the tests, which lets payingReels empty a reel.
  auto base = [&](const Line& l) -> uint32_t {
    if (countIn(l, 0x1) == 3) return threeOnes.at(c);
    if (l[0] == l[1] && l[1] == l[2]) {
      if (l[0] == 0x8) return 40 * c;
      if (l[0] == 0x4) return 20 * c;
      if (l[0] == 0x2) return 10 * c;
    }
    if (countIn(l, 0xE) == 3) return 5 * c;
    return 0;
  };
  auto bestReading = [&] {
    uint32_t best = 0;
    // Only reel 3 is replaced, by 0x1, 0x2, 0x4 and 0x8 in turn; reels 1 and 2 stay as they stand.
    for (uint32_t s = 0x1; s <= 0x8; s <<= 1) best = std::max(best, base(Line{line[0], line[1], s}));
    return best;
  };
  switch (line[2]) {
    case 0x10:
      // The top award has to be tested before the doubling, which would treat two 0x1 as an
      // ordinary win and lose the flag. Otherwise 0x8, 0x8, 0x10 reads as three 0x8 and pays 40 x
      // 2 = 80 per coin, and a line without a reading gets 4.
      if (line[0] == 0x1 && line[1] == 0x1) return Win{top.at(c), true};
      return Win{std::max(bestReading() * 2, 4 * c), false};
    case 0x20:
      return Win{std::max(bestReading(), 2 * c), false};
    case 0x40:
      return Win{2 * c, false};
    default:
      return Win{base(line), false};
  }
}

Win pays1035(const Window& w, uint32_t c) { return featureReelPay(w, c, byCoins(500, 1000), x(250)); }
Win pays1036(const Window& w, uint32_t c) {
  return featureReelPay(w, c, byCoins(500, 1000, 2500), byCoins(250, 500, 1000));
}

// ===========================================================================
// Models 1041, 1042, 1008 (and 1007, 8110, 9006): a reel is wild when 0x10
// stands on the line or next to it.

struct WildReelPays {
  Pay top;
  Pay threeWild;
};

Win wildReelPay(const Window& w, uint32_t c, const WildReelPays& p) {
  Line line = stopLine(w);
  // Three 0x10 on the line also make three wild reels, so this test must come first or the line
  // would get the threeWild pay.
  if (countIn(line, 0x10) == 3) return Win{p.top.at(c), true};
  int wildReels = 0;
  bool wild[3];
  for (int reel = 0; reel < 3; ++reel) {
    // One 0x10 anywhere in the three visible rows makes the reel wild. The symbol on the line is
    // then ignored for matching, as the wild fits any set.
    wild[reel] = w.rows[kStopRow][reel] == 0x10 || w.rows[kRowAbove][reel] == 0x10 || w.rows[kRowBelow][reel] == 0x10;
    wildReels += wild[reel];
  }
  // Wild reels stand in but do not multiply: one wild reel beside 0x8, 0x8 pays the plain 50 per
  // coin. Since the sets are tried from the highest pay down, the first full match is the best
  // one.
  auto reelsShowing = [&](uint32_t set) {
    int n = 0;
    for (int reel = 0; reel < 3; ++reel) n += wild[reel] || (line[reel] & set) != 0;
    return n;
  };
  if (wildReels == 3) return Win{p.threeWild.at(c), false};
  if (reelsShowing(0x1) == 3) return Win{100 * c, false};
  if (reelsShowing(0x8) == 3) return Win{50 * c, false};
  if (reelsShowing(0x4) == 3) return Win{20 * c, false};
  if (reelsShowing(0x2) == 3) return Win{10 * c, false};
  // Two wild reels are enough for 5 per coin, even if the third shows a blank.
  if (reelsShowing(0xE) == 3 || wildReels == 2) return Win{5 * c, false};
  if (wildReels == 1) return Win{2 * c, false};
  return Win{};
}

Win pays1041(const Window& w, uint32_t c) {
  return wildReelPay(w, c, {byCoins(1000, 2500, 10000), byCoins(200, 500, 1000)});
}
Win pays1042(const Window& w, uint32_t c) { return wildReelPay(w, c, {x(1000), x(200)}); }
Win pays1008(const Window& w, uint32_t c) {
  return wildReelPay(w, c, {byCoins(500, 1000, 1500, 2000, 5000), x(200)});
}

// ===========================================================================
// Models 1031 and 9004: colour tables that the coins open, fixed pays.

uint32_t colourOne(const Line& l) {
  if (countIn(l, 0x2) == 3) return 100;
  if (countIn(l, 0x8) == 3) return 10;
  int twos = countIn(l, 0x2);
  if (twos == 2) return 5;
  if (twos == 1 && countIn(l, 0x8) == 2) return 3;
  if (twos == 1) return 2;
  if (countIn(l, kBlank) == 3) return 2;
  return 0;
}

uint32_t colourTwo(const Line& l) {
  int fours = countIn(l, 0x4);
  if (fours == 3) return 500;
  // Three 0x4 have returned above, so this catches mixtures of 0x2 and 0x4 and leaves three 0x2 to
  // colourOne.
  if (countIn(l, 0x6) == 3 && fours > 0 && countIn(l, 0x2) > 0) return 50;
  if (countIn(l, 0x10) == 3) return 20;
  if (fours == 2) return 8;
  // Asks for at least one 0x10, so three 0x8 are left to colourOne. Two 0x4 have already returned
  // 8, so with the set 0x14 this means one 0x4 and two 0x10.
  bool tens = countIn(l, 0x10) > 0;
  if (tens && (countIn(l, 0x14) == 3 || countIn(l, 0x18) == 3)) return 5;
  if (fours == 1 && countIn(l, 0x2) >= 1) return 5;
  if (fours == 1) return 4;
  return 0;
}

uint32_t colourThree(const Line& l) {
  int ones = countIn(l, 0x1);
  if (ones == 3) return 1000;
  if (countIn(l, 0x7) == 3) return 50;
  if (l[0] == 0x8 && l[1] == 0x10 && l[2] == 0x20) return 50;
  if (countIn(l, 0x20) == 3) return 40;
  // Accepts either symbol of a colour on its own reel, in the fixed order of the reels. The pure
  // order of bars has returned 50 just before.
  if ((l[0] & 0xA) && (l[1] & 0x14) && (l[2] & 0x21)) return 20;
  if (ones == 2) return 12;
  if (ones >= 1 && countIn(l, 0x21) == 3) return 8;
  if (ones == 1) return 6;
  // Mixed bars count here only with a 0x20 among them.
  if (countIn(l, 0x38) == 3 && countIn(l, 0x20) > 0) return 5;
  return 0;
}

Win pays1031(const Window& w, uint32_t c) {
  Line line = stopLine(w);
  // This sequence is settled before the tables: it pays 10000 from three coins on and gives an
  // empty win below that, without looking at colourOne.
  if (line[0] == 0x2 && line[1] == 0x4 && line[2] == 0x1) return c >= 3 ? Win{10000, true} : Win{};
  uint32_t pay = colourOne(line);
  // A further coin opens another table, and the highest pay counts, not the sum. For 0x2, 0x2, 0x4
  // one coin pays 5; with two coins colourTwo gives 50.
  if (c >= 2) pay = std::max(pay, colourTwo(line));
  if (c >= 3) pay = std::max(pay, colourThree(line));
  return Win{pay, false};
}

Win pays1012(const Window& w, uint32_t c) { return classic<kBody1012>(w, c); }

struct BodyEntry {
  uint32_t id;
  PayBody body;
};

// Re-skins and sister models point at the body of another model, so changing a body changes each
// id that names it: pays1041 serves 1007 and 1041. The ids have to agree with the list in
// groupOneModels.cpp.
constexpr BodyEntry kBodies[] = {
    {1001, pays1001},
    {1002, pays1002},
    {1003, pays1003},
    {1004, pays1004},
    {1005, pays1005},
    {1006, pays1006},
    {1007, pays1041},
    {1008, pays1008},
    {1009, pays1009},
    {1010, pays1010},
    {1011, pays1011},
    {1012, pays1012},
    {1013, pays1013},
    {1014, classic<kBody1014>},
    {1015, pays1015},
    {1016, pays1016},
    {1017, pays1017},
    {1018, pays1018},
    {1019, pays1019},
    {1020, pays1020},
    {1021, pays1021},
    {1022, pays1022},
    {1023, pays1023},
    {1024, pays1024},
    {1025, pays1025},
    {1026, pays1001},
    {1027, pays1002},
    {1028, classic<kBody1028>},
    {1029, classic<kBody1029>},
    {1030, classic<kBody1014>},
    {1031, pays1031},
    {1032, pays1032},
    {1033, pays1033},
    {1034, pays1034},
    {1035, pays1035},
    {1036, pays1036},
    {1037, classic<kBody1037>},
    {1038, classic<kBody1038>},
    {1039, classic<kBody1039>},
    {1040, classic<kBody1040>},
    {1041, pays1041},
    {1042, pays1042},
    {1043, pays1043},
    {1044, pays1044},
    {1045, pays1045},
    {1046, pays1046},
    {1047, pays1047},
    {1048, pays1048},
    {1049, pays1049},
    {1050, pays1050},
    {8101, pays1006},
    {8102, classic<kBody1014>},
    {8103, pays1048},
    {8104, pays1020},
    {8105, pays1021},
    {8106, pays1022},
    {8107, pays1025},
    {8108, pays1034},
    {8109, pays1050},
    {8110, pays1008},
    {9001, pays9001},
    {9002, pays1012},
    {9003, pays1047},
    {9004, pays1031},
    {9005, classic<kBody1039>},
    {9006, pays1042},
};

}  // namespace

// Gives a mask with bit r for reel r, or 0 when nothing was paid. With a line number only that
// line's credits count, so reels that serve other lines do not enter. On 1001 a lone 0x10 on the
// first reel pays 2 without the other two, so that reel is sufficient alone.
uint8_t payingReels(PayBody body, const Window& window, uint32_t coins, int line) {
  auto paid = [line](const Win& win) { return line == kWholeWin ? win.credits : win.lineCredits[line]; };
  uint32_t full = paid(body(window, coins));
  if (full == 0) return 0;
  // A set of reels passes when it still earns the full pay by itself. All three rows of a dropped
  // reel are emptied, because moves and wild reels also read the symbols next to the line.
  return reelsOfSmallestPayingSets(3, [&](uint32_t kept) {
    Window emptied = window;
    for (int reel = 0; reel < 3; ++reel)
      if (!(kept & (1u << reel)))
        for (auto& row : emptied.rows) row[reel] = 0;
    return paid(body(emptied, coins)) >= full;
  });
}

// Returns null for an id that is not listed.
PayBody payBodyFor(uint32_t modelId) {
  for (const BodyEntry& e : kBodies)
    if (e.id == modelId) return e.body;
  return nullptr;
}

}  // namespace reelhostNS::groupOne
