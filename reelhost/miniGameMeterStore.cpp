/*
 * Holds one set of meters in memory for the whole process and mirrors it to a file. Setting the
 * folder comes first, since it replaces the whole store with what the file holds. Plays then
 * change the values and mark them, and a later flush or a win writes them out. A failed write
 * keeps the mark, so the next flush tries again.
 */
#include "miniGameMeterStore.h"

#include <filesystem>

#include "savedFile.h"
#include "programFiles.h"
#include "serverLog.h"

namespace reelhostNS {

namespace miniGames {

Meters readMeterFile(const std::string& path) {
  std::string bytes;
  // A file far larger than a meter file is not one.
  ReadResult read = readWholeFile(path, bytes, 4096);
  if (read == ReadResult::missing) return kDefaultMeters;
  // Bytes that read well but do not parse fall through to the same path as a file that cannot be
  // read.
  if (read == ReadResult::ok)
    if (std::optional<Meters> meters = parseMeterFile(bytes)) return *meters;
  std::string aside = setAside(path);
  VurozirIvo::serverLog("ERROR: meter file %s is damaged: kept as %s; the meters start at their defaults",
                        path.c_str(), aside.empty() ? "it is (it could not be moved)" : aside.c_str());
  return kDefaultMeters;
}

bool writeMeterFile(const std::string& path, const Meters& meters) {
  return writeFileAtomically(path, meterFileBytes(meters));
}

}  // namespace miniGames

namespace {

struct MeterStore {
  std::string path;
  miniGames::Meters values = miniGames::kDefaultMeters;
  uint32_t carriedHundredths = 0;
  bool changed = false;
  // A failure is logged each time; the meters stay marked for the next try.
  void write() {
    if (path.empty()) return;
    changed = !miniGames::writeMeterFile(path, values);
    if (changed) VurozirIvo::serverLog("ERROR: could not save the meters of model 7001 in %s", path.c_str());
  }
};
MeterStore meterStore;

}  // namespace

void setMiniGameMeterFolder(const std::string& folder) {
  // The fresh store also drops the carried hundredths and any unwritten change; with no folder its
  // path stays empty and nothing is written.
  meterStore = MeterStore{};
  if (folder.empty()) return;
  meterStore.path = (std::filesystem::path(folder) / programFiles::kMiniGameMeterFile).string();
  meterStore.values = miniGames::readMeterFile(meterStore.path);
}

const miniGames::Meters& miniGameMeters() { return meterStore.values; }

void flushMiniGameMeters() {
  if (meterStore.changed) meterStore.write();
}

void growMiniGameMeters(uint32_t totalBet) {
  miniGames::Meters before = meterStore.values;
  miniGames::growMeters(meterStore.values, meterStore.carriedHundredths, totalBet);
  // Or-ing keeps the mark of an earlier unsaved change when this play moves no meter.
  meterStore.changed |= meterStore.values != before;
}

void restartMiniGameMeters(std::array<bool, miniGames::kMeters> const& won) {
  bool anyWon = false;
  for (std::size_t game = 0; game < won.size(); ++game) {
    if (!won[game]) continue;
    meterStore.values[game] = miniGames::kDefaultMeters[game];
    anyWon = true;
  }
  if (anyWon) meterStore.write();
}

void writeMiniGameMeters() { meterStore.write(); }

}  // namespace reelhostNS
