#pragma once
// Preset rows of the group 7 reel designer: candidate rows from a pay table
// and the check that every outcome the forced picker can reach lands the
// row's category.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "groupSevenStrips.h"
#include "videoLines.h"

namespace reelgen::groupSeven {

using Masks = std::vector<uint32_t>;

// The category of a one-line, one-credit win: 1 at or above the top pay,
// 2 from 50, 3 from 10, 4 above 0, 0 for none.
int winCategory(double win, double topPay);

// Each pay row (but those paying skipPay) with its kind named alone (the
// wild taken out of a kind's mask) and every kind in turn on the reels the
// row leaves open, kept when the row is the first the line meets.
std::vector<Masks> rowCandidates(std::span<const reelhostNS::video::LinePayRow> rows, int reels,
                                 const std::vector<uint32_t>& kinds, uint32_t wild, uint32_t skipPay);

// The one-line, one-credit win of a window, or a negative value for a
// window that a preset must never show.
using WindowWin = std::function<double(const reelhostNS::video::Window&)>;

// True when every stop combination the forced picker can reach (on each
// reel, any stop whose symbol meets the mask) wins in the category.
bool landsCategory(const std::vector<Strip>& reels, const Masks& masks, int category, double topPay,
                   const WindowWin& win);

// The 100 rows: `top` first, then 33 rows of each of categories 2, 3 and 4:
// the `leading` rows first in category 2, the others cycling over the
// candidates (in order) that land on every strip set.
Masks presetRows(const Masks& top, const std::vector<Masks>& leading, const std::vector<Masks>& candidates, const std::vector<std::vector<Strip>>& sets,
                 double topPay, const WindowWin& win, const char* model);

}  // namespace reelgen::groupSeven
