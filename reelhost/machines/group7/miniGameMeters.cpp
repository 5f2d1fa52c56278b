#include "miniGameMeters.h"

#include <algorithm>

#include "savedFile.h"
#include "serverLog.h"

namespace reelhostNS::miniGames {

namespace {

uint32_t readLittleEndian(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void appendLittleEndian(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::optional<Meters> parseMeterFile(std::string_view bytes) {
  if (bytes.size() != kMeterFileSize || readLittleEndian(bytes, 0) != kMeterFileId) return std::nullopt;
  Meters meters{};
  for (std::size_t k = 0; k < kMeters; ++k) {
    meters[k] = readLittleEndian(bytes, 4 + 4 * k);
    if (meters[k] < kDefaultMeters[k] || meters[k] > kMostMeters[k]) return std::nullopt;
  }
  return meters;
}

std::string meterFileBytes(const Meters& meters) {
  std::string bytes;
  appendLittleEndian(bytes, kMeterFileId);
  for (uint32_t meter : meters) appendLittleEndian(bytes, meter);
  return bytes;
}

Meters readMeterFile(const std::string& path) {
  std::string bytes;
  // A file far larger than a meter file is not one.
  ReadResult read = readWholeFile(path, bytes, 4096);
  if (read == ReadResult::missing) return kDefaultMeters;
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

void growMeters(Meters& meters, uint32_t& carriedHundredths, uint32_t totalBet) {
  uint64_t hundredths = uint64_t(carriedHundredths) + totalBet;
  carriedHundredths = uint32_t(hundredths % 100);
  uint64_t credits = hundredths / 100;
  for (std::size_t k = 0; k < kMeters; ++k)
    meters[k] = uint32_t(std::min<uint64_t>(meters[k] + credits, std::max(meters[k], kMostMeters[k])));
}

}  // namespace reelhostNS::miniGames
