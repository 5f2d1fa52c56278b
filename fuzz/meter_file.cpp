// Arbitrary bytes read as model 7001's meter file: a file that parses is
// exactly 24 bytes with every meter between its default and its cap, and
// writes back to the same bytes; any other file leaves the caller on the
// defaults.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "miniGameMeters.h"

using namespace reelhostNS::miniGames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<Meters> meters = parseMeterFile(bytes);
  if (!meters) return 0;
  for (std::size_t k = 0; k < kMeters; ++k)
    if ((*meters)[k] < kDefaultMeters[k] || (*meters)[k] > kMostMeters[k]) std::abort();
  if (meterFileBytes(*meters) != bytes) std::abort();
  return 0;
}
