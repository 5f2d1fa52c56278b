#pragma once
// Windows, random values and result fields for the tests that evaluate video
// machines on chosen windows.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "videoModelTable.h"

namespace videoWindows {

using reelhostNS::EvaluationContext;
using reelhostNS::video::kReels;
using reelhostNS::video::Randoms;
using reelhostNS::video::Window;

constexpr uint32_t kNothing = 0x100000;  // a symbol that pays nothing

// A window whose first rows are given and whose other cells pay nothing.
inline Window windowOfRows(std::initializer_list<std::array<uint32_t, kReels>> rows) {
  Window w{};
  for (auto& row : w.cells)
    for (uint32_t& cell : row) cell = kNothing;
  int r = 0;
  for (const auto& row : rows) {
    for (int reel = 0; reel < kReels; ++reel) w.cells[r][reel] = row[reel];
    ++r;
  }
  return w;
}

// Random values of 1 but for the given (index, value) pairs.
inline Randoms randomsWith(std::initializer_list<std::pair<int, uint32_t>> values) {
  Randoms r{};
  for (uint32_t& v : r.values) v = 1;
  for (auto [k, v] : values) r.values[k] = v;
  return r;
}

// The result fields that the cases read.
inline uint32_t total(const EvaluationContext& c) { return c.totalWin; }
inline uint32_t feature(const EvaluationContext& c) { return c.featureValue; }
inline uint32_t count(const EvaluationContext& c) { return c.featureCount; }
inline uint32_t bonus(const EvaluationContext& c) { return c.bonusWin; }
inline uint32_t progressive(const EvaluationContext& c) { return c.progressiveHit; }
inline uint32_t top(const EvaluationContext& c) { return c.topAwardHit; }
inline uint32_t ninthLine(const EvaluationContext& c) { return c.lineWins[8]; }
// The line (1 up, 0 for none) the jackpot was won on.
inline uint32_t jackpotLine(const EvaluationContext& c) { return uint32_t(c.progressiveLine + 1); }
// The cells of the jackpot's line that won it, 0 for none.
inline uint32_t jackpotCells(const EvaluationContext& c) {
  return c.progressiveLine < 0 ? 0 : c.linePayingReels[c.progressiveLine];
}
// The cells that paid or won a feature off the lines.
inline uint32_t featureCells(const EvaluationContext& c) { return c.featureCells; }

// Cells as featureCells holds them, bit 3 x reel + row, of (reel 1-5, row
// 0-2) pairs.
inline uint32_t cellsAt(std::initializer_list<std::pair<int, int>> reelsAndRows) {
  uint32_t cells = 0;
  for (auto [reel, row] : reelsAndRows) cells |= 1u << (3 * (reel - 1) + row);
  return cells;
}

}  // namespace videoWindows
