/*
 * Turns a window of symbols into the triggers, wins and cells that the video evaluations combine.
 * The rule builders prepare what a model keeps and hands to the line evaluation. The line searches
 * look through the played lines in order and report the first match from 1, with 0 for none. The
 * scatter and reel-set helpers look at whole reels instead and return cells that double as the
 * sign of a win. lineBonusCells reads the context's line wins, so the lines must be evaluated
 * before it is called.
 */
#include "videoFeatures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace reelhostNS::video {

LineRules tableRules(uint32_t model, LineSetId lines, uint32_t bonusMask, bool endPair) {
  LineRules rules;
  rules.lines = lineSet(lines);
  rules.reels = kReels;
  rules.first = videoPayTable(model, 0);
  rules.second = videoPayTable(model, 1);
  rules.endPair = endPair;
  rules.bonusMask = bonusMask;
  return rules;
}

LineRules ruleLines(LineSetId lines, LinePayRule rule, int reels) {
  LineRules rules;
  rules.lines = lineSet(lines);
  rules.reels = reels;
  rules.rule = rule;
  return rules;
}

int firstLineShowing(const Window& w, std::span<const Payline> lines, uint32_t linesPlayed,
                     const std::array<uint32_t, kReels>& masks) {
  // Playing more lines than the set holds is cut to the set's size, so the index stays inside it.
  size_t played = std::min<size_t>(linesPlayed, lines.size());
  for (size_t n = 0; n < played; ++n) {
    LineSymbols symbols = lineSymbols(w, lines[n]);
    bool all = true;
    for (int reel = 0; reel < kReels && all; ++reel) all = masks[reel] == 0 || (symbols.onReel[reel] & masks[reel]);
    if (all) return static_cast<int>(n) + 1;
  }
  return 0;
}

LineTrigger firstLineTrigger(const Window& w, std::span<const Payline> lines, uint32_t linesPlayed, uint32_t mask) {
  size_t played = std::min<size_t>(linesPlayed, lines.size());
  for (size_t n = 0; n < played; ++n)
    if (int size = lineBonusSize(lineSymbols(w, lines[n]), mask)) return {static_cast<int>(n) + 1, size};
  return {};
}

uint16_t lineBonusCells(const EvaluationContext& c, std::span<const Payline> lines, int line, unsigned reelBits) {
  if (line <= 0 || line > kMaxLines || static_cast<size_t>(line) > lines.size()) return 0;
  return c.lineWins[line - 1] == 0 ? lineCells(lines[line - 1], reelBits) : 0;
}

uint16_t lineBonusCells(const EvaluationContext& c, std::span<const Payline> lines, LineTrigger trigger) {
  // Size 1 covers reels 1 to 3 and size 3 all five, hence the 2 added.
  return lineBonusCells(c, lines, trigger.line, video::firstReels(trigger.size + 2));
}

FeatureWin scatterCountWin(const Window& w, uint32_t mask, ScatterPays pays, uint32_t totalBet) {
  unsigned showing = showingReels(w, mask);
  uint32_t pay = pays[std::popcount(showing)];
  return {pay * totalBet, pay != 0 ? cellsCarrying(w, mask, showing) : uint16_t(0)};
}

FeatureWin scatterRunWin(const Window& w, uint32_t mask, ScatterPays pays, uint32_t totalBet) {
  // Reels 1, 2 and 4 showing the mask count as three in scatterCountWin but as a run of two here.
  unsigned run = longestRun(showingReels(w, mask));
  uint32_t pay = pays[std::popcount(run)];
  return {pay * totalBet, pay != 0 ? cellsCarrying(w, mask, run) : uint16_t(0)};
}

uint16_t reelSetCells(const Window& w, const ReelMasks& masks) {
  uint16_t cells = 0;
  for (int reel = 0; reel < kReels; ++reel) {
    if (masks[reel] == 0) continue;
    uint16_t onReel = cellsCarrying(w, masks[reel], 1u << reel);
    // One missing reel voids the whole trigger, including cells already gathered from earlier
    // reels.
    if (onReel == 0) return 0;
    cells |= onReel;
  }
  return cells;
}

uint16_t reelSetCells(const Window& w, uint32_t mask, unsigned reelBits) {
  ReelMasks masks{};
  for (int reel = 0; reel < kReels; ++reel) masks[reel] = (reelBits >> reel & 1) ? mask : 0;
  return reelSetCells(w, masks);
}

namespace {

constexpr int kPickThreeRows = 120;

std::vector<int16_t> buildPickThree(int16_t lastButOneKey) {
  std::vector<int16_t> rows = {1, 35, 60, 105, 2, 40, 75, 85};
  int16_t previous = 2;
  for (int i = 2; i < kPickThreeRows - 2; ++i) {
    double t = double(i - 1) / (kPickThreeRows - 3);
    int key = 2 + static_cast<int>(std::lround((lastButOneKey - 2) * std::pow(t, 1.5)));
    // The lower limit keeps the keys strictly rising, and the upper one leaves a free key for each
    // row still to come before lastButOneKey. For 9760 the first generated row, i = 2, gets key
    // 10.
    key = std::clamp(key, previous + 1, lastButOneKey - (kPickThreeRows - 2 - i));
    // The picks split this sum 20, 30 and 50 percent: about 148 at i = 2 gives 30, 45 and 74, and
    // about 12 at the end gives 2, 4 and 6.
    double sum = 12 + 140 * std::pow(1 - t, 3);
    rows.insert(rows.end(), {static_cast<int16_t>(key), static_cast<int16_t>(std::max(1.0, std::round(sum * 0.2))),
                             static_cast<int16_t>(std::max(1.0, std::round(sum * 0.3))),
                             static_cast<int16_t>(std::max(1.0, std::round(sum * 0.5)))});
    previous = static_cast<int16_t>(key);
  }
  rows.insert(rows.end(), {lastButOneKey, 3, 4, 5, 10000, 4, 4, 4});
  return rows;
}

}  // namespace

std::span<const int16_t> pickThreeTable(uint32_t model) {
  static const std::vector<int16_t> table3013 = buildPickThree(9760);
  static const std::vector<int16_t> table3016 = buildPickThree(9920);
  // Every model other than 3016 gets the table of 3013. Both are static, so the returned span
  // stays valid.
  return model == 3016 ? table3016 : table3013;
}

}  // namespace reelhostNS::video
