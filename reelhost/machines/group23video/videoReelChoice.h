#pragma once
// The evaluations of the reel-choice video machines (3002, 2045, 2047,
// 3009) and the tables they share with other members.

#include <cstdint>
#include <span>

#include "videoModelTable.h"

namespace reelhostNS::video {

void evaluate3002(const Window& w, const Randoms& r, EvaluationContext& c);
void evaluate2045(const Window& w, const Randoms& r, EvaluationContext& c);
void evaluate2047(const Window& w, const Randoms& r, EvaluationContext& c);
void evaluate3009(const Window& w, const Randoms& r, EvaluationContext& c);

// The 25-step ladder on x = a random value % 1000 of the three-reel bonuses
// of 2045, 2047 and 2050: 25 for x below 5 down to 1 for x from 990.
uint32_t threeReelLadder(uint32_t x);

// Model 3009's scatter bonus: 69 rows of 23 values (key, n, total,
// multiplier, n values, zero fill), key range 1000.
constexpr int kScatterBonusStride = 23;
std::span<const int16_t> scatterBonus3009();

}  // namespace reelhostNS::video
