// The files and folders below a data folder that the programs write for
// themselves: the game server's data, the lobby's own files, the updater's
// working files, and the framework's preference files and logs (which the
// lobby server writes too). The code that writes each file takes its name
// from here, and the updater and the pending-update installer read the
// same names to keep every package off them: a package that put a file, or
// a folder, in the way of one would make that program's saves fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace programFiles {

// The game server's folder and its files in it. The game client keeps
// machine scripts and art in sub-folders of the same folder, so only these
// names, and the backups, temporaries and set-aside copies a save leaves
// beside each (their names begin with the file's own), are the server's.
inline constexpr char kServerDataFolder[] = "reeldata";
inline constexpr char kPlayerDatabaseFile[] = "vantrelslots.db";
inline constexpr char kProgressiveClocksFile[] = "csljp.dat";
inline constexpr char kMiniGameMeterFile[] = "N7001.dat";
inline constexpr std::string_view kServerOwnFiles[] = {kPlayerDatabaseFile, kProgressiveClocksFile,
                                                       kMiniGameMeterFile};

// The lobby's folder: downloads, package versions, pending updates and the
// updater's markers.
inline constexpr char kLobbyFolder[] = "Lobby";
// The lobby's login settings (where the name server is), a preference file
// at the top of the settings folder.
inline constexpr char kLoginConfigFile[] = "config.txt";
// The last statistics page, downloaded into the Lobby folder.
inline constexpr char kStatisticsFile[] = "LastStats.htm";

// The updater writes each file of a package beside its target as
// "<name>.new", through the temporary "<name>.new.tmp", and its pending
// updates through "<pending update>.tmp".
inline constexpr char kNewCopySuffix[] = ".new";
inline constexpr char kUpdaterTemporarySuffix[] = ".tmp";

// Whether a file name (without its folder) is a pending update's: "ren" at
// the front and ".ren" at the end, in any case.
bool isPendingUpdateName(std::string const& name);
// Whether a file name (without its folder) is one of the updater's
// temporaries: a new copy's or a pending update's, in any case.
bool isUpdaterTemporaryName(std::string const& name);

// Why no package may install the file `relative` (a plain relative path
// below a data folder), or nothing: it is a file a program writes for
// itself, or a folder on its way is named as such a file (the file could
// not be written), or it is named as one of the programs' folders (which
// could not be made). Names match in any case, as the framework finds
// them, and a save's temporary counts as its file.
std::optional<std::string> whyReserved(std::string const& relative);

}  // namespace programFiles
