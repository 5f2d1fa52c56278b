#pragma once
// Where the game server keeps the files it writes for itself: one folder
// below the application's support data holding the player database, the
// progressive jackpots' clocks and the machines' meter files, with the
// backups, temporaries and set-aside copies their saves leave. Nothing else
// is kept there, so the whole folder is the server's own; the lobby's
// installer reads this to keep packages out of it.

namespace reelhostNS {

inline constexpr char kServerDataFolder[] = "reeldata";
inline constexpr char kPlayerDatabaseFile[] = "vantrelslots.db";
inline constexpr char kProgressiveClocksFile[] = "csljp.dat";

}  // namespace reelhostNS
