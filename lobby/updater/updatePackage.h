// An update package: a suitcase archive whose data items are the files to
// install, each a little-endian u16 name length, the name (a path relative
// to the lobby's data folder) and the file's bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lobbyUpdater {

struct packageFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The files of the package at `path`; throws std::runtime_error when the
// archive does not open or an item is damaged or its name is not a
// package file name (gamePackages.h). Needs the framework started.
std::vector<packageFile> readPackage(std::filesystem::path const& path);

// Writes a package and its listing beside it (for the lobby's tools and
// tests).
void writePackage(std::filesystem::path const& path, std::vector<packageFile> const& files);

// Installs a package into `dataFolder`: the package must match the listing
// beside it ("<package>.sha256", packageListing.h) when there is one, and
// name plain files only (no folder, nothing behind a link) that are a
// package's to write (not a pending update, a marker, another package's
// version file or a file a program writes for itself, programFiles.h); a
// package that fails these checks, or whose files cannot all be written,
// leaves nothing behind, not even the folders made for it. Every file is
// written as a new copy in the Lobby folder ("Lobby/renNNNN.new"), then a
// pending update ("Lobby/renNNNN.ren") for each; every pending update is
// read back and checked before the pending-update installer carries out
// the first (the package's version file "Lobby/*.ini" last), and last the
// marker is written. One run at a time: a second waits for the first. A
// run stopped at any point leaves each old file at its name or at its
// backup, and the pending updates finish the work at the next start; the
// temporaries it left are removed by the next run that installs a
// package. Throws std::runtime_error with the reason.
void installPackage(std::filesystem::path const& dataFolder, std::filesystem::path const& package);

}  // namespace lobbyUpdater
