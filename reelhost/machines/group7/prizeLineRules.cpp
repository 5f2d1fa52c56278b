/*
 * Scores one spin of model 7003 without keeping any state. Each played line goes to firstRow, and
 * the row found either adds to the line win or marks the prize line; scatterCount then reads the
 * whole window, whatever the lines. The total joins the three wins.
 */
#include "prizeLineRules.h"

#include <algorithm>

namespace reelhostNS::prizeLine {

const LinePayRow* firstRow(const video::LineSymbols& line) {
  for (const LinePayRow& row : kPayRows) {
    bool meets = true;
    for (int reel = 0; reel < kReels && meets; ++reel) meets = (row.mask[reel] & line.onReel[reel]) != 0;
    if (meets) return &row;
  }
  return nullptr;
}

uint32_t scatterCount(const video::Window& window) {
  uint32_t count = 0;
  for (const auto& row : window.cells)
    for (int reel = 0; reel < kReels; ++reel) {
      if (row[reel] == kScatterSmall) count += 1;
      if (row[reel] == kScatterMiddle) count += 2;
      if (row[reel] == kScatterLarge) count += 5;
    }
  return count;
}

SpinResult evaluateSpin(const video::Window& window, uint32_t lines, uint32_t betPerLine, uint32_t prizeDraw) {
  SpinResult result;
  uint32_t played = std::min<uint32_t>(lines, kLines);
  for (uint32_t n = 0; n < played; ++n) {
    const LinePayRow* row = firstRow(video::lineSymbols(window, kPaylines[n], kReels));
    if (!row) continue;
    uint8_t reels = video::namedReels(row->mask, kReels);
    // The prize row is known by its pay alone, so another row with the same pay would be taken for
    // it.
    if (row->pay == kPrizeRowPay) {
      // The prize line's own win is the prize, paid once for the spin.
      if (!result.prizeLine) {
        // The remainder keeps any draw inside the table, and the prize grows with the bet per
        // line, not the total bet.
        result.prize = static_cast<uint32_t>(kPrizeTable[prizeDraw % kPrizeTable.size()]) * betPerLine;
        result.lines.set(n, result.prize, reels);
      }
      result.prizeLine = true;
    } else {
      result.lines.set(n, row->pay * betPerLine, reels);
      result.lineWin += row->pay * betPerLine;
    }
  }
  uint32_t scatters = scatterCount(window);
  // A middle and a large scatter count 7; on 25 lines of 2 they pay 7 x 25 x 2 = 350.
  result.scatterWin = scatters * played * betPerLine;
  if (scatters != 0)
    for (uint32_t scatter : {kScatterSmall, kScatterMiddle, kScatterLarge})
      result.featureCells |= video::cellsShowing(window, scatter);
  result.totalWin = result.lineWin + (result.prizeLine ? result.prize : 0) + result.scatterWin;
  return result;
}

}  // namespace reelhostNS::prizeLine
