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

// The cells of played line `line` (from 1; 0 for none) on the reels of
// reelBits, for a bonus the line started and paid off it: none when the line
// pays a line win, which is drawn and framed already.
uint16_t lineBonusCells(const EvaluationContext& c, std::span<const Payline> lines, int line, unsigned reelBits);
// The same for a line trigger: reels 1-3 and the reels 4 and 5 that raised
// its size.
uint16_t lineBonusCells(const EvaluationContext& c, std::span<const Payline> lines, LineTrigger trigger);

// A win off the lines and the cells that won it (EvaluationContext::featureCells).
struct FeatureWin {
  uint32_t win = 0;
  uint16_t cells = 0;
};

// What a scatter pays: the model's multiplier for the number of reels that
// show it, or for the length of their longest run, x the total bet; its
// cells are every cell of the counted reels that carries the mask, none
// when the count or run pays nothing.
using ScatterPays = std::span<const uint32_t, kReels + 1>;  // by count or run length, 0-5
FeatureWin scatterCountWin(const Window& w, uint32_t mask, ScatterPays pays, uint32_t totalBet);
FeatureWin scatterRunWin(const Window& w, uint32_t mask, ScatterPays pays, uint32_t totalBet);

// A reel-set trigger with a mask per reel (0 for a reel it does not look
// at): the cells whose symbols carry their reel's mask when every reel with
// a mask shows it, else none. The trigger holds when the cells are not none.
using ReelMasks = std::array<uint32_t, kReels>;
uint16_t reelSetCells(const Window& w, const ReelMasks& masks);
// The same with one mask on the reels of reelBits (bit i for reel i).
uint16_t reelSetCells(const Window& w, uint32_t mask, unsigned reelBits);

// The pick-three table of models 3013 and 3016 (120 rows of a key and three
// picks, key range 10000): the first two rows and the last two are fixed,
// the rows between fall from rich to modest picks as their keys rise to
// the key of the last row but one (9760 in 3013, 9920 in 3016).
std::span<const int16_t> pickThreeTable(uint32_t model);

}  // namespace reelhostNS::video
