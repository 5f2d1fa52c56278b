/*
 * Takes the bet and pays the result: the check leaves the player untouched, so a refused bet costs
 * nothing, and the debit relies on a bet that passed it.
 */
#include "playPayment.h"

namespace reelhostNS {

std::optional<Bet> checkBet(uint32_t machineId, PlayWords const& words, uint16_t maxBet, uint16_t lineCount,
                            SlotsPlayer const& player) {
  std::optional<Bet> bet = betOfWords(machineId, words, maxBet, lineCount);
  if (!bet || !player.canPay(bet->debit)) return std::nullopt;
  return bet;
}

void debitBet(SlotsPlayer& player, Bet const& bet) {
  if (isLineRule(bet.rule)) {
    player.betPerLineSetting = bet.betPerLine;
    player.linesBet = bet.lines;
  }
  player.adjustCredits(-bet.debit);
}

void payWin(SlotsPlayer& player, PlayResult const& result) {
  // A result with coin value 0 is valued at the player's own.
  uint32_t coinValue = result.coinValue != 0 ? result.coinValue : player.coinValue;
  int64_t winCents = int64_t(result.win) * coinValue;
  if (coinValue != player.coinValue) {
    // Credits of another coin value have no place on the meter.
    player.addToBankroll(winCents + (result.progressiveHit ? result.progressiveAmount : 0));
  } else if (result.progressiveHit) {
    player.addToBankroll(winCents + result.progressiveAmount);
  } else if ((result.win < kBankrollWinThreshold && !result.topAward) || result.playedFreeSpins) {
    // An ordinary win of 2499 credits lands here and one of 2500 does not, but after free spins
    // even 2500 does.
    player.adjustCredits(result.win);
  } else {
    player.addToBankroll(winCents);
  }
}

}  // namespace reelhostNS
