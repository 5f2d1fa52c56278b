#pragma once
// The files the game server writes for itself, in one folder below the
// application's support data: the player database, the progressive
// jackpots' clocks and model 7001's meters, each with the backups,
// temporaries and set-aside copies its saves leave beside it (their names
// begin with the file's own). The game client keeps machine scripts and art
// in sub-folders of the same folder, so only these names are the server's;
// the lobby's installer reads this list to keep packages off them.

#include <string_view>

namespace reelhostNS {

inline constexpr char kServerDataFolder[] = "reeldata";
inline constexpr char kPlayerDatabaseFile[] = "vantrelslots.db";
inline constexpr char kProgressiveClocksFile[] = "csljp.dat";
inline constexpr char kMiniGameMeterFile[] = "N7001.dat";

inline constexpr std::string_view kServerOwnFiles[] = {kPlayerDatabaseFile, kProgressiveClocksFile,
                                                       kMiniGameMeterFile};

}  // namespace reelhostNS
