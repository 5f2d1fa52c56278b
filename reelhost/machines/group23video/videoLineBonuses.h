#pragma once
// The evaluations of the video machines whose line bonuses draw from
// weighted tables (3007, 3008), and the line-bonus pick tables that 3006
// shares with 3008.

#include <cstdint>
#include <span>

#include "videoModelTable.h"

namespace reelhostNS::video {

void evaluate3007(const Window& w, const Randoms& r, EvaluationContext& c);
void evaluate3008(const Window& w, const Randoms& r, EvaluationContext& c);

// The line-bonus pick table of 3, 4 or 5 picks (21 rows of a key and the
// picks, key range 300), and the sum of the picks of its row for x.
std::span<const int16_t> linePicks(int picks);
uint32_t linePicksSum(int picks, uint32_t x);

}  // namespace reelhostNS::video
