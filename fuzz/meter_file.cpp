// Arbitrary bytes read as model 7001's meter file: a file that parses gives
// meters that write back to the same first 24 bytes and parse again to the
// same values; any other file leaves the caller on the defaults.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "miniGameMeters.h"

using namespace reelhostNS::miniGames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<Meters> meters = parseMeterFile(bytes);
  if (!meters) return 0;
  std::string written = meterFileBytes(*meters);
  if (written.size() != kMeterFileSize || written != bytes.substr(0, kMeterFileSize)) std::abort();
  if (parseMeterFile(written) != meters) std::abort();
  return 0;
}
