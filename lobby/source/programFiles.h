// Files below the data folder that the programs write for themselves: the
// game server's data, preference files, logs and the lobby's own files.
// Each name comes from the code that writes the file; the installer reads
// them here so that no package replaces one.
#pragma once

#include <optional>
#include <string>

namespace lobbyClientNS {

// The lobby's login settings (where the name server is), a preference file
// at the top of the settings folder.
inline constexpr char kLoginConfigFile[] = "config.txt";
// The last statistics page, downloaded into the Lobby folder.
inline constexpr char kStatisticsFile[] = "LastStats.htm";

// Whose file `relative` (a plain relative path below a data folder) is
// when a program writes it for itself, or nothing. Names match in any case,
// as the framework finds them, and a save's temporary counts as the file.
std::optional<std::string> programFileOwner(std::string const& relative);

}  // namespace lobbyClientNS
