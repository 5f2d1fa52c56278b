#pragma once
// The evaluations of the video machines with free spins and respins (3012,
// 3015, 3017) and their line pays, for the member table.

#include "videoModelTable.h"

namespace reelhostNS::video {

void evaluate3012(const Window& w, const Randoms& randoms, EvaluationContext& c);
uint32_t linePayOf3012(const LineSymbols& line, int n);
void evaluate3015(const Window& w, const Randoms& randoms, EvaluationContext& c);
uint32_t linePayOf3015(const LineSymbols& line, int n);
void evaluate3017(const Window& w, const Randoms& randoms, EvaluationContext& c);

}  // namespace reelhostNS::video
