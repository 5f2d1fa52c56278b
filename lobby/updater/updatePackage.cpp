#include "updatePackage.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "dataFolderFiles.h"
#include "gamePackages.h"
#include "packageListing.h"
#include "qError.h"
#include "qFile.h"
#include "qSuitCase.h"

namespace lobbyUpdater {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(std::string const& text) { throw std::runtime_error(text); }

// Writes `bytes` to `relative` below the data folder durably: a temporary
// file, flushed to the disk, then renamed over the name, so the name holds
// all of it or nothing new. No link is followed on the way, at the
// temporary name or at the name.
void writeDurably(fs::path const& dataFolder, std::string const& relative, void const* bytes, size_t size) {
  fs::path path(relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), true);
  std::string leaf = path.filename().string(), temporary = leaf + ".tmp";
  using entry = lobbyClientNS::folderBelow::entry;
  if (!folder.open() || folder.at(leaf) == entry::other || folder.at(temporary) == entry::other)
    fail("cannot write " + relative + ": it, its temporary name or a folder on the way is a link or a folder");
  if (folder.at(temporary) == entry::file) ::unlinkat(folder.fd(), temporary.c_str(), 0);  // left by a stopped run
  int fd = ::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write " + relative + ".tmp");
  bool written = size == 0 || ::write(fd, bytes, size) == ssize_t(size);
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  if (!written || ::renameat(folder.fd(), temporary.c_str(), folder.fd(), leaf.c_str()) != 0) {
    ::unlinkat(folder.fd(), temporary.c_str(), 0);
    fail("cannot write " + relative);
  }
}

// Removes the file `relative` below the data folder, not following a link.
void removeBelow(fs::path const& dataFolder, std::string const& relative) {
  fs::path path(relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), false);
  if (folder.open()) ::unlinkat(folder.fd(), path.filename().c_str(), 0);
}

// The player's database, which the game server keeps below the data folder.
constexpr char kPlayerDatabase[] = "reeldata/vantrelslots.db";

// Why a package may not write `name`, or nothing. Besides the player's
// database, the updater's own files are out of a package's reach: a pending
// update it wrote would be carried out, by this run or the lobby's next
// start, whatever it names, and a marker it wrote would tell the lobby the
// update is done. Names match in any case, as the framework finds them.
std::optional<std::string> whyNotInstallable(std::string const& name, std::string const& marker,
                                             std::vector<packageFile> const& files) {
  std::string normal = fs::path(name).lexically_normal().generic_string();
  if (lobbyClientNS::isPendingUpdateName(fs::path(normal).filename().string())) return "a pending update";
  if (strcasecmp(normal.c_str(), marker.c_str()) == 0) return "the updater's marker";
  if (strcasecmp(normal.c_str(), kPlayerDatabase) == 0) return "the player's database";
  // Installed before the other, it would be replaced by that one's new copy.
  for (packageFile const& other : files)
    if (normal == fs::path(other.name + ".new").lexically_normal().generic_string())
      return "the new copy of " + other.name;
  return std::nullopt;
}

// Writes every file beside its target as "<name>.new" and a pending update
// for each; returns the pending updates' names. When a write fails, what
// was written is removed again, pending updates first, so that the lobby's
// next start finds no half a package to install.
std::vector<std::string> writePending(fs::path const& dataFolder, std::vector<packageFile> const& files) {
  std::vector<std::string> pending, written;
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      std::string fresh = files[i].name + ".new";
      writeDurably(dataFolder, fresh, files[i].bytes.data(), files[i].bytes.size());
      written.push_back(fresh);
      char name[32];
      std::snprintf(name, sizeof name, "ren%04zu.ren", i);
      std::string line = fresh + "=" + files[i].name + "\n";
      writeDurably(dataFolder, std::string("Lobby/") + name, line.data(), line.size());
      written.push_back(std::string("Lobby/") + name);
      pending.push_back(name);
    }
  } catch (...) {
    for (auto name = written.rbegin(); name != written.rend(); ++name) removeBelow(dataFolder, *name);
    throw;
  }
  return pending;
}

}  // namespace

std::vector<packageFile> readPackage(fs::path const& path) {
  std::vector<packageFile> files;
  try {
    qSh::qSuitCase archive(fs::absolute(path).c_str());
    for (int i = 0; i < archive.getCount(); ++i) {
      if (archive.getType(i) != qSh::qSuitCase::data) continue;
      std::unique_ptr<qSh::qIMemFile> item(archive.loadBlob(i));
      if (!item) fail("item " + std::to_string(i) + " of the package cannot be read");
      // A blob starts with its own 4-byte length.
      uint8_t const* data = item->getDataPtr();
      size_t size = item->getLength();
      if (size < 6) fail("item " + std::to_string(i) + " of the package is damaged");
      size_t nameLength = data[4] | size_t(data[5]) << 8;
      if (6 + nameLength > size) fail("item " + std::to_string(i) + " of the package is damaged");
      packageFile file{std::string(reinterpret_cast<char const*>(data + 6), nameLength),
                       std::vector<uint8_t>(data + 6 + nameLength, data + size)};
      if (!lobbyClientNS::isPlainRelativePath(file.name))
        fail("the package names \"" + file.name + "\", which lies outside the lobby's folder");
      files.push_back(std::move(file));
    }
  } catch (qSh::qError const& e) {
    fail(path.string() + " is not a package: " + e.getMessage());
  }
  if (files.empty()) fail(path.string() + " holds no files");
  return files;
}

void writePackage(fs::path const& path, std::vector<packageFile> const& files) {
  qSh::qSuitCasePacker packer(fs::absolute(path).c_str());
  for (packageFile const& file : files) {
    std::vector<uint8_t> item = {uint8_t(file.name.size()), uint8_t(file.name.size() >> 8)};
    item.insert(item.end(), file.name.begin(), file.name.end());
    item.insert(item.end(), file.bytes.begin(), file.bytes.end());
    packer.add(item.data(), uint32_t(item.size()), qSh::tocEntry::data);
  }
  packer.commit();
  fs::path listingPath = path;
  listingPath += lobbyClientNS::kListingSuffix;
  std::optional<lobbyClientNS::packageListing> listing = lobbyClientNS::listFile(path);
  std::ofstream listingFile(listingPath, std::ios::binary);
  if (!listing || !(listingFile << lobbyClientNS::formatPackageListing(*listing)).flush())
    fail("cannot write the listing of " + path.string());
}

void installPackage(fs::path const& dataFolder, fs::path const& package) {
  // The lobby keeps a listing beside a package only when the download site
  // listed it; a package from a site that lists nothing arrived whole as
  // the site announced it.
  fs::path listing = package;
  listing += lobbyClientNS::kListingSuffix;
  std::error_code error;  // a listing that cannot be looked at counts as one, and is refused
  if (fs::symlink_status(listing, error).type() != fs::file_type::not_found)
    if (std::optional<std::string> mismatch = lobbyClientNS::checkAgainstListing(package)) fail(*mismatch);
  std::vector<packageFile> files = readPackage(package);
  std::string marker = lobbyClientNS::markerPathOf(package.filename().string());
  if (marker == package.filename().string()) marker.clear();
  else marker = "Lobby/" + marker;
  // Every name is checked before anything is written: a package that
  // names a folder, a place behind a link or a file that is not a
  // package's to write installs nothing.
  for (packageFile const& file : files) {
    if (std::optional<std::string> why = whyNotInstallable(file.name, marker, files))
      fail("the package names \"" + file.name + "\", " + *why + ", which no package installs");
    for (std::string const& name : {file.name, file.name + ".new"})
      if (std::optional<std::string> why = lobbyClientNS::whyNotPlainFile(dataFolder, name))
        fail("the package names " + *why + "; a package installs plain files only");
  }
  std::vector<std::string> pending = writePending(dataFolder, files);
  for (std::string const& name : pending) {
    std::string message;
    if (!lobbyClientNS::installPendingFiles(dataFolder, name, message)) fail(message);
  }
  if (!marker.empty()) writeDurably(dataFolder, marker, "", 0);
}

}  // namespace lobbyUpdater
