#pragma once
// One game of the lobby server's game table.

#include <cstdint>
#include <string>

namespace lobbyClientNS {

struct lobbyGame {
  uint32_t index;
  std::string serverName, moduleName;
  uint32_t minVersion, version;  // the package versions the game accepts
  std::string packageName, title, buttonSuitcase, label;
  int32_t buttonIndex;
  bool hidden;
};

}  // namespace lobbyClientNS
