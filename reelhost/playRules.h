#pragma once
// The money side of a play command: how each model takes its bet, the
// check of the bet before anything is debited, and the payment of the win
// to the credit meter or the bankroll.

#include <cstdint>
#include <optional>

#include "slotsPlayer.h"

namespace reelhostNS {

enum class BetRule : uint8_t {
  coins,               // coinsBet = w[2]
  coinsFreeWithFlag,   // as coins; the client's free-play word w[3]
  coinsWinMultiplier,  // as coins; the client's win multiplier word w[3]
  coinsAsLines,        // linesPlayed = w[2]
  coinsAsBetPerLine,   // betPerLine = w[2]
  lines,               // betPerLine = w[2], linesPlayed = w[3]
  linesReelChoice,     // as lines; reelChoice = w[4]
  linesRequestBonus,   // as lines; requestBonus = w[4]
  linesFeatureFlag,    // as lines; featureFlag = w[4], the client's free-play word
  linesMeters,         // as lines; the meters w[5..9], the client's win bonus w[4]
};

BetRule betRuleOf(uint32_t machineId);

// Whether the bet is a bet per line times the lines played.
bool isLineRule(BetRule rule);

// The words of a play command; words the client did not send count as 0.
struct PlayWords {
  static constexpr int kCount = 10;
  int32_t w[kCount] = {};
  static PlayWords from(const int32_t* args, int count);
};

struct Bet {
  BetRule rule;
  uint32_t coins = 0;       // coin rules: the coins (or lines, or bet per line) of w[2]
  uint32_t betPerLine = 0;  // line rules
  uint32_t lines = 0;       // line rules
  int64_t debit = 0;        // credits
};

// The bet the words ask for, or nothing when its coins or lines lie
// outside the model's limits (the first part of checkBet).
std::optional<Bet> betOfWords(uint32_t machineId, PlayWords const& words, uint16_t maxBet, uint16_t lineCount);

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
