/*
 * Evaluates the paylines and scatters of the video models. A window of symbol bits is cut from the
 * reel strips, each payline picks one cell per reel from it, and pay tables match those cells
 * against masks. Line wins, paying reels and the total go into the evaluation context, whose bet
 * per line and lines played must be set beforehand. The remaining helpers count scatters, mark
 * cells and draw feature prizes from random numbers handed in by the caller, so the same inputs
 * give the same result.
 */
#include "videoLines.h"

#include <algorithm>
#include <array>
#include <bit>

namespace reelhostNS::video {

namespace {

// The standard nine lines, then the six more of the fifteen-line set.
constexpr Payline kFifteen[] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2},
                                {0, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, {1, 1, 0, 2, 2}, {2, 2, 0, 1, 1}, {0, 1, 0, 2, 0},
                                {0, 2, 0, 1, 0}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 2, 0, 1}};
// In each set a play of n lines takes the first n entries, so a new order would change which lines
// a small bet covers.
constexpr Payline kAlternateNine[] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2},
                                      {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2}, {1, 1, 0, 2, 2},
                                      {2, 2, 0, 1, 1}, {1, 0, 1, 0, 1}, {2, 0, 2, 0, 2}};
constexpr Payline kZigZagNine[] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2},
                                   {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2}, {1, 1, 0, 2, 2},
                                   {2, 2, 0, 1, 1}, {0, 2, 0, 2, 0}, {0, 1, 0, 1, 0}};
constexpr Payline kTwentyFive[] = {
    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {1, 0, 2, 0, 1}, {2, 0, 1, 0, 2},
    {0, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, {1, 1, 0, 2, 2}, {2, 2, 0, 1, 1}, {0, 1, 0, 1, 0},
    {0, 2, 0, 2, 0}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 2, 0, 1},
    {1, 0, 1, 0, 1}, {2, 0, 2, 0, 2}, {1, 1, 2, 1, 1}, {2, 2, 1, 2, 2}, {0, 1, 2, 1, 0},
    {0, 2, 1, 2, 0}, {1, 2, 1, 2, 1}, {2, 1, 2, 1, 2}, {1, 2, 2, 2, 1}, {2, 1, 1, 1, 2}};
// The fifth entry only fills the array; with four reels it is not read.
constexpr Payline kFourReel[] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {2, 2, 2, 2, 0},
                                 {1, 0, 0, 2, 0}, {2, 0, 0, 1, 0}, {1, 0, 1, 0, 0},
                                 {2, 0, 2, 0, 0}, {0, 1, 0, 1, 0}, {0, 2, 0, 2, 0}};

bool rowMatches(const LinePayRow& row, const LineSymbols& line, int reels) {
  for (int reel = 0; reel < reels; ++reel)
    if ((row.mask[reel] & line.onReel[reel]) == 0) return false;
  return true;
}

}  // namespace

// Row 0 is the stop itself, row 1 the stop before it and row 2 the one after, and the paylines
// count rows the same way. Each length must be above zero, since it is a divisor.
Window windowOf(const ReelStop* strips, uint32_t stride, const uint32_t* lengths, const int16_t* stops, int reels) {
  Window window{};
  for (int reel = 0; reel < reels; ++reel) {
    int length = static_cast<int>(lengths[reel]);
    const ReelStop* strip = strips + reel * stride;
    auto at = [&](int stop) {
      int wrapped = stop % length;
      // C++ keeps the sign of a remainder: on a strip of 22, the row before stop 0 is -1, which
      // becomes 21.
      return strip[wrapped < 0 ? wrapped + length : wrapped].symbolBits;
    };
    window.cells[0][reel] = at(stops[reel]);
    window.cells[1][reel] = at(stops[reel] - 1);
    window.cells[2][reel] = at(stops[reel] + 1);
  }
  return window;
}

void keepWindow(const Window& window, EvaluationContext& context) {
  for (int row = 0; row < kRows; ++row)
    for (int reel = 0; reel < kReels; ++reel) context.symbolGrid[row][reel] = window.cells[row][reel];
}

std::span<const Payline> lineSet(LineSetId id) {
  switch (id) {
    case LineSetId::standardNine: return std::span<const Payline>(kFifteen).first(9);
    case LineSetId::five: return std::span<const Payline>(kFifteen).first(5);
    case LineSetId::alternateNine: return kAlternateNine;
    case LineSetId::zigZagNine: return kZigZagNine;
    case LineSetId::fourReel: return kFourReel;
    case LineSetId::twentyFive: return kTwentyFive;
    case LineSetId::fifteen: return kFifteen;
  }
  // An id outside the enum gets an empty set, on which evaluateLines plays no line.
  return {};
}

LineSymbols lineSymbols(const Window& window, const Payline& line, int reels) {
  LineSymbols symbols{};
  for (int reel = 0; reel < reels; ++reel) symbols.onReel[reel] = window.cells[line.rows[reel]][reel];
  return symbols;
}

// A mask that is empty or takes any symbol asks nothing of its reel, so that reel is left out.
// Reversed masks count from the last reel: with five reels, mask[0] speaks for reel 4.
uint8_t namedReels(const uint32_t (&mask)[kReels], int reels, bool reversed) {
  uint8_t named = 0;
  for (int i = 0; i < reels && i < kReels; ++i)
    if (mask[i] != 0 && mask[i] != kAnySymbol) named |= static_cast<uint8_t>(1u << (reversed ? reels - 1 - i : i));
  return named;
}

// The first matching row ends the scan, even one that pays 0, so row order is priority. A topPay
// of 0 means the table has no top award.
LinePay scanPayTable(const LinePayTable& table, const LineSymbols& line, int reels) {
  for (const LinePayRow& row : table.rows)
    if (rowMatches(row, line, reels))
      return {row.pay, table.topPay != 0 && row.pay == table.topPay,
              static_cast<uint8_t>(row.pay != 0 ? namedReels(row.mask, reels) : 0)};
  return {};
}

LinePay scanCoinTable(std::span<const CoinPayRow> rows, const LineSymbols& line, uint32_t betPerLine) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const CoinPayRow& row = rows[i];
    bool matches = true;
    // All kReels cells are tested here, so a cell left at 0 fails whatever the mask.
    for (int reel = 0; reel < kReels && matches; ++reel) matches = (row.mask[reel] & line.onReel[reel]) != 0;
    if (!matches) continue;
    if (betPerLine < 1 || betPerLine > kCoinColumns) return {};
    uint32_t pay = row.pay[betPerLine - 1];
    // Only the first row at two or more credits a line counts as the top award.
    return {pay, i == 0 && betPerLine >= 2, pay != 0 ? namedReels(row.mask) : uint8_t(0)};
  }
  return {};
}

uint32_t endPairPay(const LineSymbols& line) {
  // Keeps only bits that both end cells carry: 0x8 at both ends pays 3, but 0x8 against 0x4 pays
  // nothing.
  uint32_t both = line.onReel[0] & line.onReel[kReels - 1];
  if (both & 0x8) return 3;
  if (both & 0x4) return 2;
  if (both & 0x2) return 1;
  return 0;
}

// A model's own rule replaces the first table only; the end pair and second table are added on
// top. An end pair of 2 with a first pay of 10 makes 12. The top award comes from the first pay
// alone.
LinePay payLine(const LineRules& rules, const LineSymbols& line) {
  uint32_t pay = rules.endPair ? endPairPay(line) : 0;
  LinePay first = rules.rule ? rules.rule(line) : scanPayTable(rules.first, line, rules.reels);
  LinePay second = scanPayTable(rules.second, line, rules.reels);
  uint32_t ends = pay != 0 ? 1u | 1u << (kReels - 1) : 0;
  return {pay + first.pay + second.pay, first.top, static_cast<uint8_t>(ends | first.reels | second.reels)};
}

LineTrigger evaluateLines(const LineRules& rules, const Window& window, EvaluationContext& context) {
  context.topAwardHit = 0;
  std::fill(std::begin(context.lineWins), std::end(context.lineWins), 0u);
  std::fill(std::begin(context.linePayingReels), std::end(context.linePayingReels), uint8_t(0));
  context.totalWin = 0;
  LineTrigger trigger;
  // The smallest of the three bounds keeps the loop inside both the line set and the context's
  // arrays, whatever number of lines was asked for.
  size_t lines = std::min<size_t>({context.linesPlayed, rules.lines.size(), static_cast<size_t>(kMaxLines)});
  for (size_t n = 0; n < lines; ++n) {
    LineSymbols symbols = lineSymbols(window, rules.lines[n], rules.reels);
    LinePay pay = payLine(rules, symbols);
    if (pay.top) context.topAwardHit = 1;
    // Table pays are per credit staked on the line: pays of 5 and 10 at 3 credits a line win 15
    // and 30, a total of 45.
    uint32_t win = pay.pay * context.betPerLine;
    context.lineWins[n] = win;
    context.linePayingReels[n] = win != 0 ? pay.reels : 0;
    context.totalWin += win;
    // Only the first line that triggers the bonus is kept. Lines are numbered from 1 here, so 0
    // can mean no trigger yet.
    if (rules.bonusMask != 0 && trigger.line == 0) {
      int size = lineBonusSize(symbols, rules.bonusMask);
      if (size != 0) trigger = {static_cast<int>(n) + 1, size};
    }
  }
  return trigger;
}

// Overwrites the whole of both arrays, including lines this record did not win on, but leaves
// totalWin alone.
void LineWinRecord::publishTo(EvaluationContext& context) const {
  std::copy(std::begin(wins), std::end(wins), context.lineWins);
  std::copy(std::begin(reels), std::end(reels), context.linePayingReels);
}

int rowShowing(const Window& window, int reel, uint32_t mask) {
  for (int row = 0; row < kRows; ++row)
    if (window.cells[row][reel] & mask) return row;
  return -1;
}

// Stops at the first reel without the symbol: showing on reels 0, 1 and 3 gives 2.
int reelsFromFirst(const Window& window, uint32_t mask) {
  int count = 0;
  while (count < kReels && rowShowing(window, count, mask) >= 0) ++count;
  return count;
}

// Counts reels, not cells, so two scatters on one reel count once.
int scatterCount(const Window& window, uint32_t mask, int reels) {
  return std::popcount(showingReels(window, mask, reels));
}

// The run may start on any reel: scatters on reels 0, 2 and 3 give 2.
int scatterRun(const Window& window, uint32_t mask, int reels) {
  return std::popcount(longestRun(showingReels(window, mask, reels)));
}

unsigned showingReels(const Window& window, uint32_t mask, int reels) {
  unsigned showing = 0;
  for (int reel = 0; reel < reels; ++reel)
    if (rowShowing(window, reel, mask) >= 0) showing |= 1u << reel;
  return showing;
}

unsigned longestRun(unsigned reelBits) {
  unsigned longest = 0, run = 0;
  for (int reel = 0; reel < kReels; ++reel) {
    run = (reelBits >> reel & 1) ? run | 1u << reel : 0;
    // The strict comparison keeps the leftmost of equal runs: reels 0, 1, 3 and 4 give reels 0 and
    // 1.
    if (std::popcount(run) > std::popcount(longest)) longest = run;
  }
  return longest;
}

namespace {

// The cells of the reels of reelBits whose symbols pass the test.
template <class Test>
uint16_t cellsWhere(const Window& window, unsigned reelBits, Test shows) {
  uint16_t cells = 0;
  for (int reel = 0; reel < kReels; ++reel)
    for (int row = 0; row < kRows; ++row)
      if ((reelBits >> reel & 1) && shows(window.cells[row][reel])) cells |= cellBit(reel, row);
  return cells;
}

}  // namespace

// One shared bit is enough here, whereas cellsShowing wants the whole value equal: a cell of 0x6
// carries 0x2 but does not show it.
uint16_t cellsCarrying(const Window& window, uint32_t mask, unsigned reelBits) {
  return cellsWhere(window, reelBits, [mask](uint32_t symbol) { return (symbol & mask) != 0; });
}

uint16_t cellsShowing(const Window& window, uint32_t value, unsigned reelBits) {
  return cellsWhere(window, reelBits, [value](uint32_t symbol) { return symbol == value; });
}

uint16_t lineCells(const Payline& line, unsigned reelBits) {
  uint16_t cells = 0;
  for (int reel = 0; reel < kReels; ++reel)
    if ((reelBits >> reel) & 1) cells = uint16_t(cells | cellBit(reel, line.rows[reel]));
  return cells;
}

// Every reel named must show the symbol, so an empty set of reels gives true.
bool showsOnReels(const Window& window, uint32_t mask, unsigned reelBits) {
  for (int reel = 0; reel < kReels; ++reel)
    if ((reelBits & (1u << reel)) && rowShowing(window, reel, mask) < 0) return false;
  return true;
}

// The symbol must run from the first reel: three reels give size 1, four give 2 and five give 3. A
// gap on reel 3 makes reel 4 irrelevant.
int lineBonusSize(const LineSymbols& line, uint32_t mask) {
  for (int reel = 0; reel < 3; ++reel)
    if ((line.onReel[reel] & mask) == 0) return 0;
  if ((line.onReel[3] & mask) == 0) return 1;
  return (line.onReel[4] & mask) == 0 ? 2 : 3;
}

// Steps must rise, as the first bound above x wins. With bounds 10 and 30, x = 10 takes the second
// step and x = 30 the final value.
uint32_t ladderPrize(std::span<const LadderStep> steps, uint32_t finalValue, uint32_t x) {
  for (const LadderStep& step : steps)
    if (x < step.below) return step.value;
  return finalValue;
}

// Finds the first row whose leading key is greater than x, or the last row when none is. With keys
// 10, 20 and 30, x = 5 gives the first row, 10 the second and 99 the third. Keys must rise, the
// table needs at least one row, and x must stay below 32768 to survive the signed 16-bit cast.
const int16_t* weightedRow(std::span<const int16_t> rows, int stride, uint32_t x) {
  int count = static_cast<int>(rows.size()) / stride;
  const auto* keys = reinterpret_cast<const uint16_t*>(rows.data());
  return reinterpret_cast<const int16_t*>(stridedUpperBound(keys, count, stride, static_cast<int16_t>(x)));
}

// Draws without putting back. From a bag of 5, 10 and 20 with randoms 4 and 3, 4 % 3 picks 10, 20
// moves into its place, and 3 % 2 picks 20, for a sum of 30.
uint32_t pickFromBag(std::span<const uint32_t> bag, int picks, std::span<const uint32_t> randoms,
                     std::span<uint32_t> picked) {
  std::array<uint32_t, kMaxBag> left{};
  size_t n = std::min(bag.size(), left.size());
  std::copy_n(bag.begin(), n, left.begin());
  // Never more picks than values or randoms, which also keeps the divisor below above zero.
  picks = static_cast<int>(std::min({static_cast<size_t>(std::max(picks, 0)), n, randoms.size()}));
  uint32_t sum = 0;
  for (int j = 0; j < picks; ++j) {
    size_t remaining = n - j;
    size_t index = randoms[j] % remaining;
    sum += left[index];
    // A short output span loses the later values, but the sum still counts them.
    if (static_cast<size_t>(j) < picked.size()) picked[j] = left[index];
    left[index] = left[remaining - 1];
  }
  return sum;
}

// Only reels 0, 2 and 4 can be chosen; other values give -1, which must not be used as an index.
int chosenReelIndex(uint32_t chosenReel) {
  return chosenReel == 0 || chosenReel == 2 || chosenReel == 4 ? static_cast<int>(chosenReel) : -1;
}

}  // namespace reelhostNS::video
