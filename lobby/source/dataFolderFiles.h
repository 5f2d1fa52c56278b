// Files below the lobby's data folder as the installer and the updater
// write them: every folder on the way is opened without following a link,
// so a link placed in the data folder (or at a name the updater writes)
// never leads a write outside it. The data folder itself may be reached
// through links; only what lies below it is held to this.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lobbyClientNS {

// A folder below the data folder, open for the calls that name files
// inside it (openat, renameat2, unlinkat).
class folderBelow {
 public:
  // Opens `relative` (a relative path of plain names, or empty for the
  // data folder itself) below `dataFolder`; with `create`, missing folders
  // are made. Fails when a part is missing (without create), a link or
  // not a folder.
  folderBelow(std::filesystem::path const& dataFolder, std::filesystem::path const& relative, bool create);
  ~folderBelow();
  folderBelow(folderBelow const&) = delete;
  folderBelow& operator=(folderBelow const&) = delete;

  bool open() const { return fd_ >= 0; }
  // Whether opening failed only because a folder on the way does not exist.
  bool missing() const { return missing_; }
  int fd() const { return fd_; }

  enum class entry { none, file, other };
  // What the name in this folder is, without following a link: nothing,
  // a plain file, or anything else (a folder, a link, a device).
  entry at(std::string const& name) const;

 private:
  int fd_ = -1;
  bool missing_ = false;
};

// Why the file `relative` below the data folder cannot be written as a
// plain file (a folder on the way, or the name itself, is a link or not a
// folder or file), or nothing. A folder that does not exist yet is fine.
std::optional<std::string> whyNotPlainFile(std::filesystem::path const& dataFolder, std::string const& relative);

}  // namespace lobbyClientNS
