// Arbitrary bytes read as the player database file: every record parsed,
// written back and parsed again gives the same names and values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "playerDatabase.h"

using reelhostNS::PlayerDatabaseFile;
using reelhostNS::StoredPlayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<StoredPlayer> players = PlayerDatabaseFile::parse(bytes).players;
  std::vector<StoredPlayer> storable;
  for (StoredPlayer& player : players) {
    if (player.name.empty()) std::abort();
    if (!PlayerDatabaseFile::isStorableName(player.name)) continue;
    player.hasOptionFlagC = true;
    storable.push_back(player);
  }
  reelhostNS::ParsedDatabase again = PlayerDatabaseFile::parse(PlayerDatabaseFile::serialise(storable));
  if (!again.clean || again.players.size() != storable.size()) std::abort();
  for (std::size_t i = 0; i < again.players.size(); ++i)
    if (again.players[i].name != storable[i].name || again.players[i].values != storable[i].values) std::abort();
  return 0;
}
