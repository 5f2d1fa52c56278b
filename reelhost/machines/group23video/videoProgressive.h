#pragma once
// The evaluations of the progressive video machines of group 3 and their
// line pays (the ninth line's progressive combination pays no credits).

#include "videoModelTable.h"

namespace reelhostNS::video {

void evaluate3001(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf3001(const LineSymbols& line, int n);
void evaluate3004(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf3004(const LineSymbols& line, int n);
void evaluate3006(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf3006(const LineSymbols& line, int n);

}  // namespace reelhostNS::video
