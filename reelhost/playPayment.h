#pragma once
// The money side of a play command: the check of the bet before anything
// is debited, and the payment of the win to the credit meter or the
// bankroll.

#include <cstdint>
#include <optional>

#include "playRules.h"
#include "slotsPlayer.h"

namespace reelhostNS {

// The bet of a play, or nothing when it must be refused: a coin count
// outside 1 to maxBet, lines outside 1 to lineCount, a bet per line outside
// 1 to maxBet / lineCount (at least 1), or more than the player can pay.
// Words by which a client would choose a free play, a win multiplier or a
// win bonus are not part of the bet: no model state grants them, so the
// play is an ordinary paid one.
std::optional<Bet> checkBet(uint32_t machineId, PlayWords const& words, uint16_t maxBet, uint16_t lineCount,
                            SlotsPlayer const& player);

// Debits a checked bet; stores the line settings of a line bet.
void debitBet(SlotsPlayer& player, Bet const& bet);

// Wins below 2500 credits go to the credit meter (and with it the
// bankroll); larger wins and top awards go to the bankroll alone, unless
// free spins were played in the command; a progressive jackpot goes to the
// bankroll with the win. A win valued at another coin value than the one in
// force (an earned free spin's) goes to the bankroll in its own cents.
void payWin(SlotsPlayer& player, PlayResult const& result);
// The least win, in credits, that goes to the bankroll alone.
inline constexpr uint32_t kBankrollWinThreshold = 2500;

}  // namespace reelhostNS
