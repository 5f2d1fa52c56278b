#pragma once
// The video machines of groups 2 and 3: their member table (reels, lines,
// bet, the top combination of the preset table, presentation values) and
// their evaluations. An evaluation is a pure function of the window, the
// record's random values and the bet fields of the context, so the server,
// the reel designer and the tests run the same code.

#include <array>
#include <cstdint>
#include <span>

#include "videoLines.h"

namespace reelhostNS::video {

constexpr int kRandoms = 20;
constexpr int kPresetRows = 100;

struct Randoms {
  uint32_t values[kRandoms];
};

// Evaluates one window into the context: lineWins, totalWin, topAwardHit,
// the feature fields, progressiveHit and the free-spin fields.
using Evaluate = void (*)(const Window& window, const Randoms& randoms, EvaluationContext& context);

// The pay of one line per credit bet on it, as the model's line loop pays
// it on line `line` (0-8): the frame of the exact return.
using LinePayOf = uint32_t (*)(const LineSymbols& symbols, int line);

// What word 4 of the play request carries for the model: nothing, the reel
// choice, the chosen bonus game, or the win of a bonus game the client
// played (which the model bounds).
enum class Choice : uint8_t { none, reel, bonusGame, reportedBonus };

// Spins that the play plays after the triggering evaluation. Free spins on
// the model's second strips (its freeSpin evaluation) pay the triggering
// spin's multiplier, featureValue, and may win more free spins.
enum class ExtraSpins : uint8_t { none, tripled, multiplied, respins, onFreeStrips };

// The most free spins one play runs, however often they are won again.
constexpr uint32_t kMostFreeSpins = 250;

struct VideoShape {
  int16_t word2, pictures, buttons, word3, texts, word4, word5, word6, numbers, meters, maxCoinsPerLine, word8;
  int16_t reelKind, reelIndex;
  int16_t windowWidth[3], windowHeight[3];
  int16_t heights[3];
};

struct VideoModelEntry {
  uint32_t id;
  uint8_t reels;
  std::array<uint16_t, kReels> lengths;
  LineSetId lines;
  uint16_t maxBet;
  Evaluate evaluate;
  LinePayOf linePay;
  std::array<uint32_t, kReels> top;  // preset row 0
  Choice choice = Choice::none;
  ExtraSpins extra = ExtraSpins::none;
  VideoShape shape{};
  // The bets per line whose returns differ: 1 when every line pays in
  // proportion to the bet, 3 for a coin pay table (its columns for 1-3
  // credits) or a feature that only a bet of 3 credits plays.
  uint8_t distinctBets = 1;
  Evaluate freeSpin = nullptr;  // a free spin on the second strips (ExtraSpins::onFreeStrips)
};

std::span<const VideoModelEntry> videoModels();
const VideoModelEntry* findVideoModel(uint32_t id);

inline int lineCountOf(const VideoModelEntry& m) { return static_cast<int>(lineSet(m.lines).size()); }
inline uint32_t stripStrideOf(const VideoModelEntry& m) {
  uint32_t longest = 0;
  for (uint16_t length : m.lengths) longest = length > longest ? length : longest;
  return longest;
}

// The choices word 4 can make that change the win (the reel choice's 0, 2,
// 4; the bonus games 1-3; the largest reported bonus), for the return a
// client gets when it always picks best; empty for a model without a choice.
std::span<const uint32_t> meaningfulChoices(const VideoModelEntry& m);

// The spins a play plays after an evaluation, and what each pays.
struct ExtraSpinRun {
  uint32_t spins = 0;
  uint32_t multiplier = 1;
};
// The run that the evaluation just made in the context started (none when
// it started none).
ExtraSpinRun extraSpinRun(const VideoModelEntry& m, const EvaluationContext& context);

// One respin of model 3017: refills the reels not held from the record's
// window, keeps the held reels' cells of `held`, and pays the new window.
// The window it paid is left in `held` for the next respin.
void respinUnheldReels(Window& held, const Window& fresh, const Randoms& randoms, EvaluationContext& context);

// Plays the extra spins the triggering evaluation started; nextWindow fills
// the window and randoms of the next queued record and returns false when
// none is left. The sum of the extra spins' wins, as they pay.
template <class NextRecord>
uint32_t playExtraSpins(const VideoModelEntry& m, const Window& triggering, EvaluationContext& context,
                        NextRecord nextWindow);

}  // namespace reelhostNS::video

#include "videoExtraSpins.h"
