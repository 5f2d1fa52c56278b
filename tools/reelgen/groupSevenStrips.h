#pragma once
// Building blocks of the group 7 reel designer: a strip of symbols and
// weights, placement of spaced special symbols and of line symbols by
// counts, and the window distributions that exact line returns are summed
// over.

#include <cstdint>
#include <functional>
#include <span>
#include <map>
#include <string>
#include <vector>

#include "videoLines.h"

namespace reelgen::groupSeven {

struct Strip {
  std::vector<uint32_t> symbols;
  std::vector<uint16_t> weights;
  int length() const { return static_cast<int>(symbols.size()); }
  uint32_t at(int stop) const;  // wrapped
  uint32_t totalWeight() const;
};

[[noreturn]] void fail(const std::string& what);

// The seeded generator of the group's simulations, so that a redesign
// reproduces every simulated figure.
struct Lcg {
  uint64_t state;
  uint32_t next(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  }
};

// Counts of each kind for `stops` stops: the blend (1 - x) rich + x lean of
// the two relative profiles, rounded by largest remainder, at least one of
// each kind.
std::vector<int> blendCounts(const std::vector<double>& rich, const std::vector<double>& lean, double x, int stops);

// A strip of `length` stops: the specials at evenly spaced stops starting at
// `offset`, the kinds (with their counts) spread over the rest so that each
// kind's stops are as evenly spaced as they can be.
Strip placeStrip(int length, const std::vector<uint32_t>& specials, int offset, const std::vector<uint32_t>& kinds,
                 const std::vector<int>& counts);

// True when no two stops within `span` neighbouring stops (wrapping) both
// carry a symbol of `mask` equal to each other (sameOnly) or at all.
bool spaced(const Strip& strip, uint32_t mask, int span, bool sameOnly);

// The probability of each symbol in a window row: row 0 the stop, row 1
// the stop - 1, row 2 the stop + 1, the stop drawn by weight.
std::map<uint32_t, double> rowDistribution(const Strip& strip, int row);

// Every stop weighs `heavy` but the stops showing a symbol of `mask` and
// their two neighbours, which weigh `light`.
void lightenAround(Strip& strip, uint32_t mask, uint16_t heavy, uint16_t light);

// Counts of line kinds per reel.
using Counts = std::vector<std::vector<int>>;
// From `start`, moves one stop at a time between neighbouring kinds (kind
// k and k + 1 of a reel, either way, at least one of each kind kept),
// taking the move that brings returnOf nearest the target, until none does.
Counts tuneCounts(Counts start, const std::function<double(const Counts&)>& returnOf, double target);

// The expected pay per credit of one line whose reel r shows a symbol drawn
// from dists[r] (independent reels): the first row of `rows` each of whose
// masks meets its reel's symbol pays payOf(row index).
double lineExpectation(const std::vector<std::map<uint32_t, double>>& dists,
                       std::span<const reelhostNS::video::LinePayRow> rows,
                       const std::function<double(size_t)>& payOf);

// The window of the first `count` strips at the stops (row 0 the stop, row 1
// the stop - 1, row 2 the stop + 1).
reelhostNS::video::Window windowAt(const std::vector<Strip>& reels, const int* stops, int count);

// C++ text of a strip table of `stride` entries per reel (entries past a
// reel's length weigh 0), cumulative weights filled in.
std::string stripTable(const std::string& name, const std::vector<Strip>& reels, int stride);
std::string maskTable(const std::string& name, const std::vector<uint32_t>& masks, int perLine);

}  // namespace reelgen::groupSeven
