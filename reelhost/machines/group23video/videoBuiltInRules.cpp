// The group 2 video machines whose line pay is a list of rules in the code:
// 2046 (four reels, per-line bonus prizes, scatter pairs, a pair bonus),
// 2049 (a line bonus and a scatter prize) and 2050 (a pair pay added to the
// other kinds' pay, a three-reel bonus and a scatter prize). Each rule list
// is written as line pay rows, scanned first match first.

#include <algorithm>
#include <bit>
#include <vector>

#include "videoBuiltInRules.h"
#include "videoFeatures.h"
#include "videoReelChoice.h"

namespace reelhostNS::video {

namespace {

constexpr uint32_t A = kAnySymbol;

// The reels a combination covers, as a bit per reel.
enum Span : unsigned {
  // Bit 0 stands for reel 1, so middle2 (0x0C) is reels 3 and 4 and middle3 (0x0E) is reels 2 to
  // 4. On the four-reel lines of 2046 both end at the last reel, which makes them the right-hand
  // counterparts of left2 and left3.
  five = 0x1F, left4 = 0x0F, right4 = 0x1E, left3 = 0x07, middle3 = 0x0E, right3 = 0x1C,
  left2 = 0x03, middle2 = 0x0C, right2 = 0x18, one1 = 0x01, one5 = 0x10
};

// A row whose reels in `span` carry `mask` (wildMask added on the reels in
// wildReels) and whose other reels accept anything.
LinePayRow row(unsigned span, uint32_t mask, uint32_t pay, uint32_t wildMask = 0, unsigned wildReels = 0) {
  LinePayRow r{};
  // With span left3, mask 0x4, wildMask 0x1 and wildReels 0x0A the masks become 0x4, 0x5, 0x4, A,
  // A: a wild bit counts on a reel only when the span covers that reel too.
  for (int reel = 0; reel < kReels; ++reel)
    r.mask[reel] = (span >> reel) & 1 ? mask | ((wildReels >> reel) & 1 ? wildMask : 0) : A;
  r.pay = pay;
  return r;
}

// The 100000-step ladder of the scatter prizes of 2049 and 2050.
constexpr LadderStep kLadder100000[] = {
    {100, 3},     {200, 4},     {500, 5},     {1000, 6},    {1500, 7},    {3500, 8},    {5500, 9},
    {8500, 10},   {11500, 11},  {14500, 12},  {17500, 13},  {21500, 14},  {25500, 15},  {30500, 16},
    {35500, 17},  {40500, 18},  {45500, 19},  {50500, 20},  {55500, 21},  {60500, 22},  {65500, 23},
    {69500, 24},  {73500, 25},  {77500, 26},  {81500, 27},  {85500, 28},  {89500, 29},  {91500, 30},
    {92500, 31},  {93500, 32},  {94500, 33},  {95500, 34},  {96500, 35},  {97500, 36},  {98000, 37},
    {98500, 38},  {98900, 39},  {99300, 40},  {99350, 43},  {99400, 50},  {99450, 56},  {99475, 62},
    {99500, 68},  {99525, 75},  {99550, 77},  {99575, 87},  {99600, 88},  {99625, 90},  {99650, 93},
    {99675, 100}, {99700, 125}, {99725, 128}, {99750, 135}, {99775, 142}, {99800, 145}, {99825, 153},
    {99850, 164}, {99875, 166}, {99900, 171}, {99925, 179}, {99950, 188}, {99975, 193}};

// The remainder keeps the draw within 0 to 99999, the range the ladder's bounds are written for;
// 200 is the prize beyond its last bound, 99975.
uint32_t ladder100000(uint32_t random) { return ladderPrize(kLadder100000, 200, random % 100000); }

// --- Model 2046 ---------------------------------------------------------------

const std::vector<LinePayRow>& rows2046() {
  // Built on the first call and shared by every later one. Four of a kind comes before its two
  // threes because a line with four also fits both three rows: 0x1 on all four reels must meet the
  // 2500 row before the 200 rows.
  static const std::vector<LinePayRow> rows = [] {
    struct Kind {
      uint32_t symbol, four, three;
    };
    constexpr Kind kKinds[] = {{0x1, 2500, 200}, {0x4, 500, 100}, {0x2, 200, 50}, {0x8, 200, 50},
                               {0x10, 100, 25},  {0x40, 30, 15},  {0x80, 20, 10}, {0x100, 10, 5}};
    std::vector<LinePayRow> r;
    for (const Kind& k : kKinds) {
      r.push_back(row(left4, k.symbol, k.four));
      r.push_back(row(left3, k.symbol, k.three));
      r.push_back(row(middle3, k.symbol, k.three));
    }
    // The pairs of 0x100 come last, as a three or four of 0x100 contains one of them. A line with
    // 0x100 on reels 1 to 3 has therefore already been paid 5 and never falls through to the 2.
    r.push_back(row(left2, 0x100, 2));
    r.push_back(row(middle2, 0x100, 2));
    return r;
  }();
  return rows;
}

LinePay linePay2046(const LineSymbols& line) { return scanPayTable({rows2046(), 2500}, line, 4); }

constexpr LadderStep kFourPrize2046[] = {{20, 40}, {40, 45}, {60, 50}, {80, 55}};
constexpr LadderStep kThreePrize2046[] = {{10, 15}, {35, 20}, {60, 25}, {80, 30}};
constexpr int kLineDraw2046[9] = {5, 6, 7, 8, 8, 9, 10, 11, 12};
constexpr LadderStep kPairLadder2046[] = {{2, 10}, {4, 9}, {7, 8}, {10, 7}, {20, 6}, {32, 5}, {52, 4}, {72, 3}, {88, 2}};
constexpr LadderStep kPairBonus2046[] = {{2, 5},   {6, 8},   {12, 11}, {22, 13}, {32, 15},
                                        {43, 16}, {54, 18}, {66, 20}, {78, 23}, {89, 24}};

// The prizes of every line whose 0x20 make four, or three with reels 2 and
// 3, and the cells of those 0x20.
FeatureWin lineBonusPrizes2046(const Window& w, const Randoms& r, const EvaluationContext& c,
                               std::span<const Payline> lines) {
  FeatureWin prizes;
  size_t played = std::min<size_t>(c.linesPlayed, lines.size());
  for (size_t n = 0; n < played; ++n) {
    LineSymbols s = lineSymbols(w, lines[n], 4);
    unsigned showing = 0;
    for (int reel = 0; reel < 4; ++reel) showing |= (s.onReel[reel] & 0x20) != 0 ? 1u << reel : 0u;
    uint32_t x = r.values[kLineDraw2046[n]] % 100;
    // Four also satisfies the test for three, so it is asked first when the prize is chosen.
    // Showing 0b0111 or 0b1110 makes three; 0b1011 does not, because reel 3 is missing.
    bool four = showing == 0b1111;
    bool three = (showing & 0b0110) == 0b0110 && (showing & 0b1001) != 0;
    if (!four && !three) continue;
    prizes.win += four ? ladderPrize(kFourPrize2046, 60, x) : ladderPrize(kThreePrize2046, 35, x);
    // Line numbers here count from 1. The cells can be none although the prize was added, since a
    // line that already has a line win gives no cells; the line wins must therefore be in the
    // context before this runs.
    prizes.cells |= lineBonusCells(c, lines, static_cast<int>(n) + 1, showing);
  }
  prizes.win *= c.betPerLine;
  return prizes;
}

// The pairs' win and the cells of the reels that make a pair.
FeatureWin scatterPairs2046(const Window& w, const Randoms& r, const EvaluationContext& c) {
  constexpr uint32_t kMark = 0x400;
  unsigned marked = showingReels(w, kMark, 4);
  // Bit `first` and the one above it, so pair(0) is reels 1 and 2, pair(1) reels 2 and 3, pair(2)
  // reels 3 and 4.
  auto pair = [&](int first) { return (marked >> first & 0b11) == 0b11; };
  auto pay = [&](int k) { return ladderPrize(kPairLadder2046, 1, r.values[k] % 100); };
  uint32_t sum = 0;
  if (pair(1)) sum += pay(3);
  if (pair(2)) sum += pay(4);
  // The left pair takes value 3 when the middle pair has not used it, and value 1 otherwise, so no
  // two pairs of one window share a draw. With all four reels marked, three pairs pay from values
  // 3, 4 and 1.
  if (pair(0)) sum += pay(pair(1) ? 1 : 3);
  // Keeps the lower reel of each neighbouring pair; the shift in the next line adds the upper one.
  // Marked 0b1011 gives paired 0b0001 and cells on reels 1 and 2, leaving out the lone mark on
  // reel 4.
  unsigned paired = marked & (marked >> 1);
  return {sum * totalBet(c), cellsCarrying(w, kMark, paired | paired << 1)};
}

// The bonus's win and the cells of the run that set its multiplier.
FeatureWin pairBonus2046(const Window& w, const Randoms& r, const EvaluationContext& c) {
  constexpr ReelMasks kOwn = {0x200, 0x800, 0x1000, 0x2000, 0};
  unsigned showing = 0;
  for (int reel = 0; reel < 4; ++reel) showing |= rowShowing(w, reel, kOwn[reel]) >= 0 ? 1u << reel : 0u;
  unsigned run = longestRun(showing);
  // Indexed by the length of the run: a single reel pays nothing, two pay the prize once, three
  // twice and four four times. Showing 0b1011 has a longest run of two, so its multiplier is 1.
  constexpr uint32_t kMultiplier[5] = {0, 0, 1, 2, 4};
  uint32_t multiplier = kMultiplier[std::popcount(run)];
  if (multiplier == 0) return {};
  // Reels outside the run get mask 0, which reelSetCells skips. A reel that shows its symbol apart
  // from the run thus stays out of the cells, and every reel that is looked at is known to show
  // it.
  ReelMasks runMasks{};
  for (int reel = 0; reel < 4; ++reel) runMasks[reel] = (run >> reel & 1) ? kOwn[reel] : 0;
  return {ladderPrize(kPairBonus2046, 25, r.values[0] % 100) * totalBet(c) * multiplier, reelSetCells(w, runMasks)};
}

// --- Model 2049 ---------------------------------------------------------------

const std::vector<LinePayRow>& rows2049() {
  static const std::vector<LinePayRow> rows = [] {
    constexpr uint32_t kMixed = 0x1 | 0x4 | 0x10;
    constexpr uint32_t kWild = 0x2;
    struct Kind {
      uint32_t mask;
      uint32_t pays[3];  // five, four, three
    };
    // kMixed stands last because its mask also accepts three, four or five of any single one of
    // the kinds before it, which pay more at the same length.
    constexpr Kind kFirst[] = {{0x1, {2500, 100, 40}}, {0x4, {250, 50, 25}}, {0x10, {200, 50, 20}}, {kMixed, {100, 40, 5}}};
    constexpr Kind kSecond[] = {{kWild, {1000, 50, 10}},       {0x20 | kWild, {150, 25, 10}},
                                {0x40 | kWild, {150, 25, 10}}, {0x80 | kWild, {50, 10, 5}},
                                {0x100 | kWild, {50, 10, 5}}};
    constexpr unsigned kSpans[3] = {five, left4, left3};
    std::vector<LinePayRow> r;
    // Within a group every five is listed before any four, and every four before any three. So 0x2
    // on reels 1 to 3 followed by two 0x20 pays 150 as five with wilds, not 10 as three 0x2.
    for (std::span<const Kind> kinds : {std::span<const Kind>(kFirst), std::span<const Kind>(kSecond)})
      for (int length = 0; length < 3; ++length)
        for (const Kind& k : kinds) r.push_back(row(kSpans[length], k.mask, k.pays[length]));
    // These two fit any line that starts with 0x2, so they must follow the longer rows. Two 0x2
    // and then a 0x20 have already been paid 10 as a three.
    r.push_back(row(left2, kWild, 5));
    r.push_back(row(one1, kWild, 2));
    return r;
  }();
  return rows;
}

LinePay linePay2049(const LineSymbols& line) { return scanPayTable({rows2049(), 2500}, line); }

// One ladder for each run length, three to five, and below it the prize beyond the last bound of
// each. Both are indexed by run - 3.
constexpr LadderStep kLineBonus2049[3][6] = {
    {{5, 50}, {10, 45}, {15, 35}, {35, 25}, {60, 20}, {85, 15}},
    {{10, 100}, {20, 90}, {30, 75}, {50, 50}, {70, 40}, {90, 35}},
    {{20, 200}, {40, 175}, {60, 150}, {75, 125}, {85, 100}, {95, 75}},
};
constexpr uint32_t kLineBonusLast2049[3] = {10, 25, 50};

// The bonus of the first line whose 0x8 run from reel 1 is three or longer,
// and the cells of that run.
FeatureWin lineBonus2049(const Window& w, const Randoms& r, const EvaluationContext& c,
                         std::span<const Payline> lines) {
  size_t played = std::min<size_t>(c.linesPlayed, lines.size());
  for (size_t n = 0; n < played; ++n) {
    LineSymbols s = lineSymbols(w, lines[n]);
    int run = 0;
    while (run < kReels && (s.onReel[run] & 0x8)) ++run;
    // The first line that qualifies ends the search, even if a later line has a longer run. A run
    // of four selects row 1 and reel bits 0b1111.
    if (run >= 3)
      return {ladderPrize(kLineBonus2049[run - 3], kLineBonusLast2049[run - 3], r.values[1] % 100) * c.betPerLine,
              lineBonusCells(c, lines, static_cast<int>(n) + 1, (1u << run) - 1)};
  }
  return {};
}

// --- Model 2050 ---------------------------------------------------------------

constexpr unsigned kWildReels2050 = 0x0A;  // reels 2 and 4

// Longer spans come first, and the scan stops at one row, so 0x2 on reels 1, 2, 4 and 5 with
// another symbol between pays 5 once, not for both ends. A 0x1 on reel 2 or 4 counts as 0x2.
const std::vector<LinePayRow>& pairRows2050() {
  static const std::vector<LinePayRow> rows = [] {
    std::vector<LinePayRow> r;
    auto add = [&](std::initializer_list<unsigned> spans, uint32_t pay) {
      for (unsigned span : spans) r.push_back(row(span, 0x2, pay, 0x1, kWildReels2050));
    };
    add({five}, 2500);
    add({left4, right4}, 300);
    add({left3, right3}, 30);
    add({left2, right2}, 5);
    add({one1, one5}, 2);
    return r;
  }();
  return rows;
}

const std::vector<LinePayRow>& kindRows2050() {
  static const std::vector<LinePayRow> rows = [] {
    struct Kind {
      uint32_t symbol;
      uint32_t pays[3];
    };
    constexpr Kind kKinds[] = {{0x4, {300, 100, 25}}, {0x20, {250, 50, 18}}, {0x40, {200, 40, 12}},
                               {0x80, {150, 30, 9}},  {0x100, {100, 20, 6}}, {0x200, {50, 10, 4}}};
    std::vector<LinePayRow> r;
    // Within a kind the five precedes the fours and the fours the threes, as the shorter rows also
    // fit the longer lines. Threes from opposite ends share reel 3, where no wild is accepted, so
    // two kinds cannot both pay on lines of one symbol per reel.
    for (const Kind& k : kKinds) {
      r.push_back(row(five, k.symbol, k.pays[0], 0x1, kWildReels2050));
      for (unsigned span : {left4, right4}) r.push_back(row(span, k.symbol, k.pays[1], 0x1, kWildReels2050));
      for (unsigned span : {left3, right3}) r.push_back(row(span, k.symbol, k.pays[2], 0x1, kWildReels2050));
    }
    return r;
  }();
  return rows;
}

// The pair pay of 0x2 is added to the first pay of the other kinds.
LinePay linePay2050(const LineSymbols& line) {
  LinePay pair = scanPayTable({pairRows2050(), 2500}, line);
  LinePay kind = scanPayTable({kindRows2050()}, line);
  return {pair.pay + kind.pay, pair.top, static_cast<uint8_t>(pair.reels | kind.reels)};
}

}  // namespace

void evaluate2046(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = ruleLines(LineSetId::fourReel, linePay2046, 4);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  c.bonusWin = r.values[2];
  // Must precede the features: lineBonusPrizes2046 looks up the line wins when it picks cells, and
  // the feature wins are added to the total of the lines.
  evaluateLines(rules, w, c);
  FeatureWin prizes = lineBonusPrizes2046(w, r, c, rules.lines);
  FeatureWin pairs = scatterPairs2046(w, r, c);
  FeatureWin bonus = pairBonus2046(w, r, c);
  // From here the three fields carry wins in place of the draws they were given above.
  c.bonusWin = prizes.win;
  c.featureCount = pairs.win;
  c.featureValue = bonus.win;
  c.totalWin += c.bonusWin + c.featureCount + c.featureValue;
  c.featureCells = prizes.cells | pairs.cells | bonus.cells;
}

uint32_t linePayOf2046(const LineSymbols& line, int) { return linePay2046(line).pay; }

void evaluate2049(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = ruleLines(LineSetId::standardNine, linePay2049);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  evaluateLines(rules, w, c);
  FeatureWin line = lineBonus2049(w, r, c, rules.lines);
  c.featureCount = line.win;
  c.totalWin += c.featureCount;
  // The scatter needs 0x200 on reels 1, 3 and 5 together; with one of them missing the cells are
  // none and the prize is 0.
  uint16_t scatter = reelSetCells(w, 0x200, 0b10101);
  c.featureValue = scatter ? ladder100000(r.values[0]) * totalBet(c) : 0;
  c.totalWin += c.featureValue;
  c.featureCells = line.cells | scatter;
}

uint32_t linePayOf2049(const LineSymbols& line, int) { return linePay2049(line).pay; }

void evaluate2050(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = ruleLines(LineSetId::standardNine, linePay2050);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  evaluateLines(rules, w, c);
  // Reels 2 to 4 must each show 0x10. This trigger and the scatter on reels 1, 3 and 5 are
  // independent, so one window can win both and carry the cells of both.
  uint16_t threeReel = reelSetCells(w, 0x10, 0b01110);
  c.featureValue = threeReel ? threeReelLadder(r.values[0] % 1000) * totalBet(c) : 0;
  c.totalWin += c.featureValue;
  uint16_t scatter = reelSetCells(w, 0x8, 0b10101);
  c.featureCount = scatter ? ladder100000(r.values[1]) * totalBet(c) : 0;
  c.totalWin += c.featureCount;
  c.featureCells = threeReel | scatter;
}

uint32_t linePayOf2050(const LineSymbols& line, int) { return linePay2050(line).pay; }

}  // namespace reelhostNS::video
