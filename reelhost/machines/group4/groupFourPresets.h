#pragma once
// The group 4 video machines that force their outcomes from a preset table
// (4001-4006): their line pay and their evaluations, run by the video frame
// of groups 2 and 3 (its member table, designer and model class). Model
// 4001 pays its top row four times over on the ninth line and plays a bonus
// on consecutive reels; 4002 and 4003 win free spins played on strips of
// their own; 4004 searches three tables in turn and bounds the
// bonus win its client reports; 4005 and 4006 pay from coin tables, and
// 4006 plays a line bonus at three credits a line.

#include <array>
#include <cstdint>

#include "videoModelTable.h"

namespace reelhostNS::groupFour {

void evaluate4001(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4001(const video::LineSymbols& line, int n);

// 4002 and 4003 win free spins from a scatter; the play runs them on the
// model's second strips through evaluateFreeSpin4002/4003, each paying the
// multiplier (featureValue) of the spin that won them.
void evaluate4002(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4002(const video::LineSymbols& line, int n);

void evaluate4003(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
void evaluateFreeSpin4003(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4003(const video::LineSymbols& line, int n);

void evaluate4004(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4004(const video::LineSymbols& line, int n);

void evaluate4005(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4005(const video::LineSymbols& line, int n);

void evaluate4006(const video::Window& w, const video::Randoms& r, EvaluationContext& c);
uint32_t linePayOf4006(const video::LineSymbols& line, int n);

// A coin pay table of 27 rows: rows 0-2 are the three top combinations
// (five and four of the first kind, five of the second), which pay nothing at
// one credit a line and tops[i] at two and three credits; the other rows pay
// 1, 2 and 3 times their one-credit value, falling: fives, fours, threes of
// the seven kinds (rarest first), the mix of the last three kinds, twos.
using CoinTable = std::array<video::CoinPayRow, 27>;
CoinTable coinTable(const std::array<uint32_t, 7>& kinds, const std::array<std::array<uint32_t, 2>, 3>& tops);

// The pay of a coin table's line at one credit (the designer's line pay).
uint32_t oneCreditPay(const CoinTable& table, const video::LineSymbols& line);

}  // namespace reelhostNS::groupFour
