#pragma once
// The win of a play, worked out on the client with the machine's own model
// (the same pay rules and tables the game server runs), so that a machine
// script shows exactly the win the server pays. The server never sends a
// win; the script evaluates the queued spin records the play takes.
//
// Native 63 (W1 word count, W2 reference to the play command's words, as
// native 36 sends them): evaluates the play on the oldest queued record and
// on the records its free-spin runs take after it, without taking them.
// R: the play's win in credits; -1 when it cannot be evaluated yet (no
// machine, a bet the model refuses, or fewer records queued than the play
// takes). The win of each pay line (in credits) goes to the line-win
// machine variables, which the pay-line natives read. With four arguments,
// W3 words at W4 (at most 8) are a bonus command the player has not sent:
// the play is evaluated as if it followed the commands sent, to show what a
// choice would pay. Only the words the call passes are read: with fewer
// than two there is no play to evaluate, with fewer than four no choice.
//
// Native 229 (W1 index among the paying lines, W2 reference to 2 words):
// writes {line index from 0, line win}. R: the number of paying lines of
// the last evaluation, in line order. The line a progressive jackpot was
// won on is a paying line whose win is 0: the meter is paid in its place.
//
// Native 230 (W1 reference to 8 words): writes {free spins won, feature
// count, feature value, bonus win, top award, progressive hit, free spins
// played, records the play takes} of the last evaluation. R: the play's win.
//
// Native 233 (W1 step index, -1 for the count): R: the win of that step of
// the free-spin run (the spins after the first record) as the model
// evaluated it, or the number of steps. W1 -2: 1 when the win of the
// play's first record depends on the player's bonus choices (play commands
// 130-139: an interactive bonus awaits them), else 0. W1 -3 - i (i below
// 93): the cells of paying line i that paid, bit r for reel r's cell on the
// line (0 for no such line). W1 -100 - r: the stop reel r rests on in the
// play's first record, counted from the record's stop (+1 the stop after
// it): a model that moves a symbol onto the line reads it from there. W1
// -99: the progressive jackpot the server paid for the machine since the
// last play was sent, in cents; -1 until its message arrives. W1 -98 and
// -97: the low and high halves of the bankroll the server's plays change
// (the practice wallet's while the player practises), as last received.
// W1 -96: the pay line (from 0) the play's first record won the
// progressive jackpot on, -1 for none. W1 -40000: the free spins the player
// has earned on the machine (one whose client plays them: a play with word
// 4 non-zero plays the next at the bet that earned it, debiting nothing).
// W1 -40001: the cents a credit of the last evaluated play's win is worth
// (an earned free spin's win the coin value it was earned at). W1 -40002:
// the cells of the play's first record whose symbols paid or won a feature
// off the lines (scatters, triggers), bit 3 x reel + row with row 0 the
// middle, 1 the top and 2 the bottom (the order of native 20's rows); 0 for
// none. Scripts know every step below 0 by its name in the native table.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "clientNatives.h"
#include "earnedFreeSpins.h"

namespace reelhostNS {
class SlotsMachine;
}

namespace reelfaceNS {

// The model's second strips as native 233 tells them to a script: each
// reel's stops, their symbols and the pictures the layout gives those
// symbols (-1 for none). Empty for a model without second strips.
using SecondStrips = std::vector<std::vector<std::pair<int32_t, int32_t>>>;
SecondStrips secondStripsOf(reelhostNS::SlotsMachine const& machine);

// The wallet and coin value the player's carried values are kept by.
std::pair<bool, uint32_t> carriedValueKey();
// The play whose records are taken keeps what its evaluation built up on
// the model (8016's bonus meter) for the next.
void keepEvaluatedCarriedValue();
// The free spins earned on the player's wallet in play, and the count an
// evaluation left, kept once its play's record is taken.
reelhostNS::EarnedFreeSpins& earnedFreeSpins();
void keepEvaluatedEarnedFreeSpins();

namespace spinWinNatives {
void evaluateSpinWin(ScriptRuntime& runtime);  // 63
void spinWinLine(ScriptRuntime& runtime);      // 229
void spinScatterWin(ScriptRuntime& runtime);   // 230
void spinFeatureStep(ScriptRuntime& runtime);  // 233
}  // namespace spinWinNatives

// Puts the win natives into the table's empty slots.
constexpr void addSpinWinNatives(std::array<ClientNativeFn, kClientNativeSlots>& table) {
  using namespace spinWinNatives;
  table[63] = evaluateSpinWin;
  table[229] = spinWinLine;
  table[230] = spinScatterWin;
  table[233] = spinFeatureStep;
}

}  // namespace reelfaceNS
