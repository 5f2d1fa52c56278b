#pragma once
// The video machines of group 5 (5001, 5002) and model 6007, run by the
// video frame of groups 2 and 3 like the group 4 members with preset tables.
// 5001 plays a scatter run, a pick bonus and a ladder bonus; 5002 a stage
// bonus started by a line, a scatter run, a third bonus and its progressive
// jackpot on the ninth line; 6007 pays lines from a coin table only.

#include <cstdint>

#include "videoModelTable.h"

namespace reelhostNS::groupFive {

void evaluate5001(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf5001(const video::LineSymbols& line, int n);

void evaluate5002(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf5002(const video::LineSymbols& line, int n);

void evaluate6007(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf6007(const video::LineSymbols& line, int n);

// One stage of 5002's stage bonus: the five values (the stop value 2 among
// them, the stage value last) shuffled by the stage's three random values,
// then revealed until a 2 or the stage value ends it.
uint32_t stageWorth(const uint32_t (&values)[5], uint32_t r0, uint32_t r1, uint32_t r2);

}  // namespace reelhostNS::groupFive
