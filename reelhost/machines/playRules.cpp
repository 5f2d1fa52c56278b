/*
 * Turns the words of a play command into a checked bet. The machine id picks a rule from a table
 * of id ranges, and the rule decides whether w[2] is the whole stake or a stake per line to be
 * multiplied by the lines in w[3]. Words outside the limits give no bet at all; they are not cut
 * down to fit.
 */
#include "playRules.h"

#include <algorithm>

namespace reelhostNS {

namespace {

struct RuleRange {
  uint32_t first, last;
  BetRule rule;
};

// Every id not listed takes its coins as the bet.
constexpr RuleRange kRuleRanges[] = {
    {1017, 1018, BetRule::coinsFreeWithFlag}, {1035, 1036, BetRule::coinsFreeWithFlag},
    {1019, 1020, BetRule::coinsWinMultiplier}, {8104, 8104, BetRule::coinsWinMultiplier},
    {2018, 2018, BetRule::coinsAsLines},      {2022, 2022, BetRule::coinsAsLines},
    {2025, 2025, BetRule::coinsAsLines},      {2032, 2032, BetRule::coinsAsLines},
    {2054, 2054, BetRule::coinsAsLines},      {3010, 3011, BetRule::coinsAsBetPerLine},
    {3014, 3014, BetRule::coinsAsBetPerLine}, {3019, 3020, BetRule::coinsAsBetPerLine},
    {3022, 3024, BetRule::coinsAsBetPerLine}, {2045, 2045, BetRule::linesReelChoice},
    {2047, 2047, BetRule::linesReelChoice},   {3002, 3002, BetRule::linesReelChoice},
    {3009, 3009, BetRule::linesReelChoice},   {3004, 3004, BetRule::linesRequestBonus},
    {4004, 4004, BetRule::linesRequestBonus}, {4012, 4012, BetRule::linesRequestBonus},
    {8004, 8005, BetRule::linesFeatureFlag},  {8010, 8013, BetRule::linesFeatureFlag},
    {8015, 8015, BetRule::linesFeatureFlag},  {8030, 8030, BetRule::linesFeatureFlag},
    {7001, 7001, BetRule::linesMeters},       {2046, 2046, BetRule::lines},
    {2048, 2050, BetRule::lines},             {3001, 3001, BetRule::lines},
    {3003, 3003, BetRule::lines},             {3005, 3008, BetRule::lines},
    {3012, 3013, BetRule::lines},             {3015, 3018, BetRule::lines},
    {3021, 3021, BetRule::lines},             {4001, 4025, BetRule::lines},
    {5001, 5002, BetRule::lines},             {6007, 6007, BetRule::lines},
    {7002, 7003, BetRule::lines},             {8001, 8030, BetRule::lines},
    {8111, 8120, BetRule::lines},
};

}  // namespace

// Ranges overlap and the first match wins, so the special cases must stand before the wide ranges:
// 8010 finds linesFeatureFlag before it can reach 8001 to 8030, while 8002 falls through to lines.
BetRule betRuleOf(uint32_t machineId) {
  for (RuleRange const& range : kRuleRanges)
    if (machineId >= range.first && machineId <= range.last) return range.rule;
  return BetRule::coins;
}

// Leans on the enum's order: a line rule declared before BetRule::lines would be taken for a coin
// rule.
bool isLineRule(BetRule rule) { return rule >= BetRule::lines; }

PlayWords PlayWords::from(const int32_t* args, int count) {
  PlayWords words;
  for (int i = 0; i < std::min(count, kCount); ++i) words.w[i] = args[i];
  return words;
}

std::optional<Bet> betOfWords(uint32_t machineId, PlayWords const& words, uint16_t maxBet, uint16_t lineCount) {
  Bet bet{betRuleOf(machineId)};
  int64_t first = words.w[2];
  if (isLineRule(bet.rule)) {
    int64_t lines = words.w[3];
    // With maxBet 90 and 9 lines this gives 10 a line. With maxBet 5 it would give 0, so it is
    // raised to 1.
    int64_t maxPerLine = std::max<int64_t>(1, lineCount > 0 ? maxBet / lineCount : maxBet);
    if (first < 1 || first > maxPerLine || lines < 1 || lines > lineCount) return std::nullopt;
    bet.betPerLine = uint32_t(first);
    bet.lines = uint32_t(lines);
    // Both factors are 64-bit, so the product cannot wrap.
    bet.debit = first * lines;
  } else {
    if (first < 1 || first > maxBet) return std::nullopt;
    bet.coins = uint32_t(first);
    bet.debit = first;
  }
  return bet;
}

}  // namespace reelhostNS
