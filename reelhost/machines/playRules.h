#pragma once
// How each model takes its bet from the words of a play command, and the
// bet's limits. Money is not touched here: the game server checks the
// bet against the player and pays the win (playPayment.h).

#include <cstdint>
#include <optional>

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
// outside the model's limits. The server refuses such a play before it
// debits anything, as it refuses a bet the player cannot pay.
std::optional<Bet> betOfWords(uint32_t machineId, PlayWords const& words, uint16_t maxBet, uint16_t lineCount);

}  // namespace reelhostNS
