#pragma once
// Helpers that the evaluations of the video machines of groups 2 and 3
// share: the line rules of a table-paid model, the line pay of one line for
// the exact return, line triggers with a mask per reel, and the feature
// tables that are generated rather than listed.

#include <array>
#include <cstdint>
#include <span>

#include "videoLines.h"
#include "videoPayTables.h"

namespace reelhostNS::video {

inline uint32_t totalBet(const EvaluationContext& c) { return c.betPerLine * c.linesPlayed; }

// The rules of a model paid from its generated tables (a second table when
// it has one).
LineRules tableRules(uint32_t model, LineSetId lines, uint32_t bonusMask = 0, bool endPair = false);

// The rules of a model whose line pay is written in code.
LineRules ruleLines(LineSetId lines, LinePayRule rule, int reels = kReels);

// The pay of one line of a table-paid model, per credit.
template <uint32_t Model, LineSetId Lines, bool EndPair = false>
uint32_t tableLinePay(const LineSymbols& symbols, int /*line*/) {
  static const LineRules rules = tableRules(Model, Lines, 0, EndPair);
  return payLine(rules, symbols).pay;
}

// The first played line (from 1; 0 for none) whose symbols on each reel
// carry that reel's mask (a mask of 0 accepts anything).
int firstLineShowing(const Window& w, std::span<const Payline> lines, uint32_t linesPlayed,
                     const std::array<uint32_t, kReels>& masks);

// The first played line whose reels 1-3 carry the mask, with its size 1-3
// by reels 4 and 5 (the line trigger of a model with more than one).
LineTrigger firstLineTrigger(const Window& w, std::span<const Payline> lines, uint32_t linesPlayed, uint32_t mask);

// The pick-three table of models 3013 and 3016 (120 rows of a key and three
// picks, key range 10000): the first two rows and the last two are fixed,
// the rows between fall from rich to modest picks as their keys rise to
// the key of the last row but one (9760 in 3013, 9920 in 3016).
std::span<const int16_t> pickThreeTable(uint32_t model);

}  // namespace reelhostNS::video
