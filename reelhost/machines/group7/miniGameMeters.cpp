#include "miniGameMeters.h"

#include "savedFile.h"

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
  if (bytes.size() < kMeterFileSize || readLittleEndian(bytes, 0) != kMeterFileId) return std::nullopt;
  Meters meters{};
  for (int k = 0; k < kMeters; ++k) meters[static_cast<std::size_t>(k)] = readLittleEndian(bytes, 4 + 4 * static_cast<std::size_t>(k));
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
  if (readWholeFile(path, bytes, 4096) != ReadResult::ok) return kDefaultMeters;
  return parseMeterFile(bytes).value_or(kDefaultMeters);
}

bool writeMeterFile(const std::string& path, const Meters& meters) {
  return writeFileAtomically(path, meterFileBytes(meters));
}

uint32_t acceptedMeter(int meter, uint32_t current, uint32_t proposed, uint32_t totalBet) {
  auto k = static_cast<std::size_t>(meter);
  if (proposed == kDefaultMeters[k]) return proposed;
  bool inRange = proposed >= kDefaultMeters[k] && proposed <= kMostMeters[k];
  bool grownByPlay = proposed >= current && uint64_t(proposed) - current <= totalBet;
  return inRange && grownByPlay ? proposed : current;
}

}  // namespace reelhostNS::miniGames
