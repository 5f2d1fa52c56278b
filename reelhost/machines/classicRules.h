#pragma once
// Pay rules of the classic reel models of groups 2, 3 and 6 as data, and the
// engine that runs them. A model's rules are ordered lists of reel masks,
// symbol counts, coin ranges and pays; the engine is a pure function of the
// visible symbols, the bet and the spin record's random values, so the same
// tables serve evaluate, the exact return enumeration and the reel designer
// (and, later, the client's scripts).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "SlotsMachine.h"

namespace reelhostNS::classic {

constexpr uint32_t kAny = 0xFFFFFFFF;
constexpr uint32_t kBlank = 0x10000000;
constexpr uint32_t kNoBlank = 0xEFFFFFFF;
// A pay amount that stands for the progressive jackpot.
constexpr int32_t kJackpot = -1;
// The positions of a line: one per reel, up to four reels.
constexpr int kPositions = 4;
constexpr int kRandoms = 20;

// ---------------------------------------------------------------------------
// Random ladders: r = randoms[random] mod modulus picks the first step whose
// bound exceeds r. A ladder of thresholds is a ladder whose values are the
// number of thresholds at or below r.

struct LadderStep {
  uint32_t bound;
  int32_t value;
  int32_t add = 0;  // bonus ladders: base x value + add
};

struct Ladder {
  uint8_t random;
  uint32_t modulus;
  const LadderStep* steps;
  uint8_t count;
};

template <std::size_t N>
constexpr std::array<LadderStep, N + 1> thresholdSteps(uint32_t modulus, const uint32_t (&thresholds)[N]) {
  std::array<LadderStep, N + 1> steps{};
  for (size_t i = 0; i < N; ++i) steps[i] = {thresholds[i], static_cast<int32_t>(i)};
  steps[N] = {modulus, static_cast<int32_t>(N)};
  return steps;
}

template <std::size_t N>
constexpr Ladder ladderOf(uint8_t random, uint32_t modulus, const std::array<LadderStep, N>& steps) {
  return Ladder{random, modulus, steps.data(), static_cast<uint8_t>(N)};
}

// The prize wheel: segment i = randoms[randomA] mod the segment count, and a
// second segment j = (i + 2 x (randoms[randomB] mod 10) + 2) mod the count.
struct Wheel {
  uint8_t randomA;
  uint8_t randomB;
  std::array<int32_t, 22> segments;
};

// ---------------------------------------------------------------------------
// Symbol counts: each counted position whose symbol meets `ones` adds 1, meets
// `twos` adds 2, meets `threes` adds 3. n(m) is {m}.

enum class Compare : uint8_t { none, equal, atLeast };

struct CountTest {
  uint32_t ones = 0;
  uint32_t twos = 0;
  uint32_t threes = 0;
  Compare compare = Compare::none;
  int8_t value = 0;
};

constexpr CountTest countIs(uint32_t mask, int n) { return CountTest{mask, 0, 0, Compare::equal, static_cast<int8_t>(n)}; }
constexpr CountTest countAtLeast(uint32_t mask, int n) {
  return CountTest{mask, 0, 0, Compare::atLeast, static_cast<int8_t>(n)};
}
constexpr CountTest scoreIs(uint32_t ones, uint32_t twos, uint32_t threes, int n) {
  return CountTest{ones, twos, threes, Compare::equal, static_cast<int8_t>(n)};
}

// ---------------------------------------------------------------------------
// Pays. c is the coins of the bet (the lines played on the multi-line models,
// the coin's rate group on model 6001), c' = c - c / max bet.

enum class PayKind : uint8_t {
  fixed,           // amounts[0]
  perCoin,         // amounts[0] x c
  perCoinPrime,    // amounts[0] x c'
  perCoinLessOne,  // amounts[0] x (c - 1)
  byCoins,         // amounts[c - 1]; nothing beyond the table
  prize,           // the ladder's value
  prizePerCoin,    // the ladder's value x c
  bonus,           // base ladder value, changed by the second ladder: base x value + add
  wheel,           // two segments of the wheel
};

struct Pay {
  PayKind kind = PayKind::fixed;
  std::array<int32_t, 5> amounts = {};
  bool timesW = false;
  const Ladder* ladder = nullptr;
  const Ladder* ladder2 = nullptr;
  const Wheel* wheel = nullptr;
};

constexpr Pay fixed(int32_t k) { return Pay{PayKind::fixed, {k}}; }
constexpr Pay perCoin(int32_t k) { return Pay{PayKind::perCoin, {k}}; }
constexpr Pay perCoinPrime(int32_t k) { return Pay{PayKind::perCoinPrime, {k}}; }
constexpr Pay perCoinLessOne(int32_t k) { return Pay{PayKind::perCoinLessOne, {k}}; }
template <class... T>
constexpr Pay byCoins(T... amounts) {
  return Pay{PayKind::byCoins, {static_cast<int32_t>(amounts)...}};
}
constexpr Pay timesW(Pay p) {
  p.timesW = true;
  return p;
}
constexpr Pay prize(const Ladder& ladder) { return Pay{PayKind::prize, {}, false, &ladder}; }
constexpr Pay prizePerCoin(const Ladder& ladder) { return Pay{PayKind::prizePerCoin, {}, false, &ladder}; }
constexpr Pay bonus(const Ladder& base, const Ladder& change) { return Pay{PayKind::bonus, {}, false, &base, &change}; }
constexpr Pay wheelPrize(const Wheel& wheel) { return Pay{PayKind::wheel, {}, false, nullptr, nullptr, &wheel}; }

// ---------------------------------------------------------------------------
// Rules

struct Rule {
  std::array<uint32_t, kPositions> masks = {kAny, kAny, kAny, kAny};
  std::array<CountTest, 2> tests = {};
  Pay pay = {};
  bool top = false;
  uint8_t coinsFrom = 0;  // the rule exists only at these coin counts (0: every count)
  uint8_t coinsTo = 0;
  uint8_t lines = 0;      // bit k: the rule exists on line k + 1 (0: every line)
  const Ladder* step = nullptr;  // sets the step (freeSpinsWon) from a ladder
  uint8_t freeSpins = 0;         // free spins the rule starts
};

// Builders for the notation of the rule lists.
constexpr Rule reels(uint32_t a, uint32_t b, uint32_t c, Pay pay) { return Rule{{a, b, c, kAny}, {}, pay}; }
constexpr Rule reels4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Pay pay) { return Rule{{a, b, c, d}, {}, pay}; }
constexpr Rule three(uint32_t m, Pay pay) { return reels(m, m, m, pay); }
constexpr Rule counted(CountTest t, Pay pay) { return Rule{{kAny, kAny, kAny, kAny}, {t, {}}, pay}; }
constexpr Rule counted(CountTest t, CountTest u, Pay pay) { return Rule{{kAny, kAny, kAny, kAny}, {t, u}, pay}; }
constexpr Rule T(Rule r) {
  r.top = true;
  return r;
}
constexpr Rule atCoins(uint8_t from, uint8_t to, Rule r) {
  r.coinsFrom = from;
  r.coinsTo = to;
  return r;
}
constexpr Rule onLines(uint8_t lines, Rule r) {
  r.lines = lines;
  return r;
}
constexpr Rule stepBy(const Ladder& ladder, Rule r) {
  r.step = &ladder;
  return r;
}
constexpr Rule withTests(CountTest t, Rule r) {
  r.tests[0] = t;
  return r;
}
constexpr Rule startsFreeSpins(uint8_t n, Rule r) {
  r.freeSpins = n;
  return r;
}

// The wild multiplier of a list: the product, over the counted positions, of
// the factor of the first entry whose mask the position's symbol meets.
struct Multiplier {
  std::array<uint32_t, 3> masks = {};
  std::array<uint8_t, 3> factors = {};
  uint8_t positions = 0x7;
};

enum class Combine : uint8_t {
  first,             // the list's first match decides; its pay is added
  add,               // always tried; its first match is added
  addUnlessMatched,  // tried only when no rule of a `first` list matched
  addUnlessWon,      // tried only while nothing is won
  raise,             // its first match raises the win to its pay
};

struct RuleList {
  const Rule* rules;
  uint8_t count;
  Combine combine = Combine::first;
  uint8_t coinsFrom = 0;
  uint8_t coinsTo = 0;
  Multiplier w = {};
};

template <std::size_t N>
constexpr RuleList listOf(const std::array<Rule, N>& rules, Combine combine = Combine::first, uint8_t coinsFrom = 0,
                          uint8_t coinsTo = 0, Multiplier w = {}) {
  return RuleList{rules.data(), static_cast<uint8_t>(N), combine, coinsFrom, coinsTo, w};
}

// ---------------------------------------------------------------------------
// A modifier reel (the fourth reel of 3029-3031 and 6002) changes a win.

enum class ModifierOp : uint8_t { multiply, add, step };
enum class ModifierCase : uint8_t { none, afterFirstRule, whenWinIs };

struct Modifier {
  uint32_t symbol;
  ModifierOp op;
  int32_t value;
  const Ladder* ladder = nullptr;
  ModifierCase special = ModifierCase::none;
  int32_t specialArg = 0;  // the win that selects whenWinIs
  int32_t specialWin = 0;  // the win paid in the special case
};

// ---------------------------------------------------------------------------
// The whole pay scheme of a model.

enum class LineMode : uint8_t {
  single,     // the stop row
  lines,      // lines 1 to c of the three-by-three window, pays added
  coinLines,  // coin k plays line (k - 1) mod 3 + 1 at rate group (k - 1) / 3 + 1 (6001)
  markedRows, // the three rows, rows 2 and 3 only where position 0 shows the marker (3032)
};

enum class Extra : uint8_t { none, addBaseTimesStep, multiplyByStepPlusOne };

struct PayScheme {
  const RuleList* lists;
  uint8_t listCount;
  uint16_t maxBet;
  LineMode lineMode = LineMode::single;
  uint8_t knownLines = 5;       // a line beyond these reads ...
  bool beyondIsFirst = false;   // ... line 1, or else the last known line
  uint8_t countPositions = 0x7; // positions that n(m) and the top flag look at
  uint32_t topWhen = 0;         // the top flag whenever every counted position meets this mask
  Extra extra = Extra::none;
  int32_t extraBase = 0;
  const Modifier* modifiers = nullptr;  // read on position 3 at the full bet, after a win
  uint8_t modifierCount = 0;
  bool stepClearsTop = false;   // a modifier step takes the top flag away (3029-3031)
  int32_t topAbove = 0;         // the top flag when the final win exceeds this (6002)
  uint32_t marker = 0;          // markedRows: the marker symbol
};

// ---------------------------------------------------------------------------
// Evaluation

// The visible symbols, [row][reel]: row 0 the stop, row 1 the stop - 1, row 2
// the stop + 1.
struct Grid {
  uint32_t cells[3][kPositions];
};

// Random values of the record as the rules see them; each read is marked so
// that the enumeration can branch on exactly the values a spin depends on.
struct Randoms {
  uint32_t values[kRandoms] = {};
  mutable uint32_t read = 0;
  uint32_t at(int index) const {
    read |= 1u << index;
    return values[index];
  }
};

struct Outcome {
  uint32_t win = 0;
  bool top = false;
  bool progressive = false;
  uint32_t step = 0;         // freeSpinsWon as the rules leave it
  uint32_t freeSpins = 0;    // free spins started
  uint32_t featureValue = 0; // a wheel prize
  // A multi-line scheme's win of each line of kClassicLines it read (a
  // line read for several coins sums them); a single-line scheme keeps none.
  uint32_t lineWins[5] = {};
};

Outcome evaluateScheme(const PayScheme& scheme, const Grid& grid, uint32_t coins, const Randoms& randoms);

// The line table of the classic multi-line models: the row of each reel.
extern const video::Payline kClassicLines[5];

// The lines the scheme pays, in line order: those of kClassicLines it reads
// (the stop row alone for a single-line scheme; the three rows for a scheme
// that plays rows).
std::span<const video::Payline> payLinesOf(const PayScheme& scheme);
// The reels those lines cross: three, or every reel of a scheme that plays
// rows (3032's marker reel and the three it marks).
int payLineReelsOf(const PayScheme& scheme, int reels);

}  // namespace reelhostNS::classic
