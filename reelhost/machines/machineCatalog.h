#pragma once
// The machine catalogue: the 239 models that the game client may offer, in
// the order the client lists them, each with its title, its catalogue group
// and the presentation flags that only the client interprets.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reelhostNS {

struct CatalogRow {
  uint32_t machineId;
  std::string code;   // "N" and the id; also the class code of its group entry
  std::string title;  // what the client shows: the machine's entry in the title table
  uint16_t flags;
  const char* groupName;
};

// The title table: every catalogue machine's own title, no two alike. The
// catalogue sends it, the machine's art paints it on the marquee and the
// machine lobby on the cabinet, so that a machine reads the same wherever a
// player meets it.
struct MachineTitle {
  uint32_t machineId;
  const char* title;
};
std::span<const MachineTitle> machineTitles();
// The machine's title; empty for an id outside the catalogue.
std::string_view machineTitle(uint32_t machineId);

// What players call a catalogue group ("Vantrel" for "VantrelSlots"): the
// lobby names its games after it and the machine dialog heads each group
// of its list with it. Empty for a group outside the catalogue.
std::string_view groupTitleWord(std::string_view groupName);

inline constexpr int kCatalogRowCount = 239;

std::vector<CatalogRow> const& machineCatalog();

// The 243 model ids the server knows: the catalogue and 2051 to 2054.
bool isKnownModelId(uint32_t machineId);

}  // namespace reelhostNS
