#pragma once
// The table of the classic three-reel models: bet limits, lines, and which
// model's strips and forced-outcome table each one runs on.

#include <cstdint>

namespace reelhostNS::groupOne {

constexpr int kReelStops = 22;
constexpr int kModelCount = 66;

struct ModelEntry {
  uint32_t id;
  uint16_t maxBet;
  uint16_t lineCount;
  uint32_t stripsOf;   // the model whose strip table this one uses
  uint32_t presetsOf;  // the model whose forced-outcome table this one uses
  uint32_t presetRows;
  bool reskin;
};

extern const ModelEntry kModels[kModelCount];

// The entry of a model id, or null outside group one.
const ModelEntry* findModel(uint32_t id);

// The bet that opens every pay: the top bet, on a multi-line model all lines.
inline uint32_t fullBet(const ModelEntry& m) { return m.lineCount > 1 ? m.lineCount : m.maxBet; }

}  // namespace reelhostNS::groupOne
