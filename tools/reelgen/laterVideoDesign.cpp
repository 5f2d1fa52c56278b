/*
 * Turns a fixed table of stop counts into reel strips, preset rows and return figures, one model
 * at a time. Within a model the order matters: the strips are settled first against a quick return
 * estimate, the presets are then chosen on those strips, and the figures are simulated on the same
 * strips. A Design owns both arrays, and the Reels handed to the evaluator are built from a raw
 * pointer into it. The C++ tables are written in one go after the last model, while the figure
 * rows are gathered as text and returned.
 */
#include "laterVideoDesign.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "laterVideoReturns.h"
#include "videoStripDesign.h"

using namespace reelhostNS;
using namespace reelhostNS::laterVideo;

namespace reelgen {
namespace {

// The id must be one that findModel knows, since its result is dereferenced at once.
struct Profile {
  uint32_t id;
  // One entry per symbol bit with a count for each reel, so three-reel models list three counts.
  // In 8113, 0x4 with {2, 0, 0, 0, 0} stands on the first reel only.
  std::vector<SymbolStops> symbols;
};

// A stop that shows no symbol of the model: no pay row names it, so the
// return falls as these stops grow.
constexpr uint32_t kEmptyStop = 0x4000;

// Where a symbol stands is part of its role: wilds of 8112 and 8116 and the
// free-spin symbol of 8115 only on reels 1-3, the fixed-reel bonus symbols
// only on their reels.
const std::vector<Profile>& profiles() {
  // Built once on the first call, so the returned reference stays valid for the whole run. The
  // order here is also the order of the figure rows and of the entries in kModelData, whose
  // declared size kModelCount has to match the number of profiles.
  static const std::vector<Profile> list = {
      {8111, {{0x1, {1, 1, 1, 1, 1}},    {0x2, {1, 1, 1, 1, 1}},   {0x4, {1, 1, 1, 1, 1}},
                     {0x8, {1, 1, 1, 1, 1}},    {0x10, {1, 1, 1, 1, 1}},  {0x20, {1, 1, 1, 1, 1}},
                     {0x40, {2, 2, 2, 2, 2}},   {0x80, {2, 2, 2, 2, 2}},  {0x100, {2, 2, 2, 2, 2}},
                     {0x200, {2, 2, 2, 2, 2}},  {0x400, {2, 2, 2, 2, 2}}, {0x1000, {1, 1, 1, 1, 1}}}},
      {8112, {{0x1, {2, 2, 2, 2, 2}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {2, 2, 2, 2, 2}},
                     {0x8, {3, 3, 3, 3, 3}},    {0x10, {3, 3, 3, 3, 3}},  {0x20, {3, 3, 3, 3, 3}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {4, 4, 4, 4, 4}},  {0x100, {4, 4, 4, 4, 4}},
                     {0x400, {2, 2, 2, 2, 2}},  {0x800, {0, 2, 2, 2, 0}}, {0x1000, {2, 2, 2, 2, 2}}}},
      {8113, {{0x1, {1, 1, 1, 1, 1}},   {0x2, {2, 2, 2, 0, 0}},   {0x4, {2, 0, 0, 0, 0}},
                      {0x8, {0, 0, 0, 0, 2}},   {0x10, {1, 1, 1, 1, 1}},  {0x20, {2, 2, 2, 1, 2}},
                      {0x40, {2, 2, 2, 1, 2}},  {0x80, {3, 2, 2, 2, 3}},  {0x100, {3, 2, 2, 2, 3}},
                      {0x200, {3, 3, 3, 2, 3}}, {0x400, {3, 3, 3, 2, 3}}, {0x800, {4, 3, 3, 2, 4}}}},
      {8114, {{0x1, {2, 2, 2, 2, 2}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {1, 1, 1, 1, 1}},
                     {0x8, {2, 2, 2, 2, 2}},    {0x10, {3, 3, 3, 3, 3}},  {0x20, {2, 0, 2, 0, 2}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {3, 3, 3, 3, 3}},  {0x200, {3, 3, 3, 3, 3}},
                     {0x400, {3, 3, 3, 3, 3}},  {0x800, {3, 3, 3, 3, 3}}, {0x1000, {1, 1, 1, 1, 1}}}},
      {8115, {{0x2, {2, 2, 2, 2, 2}},     {0x4, {2, 2, 2, 2, 2}},   {0x8, {2, 2, 2, 2, 2}},
                   {0x10, {3, 3, 3, 3, 3}},    {0x20, {3, 3, 3, 3, 3}},  {0x40, {2, 2, 2, 2, 2}},
                   {0x80, {2, 2, 2, 2, 2}},    {0x100, {1, 1, 1, 1, 1}}, {0x200, {0, 1, 1, 1, 0}}}},
      {8116, {{0x2, {3, 0, 0, 0, 3}},     {0x4, {3, 2, 2, 2, 2}},   {0x8, {4, 3, 3, 3, 3}},
                   {0x10, {2, 2, 2, 2, 2}},    {0x20, {6, 5, 5, 5, 5}},  {0x40, {8, 6, 6, 6, 6}},
                   {0x80, {4, 3, 3, 3, 3}},    {0x100, {5, 4, 4, 4, 4}}, {0x200, {6, 5, 5, 5, 5}},
                   {0x400, {0, 1, 1, 1, 0}}}},
      {8117, {{0x1, {1, 1, 1, 1, 1}},    {0x2, {2, 2, 2, 2, 2}},   {0x4, {2, 2, 2, 2, 2}},
                     {0x8, {2, 2, 2, 2, 2}},    {0x10, {2, 2, 2, 2, 2}},  {0x20, {2, 2, 2, 2, 2}},
                     {0x40, {3, 3, 3, 3, 3}},   {0x80, {3, 3, 3, 3, 3}},  {0x100, {3, 3, 3, 3, 3}},
                     {0x200, {3, 3, 3, 3, 3}},  {0x400, {3, 3, 3, 3, 3}}}},
      {8118, {{0x1, {3, 3, 3}},   {0x2, {3, 3, 3}},    {0x4, {6, 6, 6}},    {0x8, {8, 8, 8}},
                    {0x10, {8, 8, 8}},  {0x20, {4, 4, 4}},   {0x80, {10, 10, 10}}, {0x100, {6, 6, 6}},
                    {0x200, {10, 10, 10}}, {0x400, {10, 10, 10}}}},
      {8119, {{0x1, {6, 6, 6, 6, 6}},   {0x2, {6, 6, 6, 6, 6}},   {0x4, {3, 3, 3, 3, 3}},
                      {0x8, {3, 3, 3, 3, 3}},   {0x10, {5, 5, 5, 5, 5}},  {0x20, {5, 5, 5, 5, 5}},
                      {0x40, {1, 1, 1, 1, 1}},  {0x80, {1, 1, 1, 1, 1}},  {0x100, {2, 2, 2, 2, 2}},
                      {0x200, {2, 2, 2, 2, 2}}, {0x400, {2, 2, 2, 2, 2}}, {0x800, {2, 2, 2, 2, 2}},
                      {0x1000, {2, 2, 2, 2, 2}}}},
      {8120, {{0x1, {4, 4, 4}},    {0x2, {6, 6, 6}},     {0x4, {10, 10, 10}},  {0x8, {12, 12, 12}},
                    {0x10, {14, 14, 14}}, {0x20, {16, 16, 16}}, {0x40, {18, 18, 18}}, {0x100, {18, 18, 18}},
                    {0x200, {20, 20, 20}}, {0x400, {10, 10, 10}}, {0x800, {4, 4, 4}}, {0x1000, {4, 4, 4}}}},
  };
  return list;
}

struct Design {
  std::vector<ReelStop> strips;  // reels x stride
  std::vector<uint32_t> presets; // kPresetRowsFull x reels
};

// Passes a pointer into d.strips, so the Design must outlive the result and its strips must not be
// resized meanwhile.
Reels reelsOf(const ModelSpec& m, const Design& d) { return Reels{d.strips.data(), m.stride, m.lengths, m.reels}; }

StripShape shapeOf(const ModelSpec& m) { return StripShape{m.id, m.reels, m.stride, m.lengths}; }

// The mean of the returns at one line and at every line, by short runs.
constexpr uint64_t kQuickPlays = 60000;
// Every candidate is played with the same seed, the model id, so two candidates differ in their
// strips and not in their seed. Returns of 0.94 at one line and 0.96 at all lines give 0.95.
double quickReturn(const ModelSpec& m, const Design& d) {
  Reels reels = reelsOf(m, d);
  uint32_t all = uint32_t(m.lines.size());
  double one = simulateReturn(m, reels, 1, kQuickPlays, m.id, expectedLinePay(m, reels, 1)).rtp;
  double full = simulateReturn(m, reels, all, kQuickPlays, m.id, expectedLinePay(m, reels, all)).rtp;
  return (one + full) / 2;
}

// --- Preset rows ---

uint32_t topPayOf(const ModelSpec& m) {
  uint32_t top = 0;
  // The limit on code must stay the same as in the row filter that designPresets passes along, so
  // that the top pay comes from the rows the presets are drawn from. With no such row the result
  // is 0.
  for (const CodedPayRow& row : m.pays)
    if (row.code <= 7) top = std::max(top, row.pay);
  return top;
}

// The symbol a row's mask stands for on a reel: one of its bits that is not
// the wild (nor a multiplier of 8120), the variant-th counting from the reel.
uint32_t symbolFor(const ModelSpec& m, uint32_t mask, int reel, int variant) {
  uint32_t plain = mask & ~m.wild;
  if (m.form == LineForm::reelMultipliers) plain &= ~0x3u;
  // A mask made up only of the removed bits would leave nothing to choose from, so it is used
  // whole.
  if (plain == 0) plain = mask;
  std::vector<uint32_t> bits;
  // Bits are gathered from lowest to highest; the loop ends when the shift pushes the bit out of
  // 32 bits and leaves 0.
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if (plain & bit) bits.push_back(bit);
  // Neighbouring reels and successive variants step through the bits in turn. With bits 0x40, 0x80
  // and 0x100, reel 2 and variant 2 give 4 % 3 = 1, hence 0x80. The mask must have at least one
  // bit set, or the remainder would be taken by zero.
  return bits[size_t(reel + variant) % bits.size()];
}

std::vector<uint32_t> designPresets(const ModelSpec& m, const Profile& p, const Design& d) {
  Reels reels = reelsOf(m, d);
  std::vector<uint32_t> breakers = {kEmptyStop};
  for (const SymbolStops& s : p.symbols) breakers.push_back(s.symbol);
  // The callbacks hold references to m and reels, so the model may be used only during this call.
  // Wins are judged by the full spin evaluation at Bet{1, 1}, with the randoms supplied by the
  // caller.
  PresetModel model{shapeOf(m),
                    d.strips,
                    m.pays,
                    topPayOf(m),
                    [](const CodedPayRow& row) { return row.code <= 7; },
                    [&](const int16_t* stops, const RecordRandoms& randoms) {
                      return evaluateSpin(m, windowAt(reels, stops), Bet{1, 1}, randoms).totalWin;
                    },
                    [&](uint32_t mask, int reel, int variant) { return symbolFor(m, mask, reel, variant); },
                    breakers};
  // The qualified name selects the shared function that takes a PresetModel, not this one.
  return reelgen::designPresets(model);
}

// --- Output ---

void writeData(const std::string& path, const std::vector<std::pair<const ModelSpec*, Design>>& designs) {
  // Replaces an existing file; the directory must already be there, as fopen does not create it.
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) failDesign("cannot write " + path);
  std::fprintf(f,
               "// Generated by tools/reelgen from tools/reelgen/laterVideoDesign.cpp: edit the design and\n"
               "// run the generator again (the reelgen target) rather than editing these tables.\n\n"
               "#include \"laterVideoModels.h\"\n\n"
               "namespace reelhostNS::laterVideo {\n\nnamespace {\n\n");
  // The strip and preset tables come first because kModelData below refers to them by name.
  for (const auto& [m, d] : designs) {
    writeStripTables(f, StripShape{m->id, m->reels, m->stride, m->lengths}, d.strips, d.presets);
  }
  std::fprintf(f, "}  // namespace\n\nconst ModelData kModelData[kModelCount] = {\n");
  // For 8111 this gives {8111, kStrips8111, kPresets8111}, so the names must match those
  // writeStripTables emits.
  for (const auto& [m, d] : designs) std::fprintf(f, "    {%u, kStrips%u, kPresets%u},\n", m->id, m->id, m->id);
  std::fprintf(f, "};\n\n}  // namespace reelhostNS::laterVideo\n");
  std::fclose(f);
}

// --- Returns ---

Simulation simulationOf(const ModelSpec& m, const Reels& reels, uint32_t lines) {
  // The expected line pay depends only on the strips and the line count, so it is worked out once
  // and copied into the callback for runs of any length and seed. The model is held by reference
  // and must outlive the callback.
  LineExpectation mean = expectedLinePay(m, reels, lines);
  return [&m, reels, lines, mean](uint64_t plays, uint64_t seed) {
    ReturnFigure f = simulateReturn(m, reels, lines, plays, seed, mean);
    return SimulatedFigure{f.rtp, f.halfWidth, f.hitRate, f.plays};
  };
}

}  // namespace

std::string designLaterVideoModels(const std::string& output, const std::string& recorded) {
  std::vector<std::pair<const ModelSpec*, Design>> designs;
  std::string table = kSimulatedSectionHead;
  for (const Profile& p : profiles()) {
    const ModelSpec& m = *findModel(p.id);
    std::printf("strips %u\n", m.id);
    Design d;
    // The presets stay empty during the search, as the return estimate reads only the strips.
    d.strips = designStrips(shapeOf(m), p.symbols, kEmptyStop,
                            [&](const std::vector<ReelStop>& strips) { return quickReturn(m, Design{strips, {}}); });
    d.presets = designPresets(m, p, d);
    Reels reels = reelsOf(m, d);
    for (uint32_t lines = 1; lines <= m.lines.size(); ++lines) {
      Simulation simulate = simulationOf(m, reels, lines);
      // The two kinds of run use different seeds: 8111 at one line takes 251442 for the full run
      // and 56778 for the re-check. Re-checks play 60000 spins at the first and last line counts
      // and 15000 in between.
      table += recorded.empty() ? fullFigureRow(m.id, lines, simulate, m.id * 31 + lines)
                                : recheckFigureRow(m.id, lines, recorded, simulate, m.id * 7 + lines,
                                                   lines == 1 || lines == m.lines.size() ? 60000 : 15000);
    }
    // Moved only now, since reels and the simulations above read the strips through d.
    designs.push_back({&m, std::move(d)});
  }
  writeData(output + "/group81/laterVideoData.cpp", designs);
  return table;
}

}  // namespace reelgen
