#pragma once
// Every stop that the base class's forced-outcome picker can leave on a reel
// for a preset row (each start stop, each draw of the "around" rule), with
// the symbols shown so far: what a preset row can land is judged on these.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace reelgen {

struct ForcedStop {
  int stop;
  uint32_t shown;
};

// symbolAt(stop) gives the reel's symbol at a stop in 0..length-1.
template <class SymbolAt>
std::vector<ForcedStop> forcedStops(SymbolAt symbolAt, int length, int reel, const uint32_t* masks, uint32_t shown) {
  uint32_t mask = masks[reel];
  if (mask == 0) {
    // The nearest earlier reel's mask, less what is already shown.
    for (int j = reel - 1; j >= 0; --j) {
      if (masks[j] == 0) continue;
      uint32_t fresh = masks[j] & ~shown;
      mask = fresh ? fresh : masks[j];
      break;
    }
  }
  uint32_t rule = mask & 0xE0000000;
  uint32_t symbols = mask & ~0xE0000000u;
  auto sym = [&](int stop) { return symbolAt(((stop % length) + length) % length); };
  auto qualifies = [&](int stop) { return (sym(stop) & symbols) != 0; };
  std::set<std::pair<int, uint32_t>> seen;
  for (int start = 0; start < length; ++start) {
    int found = -1;
    for (int k = 0; k < length && found < 0; ++k) {
      int st = (start + k) % length;
      if (!qualifies(st)) continue;
      if (rule == 0xC0000000 && !(qualifies(st - 1) && qualifies(st + 1))) continue;
      found = st;
    }
    if (found < 0) {
      seen.insert({start, shown | sym(start)});
      continue;
    }
    uint32_t after = shown | sym(found);
    if (rule == 0x80000000) seen.insert({(found + length - 1) % length, after});
    else if (rule == 0x40000000) seen.insert({(found + 1) % length, after});
    else if (rule == 0x20000000)
      for (int d = -1; d <= 1; ++d) seen.insert({(found + d + length) % length, after});
    else seen.insert({found, after});
  }
  std::vector<ForcedStop> out;
  for (auto& [stop, sh] : seen) out.push_back({stop, sh});
  return out;
}

}  // namespace reelgen
