#pragma once
// The static data of the machine models: reel strips, forced-outcome masks,
// combination tables and symbol pictures.

#include <cstdint>

namespace reelhostNS {

// One stop of a reel strip. cumulativeWeight is the running sum of the
// weights from the reel's first stop; it is compared as a signed 16-bit
// value, so a reel's total weight stays below 32768.
struct ReelStop {
  uint32_t symbolBits;
  uint16_t weight;
  uint16_t cumulativeWeight;
};

// Symbol bits: 0 to 28 name symbol kinds; 29 to 31 never appear on a strip.
// In a forced-outcome mask they carry the position rule.
constexpr uint32_t kBlankSymbol = 0x10000000;
constexpr uint32_t kPositionRuleMask = 0xE0000000;
constexpr uint32_t kRuleStopBefore = 0x80000000;  // the symbol lies one stop after the stop
constexpr uint32_t kRuleStopAfter = 0x40000000;
constexpr uint32_t kRuleAround = 0x20000000;      // one of the three stops around it
constexpr uint32_t kRuleRunOfThree = 0xC0000000;  // the stops around it qualify too

// A preset row is reelCount consecutive masks of the preset table. Row 0 is
// category 1 (the top award), rows 1-33 category 2, 34-66 category 3, the
// rest category 4.
constexpr int kPresetRowsFull = 100;
constexpr int kPresetRowsShort = 99;

struct WinCombo {
  uint32_t masks[5];  // symbol kinds allowed on each reel
  uint32_t anyRow;    // 1: a forced outcome may show the symbol on any visible row
  uint32_t evaluationWords[2];
  double pay;
};

struct SymbolPicture {
  uint32_t symbolBits;
  uint16_t pictureId;
};

}  // namespace reelhostNS
