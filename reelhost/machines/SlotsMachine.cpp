/*
 * Draws the stops of a spin and supplies the symbol, win table and layout helpers that machine
 * models share. A spin first picks weighted stops; with forced outcomes it may then overwrite them
 * from a preset row or from a row of the win table. All draws come from one global generator,
 * which must be started before any machine spins. countWinCategories has to fill the category
 * lists before wins can be forced from the table. Layouts are built in several allocations and go
 * back through freeMachineLayout.
 */
#include "SlotsMachine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>

#include "codecRuntime.h"
#include "layoutLists.h"
#include "screenGeometry.h"
#include "qMemory.h"

namespace reelhostNS {

EvaluationContext evaluationContext;
qSh::qRandom* machineRandom = nullptr;

namespace {

constexpr uint32_t kParkMillerModulus = 2147483647;  // 2^31 - 1

// With n equal to 0 the generator's raw value comes back instead of one below n; the callers use
// both forms.
uint32_t draw(uint32_t n) { return static_cast<uint32_t>(machineRandom->rand(n)); }

// The % operator keeps the sign of the stop, hence the correction: on a strip of 22, stop -1
// becomes 21 and stop 22 becomes 0.
int wrapStop(int stop, int length) {
  int s = stop % length;
  return s < 0 ? s + length : s;
}

// Forced-outcome categories of the spin, drawn before the preset row.
int forcedCategory(int32_t spinCount, uint32_t r) {
  // The order decides when several tests hold: r = 4500 is divisible by 1500, 45 and 6 and gives
  // category 2. A spin count of 0 also counts as a multiple of 15000.
  if (spinCount % 15000 == 0) return 1;
  if (r % 1500 == 0) return 2;
  if (r % 45 == 0) return 3;
  if (r % 6 == 0) return 4;
  return 0;
}

}  // namespace

uint32_t validMachineSeed(uint32_t seed) {
  // Keeps the seed between 1 and 2^31 - 2. A multiplicative generator seeded with 0 would stay at
  // 0, so 0 and the modulus itself both become 1.
  uint32_t s = seed % kParkMillerModulus;
  return s == 0 ? 1 : s;
}

void startMachineRandom(uint32_t seed) {
  uint32_t valid = validMachineSeed(seed);
  if (machineRandom)
    machineRandom->reSeed(static_cast<int32_t>(valid));
  else
    machineRandom = new qSh::qRandom(valid);
}

void stopMachineRandom() {
  delete machineRandom;
  // Null makes the next startMachineRandom build a new generator; a draw before that would go
  // through a null pointer.
  machineRandom = nullptr;
}

uint32_t currentTime() { return static_cast<uint32_t>(std::time(nullptr)); }

SlotsMachine::SlotsMachine() = default;
// sharedMeters is used here, so it must outlive the machines.
SlotsMachine::~SlotsMachine() { sharedMeters->modelClosed(machineId); }

uint32_t SlotsMachine::symbolAt(int reel, int stop) const {
  int length = static_cast<int>(reelLengths[reel]);
  return strips[reel * stripStride + wrapStop(stop, length)].symbolBits;
}

uint32_t SlotsMachine::symbolAt(RecordStrips set, int reel, int stop) const {
  // Falls back to the first strips when the model has no second set. Both sets share the same reel
  // lengths and stride.
  const ReelStop* shown = set == RecordStrips::second && secondStrips ? secondStrips : strips;
  int length = static_cast<int>(reelLengths[reel]);
  return shown[reel * stripStride + wrapStop(stop, length)].symbolBits;
}

int SlotsMachine::pickWeightedStop(int reel) {
  const ReelStop* stops = strips + reel * stripStride;
  int length = static_cast<int>(reelLengths[reel]);
  // The weights are running sums, so the last stop holds the total. With sums 3, 5 and 10, r runs
  // from 0 to 9: 0 to 2 choose stop 0, 3 and 4 stop 1, and the rest stop 2.
  int16_t total = static_cast<int16_t>(stops[length - 1].cumulativeWeight);
  int32_t r = static_cast<int32_t>(draw(static_cast<uint32_t>(total)));
  for (int s = 0; s < length; ++s)
    if (static_cast<int16_t>(stops[s].cumulativeWeight) >= r + 1) return s;
  return length;
}

int SlotsMachine::stopForRule(int reel, int stop, uint32_t rule) {
  int length = static_cast<int>(reelLengths[reel]);
  switch (rule) {
    case kRuleStopBefore: return wrapStop(stop - 1, length);
    case kRuleStopAfter: return wrapStop(stop + 1, length);
    // The draw of 0 to 2 becomes an offset of -1 to 1, so the symbol found lands one stop off or
    // exactly on the chosen stop.
    case kRuleAround: return wrapStop(stop - 1 + static_cast<int>(draw(3)), length);
    default: return stop;
  }
}

int SlotsMachine::pickStopShowing(int reel, const uint32_t* masks, uint32_t* shown) {
  int length = static_cast<int>(reelLengths[reel]);
  // The search starts at a random stop and takes the first match going forward, so the strip's
  // weights play no part in forced stops.
  int start = static_cast<int>(draw(static_cast<uint32_t>(length)));
  uint32_t mask = masks[reel];
  if (mask == 0) {
    // Take the nearest earlier reel's mask, avoiding what is already shown.
    for (int j = reel - 1; j >= 0; --j) {
      if (masks[j] == 0) continue;
      // If the earlier mask was 0x6 and 0x2 is already shown, this reel looks for 0x4. When
      // nothing fresh is left, the whole earlier mask is used again.
      uint32_t fresh = masks[j] & ~*shown;
      mask = fresh ? fresh : masks[j];
      break;
    }
  }
  uint32_t rule = mask & kPositionRuleMask;
  uint32_t symbols = mask & ~kPositionRuleMask;
  auto qualifies = [&](int s) { return (symbolAt(reel, s) & symbols) != 0; };
  // The scan steps through the strip without a division per stop: forced
  // outcomes of the long combination tables search every reel of every try.
  const ReelStop* stops = strips + reel * stripStride;
  for (int k = 0, s = start; k < length; ++k, s = s + 1 == length ? 0 : s + 1) {
    if ((stops[s].symbolBits & symbols) == 0) continue;
    // This rule needs the symbols on both neighbours too; qualifies goes through symbolAt, so the
    // check wraps round the ends of the strip.
    if (rule == kRuleRunOfThree && !(qualifies(s - 1) && qualifies(s + 1))) continue;
    *shown |= stops[s].symbolBits;
    return stopForRule(reel, s, rule);
  }
  *shown |= symbolAt(reel, start);
  // No stop matched, or no mask was found at all: the random start stands, so a forced outcome is
  // not guaranteed.
  return start;
}

void SlotsMachine::forcePresetRow(int row, SpinRecord* record) {
  // The table is flat, with reelCount masks to a row. The shown symbols carry over from reel to
  // reel, so the reels must be filled from left to right.
  const uint32_t* masks = presetTable + static_cast<size_t>(row) * reelCount;
  uint32_t shown = 0;
  for (int reel = 0; reel < reelCount; ++reel)
    record->stops[reel] = static_cast<int16_t>(pickStopShowing(reel, masks, &shown));
}

SpinRecord* SlotsMachine::spin(bool forcedOutcomes, int32_t* spinCount) {
  auto* record = static_cast<SpinRecord*>(qSh::qMemory::malloc(sizeof(SpinRecord)));
  if (!record) return nullptr;
  std::memset(record, 0, sizeof(SpinRecord));
  // The random values and natural stops are drawn before any forcing, so a forced outcome replaces
  // stops but leaves these values as they were.
  for (auto& value : record->randoms) value = static_cast<int32_t>(draw(0));
  for (int reel = 0; reel < reelCount; ++reel)
    record->stops[reel] = static_cast<int16_t>(pickWeightedStop(reel));
  if (!forcedOutcomes) return record;

  uint32_t r = draw(0);
  // Without a counter the count is taken as 1, which rules out category 1.
  int category = forcedCategory(spinCount ? *spinCount : 1, r);
  if (category == 0) return record;
  if (presetRows == 0) {
    if (winComboCount > 0) forceWinCategory(category, record);
    return record;
  }
  // Category 1 uses row 0, category 2 rows 1 to 33, category 3 rows 34 to 66, and category 4 rows
  // 67 to 98 in the short table or 67 to 99 otherwise.
  int row = 0;
  if (category == 2) row = 1 + static_cast<int>(draw(33));
  if (category == 3) row = 34 + static_cast<int>(draw(33));
  if (category == 4) row = 67 + static_cast<int>(draw(presetRows == kPresetRowsShort ? 32 : 33));
  forcePresetRow(row, record);
  return record;
}

void SlotsMachine::countWinCategories() {
  topPay = 0;
  for (uint32_t i = 0; i < winComboCount; ++i)
    if (winCombos[i].pay > topPay) topPay = winCombos[i].pay;
  // The first row of the top pay is category 1 only, even when several
  // share that pay.
  bool topPassed = false;
  for (auto& rows : combosOfCategory) rows.clear();
  for (uint32_t i = 0; i < winComboCount; ++i) {
    double pay = winCombos[i].pay;
    bool top = !topPassed && pay == topPay;
    topPassed = topPassed || top;
    // Pays of 1000, 1000, 20 and 5 put rows 0, 1, 2 and 3 into categories 1, 2, 3 and 4: the
    // second 1000 is an ordinary high pay.
    combosOfCategory[top ? 0 : payCategory(pay) - 1].push_back(i);
  }
  for (int c = 0; c < 4; ++c) combosPerCategory[c] = static_cast<uint32_t>(combosOfCategory[c].size());
}

int SlotsMachine::findWinCombo(const uint32_t* masks) const {
  for (uint32_t i = 0; i < winComboCount; ++i)
    if (reelMasksMatch(masks, &winCombos[i], reelCount)) return static_cast<int>(i);
  // The first match wins, so table order is precedence. The count itself means that no row
  // matched.
  return static_cast<int>(winComboCount);
}

void SlotsMachine::forceWinCategory(int category, SpinRecord* record) {
  uint32_t target = draw(combosPerCategory[category - 1]);
  const std::vector<uint32_t>& rows = combosOfCategory[category - 1];
  // An empty category draws the raw value, which names no row.
  if (target < rows.size()) stopsForWinCombo(static_cast<int>(rows[target]), record);
}

void SlotsMachine::stopsForWinCombo(int index, SpinRecord* record) {
  const WinCombo& combo = winCombos[index];
  uint32_t chosen[5] = {};
  if (combo.anyRow == 1) {
    uint32_t picked = 0;
    for (int reel = 0; reel < reelCount; ++reel) {
      uint32_t m = combo.masks[reel] & comboSymbolMask;
      // A mask of up to three symbols is narrowed to one, which may land a stop above or below; a
      // wider mask is left whole and must match at the stop itself.
      if (bitCount(m) <= 3) {
        uint32_t pick = pickOneSymbol(m, picked);
        picked |= pick;
        m = pick | kRuleAround;
      }
      chosen[reel] = m;
    }
  } else {
    for (int attempt = 1; attempt <= 5; ++attempt) {
      uint32_t picked = 0;
      for (int reel = 0; reel < reelCount; ++reel) {
        uint32_t m = combo.masks[reel] & comboSymbolMask;
        if (bitCount(m) >= 2) m = pickOneSymbol(m, picked);
        picked |= m;
        chosen[reel] = m;
      }
      // An earlier, better combination would match these masks: try again.
      if (attempt == 5 || findWinCombo(chosen) == index) break;
    }
  }
  uint32_t shown = 0;
  for (int reel = 0; reel < reelCount; ++reel)
    record->stops[reel] = static_cast<int16_t>(pickStopShowing(reel, chosen, &shown));
}

int payCategory(double pay) {
  // The limits are inclusive: 50 gives 2 and 10 gives 3. Category 1 is assigned by
  // countWinCategories alone.
  if (pay >= 50) return 2;
  if (pay >= 10) return 3;
  return 4;
}

uint16_t pictureForSymbol(uint32_t symbolBits, const SymbolPicture* table, int count) {
  for (int i = 0; i < count; ++i)
    if (table[i].symbolBits == symbolBits) return table[i].pictureId;
  return 0xFFFF;
}

uint32_t pickOneSymbol(uint32_t mask, uint32_t used) {
  // With mask 0xE and 0x2 used, 0xC remains; a draw of 1 clears 0x4 and returns 0x8. A single
  // candidate is returned without a draw.
  uint32_t v = mask & ~used;
  if (v == 0) v = mask;
  if (bitCount(v) < 2) return v;
  uint32_t n = draw(static_cast<uint32_t>(bitCount(v)));
  for (uint32_t i = 0; i < n; ++i) v &= v - 1;  // clear the lowest set bit
  return v & (~v + 1);
}

bool reelMasksMatch(const uint32_t* masks, const WinCombo* combo, int reelCount) {
  // One common symbol on each reel is enough, but a zero mask on either side fails the match.
  for (int reel = 0; reel < reelCount; ++reel)
    if ((masks[reel] & combo->masks[reel]) == 0) return false;
  return true;
}

int bitCount(uint32_t bits) { return std::popcount(bits); }

int lowestBitIndex(uint32_t bits) { return bits == 0 ? -1 : std::countr_zero(bits); }

MachineLayout* SlotsMachine::screenLayout(uint32_t cachedLayoutVersion) {
  MachineLayout* layout = buildLayout(cachedLayoutVersion);
  if (!layout) return nullptr;
  // Runs before the label test below, so line values already set by the model or by the placement
  // are kept. The caller frees the result with freeMachineLayout.
  placeScreen(*layout);
  // A machine that pays on lines shows them, labelled, on every family's
  // screen: a classic's one line as well as a video machine's many.
  if (!payLines.empty() && layout->layoutWord9 == 0) {
    layout->layoutWord9 = screenGeometry::kPayLineLabelBase;
    layout->layoutWord10 = screenGeometry::kPayLineDepthBase;
  }
  return layout;
}

void freeMachineLayout(MachineLayout* layout) {
  if (!layout) return;
  // The stop arrays go first because they are reached through reels. A count of 0 means there is
  // no array to free.
  for (int32_t r = 0; r < layout->reelCount; ++r)
    if (layout->reels[r].stopCount != 0) codecFree(layout->reels[r].stopEntries);
  if (layout->reelCount != 0) codecFree(layout->reels);
  qSh::qMemory::free(layout);
}

std::optional<LayoutParts> allocateLayoutParts(const SlotsMachine& machine) {
  return allocateLayoutParts(std::span(machine.reelLengths, machine.reelCount));
}

std::optional<LayoutParts> allocateLayoutParts(std::span<const uint32_t> stopCounts) {
  LayoutParts parts;
  size_t reelCount = std::min(stopCounts.size(), parts.stops.size());
  parts.layout = static_cast<MachineLayout*>(qSh::qMemory::malloc(sizeof(MachineLayout)));
  parts.reels = static_cast<ReelLayout*>(codecAlloc(reelCount * sizeof(ReelLayout)));
  bool ok = parts.layout && parts.reels;
  // Stops at the first failed allocation, so that the single cleanup below covers every case.
  for (size_t r = 0; r < reelCount && ok; ++r) {
    parts.stops[r] = static_cast<ReelStopLayout*>(codecAlloc(stopCounts[r] * sizeof(ReelStopLayout)));
    ok = parts.stops[r] != nullptr;
  }
  if (!ok) {
    for (ReelStopLayout* stops : parts.stops) codecFree(stops);
    codecFree(parts.reels);
    qSh::qMemory::free(parts.layout);
    return std::nullopt;
  }
  // Only the layout itself is cleared, so its reelCount is 0. The caller must link the reel and
  // stop arrays into it before freeMachineLayout can release them.
  std::memset(parts.layout, 0, sizeof(MachineLayout));
  return parts;
}

}  // namespace reelhostNS
