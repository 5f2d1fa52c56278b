#pragma once
// The frame that the five-reel video machines share: the three-row symbol
// window, the pay lines, the first-match line pay scan with its variants, and
// the building blocks of their bonus features. Everything here is a pure
// function of the window, the bet and the record's random values, so the
// return tools and the tests call the same code as the server.
//
// Reels are indexed 0-4 from the left; window rows are 0 (the stop), 1 (the
// stop - 1) and 2 (the stop + 1).

#include <cstdint>
#include <span>

#include "SlotsMachine.h"

namespace reelhostNS::video {

constexpr int kRows = 3;
constexpr int kMaxLines = kMaxLineWins;  // entries of EvaluationContext::lineWins
constexpr uint32_t kAnySymbol = 0xFFFFFFFF;

struct Window {
  uint32_t cells[kRows][kReels];
};

// The window of the first `reels` reels of strips laid out reel after reel,
// `stride` entries apart; the cells of the other reels are 0. A stop is
// wrapped into its reel (-1 is the last stop).
Window windowOf(const ReelStop* strips, uint32_t stride, const uint32_t* lengths, const int16_t* stops,
                int reels = kReels);
inline Window windowOf(const SlotsMachine& machine, const SpinRecord& record, int reels = kReels) {
  return windowOf(machine.strips, machine.stripStride, machine.reelLengths, record.stops, reels);
}

// Keeps the window in the evaluation's symbolGrid: the window it scored.
void keepWindow(const Window& window, EvaluationContext& context);

enum class LineSetId { standardNine, five, alternateNine, zigZagNine, fourReel, twentyFive, fifteen };
std::span<const Payline> lineSet(LineSetId id);

// A row matches a line when each of its masks shares a bit with the line's
// symbol on that reel.
struct LinePayRow {
  uint32_t mask[kReels];
  uint32_t pay;
};

// Rows scanned in order, the first match pays. A pay equal to topPay (0 for
// none) is the top award.
// A pay row that names its combination: code is the number of symbols the
// row pays, or a code of the model's own that starts a feature.
struct CodedPayRow {
  uint32_t mask[kReels];
  uint32_t pay;
  uint32_t code;
};

// The reels (bit r) whose cells a row's masks name: a reel the row takes
// any symbol on is none of them. A reversed row's first mask is the last
// of the `reels` reels.
uint8_t namedReels(const uint32_t (&mask)[kReels], int reels = kReels, bool reversed = false);

struct LinePayTable {
  std::span<const LinePayRow> rows;
  uint32_t topPay = 0;
};

// A line bet: lines played and credits a line.
struct Bet {
  uint32_t lines;
  uint32_t perLine;
  uint32_t total() const { return lines * perLine; }
};

struct LineSymbols {
  uint32_t onReel[kReels];
};

LineSymbols lineSymbols(const Window& window, const Payline& line, int reels = kReels);

struct LinePay {
  uint32_t pay = 0;  // per credit bet on the line
  bool top = false;
  // The reels (bit r) whose cells the paying rows named; a reel a row takes
  // any symbol on is none of them. 0 when no row names them.
  uint8_t reels = 0;
};
LinePay scanPayTable(const LinePayTable& table, const LineSymbols& line, int reels = kReels);

// A row of a coin pay table: the line's pay in credits at a bet per line of
// 1, 2 and 3, not multiplied by the bet. A row whose column is 0 matches and
// pays nothing at that bet (no later row is tried).
struct CoinPayRow {
  uint32_t mask[kReels];
  uint32_t pay[3];
};
constexpr uint32_t kCoinColumns = 3;

// The first matching row's pay at betPerLine (1-3; any other bet pays
// nothing, having no column); top when row 0 matches at 2 or 3 credits.
LinePay scanCoinTable(std::span<const CoinPayRow> rows, const LineSymbols& line, uint32_t betPerLine);

// The pair on the two end reels of the reel-choice machines: 3, 2 or 1 for
// 0x8, 0x4 or 0x2 on both, else 0.
uint32_t endPairPay(const LineSymbols& line);

// The line pay of the machines whose rules are written in code: pay per
// credit, top set for the top award.
using LinePayRule = LinePay (*)(const LineSymbols& line);

struct LineRules {
  std::span<const Payline> lines;
  int reels = kReels;
  LinePayTable first;
  LinePayTable second;  // scanned too, whether or not the first matched; never the top award
  bool endPair = false;
  LinePayRule rule = nullptr;  // replaces the tables when set
  uint32_t bonusMask = 0;      // line trigger on reels 1-3, 0 for none
};

// The pay of one line by the rules: the end pair, the first table (or the
// rule in code) and the second table; top when the first paid its top.
LinePay payLine(const LineRules& rules, const LineSymbols& line);

// The first line, in line order, that started the line bonus (0 for none;
// lines count from 1) and the bonus size 1-3.
struct LineTrigger {
  int line = 0;
  int size = 0;
};

// Pays lines 1 to linesPlayed at betPerLine from `context`, writing lineWins,
// totalWin and topAwardHit. Lines beyond the set are never read: a larger
// linesPlayed plays the whole set.
LineTrigger evaluateLines(const LineRules& rules, const Window& window, EvaluationContext& context);

// Pays lines 1 to linesPlayed of the set (never more than the set holds):
// lineWin(symbols, n) gives line n's win in credits at the context's bet and
// whether it is the top award. Writes lineWins, totalWin and topAwardHit.
template <class LineWin>
void payEachLine(std::span<const Payline> lines, const Window& window, EvaluationContext& context, LineWin lineWin) {
  context.topAwardHit = 0;
  context.totalWin = 0;
  for (uint32_t& win : context.lineWins) win = 0;
  for (uint8_t& reels : context.linePayingReels) reels = 0;
  size_t played = context.linesPlayed < lines.size() ? context.linesPlayed : lines.size();
  for (size_t n = 0; n < played && n < static_cast<size_t>(kMaxLines); ++n) {
    LinePay pay = lineWin(lineSymbols(window, lines[n]), static_cast<int>(n));
    if (pay.top) context.topAwardHit = 1;
    context.lineWins[n] = pay.pay;
    context.linePayingReels[n] = pay.pay != 0 ? pay.reels : 0;
    context.totalWin += pay.pay;
  }
}

// What each played line paid, for models whose rules sum the lines
// themselves: line n's win in credits at n - 1 and the reels (bit r) of the
// cells its pay stands on, none for a line that pays nothing.
struct LineWinRecord {
  uint32_t wins[kMaxLines] = {};
  uint8_t reels[kMaxLines] = {};
  void set(size_t index, uint32_t win, uint8_t payingReels) {
    wins[index] = win;
    reels[index] = win != 0 ? payingReels : 0;
  }
  // Writes lineWins and linePayingReels; the lines not set pay nothing.
  void publishTo(EvaluationContext& context) const;
};

// --- Feature building blocks ---

// The first row of the reel that shows the mask, -1 when none does.
int rowShowing(const Window& window, int reel, uint32_t mask);
// Reels from the first on that show the mask, up to the first that does not.
int reelsFromFirst(const Window& window, uint32_t mask);
// Reels that show the mask.
int scatterCount(const Window& window, uint32_t mask, int reels = kReels);
// The longest run of adjacent reels that show the mask.
int scatterRun(const Window& window, uint32_t mask, int reels = kReels);
// The reels (bit i for reel i) among the first `reels` that show the mask.
unsigned showingReels(const Window& window, uint32_t mask, int reels = kReels);
// The longest run of adjacent reels among the reel bits (the leftmost of
// equal runs), as its reel bits.
unsigned longestRun(unsigned reelBits);

// A cell's bit in EvaluationContext::featureCells: 3 x reel + row.
constexpr uint16_t cellBit(int reel, int row) { return uint16_t(1u << (kRows * reel + row)); }
// The cells of the reels of reelBits (bit i for reel i) whose symbols share
// a bit with the mask, bit 3 x reel + row (as EvaluationContext::featureCells).
uint16_t cellsCarrying(const Window& window, uint32_t mask, unsigned reelBits = 0x1F);
// The cells of the reels of reelBits whose symbols equal the value, bit
// 3 x reel + row as cellsCarrying's.
uint16_t cellsShowing(const Window& window, uint32_t value, unsigned reelBits = 0x1F);
// The line's cells on the reels of reelBits, bit 3 x reel + row as
// cellsCarrying's: the cells whose symbols started a bonus on the line.
uint16_t lineCells(const Payline& line, unsigned reelBits);
// True when every reel of reelBits (bit i for reel i) shows the mask.
bool showsOnReels(const Window& window, uint32_t mask, unsigned reelBits);
// 1-3 when the line's reels 1-3 carry the mask (by reels 4 and 5), else 0.
int lineBonusSize(const LineSymbols& line, uint32_t mask);
// The reels (bit i for reel i) from reel 1 up to reel `count`: those a
// line bonus of lineBonusSize s counts are firstReels(s + 2).
constexpr unsigned firstReels(int count) { return (1u << count) - 1; }

// A prize ladder: the value of the first step that x is below, else finalValue.
struct LadderStep {
  uint32_t below;
  uint32_t value;
};
uint32_t ladderPrize(std::span<const LadderStep> steps, uint32_t finalValue, uint32_t x);

// A weighted feature table of `count` rows of `stride` signed 16-bit values,
// the key first. The first row whose key exceeds x; the last row answers
// every larger x.
const int16_t* weightedRow(std::span<const int16_t> rows, int stride, uint32_t x);

// Picks from a bag: pick j takes index randoms[j] % (n - j) of what is left
// and moves the last remaining value into its place. The sum of the picks;
// never more picks than the bag holds.
constexpr int kMaxBag = 32;
// When `picked` is given, pick j's value is written to picked[j].
uint32_t pickFromBag(std::span<const uint32_t> bag, int picks, std::span<const uint32_t> randoms,
                     std::span<uint32_t> picked = {});

// The reel named by the player's reel choice: 0, 2 or 4 name reels 0, 2, 4;
// any other value names none (-1).
int chosenReelIndex(uint32_t chosenReel);

}  // namespace reelhostNS::video
