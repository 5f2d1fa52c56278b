/*
 * Keeps one clock per progressive model in memory and mirrors it to a small file of eight-byte
 * pairs. loadProgressiveClocks comes first, since it fills the clocks and sets the path that later
 * saves write to. A plain set then only marks the clock as changed, while restarting or closing
 * one writes it at once. A write that fails leaves the mark, and flushProgressiveClocks tries
 * again.
 */
#include "progressiveClocks.h"

#include <ctime>
#include <vector>

#include "savedFile.h"
#include "serverLog.h"

namespace reelhostNS {

namespace {

// The clock file is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxClockFileBytes = 1 << 20;

struct ClockState {
  std::string path;
  uint32_t clocks[kProgressiveModelCount] = {};
  bool changed[kProgressiveModelCount] = {};
};
ClockState clockState;

// The index comes from pointer subtraction, so findProgressiveModel must return an element of
// kProgressiveModels; -1 stands for an unknown id and must not reach the arrays.
int indexOf(uint32_t machineId) {
  const ProgressiveModel* model = findProgressiveModel(machineId);
  return model ? int(model - kProgressiveModels) : -1;
}

// The uint8_t casts stop a byte of 0x80 or more from spreading its sign over the higher bytes.
uint32_t readU32(std::string const& bytes, std::size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

void appendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

struct ClockPair {
  uint32_t machineId;
  uint32_t clock;
};

std::vector<ClockPair> parsePairs(std::string const& bytes) {
  std::vector<ClockPair> pairs;
  // A tail shorter than a pair is dropped: 20 bytes give two pairs, and empty input gives none.
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) pairs.push_back({readU32(bytes, at), readU32(bytes, at + 4)});
  return pairs;
}

// Noon on 1 September 2001, local time taken without daylight saving.
uint32_t earliestPlausibleClock() {
  std::tm noon{};
  noon.tm_year = 2001 - 1900;
  noon.tm_mon = 8;
  noon.tm_mday = 1;
  noon.tm_hour = 12;
  // Zero makes mktime read the fields as standard time, so where summer time applied that day the
  // bound falls at 13:00 on the wall clock.
  noon.tm_isdst = 0;
  return uint32_t(std::mktime(&noon));
}

// Writes a model's clock into the module's clock file. A failure is logged
// each time, and the callers keep the clock marked for the next try.
// Without a file, as in tools, nothing is written.
bool saveProgressiveClock(uint32_t machineId, uint32_t clock) {
  if (clockState.path.empty()) return false;
  if (writeProgressiveClock(clockState.path, machineId, clock)) return true;
  VurozirIvo::serverLog("ERROR: could not save the progressive clock of model %u in %s", unsigned(machineId),
                        clockState.path.c_str());
  return false;
}

}  // namespace

uint32_t readProgressiveClock(std::string const& path, uint32_t machineId, uint32_t now) {
  std::string bytes;
  if (readWholeFile(path, bytes, kMaxClockFileBytes) != ReadResult::ok) return now;
  for (ClockPair pair : parsePairs(bytes)) {
    if (pair.machineId != machineId) continue;
    bool plausible = pair.clock > earliestPlausibleClock() && pair.clock < now;
    return plausible ? pair.clock : now;
  }
  return now;
}

bool writeProgressiveClock(std::string const& path, uint32_t machineId, uint32_t clock) {
  if (indexOf(machineId) < 0) return false;
  std::string bytes;
  // A file that cannot be read is left alone rather than replaced.
  if (readWholeFile(path, bytes, kMaxClockFileBytes) == ReadResult::failed) return false;
  // The new pair goes in first and stored pairs of its id are skipped, so the old clock cannot
  // return. A missing file leaves only this pair. With made-up ids, writing (7, 99) over (5, 10),
  // (7, 20), (5, 30) gives (7, 99), (5, 30).
  std::vector<ClockPair> pairs{{machineId, clock}};
  for (ClockPair stored : parsePairs(bytes)) {
    if (stored.machineId == machineId) continue;
    bool listed = false;
    for (ClockPair& pair : pairs) {
      if (pair.machineId != stored.machineId) continue;
      pair.clock = stored.clock;
      listed = true;
    }
    if (!listed) pairs.push_back(stored);
  }
  std::string out;
  for (ClockPair pair : pairs) {
    appendU32(out, pair.machineId);
    appendU32(out, pair.clock);
  }
  return writeFileAtomically(path, out);
}

void loadProgressiveClocks(std::string const& path, uint32_t now) {
  clockState.path = path;
  for (int i = 0; i < kProgressiveModelCount; ++i) {
    clockState.clocks[i] = readProgressiveClock(path, kProgressiveModels[i].machineId, now);
    clockState.changed[i] = false;
  }
}

uint32_t getProgressiveClockOf(uint32_t machineId) {
  int index = indexOf(machineId);
  return index < 0 ? 0 : clockState.clocks[index];
}

void setProgressiveClockOf(uint32_t machineId, uint32_t clock) {
  int index = indexOf(machineId);
  if (index < 0) return;
  clockState.clocks[index] = clock;
  clockState.changed[index] = true;
}

void restartProgressiveClock(uint32_t machineId, uint32_t now) {
  int index = indexOf(machineId);
  if (index < 0) return;
  clockState.clocks[index] = now;
  // Success clears a mark left by an earlier set; failure sets it for the next flush.
  clockState.changed[index] = !saveProgressiveClock(machineId, now);
}

void closeProgressiveClock(uint32_t machineId, uint32_t now) {
  int index = indexOf(machineId);
  if (index < 0) return;
  ProgressiveModel const& model = kProgressiveModels[index];
  // A meter exactly at its limit keeps its clock. The save below runs either way, so a clock set
  // but not yet written goes out too.
  if (progressiveMeter(model.base, clockState.clocks[index], now) > model.limit) clockState.clocks[index] = now;
  clockState.changed[index] = !saveProgressiveClock(machineId, clockState.clocks[index]);
}

void flushProgressiveClocks() {
  for (int i = 0; i < kProgressiveModelCount; ++i) {
    if (!clockState.changed[i]) continue;
    if (saveProgressiveClock(kProgressiveModels[i].machineId, clockState.clocks[i]))
      clockState.changed[i] = false;
  }
}

}  // namespace reelhostNS
