#include "updatePackage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "dataFolderFiles.h"
#include "gamePackages.h"
#include "packageListing.h"
#include "programFiles.h"
#include "qError.h"
#include "qFile.h"
#include "qSuitCase.h"

namespace lobbyUpdater {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(std::string const& text) { throw std::runtime_error(text); }

// A name as it may be shown: bytes that are not printable as "\xNN".
std::string shown(std::string const& name) {
  std::string text;
  for (unsigned char c : name) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, std::isprint(c) ? "%c" : "\\x%02X", c);
    text += escaped;
  }
  return text;
}

struct fileToWrite {
  std::string relative;  // below the data folder
  std::string_view bytes;
};

// Writes `bytes` to "<relative>.tmp" below the data folder, not following a
// link on the way or at the name.
void writeTemporary(fs::path const& dataFolder, fileToWrite const& file) {
  fs::path path(file.relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), true);
  std::string leaf = path.filename().string(), temporary = leaf + ".tmp";
  using entry = lobbyClientNS::folderBelow::entry;
  if (!folder.open() || folder.at(leaf) == entry::other || folder.at(temporary) == entry::other)
    fail("cannot write " + file.relative + ": it, its temporary name or a folder on the way is a link or a folder");
  if (folder.at(temporary) == entry::file) ::unlinkat(folder.fd(), temporary.c_str(), 0);  // left by a stopped run
  int fd = ::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write " + file.relative + ".tmp");
  bool written = file.bytes.empty() || ::write(fd, file.bytes.data(), file.bytes.size()) == ssize_t(file.bytes.size());
  ::close(fd);
  if (!written) fail("cannot write " + file.relative + ".tmp");
}

// Moves "<relative>.tmp" onto its name, unless the name became a link or a
// folder since.
void placeTemporary(fs::path const& dataFolder, std::string const& relative) {
  fs::path path(relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), false);
  std::string leaf = path.filename().string(), temporary = leaf + ".tmp";
  if (!folder.open() || folder.at(leaf) == lobbyClientNS::folderBelow::entry::other ||
      ::renameat(folder.fd(), temporary.c_str(), folder.fd(), leaf.c_str()) != 0)
    fail("cannot write " + relative);
}

// Removes the temporaries that a run stopped while writing them left below
// the data folder. Only plain files of the updater's temporary names go,
// which no package installs; links are neither followed nor removed.
void removeStaleTemporaries(fs::path const& dataFolder) {
  std::error_code error;
  constexpr auto kOptions = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator entry(dataFolder, kOptions, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    if (entry->symlink_status(ignored).type() == fs::file_type::regular &&
        programFiles::isUpdaterTemporaryName(entry->path().filename().string()))
      fs::remove(entry->path(), ignored);
  }
}

// Flushes everything written in the data folder's file system to the disk.
void syncDataFolder(fs::path const& dataFolder) {
  int fd = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = fd >= 0 && ::syncfs(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) fail("cannot flush the data folder to the disk");
}

// Removes the file `relative` below the data folder, not following a link.
void removeBelow(fs::path const& dataFolder, std::string const& relative) {
  fs::path path(relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), false);
  if (folder.open()) ::unlinkat(folder.fd(), path.filename().c_str(), 0);
}

// Writes every file below the data folder durably, so that each name holds
// all of its new bytes or nothing new: all temporaries first, flushed to the
// disk together, then each renamed onto its name and flushed again. Two
// flushes for the whole batch, not one a file: on a busy disk each costs far
// more than writing a small file. The names placed are added to `placed`;
// on a failure the temporaries are removed and the exception passed on.
void writeAllDurably(fs::path const& dataFolder, std::vector<fileToWrite> const& files, std::vector<std::string>& placed) {
  size_t written = 0;
  try {
    for (fileToWrite const& file : files) writeTemporary(dataFolder, file), ++written;
    syncDataFolder(dataFolder);
    for (fileToWrite const& file : files) placeTemporary(dataFolder, file.relative), placed.push_back(file.relative);
    syncDataFolder(dataFolder);
  } catch (...) {
    for (size_t i = 0; i < written; ++i) removeBelow(dataFolder, files[i].relative + ".tmp");
    throw;
  }
}

// A package's version file, "Lobby/<package>.ini" (gamePackages.h).
bool isVersionFile(std::string const& name) {
  fs::path path = fs::path(name).lexically_normal();
  return strcasecmp(path.parent_path().c_str(), "Lobby") == 0 && strcasecmp(path.extension().c_str(), ".ini") == 0;
}

std::string normalName(std::string const& name) { return fs::path(name).lexically_normal().generic_string(); }

// Why a package may not write `name`, or nothing. Files the programs write
// for themselves, and the folders on their way, are out of a package's
// reach, and so are the updater's own: a pending update it wrote would be
// carried out, by this run or the lobby's next start, whatever it names,
// and a marker it wrote would tell the lobby the update is done. Names
// match in any case, as the framework finds them.
std::optional<std::string> whyNotInstallable(std::string const& name, std::string const& marker,
                                             std::set<std::string> const& newCopies) {
  std::string normal = normalName(name);
  if (std::optional<std::string> reserved = programFiles::whyReserved(normal)) return *reserved;
  if (strcasecmp(normal.c_str(), marker.c_str()) == 0) return "the updater's marker";
  // Installed before the other, it would be replaced by that one's new copy.
  if (newCopies.count(normal)) return "the new copy of another file of the package";
  return std::nullopt;
}

// Every file's new copy beside it ("<name>.new") and a pending update for
// each ("Lobby/renNNNN.ren", one "<name>.new=<name>" line), the copies all
// on the disk before the first pending update is. Returns the pending
// updates' names; every name written is added to `placed`.
std::vector<std::string> writePending(fs::path const& dataFolder, std::vector<packageFile> const& files,
                                      std::vector<std::string>& placed) {
  std::vector<fileToWrite> copies, records;
  std::vector<std::string> pending, lines;
  lines.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string fresh = files[i].name + ".new";
    copies.push_back({fresh, {reinterpret_cast<char const*>(files[i].bytes.data()), files[i].bytes.size()}});
    char name[32];
    std::snprintf(name, sizeof name, "ren%04zu.ren", i);
    pending.push_back(name);
    lines.push_back(fresh + "=" + files[i].name + "\n");
    records.push_back({std::string("Lobby/") + name, lines.back()});
  }
  writeAllDurably(dataFolder, copies, placed);
  writeAllDurably(dataFolder, records, placed);
  return pending;
}

// Reads every pending update back as the installer will, before any is
// carried out: each must be one the installer accepts and must record
// exactly its file's step.
void checkPending(fs::path const& dataFolder, std::vector<packageFile> const& files,
                  std::vector<std::string> const& pending) {
  for (size_t i = 0; i < files.size(); ++i) {
    std::string message;
    std::optional<lobbyClientNS::pendingUpdate> step = lobbyClientNS::checkPendingUpdate(dataFolder, pending[i], message);
    if (!step) fail(message);
    if (step->from != files[i].name + ".new" || step->to != files[i].name)
      fail("the pending update " + pending[i] + " does not record the package's " + shown(files[i].name));
  }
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
      if (!lobbyClientNS::isPackageFileName(file.name))
        fail("the package names \"" + shown(file.name) +
             "\", which is not a relative path of printable characters inside the lobby's folder");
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
  // One run at a time: a lobby that gave up waiting for this run may start
  // another for the same package, which waits here for this one to end.
  lobbyClientNS::packageInstallLock lock(dataFolder, true);
  if (!lock.held()) fail("cannot lock the lobby's Lobby folder");
  // The lobby keeps a listing beside a package only when the download site
  // listed it; a package from a site that lists nothing arrived whole as
  // the site announced it.
  fs::path listing = package;
  listing += lobbyClientNS::kListingSuffix;
  std::error_code error;  // a listing that cannot be looked at counts as one, and is refused
  if (fs::symlink_status(listing, error).type() != fs::file_type::not_found)
    if (std::optional<std::string> mismatch = lobbyClientNS::checkAgainstListing(package)) fail(*mismatch);
  std::vector<packageFile> files = readPackage(package);
  // The package's version file goes in last: until every other file is in
  // place the lobby reads the old version, also a lobby that stopped
  // waiting for this run.
  std::stable_partition(files.begin(), files.end(), [](packageFile const& file) { return !isVersionFile(file.name); });
  std::string marker = lobbyClientNS::markerPathOf(package.filename().string());
  if (marker == package.filename().string()) marker.clear();
  else marker = "Lobby/" + marker;
  // Every name is checked before anything is written: a package that
  // names a folder, a place behind a link or a file that is not a
  // package's to write installs nothing.
  std::set<std::string> newCopies;
  for (packageFile const& file : files) newCopies.insert(normalName(file.name + ".new"));
  for (packageFile const& file : files) {
    if (std::optional<std::string> why = whyNotInstallable(file.name, marker, newCopies))
      fail("the package names \"" + file.name + "\", " + *why + ", which no package installs");
    for (std::string const& name : {file.name, file.name + ".new"})
      if (std::optional<std::string> why = lobbyClientNS::whyNotPlainFile(dataFolder, name))
        fail("the package names " + *why + "; a package installs plain files only");
  }
  removeStaleTemporaries(dataFolder);
  // Nothing is moved before every pending update is written and checked;
  // until then a failure takes back all that was written, pending updates
  // first, so that the lobby's next start finds no half a package.
  std::vector<std::string> pending, placed;
  try {
    pending = writePending(dataFolder, files, placed);
    checkPending(dataFolder, files, pending);
  } catch (...) {
    for (auto name = placed.rbegin(); name != placed.rend(); ++name) removeBelow(dataFolder, *name);
    throw;
  }
  for (std::string const& name : pending) {
    std::string message;
    if (!lobbyClientNS::installPendingFiles(dataFolder, name, message)) fail(message);
  }
  if (!marker.empty()) {
    std::vector<std::string> ignored;
    writeAllDurably(dataFolder, {{marker, ""}}, ignored);
  } else {
    syncDataFolder(dataFolder);
  }
}

}  // namespace lobbyUpdater
