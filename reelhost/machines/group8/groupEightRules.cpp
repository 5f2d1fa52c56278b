#include "groupEightRules.h"

#include <algorithm>

namespace reelhostNS::groupEight {

// --- Bonus commands ---

void applyBonusCommand(uint32_t memberId, const int32_t* words, int count, BonusChoices& c) {
  auto word = [&](int i) { return i < count ? words[i] : 0; };
  uint32_t index = static_cast<uint32_t>(word(1));
  int32_t value = word(2);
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
  for (int i = 0; i < video::kReels; ++i) {
    int reel = reversed ? video::kReels - 1 - i : i;
    if ((row.mask[i] & line.onReel[reel]) == 0) return false;
  }
  return true;
}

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
  if (n < 1) return 0;
  if (next_ >= kHalves) return 0;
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

int lineRun(const LineSymbols& line, uint32_t value) {
  auto runFrom = [&](int first, int step) {
    int length = 0;
    for (int reel = first; reel >= 0 && reel < video::kReels && line.onReel[reel] == value; reel += step) ++length;
    return length;
  };
  int left = runFrom(0, 1);
  if (left >= 3) return left;
  int right = runFrom(video::kReels - 1, -1);
  return right >= 3 ? right : 0;
}

// --- Bonus values ---

uint32_t lineBonus8027(const Randoms& r) {
  uint32_t x = r[0] % 100;
  if (x < 50) return x >= 30 ? 4 : 3;
  uint32_t y = r[1] % 100;
  return y < 30 ? 10 : y < 55 ? 15 : y < 75 ? 20 : y < 90 ? 25 : 30;
}

uint32_t scatterPicks8027(const Randoms& r, int32_t choice, uint32_t totalBet) {
  int32_t offered = static_cast<int32_t>(r[0] % 5 + 3);
  // A choice the scatter does not offer is a choice of none.
  if (choice < 0 || choice > offered) choice = 0;
  uint32_t sum = 0;
  for (int32_t i = 0; i < choice; ++i) sum += r[static_cast<size_t>(i)] % 9 + 1;
  return sum * totalBet;
}

uint32_t game16Of8030(HalfRandomStream& stream, uint32_t betPerLine) {
  struct Range {
    uint32_t lo, hi;
  };
  constexpr Range kSteps[4] = {{0, 4}, {0, 7}, {3, 8}, {6, 9}};
  uint32_t steps = stream.next(4) + 1;
  uint32_t value = 0;
  for (uint32_t i = 0; i < steps; ++i) {
    uint32_t v = kSteps[i].lo + stream.next(kSteps[i].hi - kSteps[i].lo + 1);
    // The 50 is credits whatever the bet.
    value += 10 * v * betPerLine + 50;
  }
  return value;
}

uint32_t stagedPicks8021(HalfRandomStream& stream) {
  constexpr uint32_t kStages[4][5] = {
      {1, 5, 10, 25, 0}, {5, 25, 50, 125, 0}, {10, 50, 100, 250, 500}, {20, 100, 200, 500, 1000}};
  uint32_t last = stream.next(4);
  uint32_t value = 0;
  for (uint32_t stage = 0; stage <= last; ++stage) {
    uint32_t picks = stage < last ? 3 : stream.next(3) + 1;
    for (uint32_t pick = 0; pick < picks; ++pick) {
      // An entry of 0 is drawn again; a spent stream answers entry 0, which is never 0.
      uint32_t entry;
      do entry = kStages[stage][stream.next(5)];
      while (entry == 0);
      value += entry;
    }
  }
  return value;
}

uint32_t matchGame8029(const Randoms& r) {
  constexpr uint32_t kSymbolValues[7] = {1, 5, 10, 15, 20, 25, 100};
  constexpr uint32_t kKey = 6;
  constexpr int kSlots = 8;
  uint32_t picks = r[0] % 5 + 3;
  uint32_t places[6] = {0, 1, 2, 3, 4, 5};
  bool taken[6] = {};
  // The key's place in the list holds the key and is spent.
  uint32_t keyPlace = r[1] % 6;
  places[keyPlace] = kKey;
  taken[keyPlace] = true;
  int32_t slots[kSlots];
  std::fill(std::begin(slots), std::end(slots), -1);
  auto emptySlotFrom = [&](uint32_t slot) {
    while (slots[slot] >= 0) slot = (slot + 1) % kSlots;
    return slot;
  };
  for (size_t i = 2; i <= 4; ++i) slots[emptySlotFrom(r[i] % kSlots)] = kKey;
  for (size_t i = 5; i <= 13; i += 2) {
    uint32_t place = r[i] % 6;
    while (taken[place]) place = (place + 1) % 6;
    taken[place] = true;
    slots[emptySlotFrom(r[i + 1] % kSlots)] = static_cast<int32_t>(places[place]);
  }
  uint32_t sum = 0, keys = 0;
  for (uint32_t slot = 0; slot < picks; ++slot) {
    sum += kSymbolValues[slots[slot]];
    keys += slots[slot] == static_cast<int32_t>(kKey);
  }
  return keys >= 2 ? sum * keys : sum;
}

namespace {

// Free spins earned by a line run of 512 on model 8030: five plus the draw
// the run makes (0-4).
constexpr uint32_t kFreeSpinsBase8030 = 5;

// State that the line loop hands from line to line.
struct LineLoop {
  const MemberSpec& member;
  const Window& window;
  Bet bet;
  const Randoms& randoms;
  HalfRandomStream stream;
  SpinResult result;
  bool game16Drawn = false;  // 8030's 16 game, drawn once per evaluation
  uint32_t game16 = 0;
};

// The win of one line: the table's match, then what the member's line bonus
// makes of it.
uint32_t payLine(LineLoop& loop, const LineSymbols& line, int n) {
  const MemberSpec& m = loop.member;
  uint32_t perLine = loop.bet.perLine;
  LineMatch match = firstMatch(m.pays, m.scan, line);
  uint32_t tableWin = match.row ? match.row->pay * perLine : 0;
  loop.result.lineCodes[n] = static_cast<uint8_t>(match.code());
  if (m.scan == Scan::bothWaysBoth && !(match.row && match.row->code % 10 == 5)) {
    LineMatch reversed = firstReversedMatch(m.pays, line);
    if (reversed.row) tableWin += reversed.row->pay * perLine;
  }
  loop.result.rowPay += tableWin;
  switch (m.id) {
    case 8021:
      // Rows 1-3, 0x2 from reel 1, start the staged picks, drawn anew on every line.
      if (match.row && match.row->code >= 13 && match.row->code <= 15)
        return tableWin + stagedPicks8021(loop.stream) * perLine;
      return tableWin;
    case 8023:
      if (lineRun(line, 1) > 0) ++loop.result.featureCount;
      return tableWin;
    case 8027:
      if (match.row && !match.reversed && match.row->code == 8)
        return tableWin + lineBonus8027(loop.randoms) * 60 * perLine;
      return tableWin;
    case 8028:
      if (match.row && match.row->code >= 13 && match.row->code <= 15)
        return tableWin + 5 * (loop.randoms[0] % 5 + 1) * perLine;
      return tableWin;
    case 8029: {
      uint32_t code = match.row ? match.row->code : 0;
      if (code >= 13 && code <= 15) return tableWin + matchGame8029(loop.randoms) * perLine;
      if (code >= 23 && code <= 25) {
        constexpr uint32_t kValues[15] = {2, 5, 15, 5, 3, 2, 4, 5, 2, 25, 15, 3, 5, 3, 1000};
        return tableWin + kValues[loop.randoms[1] % 15] * (loop.randoms[0] % 3 + 1) * perLine;
      }
      if (code >= 33 && code <= 55) return tableWin + (loop.randoms[0] % 3 == code / 10 - 3 ? 3 : 1) * perLine;
      return tableWin;
    }
    case 8030:
      if (lineRun(line, 512) > 0) {
        loop.result.freeSpinsWon += kFreeSpinsBase8030 + loop.stream.next(5);
        return 0;
      }
      if (lineRun(line, 16) > 0) {
        if (!loop.game16Drawn) loop.game16 = game16Of8030(loop.stream, perLine);
        loop.game16Drawn = true;
        return loop.game16;
      }
      return tableWin;
    default:
      return tableWin;
  }
}

// The member's features after its lines.
void afterLines(LineLoop& loop, const BonusChoices& choices) {
  const Randoms& r = loop.randoms;
  const Window& w = loop.window;
  uint32_t totalBet = loop.bet.total();
  SpinResult& result = loop.result;
  switch (loop.member.id) {
    case 8021:
      if (reelShows(w, 0, 4) && reelShows(w, 4, 8)) {
        constexpr uint32_t kBounds[14] = {1, 3, 6, 10, 14, 18, 21, 23, 25, 26, 27, 28, 29, 30};
        uint32_t x = r[0] % 30;
        uint32_t prize = 2;
        while (kBounds[prize - 2] <= x) ++prize;
        result.featureValue = prize * totalBet;
      }
      break;
    case 8023:
      if (reelsShowing(w, 2) >= 3) result.featureValue = (r[0] % 4 + 2) * 10 * totalBet;
      break;
    case 8024: {
      constexpr uint32_t kFours[5] = {2, 4, 6, 8, 10};
      constexpr uint32_t kEights[12] = {1, 2, 3, 4, 1, 2, 3, 4, 10, 12, 14, 16};
      if (cellCount(w, 4) == 3)
        result.featureValue = kFours[r[0] % 5] * totalBet;
      else if (cellCount(w, 8) == 3)
        result.featureValue = kEights[r[1] % 12] * totalBet;
      break;
    }
    case 8027:
      if (reelsShowing(w, 64) >= 3) result.featureValue = scatterPicks8027(r, choices.bonusChoice, totalBet);
      break;
    case 8028:
      if (reelsShowing(w, 8) >= 3) {
        uint32_t a = (r[0] % 6) * 4 + 20;
        uint32_t tenth = r[1] % 10;
        result.featureValue = (tenth >= 8 ? 2 * a : a) * totalBet;
      }
      break;
    default:
      break;
  }
}

}  // namespace

SpinResult evaluateSpin(const MemberSpec& member, const Window& window, Bet bet, const Randoms& randoms,
                        const BonusChoices& choices) {
  LineLoop loop{member, window, bet, randoms, HalfRandomStream(randoms), {}};
  uint32_t lines = std::min<uint32_t>(bet.lines, static_cast<uint32_t>(member.lines.size()));
  for (uint32_t n = 0; n < lines; ++n) {
    uint32_t win = payLine(loop, video::lineSymbols(window, member.lines[n]), static_cast<int>(n));
    loop.result.lineWins[n] = win;
    loop.result.totalWin += win;
  }
  afterLines(loop, choices);
  SpinResult& result = loop.result;
  result.totalWin += result.featureValue + result.bonusWin;
  return result;
}

BonusChoices bestChoices(const MemberSpec& member, const Randoms& randoms) {
  BonusChoices best;
  // More picks never pay less: every pick is worth at least the total bet.
  if (member.id == 8027) best.bonusChoice = static_cast<int32_t>(randoms[0] % 5 + 3);
  return best;
}

}  // namespace reelhostNS::groupEight
