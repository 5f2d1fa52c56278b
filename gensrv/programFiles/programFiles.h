// The files and folders below a data folder that the programs write for
// themselves: the game server's data, the lobby's own files and downloads,
// the updater's working files, the game client's, and the framework's
// preference files and logs (which the lobby server writes too). Every
// writer takes its names from here: the fixed names below, and the names it
// makes from another file's (a temporary, a backup, a partial download, a
// listing, a marker, a machine's script, ...) through madeName; a file
// saved whole is written here too (saveWhole). The updater and the
// pending-update installer read the same names to keep every package off
// them: a package that put a file, or a folder, in the way of one would
// make that program's saves fail.
#pragma once

#include <cstddef>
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
// The game client's favourite machines, at the top of the settings folder.
inline constexpr char kHotListFile[] = "hotlist.txt";
// The last statistics page, downloaded into the Lobby folder.
inline constexpr char kStatisticsFile[] = "LastStats.htm";
// The lobby's own full update package, downloaded into the Lobby folder.
inline constexpr char kLobbyUpdatePackage[] = "LobbyClientNew.SUI";

// Every fixed name above as it lies below a data folder, with whose it is.
struct fixedName {
  std::string_view path;
  char const* owner;
};
inline constexpr std::string_view kLoginConfigPath = kLoginConfigFile;
inline constexpr char kStatisticsPath[] = "Lobby/LastStats.htm";
inline constexpr char kLobbyUpdatePath[] = "Lobby/LobbyClientNew.SUI";
constexpr bool isInLobbyFolder(std::string_view path, std::string_view name) {
  std::string_view folder = kLobbyFolder;
  return path.size() == folder.size() + 1 + name.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
         path.ends_with(name);
}
static_assert(isInLobbyFolder(kStatisticsPath, kStatisticsFile) && isInLobbyFolder(kLobbyUpdatePath, kLobbyUpdatePackage));
inline constexpr fixedName kFixedNames[] = {
    {kLoginConfigPath, "the lobby's login settings"},
    {kHotListFile, "the game client's hot list"},
    {kStatisticsPath, "the lobby's statistics page"},
    {kLobbyUpdatePath, "the lobby's own update"},
};

// The names a writer makes from another name `of` (a file's path, a
// package's file name, a pending update's number).
enum class madeName {
  // "<of>.tmp": written, flushed and renamed onto `of` by the updater;
  // the saves of the framework's files (saveWhole) add six letters or
  // digits to it. No package file is named as one, so no writer's
  // temporary is ever a package's file.
  temporary,
  // "<of>.bak": the file a pending update replaces, kept; a backup taken
  // again gets ".bak" once more, replacing the one of that name. No
  // package file is named as one, so no backup replaces a package's file.
  backup,
  // "<of>.part": a download of the lobby's as it arrives.
  partialDownload,
  // "<of>.sha256": a download's listing kept beside it.
  listing,
  // `of` (a package's path) with its first ".SUI" as ".txt": the updater's
  // sign that it installed the package.
  marker,
  // "Lobby/<of>.ini": the version file a package brings for itself.
  versionFile,
  // "Lobby/<of>.SUI": a package the lobby downloads.
  packageArchive,
  // "Lobby/renNNNN.ren" for the number `of`: one step of an update the
  // installer carries out.
  pendingUpdate,
  // "Lobby/renNNNN.new": the new copy of a package's file that the pending
  // update of the same number moves onto its place.
  newCopy,
  // "reeldata/<of>.qcb" for `of` "<group>/<code>": a machine's script,
  // which the game client stores when the game server delivers it and a
  // package may bring.
  machineScript,
};
inline constexpr madeName kMadeNames[] = {madeName::temporary,     madeName::backup,         madeName::partialDownload,
                                          madeName::listing,       madeName::marker,         madeName::versionFile,
                                          madeName::packageArchive, madeName::pendingUpdate, madeName::newCopy,
                                          madeName::machineScript};

// The name of kind `kind` made from `of`.
std::string made(madeName kind, std::string_view of);

// Saves the file at `path` (a framework path) whole: through a temporary
// beside it, named as made(temporary) with six letters or digits of its
// own, flushed to the disk and renamed over it; its folder is made when
// missing. Whether the file now holds `bytes`; on a failure it holds what
// it held before, and no temporary stays.
bool saveWhole(std::string const& path, std::string_view bytes);
// Who writes names of kind `kind`, as a package's refusal tells it.
char const* ownerOf(madeName kind);
// Whether a package may never put a file at a name of this kind (with the
// others it may not put a folder there; a version file or a marker is a
// package's file when it is the package's own, a machine's script or a
// package archive any package's).
bool isReservedFile(madeName kind);

// Whether a file name (without its folder) is a pending update's: "ren" at
// the front and ".ren" at the end, in any case.
bool isPendingUpdateName(std::string const& name);
// Whether a name below a data folder is a new copy the updater writes in
// the Lobby folder, which a pending update may move onto its place.
bool isUpdaterNewCopy(std::string const& relative);
// Whether a name below a data folder is one of the updater's temporaries:
// a new copy's, a pending update's or a marker's, in any case.
bool isUpdaterTemporary(std::string const& relative);
// The package ("<name>.SUI") whose marker `relative` is named as, or
// nothing.
std::optional<std::string> packageOfMarker(std::string const& relative);
// The package name whose version file `relative` is named as, or nothing.
std::optional<std::string> packageOfVersionFile(std::string const& relative);

// Why no package may install the file `relative` (a plain relative path
// below a data folder), or nothing: it is a file a program writes for
// itself, or a folder on its way is named as a file a program writes (the
// file could not be written), or it is named as one of the programs'
// folders (which could not be made). Names match in any case, as the
// framework finds them, and a save's temporary counts as its file.
std::optional<std::string> whyReserved(std::string const& relative);

}  // namespace programFiles
