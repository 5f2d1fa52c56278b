// Game packages: the installed version of each package, the name of the
// update package to fetch, and the installer that finishes an update the
// updater left pending ("ren*.ren" files in the Lobby folder, one "new=target"
// line each).
//
// Every name here comes from the server or from a file the updater wrote,
// so a name becomes a path only as a relative path of plain names, and
// files are renamed only within the lobby's own data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dataFolderFiles.h"

namespace lobbyClientNS {

// The package's version file in a Lobby folder: "<package>.ini".
std::string versionFileName(std::string const& package);
// "PkgVersion" of [package] in "<lobby folder>/<package>.ini": four version
// bytes packed high to low; 0 when there is no such file or key.
uint32_t readPackageVersion(std::filesystem::path const& lobbyFolder, std::string const& package);
std::optional<std::string> readPackageHelp(std::filesystem::path const& lobbyFolder, std::string const& package);
std::optional<std::string> readPackageHelpName(std::filesystem::path const& lobbyFolder, std::string const& package);

struct packageCheck {
  bool updateNeeded = false;
  uint32_t installed = 0;  // 0 when the installed version is not usable
  uint32_t required = 0;
  std::string fileName;  // the package to download when an update is needed
};

// Compares the installed version with a game's minimum and version (as
// unsigned numbers): below the minimum updates from the installed version,
// above the version updates from nothing.
packageCheck checkPackage(std::string const& package, uint32_t installed, uint32_t minimum, uint32_t version);

// The update package from `installed` to `required`: the package name, four
// characters per version (each byte plus '0'), ".SUI"; the full package
// (name + ".SUI") when nothing usable is installed.
std::string updatePackageName(std::string const& package, uint32_t installed, uint32_t required);

// The lobby's own packages begin with "LobbyClient" or "SALobbyClient"; the
// full one is programFiles::kLobbyUpdatePackage.
bool isLobbyPackage(std::string const& name);

// The full package of an incremental one (at least nine characters before
// the first '.', the last eight of them digits), or nothing.
std::optional<std::string> fullPackageOf(std::string const& name);

// Whether `name` is a relative path of plain names (no "..", not absolute,
// no control characters).
bool isPlainRelativePath(std::string const& name);

// A name as it may be shown or logged: each byte that is not printable as
// "\xNN", so that no name breaks a line or hides a part of itself.
std::string shownName(std::string const& name);

// Whether `name` may be a file a package installs, and so a side of a
// pending update: a plain relative path of printable characters without
// "=" (which parts a pending update's line) and without a blank at either
// end of a part, where it would not be seen; at most 255 characters, as a
// pending update records it, and with room in its file name for the
// ending of the backup the next update of it keeps.
bool isPackageFileName(std::string const& name);

struct pendingUpdate {
  std::string from, to;  // relative to the data folder
};

// The step the pending update "<lobby folder>/<name>" records, when it is
// one the installer carries out: both names package file names, neither
// within a program's own reach (programFiles.h), neither a link, a folder
// or behind one. Nothing with the installer's message otherwise.
std::optional<pendingUpdate> checkPendingUpdate(std::filesystem::path const& dataFolder, std::string const& name,
                                                std::string& message);

// Finishes the pending update "<lobby folder>/<name>" once checked: backs
// the target up under ".bak" and renames the new file onto it, never
// replacing a file by a rename. Paths in the file are relative to
// `dataFolder` (the folder that holds the Lobby folder). Returns false with
// the installer's message.
bool installPendingFiles(std::filesystem::path const& dataFolder, std::string const& name, std::string& message);

// One package install at a time below a data folder: the lock on its Lobby
// folder, held while the object lives. The Updater waits for it; the
// lobby's start-up does not wait, and leaves the pending updates to the
// Updater that holds it, which carries them out itself.
class packageInstallLock {
 public:
  packageInstallLock(std::filesystem::path const& dataFolder, bool wait);
  bool held() const { return held_; }
  // Whether another install holds it (the folder is there but not ours).
  bool heldElsewhere() const { return lobbyFolder_.open() && !held_; }

 private:
  folderBelow lobbyFolder_;
  bool held_ = false;
};

// What an update leaves in the installation folder under a waiting name,
// put in place at the next start: the updater's new program ("newUpd",
// which could not replace the "Updater" that was running) and the deck
// picture under its new name. Only regular files of these fixed names are
// moved, each onto its target by a rename that replaces nothing (an old
// target is deleted first), and nothing behind a link or onto one; a
// failure leaves things as they are.
void finishWaitingRenames(std::filesystem::path const& folder);

}  // namespace lobbyClientNS
