/*
 * Converts the five meters to file bytes and back, and grows them after a play. Writer and reader
 * share one layout, so meters in range parse back unchanged. The caller keeps the meters and the
 * carried hundredths between calls.
 */
#include "miniGameMeters.h"

#include <algorithm>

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
  // The size test comes first because the reads below assume 24 bytes.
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

// With 70 carried, a bet of 50 makes 120: each meter below its cap gains 1 credit and 20 stays
// carried.
void growMeters(Meters& meters, uint32_t& carriedHundredths, uint32_t totalBet) {
  uint64_t hundredths = uint64_t(carriedHundredths) + totalBet;
  carriedHundredths = uint32_t(hundredths % 100);
  uint64_t credits = hundredths / 100;
  // A meter already past its cap stays where it is instead of dropping to it.
  for (std::size_t k = 0; k < kMeters; ++k)
    meters[k] = uint32_t(std::min<uint64_t>(meters[k] + credits, std::max(meters[k], kMostMeters[k])));
}

}  // namespace reelhostNS::miniGames
