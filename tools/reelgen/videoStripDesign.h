#pragma once
// The parts of the reel designer that the five-reel video models of the
// later groups share: strips of equally likely stops (weight 1) whose return
// is set by the number of stops of one symbol, preset rows that land their
// category, and the simulated rows of the return table with their re-check.

#include <array>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machineData.h"
#include "videoLines.h"

namespace reelgen {

using reelhostNS::ReelStop;

constexpr double kVideoTarget = 0.935;

[[noreturn]] void failDesign(const std::string& what);

// A small deterministic generator, so that the output does not depend on
// the standard library's distributions.
struct Lcg {
  uint32_t state;
  double unit() {
    state = state * 1103515245u + 12345u;
    return double((state >> 8) & 0xFFFF) / 65536.0;
  }
};

// The reels of a model: reel r's stop s is strips[r * stride + s].
struct StripShape {
  uint32_t id;
  int reels;
  uint32_t stride;
  const uint16_t* lengths;
};

// Stops per reel of a symbol before the knob is applied.
struct SymbolStops {
  uint32_t symbol;
  int stops[reelhostNS::video::kReels];
};

// Strips with the symbols spread evenly around each reel and `knob` stops of
// the filler symbol (knob / reels on every reel and one more on the last
// knob % reels reels); the other counts are trimmed from the most plentiful
// symbols, or grown on the common ones, so that the rare ones keep theirs.
// Empty when they cannot fit.
std::vector<ReelStop> placeStrips(const StripShape& shape, std::span<const SymbolStops> symbols, uint32_t filler,
                                  int knob);
// The same with a filler of each reel's own, for a model none of whose
// symbols is idle on every reel.
std::vector<ReelStop> placeStrips(const StripShape& shape, std::span<const SymbolStops> symbols,
                                  std::span<const uint32_t> fillerByReel, int knob);

// The strips whose return (which falls as the knob grows) comes nearest the
// target; their knob goes to chosenKnob when given.
std::vector<ReelStop> designStrips(const StripShape& shape, std::span<const SymbolStops> symbols, uint32_t filler,
                                   const std::function<double(const std::vector<ReelStop>&)>& quickReturn,
                                   int* chosenKnob = nullptr);
std::vector<ReelStop> designStrips(const StripShape& shape, std::span<const SymbolStops> symbols,
                                   std::span<const uint32_t> fillerByReel,
                                   const std::function<double(const std::vector<ReelStop>&)>& quickReturn,
                                   int* chosenKnob = nullptr);

// --- Preset rows ---

using RecordRandoms = std::array<uint32_t, 20>;

// What the preset designer needs of a model: its strips, its pay rows, the
// win of a spin at one line and one credit, and the symbol that stands for
// a row's mask on a reel.
struct PresetModel {
  StripShape shape;
  const std::vector<ReelStop>& strips;
  std::span<const reelhostNS::video::CodedPayRow> pays;
  uint32_t topPay;
  std::function<bool(const reelhostNS::video::CodedPayRow&)> isPayRow;  // a row that pays symbols, not a bonus
  std::function<uint32_t(const int16_t* stops, const RecordRandoms&)> winAtOneCredit;
  std::function<uint32_t(uint32_t mask, int reel, int variant)> symbolFor;
  std::vector<uint32_t> breakers;  // symbols for the reels a row leaves open, the filler first
  // Each reel's own filler, tried last on the open reels where no one
  // breaker serves them all; empty for none.
  std::vector<uint32_t> reelFillers = {};
};

// 1 for the top pay, then 2 from 50 credits, 3 from 10, 4 below; 0 for none.
int categoryOf(uint32_t win, uint32_t topPay);

// kPresetRowsFull rows of `reels` masks: one row of category 1, then 33
// each of categories 2-4, every forced outcome of each landing its category.
std::vector<uint32_t> designPresets(const PresetModel& model);

// Writes a writable strip table <name><id> (the cumulative weights left for
// the model to fill) as C++.
void writeStripTable(FILE* f, const char* name, const StripShape& shape, const std::vector<ReelStop>& strips);
// Writes a model's writable strip table kStrips<id> (the cumulative weights
// left for the model to fill) and its preset table kPresets<id> as C++.
void writeStripTables(FILE* f, const StripShape& shape, const std::vector<ReelStop>& strips,
                      const std::vector<uint32_t>& presets);

// --- Return table rows ---

struct SimulatedFigure {
  double rtp = 0;
  double halfWidth = 0;
  double hitRate = 0;
  uint64_t plays = 0;
};
using Simulation = std::function<SimulatedFigure(uint64_t plays, uint64_t seed)>;

// The head of the table section of the simulated video figures.
extern const char kSimulatedSectionHead[];

// The full run (plays doubled until the interval is narrow enough), in the
// band, as a table row.
std::string fullFigureRow(uint32_t id, uint32_t lines, const Simulation& simulate, uint64_t seed);
// The recorded row of the model at `lines`, after a shorter seeded run of
// checkPlays agreed with it; fails when it does not or when the row leaves
// the band.
std::string recheckFigureRow(uint32_t id, uint32_t lines, const std::string& recorded, const Simulation& simulate,
                             uint64_t seed, uint64_t checkPlays = 60000);
// The recorded row of the model at `lines` as it stands, empty when the
// table has none.
std::string recordedFigureRow(uint32_t id, uint32_t lines, const std::string& recorded);

}  // namespace reelgen
