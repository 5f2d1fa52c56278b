#pragma once
// Inputs of the reel designer: the symbols of every strip table, the stops
// and weights that are given, and the forced-outcome rows that are given.
// Everything else (placement, weights, the other rows) the designer finds.

#include <cstdint>
#include <vector>

namespace reelgen {

constexpr uint32_t kBlank = 0x10000000;

struct SymbolCount {
  uint32_t symbol;
  int perReel[3];
};

struct PinnedStop {
  int reel;
  int stop;
  uint32_t symbol;
  int weight;
};

struct StripDesign {
  uint32_t id;      // the model that owns the strip table
  int total;        // weight of every reel
  std::vector<SymbolCount> symbols;  // blanks fill the rest of the 22 stops
  uint32_t evenSymbols = 0;  // symbols that stand on even stops, between blanks
  uint32_t rareSymbols = 0;  // top-award symbols: weight 1 or 2
  uint32_t unitSymbols = 0;  // symbols whose every stop weighs 1
  std::vector<PinnedStop> pins = {};
};

struct GivenRow {
  int row;
  uint32_t masks[3];
};

struct PresetDesign {
  uint32_t id;  // the model that owns the table
  std::vector<GivenRow> given = {};
};

// What the models' own rules say about their strips, kept apart from the
// design so that the generator can check the one against the other: the
// weight of every reel and, where the rules give them, the number of stops
// per reel that carry each symbol (blanks included).
struct StatedStrips {
  std::vector<uint32_t> models;
  int total;
  std::vector<SymbolCount> counts = {};
};

const std::vector<StripDesign>& stripDesigns();
const std::vector<StatedStrips>& statedStrips();
const std::vector<PresetDesign>& presetDesigns();

}  // namespace reelgen
