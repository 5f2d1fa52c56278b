#include "playEvaluation.h"

#include <algorithm>
#include <iterator>

#include "groupSevenMachines.h"
#include "videoModels.h"

namespace reelhostNS {

namespace {

// Model 2014 plays ten free spins at three coins and pays three times their wins.
constexpr uint32_t kFreeSpinModel = 2014;
constexpr uint32_t kFreeSpinsOfRun = 10;
constexpr uint32_t kFreeSpinCoins = 3;

}  // namespace

void applyBet(EvaluationContext& context, Bet const& bet, PlayWords const& words) {
  switch (bet.rule) {
    case BetRule::coins:
    case BetRule::coinsFreeWithFlag:
    case BetRule::coinsWinMultiplier:
      context.coinsBet = bet.coins;
      break;
    case BetRule::coinsAsLines:
      context.linesPlayed = bet.coins;
      break;
    case BetRule::coinsAsBetPerLine:
      context.betPerLine = bet.coins;
      break;
    default:
      context.betPerLine = bet.betPerLine;
      context.linesPlayed = bet.lines;
      break;
  }
  context.featureFlag = 0;
  if (bet.rule == BetRule::linesReelChoice) context.reelChoice = uint32_t(words.w[4]);
  if (bet.rule == BetRule::linesRequestBonus) context.requestBonus = uint32_t(words.w[4]);
}

void startEvaluation(EvaluationContext& context, bool practicePlay) {
  context.totalWin = 0;
  context.topAwardHit = 0;
  context.progressiveHit = 0;
  context.progressiveLine = -1;
  context.freeSpinsWon = 0;
  context.bonusChoicesUsed = 0;
  // A model that keeps no line wins leaves none of the last play's.
  std::fill(std::begin(context.lineWins), std::end(context.lineWins), 0u);
  std::fill(std::begin(context.linePayingReels), std::end(context.linePayingReels), uint8_t(0));
  std::fill(std::begin(context.movedStops), std::end(context.movedStops), int8_t(0));
  context.featureCells = 0;
  context.practicePlay = practicePlay;
  // The first record, which the model evaluates next.
  context.recordsReported = 0;
  reportNextRecord(context);
}

FollowingSpins playFollowingSpins(SlotsMachine& machine, SpinRecord& record, uint32_t win,
                                  NextSpinRecord const& nextRecord) {
  EvaluationContext& context = evaluationContext;
  FollowingSpins result{win, false};
  // Each record taken is reported, on the main strips with no reel held
  // unless the model that evaluates it says otherwise.
  NextSpinRecord const next = [&](SpinRecord& taken) {
    if (!nextRecord(taken)) return false;
    reportNextRecord(context);
    return true;
  };
  if (machine.machineId == kFreeSpinModel && context.freeSpinsWon == kFreeSpinsOfRun) {
    // The server's own run: its spins follow the queue and debit nothing,
    // and their summed wins replace the triggering spin's.
    uint32_t sum = 0;
    for (uint32_t spin = 0; spin < kFreeSpinsOfRun; ++spin) {
      if (!next(record)) break;
      context.coinsBet = kFreeSpinCoins;
      context.totalWin = 0;
      machine.evaluate(&record);
      sum += kFreeSpinCoins * context.totalWin;
    }
    result = {sum, true};
  } else if (context.freeSpinsWon != 0 && machine.playsFreeSpinRuns()) {
    // The model's own run: each spin takes the next queued record and
    // debits nothing; a spin of the run starts no further run.
    FreeSpinHold hold{};
    std::copy(std::begin(record.stops), std::end(record.stops), hold.stops);
    hold.featureCount = context.featureCount;
    uint32_t count = context.freeSpinsWon;
    uint32_t sum = context.totalWin;
    for (uint32_t spin = 0; spin < count; ++spin) {
      if (!next(record)) break;
      context.totalWin = 0;
      machine.evaluateFreeSpin(record, hold);
      sum += context.totalWin;
    }
    result = {sum, true};
  }
  DrawnFreeSpins drawn = playDrawnFreeSpins(machine, next);
  if (drawn.played) result = {drawn.win, true};
  ExtraSpinsPlayed extra = playVideoExtraSpins(machine, record, next);
  if (extra.played) result = {result.win + extra.win, true};
  return result;
}

}  // namespace reelhostNS
