#pragma once
// The cells a line's pay stands on, for the models whose pay rules are
// written as code rather than as pay rows: every reel of a smallest set of
// reels that, with the other reels' cells emptied, still pays as much. One
// cherry of two paying alone is no paying cell; each of three cherries
// where any two pay is one.

#include <bit>
#include <cstdint>

namespace reelhostNS {

// keepsPay(kept) answers whether the line, with only the reels in `kept`
// (bit r for reel r) left, still pays its whole pay.
template <class KeepsPay>
uint8_t reelsOfSmallestPayingSets(int reels, KeepsPay keepsPay) {
  uint32_t all = (1u << reels) - 1;
  uint8_t paying = 0;
  uint32_t found[32];
  int count = 0;
  for (int size = 0; size <= reels; ++size)
    for (uint32_t kept = 0; kept <= all; ++kept) {
      if (std::popcount(kept) != size) continue;
      bool holdsSmaller = false;
      for (int i = 0; i < count && !holdsSmaller; ++i) holdsSmaller = (found[i] & kept) == found[i];
      if (holdsSmaller || !keepsPay(kept)) continue;
      found[count++] = kept;
      paying |= static_cast<uint8_t>(kept);
    }
  return paying;
}

}  // namespace reelhostNS
