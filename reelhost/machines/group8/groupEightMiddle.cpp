// The line bonuses, scatters, free-spin triggers and free-spin forms of
// members 8006-8015.

#include "groupEightLoop.h"

#include <algorithm>

namespace reelhostNS::groupEight {

namespace {

// Free spins that a trigger line earns (plus the draw of 8012's trigger).
constexpr uint32_t kFreeSpinsPerTrigger = 5;

// The k-th line of the spin that starts a counted bonus reads the values
// copied for occurrence k; the copied values serve `copied` occurrences, and
// later ones read them again from the first (k modulo copied), so that no
// occurrence reads beyond the record.
uint32_t nextOccurrence(LineLoop& loop, int kind, uint32_t copied) {
  // Each call counts, so call it once per line that starts the bonus. With three copied,
  // successive calls give 0, 1, 2, 0.
  return loop.occurrences[kind]++ % copied;
}

// Tests the bit alone, so a symbol may carry others as well. A step of -1 from reel index 4 reads
// 4, 3, 2; first must leave room for three reels in the chosen direction.
bool carriesOnReels(const LineSymbols& line, uint32_t bit, int first, int step) {
  for (int i = 0, reel = first; i < 3; ++i, reel += step)
    if ((line.onReel[reel] & bit) == 0) return false;
  return true;
}

// Bit r stands for reel index r, so bits 0, 2 and 4 are reels 1, 3 and 5.
constexpr uint8_t kReels135 = 0b10101;

// Compares whole symbols, unlike carriesOnReels: a symbol with a further bit set does not count.
bool showsOnReels135(const LineSymbols& line, uint32_t value) {
  return line.onReel[0] == value && line.onReel[2] == value && line.onReel[4] == value;
}

// The length of the first stretch of at least three adjacent reels of the
// line, anywhere from reel 1 to reel 5, whose symbols equal the value; 0
// for none.
int stretchOf(const LineSymbols& line, uint32_t value, uint8_t* reels = nullptr) {
  // Five reels cannot hold two separate stretches of three, so the first one found is the only
  // one.
  for (int first = 0; first + 3 <= video::kReels; ++first) {
    int length = 0;
    while (first + length < video::kReels && line.onReel[first + length] == value) ++length;
    if (length < 3) continue;
    // Overwrites the caller's reel bits, and only on success. The value on reels 2 to 4 gives
    // first 1 and length 3, so 0b111 shifted by one: 0b01110.
    if (reels) *reels = static_cast<uint8_t>(((1u << length) - 1) << first);
    return length;
  }
  return 0;
}

// Matches whole cells; one that carries `from` together with another bit stays as it is.
void replaceSymbol(Window& window, uint32_t from, uint32_t to) {
  for (auto& row : window.cells)
    for (uint32_t& cell : row)
      if (cell == from) cell = to;
}

// A value of 1-99 from the seven bits of the word at `bit`.
uint32_t sevenBitValue(uint32_t word, uint32_t bit) { return ((word >> bit) & 0x7F) * 98 / 127 + 1; }

// The extra credits a five-symbol combination earns at ten credits a line.
constexpr uint32_t kTopBet = 10;

}  // namespace

// --- 8007 ---

uint32_t lineBonus8007(const Randoms& r) {
  // From 2 to 10 picks of 1 to 39 each, read from r[1] up to r[10] at most.
  uint32_t picks = r[0] % 9 + 2;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < picks; ++i) sum += r[1 + i] % 39 + 1;
  return sum;
}

// Adds c parts of 10 to 14 and a last part, then multiplies by c + 1. Each division by 16 drops
// its own remainder, so merging them would change the pay. With c = 0 and w = 100 the result is
// 100 / 16 = 6. The last part reads r[c + 1], so r[5] is the furthest.
uint32_t scatter8007(const Randoms& r) {
  uint32_t c = r[0] % 5;
  uint32_t s = 0;
  for (uint32_t i = 0; i < c; ++i) s += (r[1 + i] % 65 + 160) / 16;
  uint32_t w = r[c + 1] % (c == 4 ? 177 : 97) + 48;
  return (w / 16 + s) * (c + 1);
}

// --- 8008 ---

uint32_t runOf64For8008(const Randoms& r, uint32_t k, int length) {
  // Occurrence k owns the five values from r[5 * k], enough for a run over all five reels; each
  // adds 2 to 10.
  uint32_t sum = 0;
  for (int j = 0; j < length; ++j) sum += r[5 * k + static_cast<uint32_t>(j)] % 9 + 2;
  return sum;
}

uint32_t runOf8For8008(const Randoms& r, uint32_t k) {
  constexpr uint32_t kPrizes[27] = {750, 50,  100, 200, 750, 50,  100, 150,  1500, 100, 150, 500, 2000, 50,
                                    100, 50,  500, 100, 150, 1000, 150, 100, 250, 750,  100, 150, 200};
  // The occurrence's first value sets both the number of prizes and the first prize. A remainder
  // of 0 counts as 1, so a single prize comes up for two of the four remainders. A value of 7
  // gives three prizes, the first being kPrizes[7] = 150.
  uint32_t m = r[5 * k] % 4;
  if (m == 0) m = 1;
  uint32_t sum = 0;
  for (uint32_t j = 0; j < m; ++j) sum += kPrizes[r[5 * k + j] % 27];
  return sum;
}

uint32_t runOf16For8008(const Randoms& r) {
  // Of the 81 outcomes, 27 pay 100, 24 pay 200, 15 pay 500 and 15 pay 2500.
  uint32_t x = r[0] % 81;
  return x < 27 ? 100 : x < 51 ? 200 : x < 66 ? 500 : 2500;
}

// --- 8010 ---

uint32_t runOf32For8010(uint32_t x, int length) { return (x % 21 + 10) * static_cast<uint32_t>(length); }

uint32_t runOf1For8010(uint32_t x) {
  constexpr uint32_t kSteps[6] = {5, 10, 25, 50, 100, 500};
  uint32_t m = x % 500;
  // Gives the last step reached; the prize is the sum of all steps up to it: 5, 15, 40, 90 or 690.
  // Index 4 is not chosen, so 100 is added only together with 500. For x = 500, m is 0 and the
  // factor 500 % 9 + 2 = 7, so 690 * 7 = 4830.
  int a = m < 1 ? 5 : m < 20 ? 3 : m < 200 ? 2 : m < 400 ? 1 : 0;
  uint32_t b = 0;
  for (int i = 0; i <= a; ++i) b += kSteps[i];
  return b * (x % 9 + 2);
}

// --- 8011 ---

uint32_t bonusOf400For8011(uint32_t x, uint32_t betPerLine) {
  // The divisor stays between 1 and 11 at any bet, so it is never zero or
  // negative; from ten credits a line on the bonus is that of ten.
  return (x % 99) / (11 - std::min(betPerLine, kTopBet)) + 1;
}

// --- 8012 ---

uint32_t runOf1Game8012(HalfRandomStream& stream) {
  // Each round adds 1 to 3 to the n places left, then either stops or moves the last place's sum
  // onto a drawn one. Only a[0] is paid. After four full rounds a[0] holds everything dealt, 14 to
  // 42, which pays 350 to 1050. The order of the draws fixes the outcome, so moving a stream call
  // changes the game.
  uint32_t a[5] = {};
  uint32_t n = 5;
  while (true) {
    for (uint32_t i = 0; i < n; ++i) a[i] += stream.next(3) + 1;
    n -= 1;
    if (stream.next(4) == 0) break;
    uint32_t j = stream.next(n);
    a[j] += a[n];
    a[n] = 0;
    if (n <= 1) break;
  }
  return a[0] * 25;
}

uint32_t runOf2Game8012(HalfRandomStream& stream, int length) {
  constexpr uint32_t kBounds[8] = {19, 39, 54, 69, 79, 89, 94, 99};
  constexpr uint32_t kPrizes[8] = {1, 1, 2, 2, 3, 3, 6, 6};
  uint32_t picks = 0;
  // Each reel of the run adds 1 to 5 picks.
  for (int i = 0; i < length; ++i) picks += stream.next(5) + 1;
  uint32_t sum = 0;
  for (uint32_t p = 0; p < picks; ++p) {
    uint32_t x = stream.next(100);
    // Finds the first bound not below x; the last bound, 99, stops the search for every x under
    // 100. For x = 50 that is bound 54, index 2, which adds 2 * 6 = 12.
    int b = 0;
    while (kBounds[b] < x) ++b;
    sum += kPrizes[b] * 6;
  }
  return sum;
}

// --- 8013 ---

uint32_t scatterPicks8013(const Randoms& r) {
  // One to three picks; of 13 outcomes one scores 9, three score 3 and nine score 1, so the result
  // runs from 25 to 675.
  uint32_t picks = r[0] % 3 + 1;
  uint32_t score = 0;
  for (uint32_t i = 0; i < picks; ++i) {
    uint32_t x = r[1 + i] % 13;
    score += x == 0 ? 9 : x <= 3 ? 3 : 1;
  }
  return score * 25;
}

// --- 8014 ---

uint32_t game64For8014(const Randoms& r) {
  // Four to six values of 1 to 99, packed three to a word from r[1] on: the fourth value is the
  // low seven bits of r[2].
  uint32_t count = (r[0] & 0x3FF) % 3 + 4;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += sevenBitValue(r[1 + i / 3], 7 * (i % 3));
  return sum;
}

uint32_t game128For8014(const Randoms& r) {
  constexpr uint32_t kBounds[19] = {800, 700, 600, 500, 300, 200, 150, 100, 75, 50, 40, 35, 30, 25, 4, 3, 2, 1, 0};
  // The low 15 bits choose the count; the extras below use bits 15 and up, so the two do not share
  // bits.
  uint32_t x = (r[0] & 0x7FFF) % 1000;
  // One more than the number of bounds above x: x = 120 lies under seven of them and gives 8, and
  // x of 800 or more gives 1. The final bound 0 ends the search at 19 at the latest.
  uint32_t count = 1;
  while (x < kBounds[count - 1]) ++count;
  uint32_t sum = 0;
  // Four values to a word here, so 19 values reach no further than r[5].
  for (uint32_t i = 0; i < count; ++i) sum += sevenBitValue(r[1 + i / 4], 7 * (i % 4));
  // One chance of an extra 100 for each full five values, at most three, each from its own five
  // bits.
  for (uint32_t i = 0; i < count / 5; ++i)
    if (((r[0] >> (15 + 5 * i)) & 0x1F) % 5 == 0) sum += 100;
  return sum;
}

// --- 8015 ---

uint32_t path8015(const Randoms& r) {
  // Records a walk as a list of steps and adds it up at the end. The longest walk has eight steps,
  // within the array's 16, and reads up to r[6].
  enum Step : uint32_t { ten = 1, hundred = 2, end = 3 };
  uint32_t steps[16];
  int count = 0;
  size_t i;
  auto step = [&](uint32_t s) { steps[count++] = s; };
  if (r[0] % 3 == 0) {
    step(hundred);
    i = 1;
  } else {
    step(ten);
    if (r[1] % 2 == 1) step(ten);
    step(hundred);
    // r[1] has decided on the second ten whichever way it fell, so the walk goes on from r[2].
    i = 2;
  }
  enum class Node { a, b, c, done } node = Node::a;
  while (node != Node::done) {
    uint32_t x;
    switch (node) {
      case Node::a:
        x = r[i++] % 4;
        if (x == 0) step(end), node = Node::done;
        else if (x == 1) step(hundred), node = Node::c;
        else step(ten), node = Node::b;
        break;
      case Node::b:
        x = r[i++] % 3;
        if (x == 0) {
          step(end), node = Node::done;
        } else if (x == 1) {
          step(hundred), node = Node::c;
        } else {
          step(ten);
          if (r[i++] % 2 == 0) step(end), node = Node::done;
          else step(hundred), node = Node::c;
        }
        break;
      case Node::c:
        // This node is the last one, so it reads r[i] and r[i + 1] without moving i.
        x = r[i] % 3;
        if (x == 0) step(end);
        else if (x == 1) step(hundred);
        else step(ten), step(r[i + 1] % 2 == 0 ? end : hundred);
        node = Node::done;
        break;
      case Node::done:
        break;
    }
  }
  uint32_t value = 0;
  // A walk that closes on a hundred has no end mark; the count stops the sum then.
  for (int s = 0; s < count && steps[s] != end; ++s) value += steps[s] == ten ? 10 : 100;
  // Reaching 300 takes three hundreds. Hundred, hundred, hundred makes 300 and pays 450.
  return value >= 300 ? value + 150 : value;
}

namespace {

// Two cells or more of 2048 pay 250 credits each, whatever the bet.
void after8006(LineLoop& loop) {
  int cells = cellCount(loop.window, 2048);
  if (cells < 2) return;
  loop.result.totalWin += 250 * static_cast<uint32_t>(cells);
  loop.result.featureCells = cellsShowing(loop.window, 2048);
}

// 0x8 on reels 1-3 or 3-5 of the line pays the line bonus instead of a row.
uint32_t linePay8007(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  // Starting at reel index 0 or 2 covers reels 1-3 and 3-5; without either, the table's pay
  // stands.
  if (!carriesOnReels(line, 0x8, 0, 1) && !carriesOnReels(line, 0x8, 2, 1)) return table.win;
  std::optional<uint32_t>& bonus = loop.onceValues[0];
  if (!bonus) bonus = lineBonus8007(loop.randoms);
  return *bonus * loop.bet.perLine;
}

void after8007(LineLoop& loop) {
  // Both end reels must show 16; cells on the middle reels neither count nor are marked.
  if (!reelShows(loop.window, 0, 16) || !reelShows(loop.window, 4, 16)) return;
  loop.result.totalWin += scatter8007(loop.randoms) * loop.bet.perLine;
  loop.result.featureCells = cellsShowing(loop.window, 16, 0b10001);
}

uint32_t linePay8008(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  const Randoms& r = loop.randoms;
  uint32_t perLine = loop.bet.perLine;
  // One line may start all three bonuses. Their sum goes to bonusWin, while the line itself keeps
  // its table pay.
  uint32_t bonus = 0;
  if (int length = lineRun(line, 64, &loop.startedReels); length > 0)
    bonus += runOf64For8008(r, nextOccurrence(loop, 0, 3), length);
  if (lineRun(line, 8, &loop.startedReels) > 0) bonus += runOf8For8008(r, nextOccurrence(loop, 1, 3));
  if (lineRun(line, 16, &loop.startedReels) > 0) bonus += runOf16For8008(r);
  loop.result.bonusWin += bonus * perLine;
  return table.win;
}

// Free spins earned by a run of 2048; in them 2048 counts as 8, 32 as 4 and
// 1 as 16 (only for a positive word 4).
bool freeSpinSymbols8010(Window& window, int32_t freeSpinWord) {
  // No replacement produces a symbol that a later one looks for, so their order does not matter.
  if (freeSpinWord <= 0) return false;
  replaceSymbol(window, 2048, 8);
  replaceSymbol(window, 32, 4);
  replaceSymbol(window, 1, 16);
  return true;
}

uint32_t linePay8010(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  uint32_t perLine = loop.bet.perLine;
  // The checks run in order of precedence, and each of the three stretches takes the place of the
  // table's pay; a trigger line returns 0. Once freeSpinSymbols8010 has replaced 2048, 32 and 1,
  // none of these stretches can form.
  if (stretchOf(line, 2048, &loop.startedReels) > 0) {
    loop.result.freeSpinsWon += kFreeSpinsPerTrigger;
    return 0;
  }
  uint8_t& reels = loop.result.lineReels[loop.line];
  if (int length = stretchOf(line, 32, &reels); length > 0)
    return runOf32For8010(loop.randoms[nextOccurrence(loop, 0, 3)], length) * perLine;
  if (stretchOf(line, 1, &reels) > 0) return runOf1For8010(loop.randoms[nextOccurrence(loop, 1, 3)]) * perLine;
  // The extra 7500 is a flat amount for exactly ten credits a line, not multiplied by the bet.
  bool fiveWithTen = table.match.row && table.match.row->code == 5 && (line.onReel[0] & 0x10) != 0;
  return table.win + (fiveWithTen && perLine == kTopBet ? 7500 : 0);
}

void after8010(LineLoop& loop) {
  if (int count = cellCount(loop.window, 1024); count >= 4) {
    loop.result.bonusWin += static_cast<uint32_t>(count) * 50 * loop.totalBet();
    loop.result.featureCells = cellsShowing(loop.window, 1024);
  }
}

// Free spins earned by 4096 on reels 1, 3 and 5; in them 4096 counts as
// 0x100000 and the last ten rows are scanned too.
bool freeSpinSymbols8011(Window& window, int32_t) {
  // Ignores the play word and always answers true, so the caller must decide whether the spin is a
  // free one.
  replaceSymbol(window, 4096, 0x100000);
  return true;
}

uint32_t linePay8011(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  if (!table.match.row || loop.freeSpinWord != 0) return table.win;
  auto onReels = [&](uint32_t bit) { return carriesOnReels(line, bit, 0, 1) || carriesOnReels(line, bit, 2, 1); };
  bool bonusOf400 = onReels(0x400);
  if (!bonusOf400 && !onReels(0x8)) return table.win;
  // Reads values 1 to 6 in turn and leaves value 0 to after8011.
  uint32_t x = loop.randoms[1 + nextOccurrence(loop, 0, 6)];
  // The 0x400 bonus has the bet worked in already, so it is not multiplied again: a remainder of
  // 98 pays 98 / 10 + 1 = 10 at one credit and 99 at ten. Either bonus replaces the table's pay.
  return bonusOf400 ? bonusOf400For8011(x, loop.bet.perLine) : (x % 9 + 2) * loop.bet.perLine;
}

void after8011(LineLoop& loop) {
  // Free spins neither earn further free spins nor pay the bonus below.
  if (loop.freeSpinWord != 0) return;
  const Window& w = loop.window;
  if (reelShows(w, 0, 4096) && reelShows(w, 2, 4096) && reelShows(w, 4, 4096)) {
    loop.result.freeSpinsWon += kFreeSpinsPerTrigger;
    loop.result.featureCells = cellsShowing(w, 4096, 0b10101);
  }
  if (cellCount(w, 1) >= 4) {
    // Of ten outcomes five pay 4, three pay 7 and two pay 10 times the total bet.
    uint32_t x = loop.randoms[0] % 10;
    loop.result.bonusWin += (x < 5 ? 4 : x < 8 ? 7 : 10) * loop.totalBet();
    // Adds to the cells instead of assigning, to keep those of a free-spin trigger in the same
    // window.
    loop.result.featureCells |= cellsShowing(w, 1);
  }
}

uint32_t linePay8012(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  uint32_t perLine = loop.bet.perLine;
  // The trigger pays nothing itself; its draw comes first in the stream.
  if (lineRun(line, 1024, &loop.startedReels) > 0)
    loop.result.freeSpinsWon += kFreeSpinsPerTrigger + loop.stream.next(7);
  if (lineRun(line, 1, &loop.startedReels) > 0) {
    std::optional<uint32_t>& game = loop.onceValues[0];
    if (!game) game = runOf1Game8012(loop.stream);
    return *game * perLine;
  }
  if (int length = lineRun(line, 2, &loop.startedReels); length > 0) {
    std::optional<uint32_t>& game = loop.onceValues[1];
    // The first line's run length sets the number of picks; later lines repeat that amount even if
    // their own run is longer or shorter.
    if (!game) game = runOf2Game8012(loop.stream, length);
    return *game * perLine;
  }
  return table.win;
}

uint32_t linePay8013(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  if (!table.match.row) return table.win;
  // The three reels read from the side the row matched.
  int first = table.match.reversed ? video::kReels - 1 : 0;
  int step = table.match.reversed ? -1 : 1;
  if (carriesOnReels(line, 0x2, first, step)) {
    // The index is not needed, but the call moves the shared count on: a 0x40 line after this one
    // reads the next value.
    nextOccurrence(loop, 0, 7);
    loop.result.freeSpinsWon += kFreeSpinsPerTrigger;
    return table.win;
  }
  if (carriesOnReels(line, 0x40, first, step)) {
    uint32_t k = nextOccurrence(loop, 0, 7);
    return table.win + (loop.randoms[k] % 9 + 2) * loop.bet.perLine;
  }
  return table.win;
}

void after8013(LineLoop& loop) {
  const Window& w = loop.window;
  if (!reelShows(w, 0, 1) || !reelShows(w, 2, 1) || !reelShows(w, 4, 1)) return;
  loop.result.featureValue = scatterPicks8013(loop.randoms) * loop.totalBet();
  loop.result.featureCells = cellsShowing(w, 1, 0b10101);
}

uint32_t linePay8014(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  uint32_t perLine = loop.bet.perLine;
  // Each game is drawn once and replaces the table's pay on the lines that start it; whole-symbol
  // comparison means one line cannot start both.
  if (showsOnReels135(line, 64)) {
    std::optional<uint32_t>& game = loop.onceValues[0];
    if (!game) game = game64For8014(loop.randoms);
    return *game * perLine;
  }
  if (showsOnReels135(line, 128)) {
    std::optional<uint32_t>& game = loop.onceValues[1];
    if (!game) game = game128For8014(loop.randoms);
    return *game * perLine;
  }
  const LineMatch& match = table.match;
  // Only a match that is not reversed earns the flat extra, and only at exactly ten credits a
  // line.
  bool fiveWithOne = match.row && match.row->code == 5 && !match.reversed && (line.onReel[0] & 0x1) != 0;
  return table.win + (fiveWithOne && perLine == kTopBet ? 10000 : 0);
}

void after8014(LineLoop& loop) {
  if (cellCount(loop.window, 256) < 3) return;
  loop.result.bonusWin += (loop.randoms[0] % 9 + 2) * loop.totalBet();
  loop.result.featureCells = cellsShowing(loop.window, 256);
}

uint32_t linePay8015(LineLoop& loop, const LineSymbols& line, const TableMatch& table) {
  const Randoms& r = loop.randoms;
  // The bonuses add to the table's pay and to one another.
  uint32_t win = table.win;
  if (showsOnReels135(line, 1024)) {
    win += (r[0] % 33 + r[1] % 33 + r[2] % 33 + 3) * loop.bet.perLine;
    // showsOnReels135 reports no reels itself, so they are marked here, keeping bits already set.
    loop.startedReels |= kReels135;
  }
  if (lineRun(line, 512, &loop.startedReels) > 0) loop.result.freeSpinsWon += kFreeSpinsPerTrigger;
  if (lineRun(line, 2048, &loop.startedReels) > 0) {
    std::optional<uint32_t>& path = loop.onceValues[0];
    if (!path) path = path8015(r);
    win += *path * loop.bet.perLine;
  }
  return win;
}

// A null function leaves out that step: 8009 has neither and earns the table's pays alone.
const MemberRules kRules[] = {
    {8006, nullptr, after8006},
    {8007, linePay8007, after8007},
    {8008, linePay8008, nullptr},
    {8009, nullptr, nullptr},
    {8010, linePay8010, after8010, freeSpinSymbols8010},
    {8011, linePay8011, after8011, freeSpinSymbols8011},
    {8012, linePay8012, nullptr},
    {8013, linePay8013, after8013},
    {8014, linePay8014, after8014},
    {8015, linePay8015, nullptr},
};

}  // namespace

std::span<const MemberRules> middleRules() { return kRules; }

}  // namespace reelhostNS::groupEight
