/*
 * Turns a spin's window, bet and random values into a SpinResult, and stores the player's bonus
 * commands as the choices such a spin reads. evaluateSpin looks up the member's rules, lets them
 * rewrite a copy of the window for a free spin, then matches the played lines against the pay rows
 * and passes each match to the member's line hook, if it has one. The loop object carries the
 * result and the player's state from line to line and into a closing hook for features. A member
 * without rules is evaluated on its pay rows alone.
 */
#include "groupEightRules.h"

#include <algorithm>

#include "groupEightLoop.h"

namespace reelhostNS::groupEight {

// --- Bonus commands ---

void applyBonusCommand(uint32_t memberId, const int32_t* words, int count, BonusChoices& c) {
  // Words past count read as 0, so a short command never reads beyond its array.
  auto word = [&](int i) { return i < count ? words[i] : 0; };
  // Unsigned, so a negative index turns into a huge one and fails the upper bounds below.
  uint32_t index = static_cast<uint32_t>(word(1));
  int32_t value = word(2);
  // Member and code form one key: 8019 with 131 gives 8019131, while 8022 with 131 gives 8022131,
  // which has no case and changes nothing.
  switch (memberId * 1000 + static_cast<uint32_t>(word(0))) {
    case 8019 * 1000 + 130:
      c.ladderChoiceCount = 0;
      break;
    case 8019 * 1000 + 131:
    case 8019 * 1000 + 132: {
      // A ninth choice starts the list again.
      int32_t i = c.ladderChoiceCount < 0 || c.ladderChoiceCount > 7 ? 0 : c.ladderChoiceCount;
      c.ladderChoices[i] = static_cast<uint32_t>(word(0));
      c.ladderChoiceCount = i + 1;
      break;
    }
    case 8025 * 1000 + 133:
      std::fill(std::begin(c.pickSlots), std::end(c.pickSlots), 0u);
      break;
    case 8025 * 1000 + 134:
      if (index <= 6) c.pickSlots[index] = static_cast<uint32_t>(value);
      break;
    case 8022 * 1000 + 135:
      c.pickSum = 0;
      c.pickCount = 0;
      break;
    case 8022 * 1000 + 136:
      // The cast also refuses negative values. Six picks of at most 60 keep the sum within 360,
      // the figure bestChoices uses.
      if (c.pickCount < 6 && index >= 1 && index <= 18 && static_cast<uint32_t>(value) <= 60) {
        c.pickSum += static_cast<uint32_t>(value);
        c.pickCount += 1;
      }
      break;
    case 8026 * 1000 + 137:
      std::fill(std::begin(c.prizeSlots), std::end(c.prizeSlots), 0);
      break;
    case 8026 * 1000 + 138:
      if (index <= 7) c.prizeSlots[index] = value;
      break;
    case 8027 * 1000 + 139:
      c.bonusChoice = word(1);
      break;
    default:
      break;
  }
}

// --- Line scans ---

bool rowMatches(const CodedPayRow& row, const LineSymbols& line, bool reversed) {
  // Mask i is tested against reel i, or against reel 4 - i when reversed. One shared bit is enough
  // for a reel, but all five reels must pass.
  for (int i = 0; i < video::kReels; ++i) {
    int reel = reversed ? video::kReels - 1 - i : i;
    if ((row.mask[i] & line.onReel[reel]) == 0) return false;
  }
  return true;
}

// Table order is priority: the first matching row wins, whatever later rows pay. With
// bothWaysFirst each row is tried forwards before reversed, so a line that matches both ways keeps
// the plain code without the added 5.
LineMatch firstMatch(std::span<const CodedPayRow> rows, Scan scan, const LineSymbols& line) {
  bool bothWays = scan == Scan::bothWaysFirst;
  for (const CodedPayRow& row : rows) {
    if (rowMatches(row, line, false)) return {&row, false};
    if (bothWays && rowMatches(row, line, true)) return {&row, true};
  }
  return {};
}

LineMatch firstReversedMatch(std::span<const CodedPayRow> rows, const LineSymbols& line) {
  for (const CodedPayRow& row : rows)
    if (rowMatches(row, line, true)) return {&row, true};
  return {};
}

// --- Random values and feature tests ---

uint32_t HalfRandomStream::next(uint32_t n) {
  // Also keeps the modulo below from dividing by zero.
  if (n < 1) return 0;
  if (next_ >= kHalves) return 0;
  // Two draws share a word: the draw at position 4 takes the low half of word 2, the one at
  // position 5 its high half.
  uint32_t word = randoms_[static_cast<size_t>(next_ / 2)];
  uint32_t half = next_ % 2 == 0 ? word & 0xFFFF : word >> 16;
  ++next_;
  return half % n;
}

int cellCount(const Window& window, uint32_t value) {
  int count = 0;
  for (const auto& row : window.cells)
    count += static_cast<int>(std::count(std::begin(row), std::end(row), value));
  return count;
}

bool reelShows(const Window& window, int reel, uint32_t value) {
  for (const auto& row : window.cells)
    if (row[reel] == value) return true;
  return false;
}

int reelsShowing(const Window& window, uint32_t value) {
  int count = 0;
  for (int reel = 0; reel < video::kReels; ++reel) count += reelShows(window, reel, value);
  return count;
}

int reelsCarrying(const Window& window, uint32_t mask) {
  int count = 0;
  for (int reel = 0; reel < video::kReels; ++reel) {
    bool carries = false;
    for (const auto& row : window.cells) carries = carries || (row[reel] & mask) != 0;
    count += carries;
  }
  return count;
}

int lineRun(const LineSymbols& line, uint32_t value, uint8_t* reels) {
  auto runFrom = [&](int first, int step) {
    int length = 0;
    for (int reel = first; reel >= 0 && reel < video::kReels && line.onReel[reel] == value; reel += step) ++length;
    return length;
  };
  // Left and right runs of three or more both include the middle reel, so they can only coexist
  // when all five reels match. Returning the left run first therefore loses nothing.
  int left = runFrom(0, 1);
  if (left >= 3) {
    if (reels) *reels = uint8_t(*reels | ((1u << left) - 1));
    return left;
  }
  int right = runFrom(video::kReels - 1, -1);
  if (right < 3) return 0;
  // A right run of 3 gives 7 shifted by 2, or 28: bits 2, 3 and 4.
  if (reels) *reels = uint8_t(*reels | ((1u << right) - 1) << (video::kReels - right));
  return right;
}

namespace {

// Null when no family lists the id; callers test for it.
const MemberRules* rulesOf(uint32_t id) {
  for (auto family : {nineLineRules(), middleRules(), twentyFiveLineRules(), interactiveRules()})
    for (const MemberRules& rules : family)
      if (rules.id == id) return &rules;
  return nullptr;
}

}  // namespace

uint32_t bonusUnitsOf(const MemberSpec& member, const LineMatch& match) {
  const MemberRules* rules = rulesOf(member.id);
  return rules && rules->bonusUnits && match.row ? rules->bonusUnits(match) : 0;
}

namespace {

TableMatch matchTable(LineLoop& loop, const LineSymbols& line, int n) {
  const MemberSpec& m = loop.member;
  TableMatch table;
  std::span<const CodedPayRow> rows = m.rowsFor(loop.freeSpinWord != 0);
  table.match = firstMatch(rows, m.scan, line);
  if (table.match.row) table.win = table.match.row->pay * loop.bet.perLine;
  // A left match whose code ends in 5 rules out the reversed scan, so the line is paid once.
  // expectedRowPay repeats this test, and the two must stay alike for its exact mean to fit
  // rowPay.
  if (m.scan == Scan::bothWaysBoth && !(table.match.row && table.match.row->code % 10 == 5)) {
    table.reversed = firstReversedMatch(rows, line);
    if (table.reversed.row) table.win += table.reversed.row->pay * loop.bet.perLine;
  }
  loop.result.lineCodes[n] = static_cast<uint8_t>(table.code());
  loop.result.lineReels[n] = table.paidReels();
  loop.result.rowPay += table.win;
  // An empty match counts 0 units, so a skipped or failed reversed scan needs no test here.
  loop.result.unitsByLine += bonusUnitsOf(m, table.match) + bonusUnitsOf(m, table.reversed);
  return table;
}

}  // namespace

SpinResult evaluateSpin(const MemberSpec& member, const Window& window, Bet bet, const Randoms& randoms,
                        const BonusChoices& choices, int32_t freeSpinWord, PlayerState* state) {
  const MemberRules* rules = rulesOf(member.id);
  Window shown = window;
  // The hook changes the symbols in place, so it has to run on the copy before any line is read
  // from it.
  bool freeSpinForm = freeSpinWord != 0 && rules && rules->freeSpinSymbols && rules->freeSpinSymbols(shown, freeSpinWord);
  LineLoop loop(member, shown, bet, randoms, choices, freeSpinWord);
  loop.result.freeSpinForm = freeSpinForm;
  // Gives the hooks a state to write to when the caller passes none; it is dropped on return.
  PlayerState none;
  loop.state = state ? state : &none;
  uint32_t lines = std::min<uint32_t>(bet.lines, static_cast<uint32_t>(member.lines.size()));
  for (uint32_t n = 0; n < lines; ++n) {
    LineSymbols line = video::lineSymbols(shown, member.lines[n]);
    loop.line = n;
    // Cleared per line, or the reels that started a feature on one line would be marked on the
    // next.
    loop.startedReels = 0;
    TableMatch table = matchTable(loop, line, static_cast<int>(n));
    // The hook's answer replaces the table win rather than adding to it, while rowPay keeps what
    // the rows alone paid.
    uint32_t win = rules && rules->linePay ? rules->linePay(loop, line, table) : table.win;
    loop.result.lineWins[n] = win;
    if (win != 0) {
      loop.result.lineReels[n] |= loop.startedReels;
    } else {
      // A line that pays nothing is not drawn: the cells that started a
      // feature on it are shown as those of a win off the lines.
      loop.result.lineReels[n] = 0;
      loop.result.featureCells |= video::lineCells(member.lines[n], loop.startedReels);
    }
    loop.result.totalWin += win;
  }
  // Runs once all lines are done, so it can use what they gathered, and before the sum below,
  // which is where featureValue and bonusWin enter totalWin.
  if (rules && rules->afterLines) rules->afterLines(loop);
  SpinResult& result = loop.result;
  result.totalWin += result.featureValue + result.bonusWin;
  return result;
}

std::optional<uint32_t> freeSpinSymbol(uint32_t memberId, uint32_t symbol) {
  const MemberRules* rules = rulesOf(memberId);
  if (!rules || !rules->freeSpinSymbols) return std::nullopt;
  // The hook works on whole windows, so one filled with the symbol is converted and a single cell
  // read back.
  Window one{};
  for (auto& row : one.cells) std::fill(std::begin(row), std::end(row), symbol);
  rules->freeSpinSymbols(one, 1);
  return one.cells[0][0];
}

BonusChoices bestChoices(const MemberSpec& member, const Randoms& randoms) {
  BonusChoices best;
  switch (member.id) {
    case 8019:  // the eight climbs and tries that pay the ladder the most
      // Only the choices it writes are needed; the ladder value it returns is dropped.
      bestLadder8019(randoms, best.ladderChoices);
      best.ladderChoiceCount = 8;
      break;
    case 8022:  // six picks of the largest value
      best.pickSum = 6 * 60;
      best.pickCount = 6;
      break;
    case 8025: {  // every slot at its drawn limit
      uint32_t limits[7];
      slotLimits8025(randoms, limits);
      std::copy(std::begin(limits), std::end(limits), best.pickSlots);
      break;
    }
    case 8026:  // every slot at the largest value
      std::fill(std::begin(best.prizeSlots), std::end(best.prizeSlots), 35);
      break;
    case 8027:  // more picks never pay less: each is worth at least the total bet
      // Gives 3 to 7: a random value of 12 leaves 2, so the choice is 5.
      best.bonusChoice = static_cast<int32_t>(randoms[0] % 5 + 3);
      break;
    default:
      break;
  }
  return best;
}

}  // namespace reelhostNS::groupEight
