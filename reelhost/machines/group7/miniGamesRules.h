#pragma once
// The evaluation of model 7001 as pure functions of the symbol window, the
// bet and the record's first fifteen random values: the line pays and the
// five mini games, each drawn on every spin and paid when its main reel
// shows its bonus symbol and at least three reels do.

#include <array>
#include <cstdint>

#include "miniGamesTables.h"

namespace reelhostNS::miniGames {

struct Bet {
  uint32_t lines;
  uint32_t perLine;
  uint32_t total() const { return lines * perLine; }
};

// A mini game's row 0 is not paid at the maximum total bet: its win is
// kNotPaid, and the game's meter is what the player wins instead.
constexpr int32_t kNotPaid = -1;

struct SpinResult {
  uint32_t lineWin = 0;
  video::LineWinRecord lines;  // each line's part of lineWin
  bool topAward = false;
  std::array<uint32_t, kGames * kMiniReelsPerGame> miniSymbols{};  // game k, reel j at 3k + j
  std::array<int32_t, kGames> miniWins{};                   // credits, or kNotPaid
  uint32_t totalWin = 0;                                    // lines and the paid mini games
  // The bonus symbols of the reels whose games paid or won their meter,
  // bit 3 x reel + row (EvaluationContext::featureCells).
  uint16_t featureCells = 0;
};

// The fifteen mini reels an evaluation draws on (kMiniReels in play).
using MiniReels = const MiniReelStop (*)[kMiniStops];

// The symbol of a mini reel for a random value: v mod the reel's total (a
// negative remainder made positive), then the first entry whose running
// weight exceeds it.
uint32_t pickMiniStop(const MiniReelStop* reel, int32_t value);
// The first row of game k's table that the three symbols meet; -1 for none.
int miniGameRow(int game, const uint32_t* symbols);
// Game k's win for its drawn symbols at the bet.
int32_t miniGamePay(int game, const uint32_t* symbols, Bet bet);

// The reels (bit k for reel k) that show their own bonus symbol in a row.
unsigned bonusReels(const video::Window& window);

SpinResult evaluateSpin(const video::Window& window, Bet bet, const std::array<int32_t, kGames * kMiniReelsPerGame>& randoms,
                        MiniReels miniReels);

}  // namespace reelhostNS::miniGames
