/*
 * Turns a window of symbols and a set of given random values into the wins and features of one
 * spin. evaluateSpin prices the lines first through linePay, which finds the paying row and may
 * play a line bonus game, then afterLines adds scatters, free-spin triggers and the bonus games
 * started by the window. One SpinResult passes through these steps and gathers wins, feature cells
 * and free spins. A free spin mixes held and new stops into a window and takes the same path. The
 * bonus games draw nothing themselves but read the given randoms, so equal input gives an equal
 * win.
 */
#include "laterVideoRules.h"

#include <algorithm>

namespace reelhostNS::laterVideo {

namespace {

constexpr int kCellsPerReel = video::kRows;

// A row matches when its mask shares a bit with the line's symbol on each reel, so a mask of 0 can
// match nothing.
bool rowMatches(const CodedPayRow& row, const LineSymbols& line, int reels) {
  for (int reel = 0; reel < reels; ++reel)
    if ((row.mask[reel] & line.onReel[reel]) == 0) return false;
  return true;
}

// Exact compares the whole cell; otherwise one shared bit is enough, which lets a cell that
// carries several bits count for the symbol.
bool cellShows(uint32_t cell, uint32_t symbol, bool exact) { return exact ? cell == symbol : (cell & symbol) != 0; }

bool reelShows(const Window& window, int reel, uint32_t symbol, bool exact) {
  for (int row = 0; row < kCellsPerReel; ++row)
    if (cellShows(window.cells[row][reel], symbol, exact)) return true;
  return false;
}

// True when each of the reels (bit r) has a cell equal to the symbol; those
// cells then join the spin's feature cells.
bool startsFeature(const Window& window, unsigned reels, uint32_t symbol, SpinResult& spin) {
  // The cell set holds three bits per reel, reel 0 lowest, so shifting by 3 * reel and masking
  // with 0b111 isolates one reel.
  uint16_t cells = video::cellsShowing(window, symbol, reels);
  for (int reel = 0; reel < video::kReels; ++reel)
    if ((reels >> reel & 1) && (cells >> (kCellsPerReel * reel) & 0b111) == 0) return false;
  // Reached only after the last reel has passed, so a feature that fails leaves no cells behind.
  spin.featureCells |= cells;
  return true;
}

// Walks the weights, subtracting each until r is below the current one;
// an r beyond the total takes the first entry.
template <typename Weight, size_t N>
size_t weightedDraw(uint32_t r, const Weight (&weights)[N]) {
  for (size_t i = 0; i < N; ++i) {
    // With weights 5 and 10, r = 4 gives entry 0; r = 5 fails the first test, becomes 0 and gives
    // entry 1.
    if (r < weights[i]) return i;
    r -= weights[i];
  }
  return 0;
}

// Takes element `index` off a list of `count`, moving the rest up.
template <typename T>
T takeAt(T* list, int count, int index) {
  T taken = list[index];
  std::copy(list + index + 1, list + count, list + index);
  return taken;
}

int countOf(const LineSymbols& line, uint32_t symbol, int reels) {
  return static_cast<int>(std::count(line.onReel, line.onReel + reels, symbol));
}

// Pays a row that already matched, with the extras of the model's form. Null randoms leave the
// line bonus game out, which lets expectedLinePay add that game at its mean instead.
uint32_t plainRowWin(const ModelSpec& model, const CodedPayRow& row, const LineSymbols& line, Bet bet,
                     const Randoms* randoms, SpinResult& spin) {
  uint32_t win = row.pay * bet.perLine;
  switch (model.form) {
    case LineForm::plain:
      if (randoms && startsLineBonus(model, row)) win += lineBonus(model, row, *randoms, bet.perLine);
      break;
    // row.code serves as the length of the win, counted from reel 0. Wilds mixed with other
    // symbols double once, however many there are; with code 3, one or two wilds double and three
    // wilds pay the plain row.
    case LineForm::mixedWildDoubles: {
      int wilds = countOf(line, model.wild, static_cast<int>(row.code));
      if (wilds > 0 && wilds < static_cast<int>(row.code)) win *= 2;
      break;
    }
    // Each wild on reels 1 to 3 within the win doubles separately. Wilds on reels 1 and 2 of a row
    // with code 3 pay four times, while a wild on reel 3 needs code 4 or more.
    case LineForm::middleWildDoubles:
      for (int reel = 1; reel <= 3; ++reel)
        if (row.code >= static_cast<uint32_t>(reel + 1) && line.onReel[reel] == model.wild) win *= 2;
      break;
    // Counts the wilds from reel 0 without a gap, up to the row's length. The result is assigned,
    // not added: several such lines still give 5 spins, and the last one sets featureCount.
    case LineForm::leadingFreeSpins: {
      uint32_t run = 0;
      while (run < row.code && line.onReel[run] == model.wild) ++run;
      if (run >= 2) {
        spin.featureCount = run;
        spin.freeSpinsWon = 5;
      }
      break;
    }
    case LineForm::reelMultipliers:
      // The bonus row pays its game alone; the row's own pay is dropped, unlike in the plain form.
      if (row.code == kBonusRow) return randoms ? lineBonus(model, row, *randoms, bet.perLine) : 0;
      if (row.code == 0) break;
      // The factors multiply across the first three reels: 0x1 on one and 0x2 on another give 6
      // times, 0x1 on all three gives 27 times. A row with code 0 has left the switch before this.
      for (int reel = 0; reel < 3; ++reel) {
        if (line.onReel[reel] == 0x1) win *= 3;
        if (line.onReel[reel] == 0x2) win *= 2;
      }
      break;
    case LineForm::expandingWilds: break;  // linePay handles it
  }
  return win;
}

// Model 8116: each row is tried plainly and, when a wild reel exists and the
// row's first mask meets reel 0, again with the wild on every wild reel; the
// first row that yields a win decides.
uint32_t expandingWildPay(const ModelSpec& model, const LineSymbols& line, Bet bet, unsigned wildReels,
                          const CodedPayRow*& paid) {
  LineSymbols wild = line;
  for (int reel = 1; reel <= 3; ++reel)
    if (wildReels & (1u << reel)) wild.onReel[reel] = model.wild;
  // Table order decides, not the size of the win. A matching row that pays 0 is passed over here,
  // whereas firstMatch would stop at it.
  for (const CodedPayRow& row : model.pays) {
    uint32_t win = rowMatches(row, line, model.reels) ? row.pay * bet.perLine : 0;
    if (wildReels && (row.mask[0] & line.onReel[0]) && rowMatches(row, wild, model.reels)) {
      win = row.pay * bet.perLine;
      for (int reel = 1; reel <= 3; ++reel) {
        // A wild reel doubles only inside the win and only if the line's own cell there is the
        // wild or equals the symbol on reel 0. Another symbol is still replaced, but without
        // doubling. With code 3 and wild reels 1 and 2 that both qualify, the row pays four times.
        bool within = row.code >= static_cast<uint32_t>(reel + 1);
        uint32_t own = line.onReel[reel];
        if ((wildReels & (1u << reel)) && within && (own == model.wild || own == line.onReel[0])) win *= 2;
      }
    }
    if (win > 0) {
      paid = &row;
      return win;
    }
  }
  return 0;
}

// Counts reels, not cells, so two scatters on one reel count once. The pays are indexed by that
// count and need an entry for each value from 0 to s.reels; they multiply the total bet, not the
// bet per line.
void scatterStep(const ModelSpec& model, const Window& window, Bet bet, SpinResult& spin) {
  const ScatterRule& s = model.scatter;
  int count = 0;
  for (int reel = 0; reel < s.reels; ++reel) count += reelShows(window, reel, s.symbol, s.exact) ? 1 : 0;
  spin.totalWin += s.pays[count] * bet.total();
  if (s.pays[count] != 0) {
    // One bit for each counted reel: 5 reels give 0b11111.
    unsigned counted = (1u << s.reels) - 1;
    spin.featureCells |= s.exact ? video::cellsShowing(window, s.symbol, counted)
                                 : video::cellsCarrying(window, s.symbol, counted);
  }
  if (model.id == 8111 && count >= 3) {
    spin.featureCount = 1;
    spin.freeSpinsWon = 10;
  }
}

// Runs once per spin, after the lines, and adds to what they left in totalWin. Feature symbols
// must match whole cells, and the bit masks name the reels that must show them, bit 0 being reel
// 0.
void afterLines(const ModelSpec& model, const Window& window, Bet bet, const Randoms& r, SpinResult& spin) {
  uint32_t t = bet.total();
  switch (model.after) {
    case AfterLines::scatter: scatterStep(model, window, bet, spin); break;
    case AfterLines::scatterThenFreeSpins:
      scatterStep(model, window, bet, spin);
      if (model.id == 8115 && startsFeature(window, 0b01110, 0x200, spin)) {
        spin.featureCount = 3;
        spin.freeSpinsWon = 3;
      }
      break;
    case AfterLines::scatterThenPickBonus:
      scatterStep(model, window, bet, spin);
      if (startsFeature(window, 0b11111, 0x1000, spin)) spin.totalWin += pickBonus8112(r, t);
      break;
    case AfterLines::scatterThenColumnBonus:
      scatterStep(model, window, bet, spin);
      // Both symbols must stand on the same row of reels 0 and 4. Leaving at the first pair limits
      // a spin to one column bonus.
      for (int row = 0; row < kCellsPerReel; ++row)
        if (window.cells[row][0] == 0x4 && window.cells[row][4] == 0x8) {
          spin.totalWin += columnBonus8113(r, t);
          // The pair of the first matching row started it.
          spin.featureCells |= video::cellBit(0, row) | video::cellBit(4, row);
          break;
        }
      break;
    case AfterLines::prizeDrawThenScatter:
      if (startsFeature(window, 0b10101, 0x20, spin)) spin.totalWin += prizeDraw8114(r, t);
      scatterStep(model, window, bet, spin);
      break;
    case AfterLines::scatterThenStageBonus:
      scatterStep(model, window, bet, spin);
      if (startsFeature(window, 0b10001, 0x2, spin)) spin.totalWin += stagesBonus8116(r, t);
      break;
  }
}

}  // namespace

// Row 0 is the stop itself, row 1 the entry before it and row 2 the entry after. sharesOf uses the
// same offsets, so a change here must be made there too, or the computed returns no longer fit the
// play.
Window windowAt(const Reels& reels, const int16_t* stops) {
  Window window{};
  for (int reel = 0; reel < reels.count; ++reel) {
    int length = reels.lengths[reel];
    const ReelStop* strip = reels.strips + reel * reels.stride;
    // Adding the length before the second modulo keeps a negative index in range: at length 30,
    // stop 0 reads entry 29 for row 1.
    auto at = [&](int stop) { return strip[((stop % length) + length) % length].symbolBits; };
    window.cells[0][reel] = at(stops[reel]);
    window.cells[1][reel] = at(stops[reel] - 1);
    window.cells[2][reel] = at(stops[reel] + 1);
  }
  return window;
}

// Gives 0 for the other forms, so callers need not check the form first.
unsigned expandingWildReels(const ModelSpec& model, const Window& window) {
  unsigned wildReels = 0;
  if (model.form == LineForm::expandingWilds)
    for (int reel = 1; reel <= 3; ++reel)
      if (reelShows(window, reel, model.wild, true)) wildReels |= 1u << reel;
  return wildReels;
}

// The pointer leads into model.pays, and expectedLinePay subtracts the start of that table from it
// to get the row's index.
const CodedPayRow* firstMatch(const ModelSpec& model, const LineSymbols& line) {
  for (const CodedPayRow& row : model.pays)
    if (rowMatches(row, line, model.reels)) return &row;
  return nullptr;
}

bool startsLineBonus(const ModelSpec& model, const CodedPayRow& row) {
  if (model.form == LineForm::reelMultipliers) return row.code == kBonusRow;
  return model.form == LineForm::plain && ((row.code >= 13 && row.code <= 15) || (row.code >= 23 && row.code <= 25));
}

// n, the number of bonus symbols, is code - 10 or code - 20.
uint32_t lineBonus(const ModelSpec& model, const CodedPayRow& row, const Randoms& r, uint32_t betPerLine) {
  // Codes 14 and 24 both give 4. Only the games of 8114 and 8117 use the number, and they clamp it
  // to 3 to 5.
  int n = static_cast<int>(row.code >= 23 ? row.code - 20 : row.code - 10);
  switch (model.id) {
    case 8113: return ladderBonus8113(r, betPerLine);
    case 8114: return levelBonus8114(r, n, betPerLine);
    case 8117: return row.code >= 23 ? prizeBonus8117(r, n, betPerLine) : pickBonus8117(r, n, betPerLine);
    case 8118: return pickBonus8118(r, betPerLine);
    case 8120: return boardBonus8120(r, betPerLine);
    default: return 0;
  }
}

// Writes to spin only when a row triggers free spins; adding the win is left to the caller.
// paidReels may be null, and is set to 0 when the line wins nothing.
uint32_t linePay(const ModelSpec& model, const LineSymbols& line, Bet bet, const Randoms* randoms,
                 unsigned wildReels, SpinResult& spin, uint8_t* paidReels) {
  const CodedPayRow* row = nullptr;
  uint32_t win = 0;
  if (model.form == LineForm::expandingWilds) {
    win = expandingWildPay(model, line, bet, wildReels, row);
  } else {
    row = firstMatch(model, line);
    win = row ? plainRowWin(model, *row, line, bet, randoms, spin) : 0;
  }
  if (paidReels) *paidReels = win != 0 && row ? video::namedReels(row->mask, model.reels) : 0;
  return win;
}

SpinResult evaluateSpin(const ModelSpec& model, const Window& window, Bet bet, const Randoms& randoms) {
  SpinResult spin;
  // Found once from the whole window, because a wild in any row of a reel counts for every line.
  unsigned wildReels = expandingWildReels(model, window);
  size_t lines = std::min<size_t>(bet.lines, model.lines.size());
  for (size_t n = 0; n < lines; ++n) {
    LineSymbols line = video::lineSymbols(window, model.lines[n], model.reels);
    uint32_t win = linePay(model, line, bet, &randoms, wildReels, spin, &spin.lineReels[n]);
    spin.lineWins[n] = win;
    spin.totalWin += win;
  }
  afterLines(model, window, bet, randoms, spin);
  return spin;
}

bool hasFreeSpinRun(const ModelSpec& model) { return model.id == 8111 || model.id == 8115 || model.id == 8119; }

// Returns the reels, one bit each, that keep their starting stops during the run. For 8119 a count
// of 3 gives 0b00111, the first three reels; 0 means that all reels spin anew.
unsigned heldReels(const ModelSpec& model, uint32_t featureCount) {
  switch (model.id) {
    case 8115: return 0b01110;
    case 8119: return (1u << std::clamp<uint32_t>(featureCount, 2, 5)) - 1;
    default: return 0;
  }
}

SpinResult evaluateFreeSpin(const ModelSpec& model, const Reels& reels, const int16_t* recordStops,
                            const int16_t* startStops, unsigned held, Bet bet, const Randoms& randoms) {
  // Both stop arrays are read over the full kReels entries, even for a model with fewer reels.
  int16_t stops[video::kReels];
  for (int reel = 0; reel < video::kReels; ++reel)
    stops[reel] = (held & (1u << reel)) ? startStops[reel] : recordStops[reel];
  SpinResult spin = evaluateSpin(model, windowAt(reels, stops), bet, randoms);
  if (model.id == 8111) {
    // Total and line wins are tripled together so that they still agree. playWithRun adds just
    // totalWin, so free spins won inside a run do not lengthen it.
    spin.totalWin *= 3;
    for (uint32_t& win : spin.lineWins) win *= 3;
  }
  return spin;
}

// --- Bonus games ---

uint32_t pickBonus8112(const Randoms& r, uint32_t totalBet) {
  int32_t board[15];
  std::copy(std::begin(kPickBoard8112), std::end(kPickBoard8112), board);
  int allowed = 5;
  bool doubled = false;
  uint32_t sum = 0;
  // Tiles leave the board as they are picked. A doubler pays nothing itself but grants one more
  // pick and doubles the whole sum, earlier picks included: 2, 3, doubler, 1, 4, 5 gives 15, paid
  // as 30 times the total bet.
  for (int k = 0; k < allowed; ++k) {
    int32_t tile = takeAt(board, 15 - k, static_cast<int>(r[k] % static_cast<uint32_t>(15 - k)));
    if (tile == kDoubler) {
      doubled = true;
      ++allowed;
    } else {
      sum += static_cast<uint32_t>(tile) * totalBet;
    }
  }
  return doubled ? 2 * sum : sum;
}

uint32_t columnBonus8113(const Randoms& r, uint32_t totalBet) {
  uint32_t sum = 0;
  for (int column = 0; column < 5; ++column) {
    uint32_t x = r[column] % 100;
    int row = x <= kColumnWeights8113[0][column]                                   ? 0
              : x <= uint32_t(kColumnWeights8113[0][column] + kColumnWeights8113[1][column]) ? 1
                                                                                  : 2;
    sum += kColumnValues8113[row][column];
    // Row 2 still pays its value but ends the game. Only a player who passes all five columns gets
    // a value of the sixth.
    if (row == 2) return totalBet * sum;
  }
  sum += kColumnValues8113[r[5] % 3][5];
  return totalBet * sum;
}

uint32_t ladderBonus8113(const Randoms& r, uint32_t betPerLine) {
  uint32_t sum = 0;
  bool extra = false;
  bool fiveHundred = false;
  for (int k = 0; k <= 8; ++k) {
    const LadderRow& row = kLadder8113[k];
    uint32_t tile = r[k] % 4;
    // Each row has four tiles: three values and one special, whose kind comes from the table.
    if (tile < 3) {
      sum += row.values[tile];
      continue;
    }
    switch (row.special) {
      // Only noted here and paid after the climb, so a later stop forfeits it.
      case 0: fiveHundred = true; break;
      case 1: extra = true; break;
      case 2: {
        const uint8_t* m = kLadderMultipliers8113;
        sum += m[r[10] % 5] * 20u + m[r[11] % 5] * 25u + m[r[12] % 5] * 30u;
        break;
      }
      case 3: {
        // Pays all three values of the next row and skips that row's pick. With k at most 8, the
        // row read is at most 9.
        const LadderRow& next = kLadder8113[k + 1];
        sum += next.values[0] + next.values[1] + next.values[2];
        ++k;
        break;
      }
      default:  // 4: a stop, unless an extra pick takes one value of the row
        // An extra pick is used up by the first stop, so a second stop ends the game unless
        // another was found in between.
        if (!extra) return sum * betPerLine;
        sum += row.values[r[13] % 3];
        extra = false;
        break;
    }
  }
  // The noted 500 replaces the pick on the last row, whose fourth tile is worth 500 as well.
  if (fiveHundred) return (sum + 500) * betPerLine;
  uint32_t last = r[9] % 4;
  sum += last < 3 ? kLadder8113[9].values[last] : 500;
  return sum * betPerLine;
}

uint32_t prizeDraw8114(const Randoms& r, uint32_t totalBet) {
  // Should the weights add up to less than 155, the remaining draws fall to the first prize, as
  // weightedDraw returns entry 0.
  return kPrizes8114[weightedDraw(r[0] % 155, kPrizeWeights8114)] * totalBet;
}

uint32_t levelBonus8114(const Randoms& r, int n, uint32_t betPerLine) {
  n = std::clamp(n, 3, 5);
  uint32_t sum = 0;
  int g = 0;
  for (int level = 0; level < n; ++level) {
    // Each n has its own run of n levels in the table, and each level starts with a full board.
    const Level& l = kLevels8114[kLevelStart8114[n - 3] + level];
    uint16_t board[12];
    std::copy(std::begin(l.board), std::end(l.board), board);
    for (int k = 0; k < l.picks; ++k) {
      // The index runs on across levels and returns to the first random value after kSpinRandoms
      // picks.
      if (g == kSpinRandoms) g = 0;
      uint32_t x = r[g++];
      uint16_t tile = takeAt(board, 12 - k, static_cast<int>(x % static_cast<uint32_t>(12 - k)));
      // A zero tile ends the whole game, not just the level, and adds an end prize drawn from the
      // same x that chose the tile.
      if (tile == 0) return (sum + l.endPrizes[weightedDraw(x % 25, l.endWeights)]) * betPerLine;
      sum += tile;
    }
  }
  return sum * betPerLine;
}

// The first of six tiles decides the stage: a value pays itself, a collect pays the sum of the
// values turned, an end pays 0. The loop turns all six because a collect needs the later values.
// valueCount must be at least 6 less the end and collect tiles, or the value list would run out.
uint32_t playStage8116(const Randoms& r, int stage) {
  const Stage& s = kStages8116[stage];
  int ends = s.endTiles;
  int collects = s.collectTiles;
  int valuesLeft = s.valueCount;
  uint8_t values[15];
  std::copy(s.values, s.values + s.valueCount, values);
  enum class First { none, end, collect, value } first = First::none;
  uint32_t firstValue = 0;
  uint32_t valueSum = 0;
  for (int k = 0; k < 6; ++k) {
    int x = static_cast<int>(r[stage + k] % static_cast<uint32_t>(6 - k));
    First tile;
    // The tiles left are laid out as ends, collects, then values: with one end and one collect, x
    // = 0 is the end, 1 the collect and 2 to 5 are values.
    if (x < ends) {
      tile = First::end;
      --ends;
    } else if (x - ends < collects) {
      tile = First::collect;
      --collects;
    } else {
      tile = First::value;
      uint8_t v = takeAt(values, valuesLeft, static_cast<int>(r[stage] % static_cast<uint32_t>(valuesLeft)));
      --valuesLeft;
      valueSum += v;
      if (first == First::none) firstValue = v;
    }
    if (first == First::none) first = tile;
  }
  switch (first) {
    case First::value: return firstValue;
    case First::collect: return valueSum;
    default: return 0;
  }
}

uint32_t stagesBonus8116(const Randoms& r, uint32_t totalBet) {
  uint32_t total = 0;
  for (int stage = 0; stage < 5; ++stage) {
    uint32_t result = playStage8116(r, stage);
    // A stage of 0 ends the game but keeps what earlier stages won; the final prize needs all
    // five.
    if (result == 0) return totalBet * total;
    total += result;
  }
  total += kFinalStage8116[r[5] % 30];
  return totalBet * total;
}

uint32_t pickBonus8117(const Randoms& r, int n, uint32_t betPerLine) {
  n = std::clamp(n, 3, 5);
  uint16_t board[10];
  std::copy(std::begin(kPickBoards8117[n - 3]), std::end(kPickBoards8117[n - 3]), board);
  uint32_t sum = 0;
  int picks = 10;
  for (int k = 0; k < 10; ++k) {
    uint16_t v = takeAt(board, 10 - k, static_cast<int>(r[1 + k] % static_cast<uint32_t>(10 - k)));
    sum += v;
    if (v == 0) {
      picks = k + 1;
      break;
    }
  }
  // Each tile left unpicked adds 2: a zero on the fourth pick leaves six tiles and adds 12.
  // Without a zero, all ten are taken and nothing is added.
  return (sum + 2 * static_cast<uint32_t>(10 - picks)) * betPerLine;
}

uint32_t prizeBonus8117(const Randoms& r, int n, uint32_t betPerLine) {
  n = std::clamp(n, 3, 5);
  return kPrizes8117[n - 3][weightedDraw(r[0] % 100, kPrizeWeights8117[n - 3])] * betPerLine;
}

uint32_t pickBonus8118(const Randoms& r, uint32_t betPerLine) {
  // Splits each random value in two: the low halves come first, then the high halves.
  auto half = [&](int i) { return i < kRandoms ? r[i] & 0xFFFF : r[i - kRandoms] >> 16; };
  constexpr int kTiles = 50;
  // Seven zeros on a board allow 33 picks at most, within the 38 half-words after the first two.
  constexpr int kMostPicks = 2 * kRandoms - 2;
  int picks = 3 + static_cast<int>(half(0) % 3);
  const uint8_t* board = kBoards8118[half(1) % 10 < 3 ? 0 : 1];
  bool picked[kTiles] = {};
  uint32_t sum = 0;
  for (int i = 0; i < picks && i < kMostPicks; ++i) {
    // Chooses among the unpicked tiles by counting. The walk tests picked before it lowers left,
    // so a picked tile uses up no count: with tile 0 picked, left = 0 lands on tile 1 and left = 1
    // on tile 2.
    int left = static_cast<int>(half(2 + i) % static_cast<uint32_t>(kTiles - i));
    int tile = 0;
    while (picked[tile] || left-- > 0) ++tile;
    picked[tile] = true;
    sum += board[tile] * betPerLine;
    // A zero pays nothing but extends the game by four picks.
    if (board[tile] == 0) picks += 4;
  }
  return sum;
}

std::array<int32_t, 11> buildBoard8120(const Randoms& r) {
  std::array<int32_t, 11> board{};
  // A cell of 0 is free, and only free cells lower nth. The moduli 10 and 9 below equal the free
  // cells left after each placement, so a place is found.
  auto placeAtFree = [&](uint32_t nth, int32_t tile) {
    for (int32_t& cell : board)
      if (cell == 0 && nth-- == 0) {
        cell = tile;
        return;
      }
  };
  board[r[0] % 11] = kCollect;
  placeAtFree(r[1] % 10, kPlusTwo);
  placeAtFree(r[2] % 9, kPlusThree);
  for (int i = 0; i < 11; ++i) {
    if (board[i] != 0) continue;
    uint32_t x = r[3 + i] % 45;
    // The limits must rise and end at 45 or more, since x reaches 44 and nothing else stops the
    // search.
    int step = 0;
    while (x >= kBoardLimits8120[step]) ++step;
    board[i] = kBoardValues8120[step];
  }
  return board;
}

uint32_t boardBonus8120(const Randoms& r, uint32_t betPerLine) {
  uint32_t multiplier = 1;
  uint32_t sum = 0;
  for (int32_t tile : buildBoard8120(r)) {
    // Tiles beyond the collect tile count for nothing, while a multiplier before it raises the
    // whole sum: 5, plus two, 3, collect gives 3 * (8 + 10) = 54 times the line bet. Collect on
    // the first cell still pays 10.
    if (tile == kCollect) break;
    if (tile == kPlusTwo) multiplier += 2;
    else if (tile == kPlusThree) multiplier += 3;
    else sum += static_cast<uint32_t>(tile);
  }
  return betPerLine * multiplier * (sum + 10);
}

}  // namespace reelhostNS::laterVideo
