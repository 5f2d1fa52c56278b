#pragma once
// The machine catalogue: the 239 models that the game client may offer, in
// the order the client lists them, each with its catalogue group and the
// presentation flags that only the client interprets.

#include <cstdint>
#include <string>
#include <vector>

namespace reelhostNS {

struct CatalogRow {
  uint32_t machineId;
  std::string code;   // "N" and the id; also the class code of its group entry
  std::string title;  // what the client shows
  uint16_t flags;
  const char* groupName;
};

inline constexpr int kCatalogRowCount = 239;

std::vector<CatalogRow> const& machineCatalog();

// The 243 model ids the server knows: the catalogue and 2051 to 2054.
bool isKnownModelId(uint32_t machineId);

}  // namespace reelhostNS
