#pragma once
// The line loop that every group 8 member runs and the hooks by which a
// member's own rules join it: a line pay that may replace or add to the
// table's pay, and the features after the lines. The members' rules live in
// one file per family (the nine-line members, 8006-8015, 8021-8030, the
// interactive bonuses) and are found by id.

#include <optional>

#include "groupEightRules.h"

namespace reelhostNS::groupEight {

// What one evaluation hands from line to line and on to the features.
struct LineLoop {
  LineLoop(const MemberSpec& m, const Window& w, Bet b, const Randoms& r, const BonusChoices& c, int32_t flag)
      : member(m), window(w), bet(b), randoms(r), choices(c), freeSpinWord(flag) {}
  LineLoop(const LineLoop&) = delete;
  LineLoop& operator=(const LineLoop&) = delete;

  const MemberSpec& member;
  const Window& window;
  Bet bet;
  // The record's values; some members replace them with a feature's results
  // as the evaluation goes on, and later features read the replacements.
  Randoms randoms;
  const BonusChoices& choices;
  int32_t freeSpinWord;  // play word 4 of a free spin the client plays, else 0
  PlayerState* state = nullptr;  // the player's state, never null in a member's rules
  HalfRandomStream stream{randoms};
  SpinResult result;
  // Line bonus values drawn on the first line that starts them and paid
  // again on every later one (a member has at most two).
  std::optional<uint32_t> onceValues[2];
  // Lines so far that started the member's counted line bonuses, by kind.
  uint32_t occurrences[2] = {};
  // The code of the last line that offered a bonus paid once after the lines.
  uint32_t lastBonusCode = 0;
  // The line the loop pays now (from 0): a member whose line pays from a
  // run of its own names the run's cells in result.lineReels[line].
  uint32_t line = 0;
  // The reels (bit r) of that line whose symbols started a member's feature
  // (a bonus, free spins): a line that pays names them among its paying
  // reels; one that pays nothing, and so is not drawn, shows their cells
  // as those of a win off the lines.
  uint8_t startedReels = 0;

  uint32_t totalBet() const { return bet.total(); }
};

// The table's match of the line (both scans of bothWaysBoth), which the
// loop records as line n's code and adds to the row pay whatever the member
// then pays.
struct TableMatch {
  LineMatch match;
  LineMatch reversed;  // the reversed scan's own match (bothWaysBoth only)
  uint32_t win = 0;
  uint32_t code() const { return match.code(); }
  // The reels (bit r) whose cells the matched rows name, both scans
  // together: the rows that pay, or else any row that matched (a row that
  // starts a member's bonus pays nothing itself).
  uint8_t paidReels() const {
    uint8_t paying = 0, matched = 0;
    for (const LineMatch* m : {&match, &reversed}) {
      if (!m->row) continue;
      uint8_t named = video::namedReels(m->row->mask, video::kReels, m->reversed);
      matched |= named;
      if (m->row->pay != 0) paying |= named;
    }
    return paying != 0 ? paying : matched;
  }
  bool hasCode(uint32_t low, uint32_t high) const {
    return match.row && match.row->code >= low && match.row->code <= high;
  }
};

// A member's own rules. linePay answers the line's win given the table's
// match (null: the match pays); afterLines adds its features to the result;
// freeSpinSymbols, for a member whose free spins count some symbols as
// others, replaces them in the window and answers whether the spin is in
// that form (play word 4 given).
// bonusUnits (null for none) answers the units of the member's bonus that a
// match makes due, where that bonus pays units x a value drawn from the
// record alone (see SpinResult::unitsByLine).
struct MemberRules {
  uint32_t id;
  uint32_t (*linePay)(LineLoop& loop, const LineSymbols& line, const TableMatch& table);
  void (*afterLines)(LineLoop& loop);
  bool (*freeSpinSymbols)(Window& window, int32_t freeSpinWord) = nullptr;
  uint32_t (*bonusUnits)(const LineMatch& match) = nullptr;
};

std::span<const MemberRules> nineLineRules();
std::span<const MemberRules> middleRules();
std::span<const MemberRules> twentyFiveLineRules();
std::span<const MemberRules> interactiveRules();

}  // namespace reelhostNS::groupEight
