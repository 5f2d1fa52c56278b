#pragma once
// The evaluations of the group 2 video machines whose line pay is a list
// of rules in the code (2046, 2049, 2050) and their line pays.

#include "videoModelTable.h"

namespace reelhostNS::video {

void evaluate2046(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf2046(const LineSymbols& line, int n);
void evaluate2049(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf2049(const LineSymbols& line, int n);
void evaluate2050(const Window& w, const Randoms& r, EvaluationContext& c);
uint32_t linePayOf2050(const LineSymbols& line, int n);

}  // namespace reelhostNS::video
