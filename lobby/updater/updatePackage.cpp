#include "updatePackage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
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
using lobbyClientNS::shownName;

namespace {

[[noreturn]] void fail(std::string const& text) { throw std::runtime_error(text); }

std::string temporaryOf(std::string const& name) { return programFiles::made(programFiles::madeName::temporary, name); }
// The new copy of the package's file `index` and the pending update that
// moves it onto its place.
std::string newCopyOf(size_t index) { return programFiles::made(programFiles::madeName::newCopy, std::to_string(index)); }
std::string pendingUpdateOf(size_t index) {
  return programFiles::made(programFiles::madeName::pendingUpdate, std::to_string(index));
}

struct fileToWrite {
  std::string relative;  // below the data folder
  std::string_view bytes;
};

// Writes `bytes` to the temporary of `relative` below the data folder, not
// following a link on the way or at the name.
void writeTemporary(fs::path const& dataFolder, fileToWrite const& file) {
  fs::path path(file.relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), true);
  std::string leaf = path.filename().string(), temporary = temporaryOf(leaf);
  using entry = lobbyClientNS::folderBelow::entry;
  if (!folder.open() || folder.at(leaf) == entry::other || folder.at(temporary) == entry::other)
    fail("cannot write " + file.relative + ": it, its temporary name or a folder on the way is a link or a folder");
  if (folder.at(temporary) == entry::file) ::unlinkat(folder.fd(), temporary.c_str(), 0);  // left by a stopped run
  int fd = ::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write " + temporaryOf(file.relative));
  bool written = file.bytes.empty() || ::write(fd, file.bytes.data(), file.bytes.size()) == ssize_t(file.bytes.size());
  ::close(fd);
  if (!written) fail("cannot write " + temporaryOf(file.relative));
}

// Moves the temporary of `relative` onto its name, unless the name became
// a link or a folder since.
void placeTemporary(fs::path const& dataFolder, std::string const& relative) {
  fs::path path(relative);
  lobbyClientNS::folderBelow folder(dataFolder, path.parent_path(), false);
  std::string leaf = path.filename().string(), temporary = temporaryOf(leaf);
  if (!folder.open() || folder.at(leaf) == lobbyClientNS::folderBelow::entry::other ||
      ::renameat(folder.fd(), temporary.c_str(), folder.fd(), leaf.c_str()) != 0)
    fail("cannot write " + relative + ": a link or a folder stands at its name");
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
        programFiles::isUpdaterTemporary(entry->path().lexically_relative(dataFolder).generic_string()))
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
    for (size_t i = 0; i < written; ++i) removeBelow(dataFolder, temporaryOf(files[i].relative));
    throw;
  }
}

std::string normalName(std::string const& name) { return fs::path(name).lexically_normal().generic_string(); }

bool sameName(std::string const& a, std::string const& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The package being installed, by the names it may give its own marker and
// version file: an incremental package's version file is its full
// package's.
struct packageNames {
  explicit packageNames(fs::path const& package) : archive(package.filename().string()) {
    for (std::string const& name : {archive, lobbyClientNS::fullPackageOf(archive).value_or(archive)})
      stems.push_back(fs::path(name).stem().string());
    std::string marker = programFiles::made(programFiles::madeName::marker, archive);
    if (marker != archive) markerPath = std::string(programFiles::kLobbyFolder) + "/" + marker;
  }
  bool ownsVersionFileOf(std::string const& stem) const {
    return std::any_of(stems.begin(), stems.end(), [&](std::string const& own) { return sameName(own, stem); });
  }

  std::string archive, markerPath;
  std::vector<std::string> stems;
};

// Whether the Lobby folder holds the package `archive`, in any case.
bool lobbyHoldsPackage(fs::path const& dataFolder, std::string const& archive) {
  std::error_code error;
  for (auto const& entry : fs::directory_iterator(dataFolder / programFiles::kLobbyFolder, error))
    if (sameName(entry.path().filename().string(), archive)) return true;
  return false;
}

// Why a package may not write `name`, or nothing. Files the programs write
// for themselves, and the folders on their way, are out of a package's
// reach, and so are the updater's own: a pending update it wrote would be
// carried out, by this run or the lobby's next start, whatever it names,
// and a marker it wrote would tell the lobby the update is done. Another
// package's marker (that package lies in the Lobby folder) and version
// file are that package's. Names match in any case, as the framework finds
// them.
std::optional<std::string> whyNotInstallable(fs::path const& dataFolder, std::string const& name,
                                             packageNames const& package) {
  std::string normal = normalName(name);
  if (std::optional<std::string> reserved = programFiles::whyReserved(normal)) return *reserved;
  if (sameName(normal, package.markerPath)) return "the updater's marker";
  if (std::optional<std::string> other = programFiles::packageOfMarker(normal))
    if (lobbyHoldsPackage(dataFolder, *other)) return "the marker of the package " + *other;
  if (std::optional<std::string> other = programFiles::packageOfVersionFile(normal))
    if (!package.ownsVersionFileOf(*other)) return "the version file of the package " + *other;
  return std::nullopt;
}

// The folders below the data folder that the files' folders need and that
// are not there yet, each before the folders inside it.
std::vector<fs::path> missingFolders(fs::path const& dataFolder, std::vector<packageFile> const& files) {
  std::vector<fs::path> missing;
  for (packageFile const& file : files) {
    fs::path way;
    for (fs::path const& part : fs::path(normalName(file.name)).parent_path()) {
      way /= part;
      if (std::find(missing.begin(), missing.end(), way) == missing.end() &&
          lobbyClientNS::folderBelow(dataFolder, way, false).missing())
        missing.push_back(way);
    }
  }
  return missing;
}

// Removes the folders made for a package that did not install, inside
// ones first; a folder that is not empty stays.
void removeMadeFolders(fs::path const& dataFolder, std::vector<fs::path> const& folders) {
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    lobbyClientNS::folderBelow parent(dataFolder, folder->parent_path(), false);
    if (parent.open()) ::unlinkat(parent.fd(), folder->filename().c_str(), AT_REMOVEDIR);
  }
}

// Each file's new copy in the Lobby folder ("Lobby/renNNNN.new") and a
// pending update for each ("Lobby/renNNNN.ren", one "<new copy>=<name>"
// line), the copies all on the disk before the first pending update is.
// Returns the pending updates' names in the Lobby folder; every name
// written is added to `placed`. The new copies keep clear of the package's
// own names: a file beside a target, whoever put it there, is never
// overwritten.
std::vector<std::string> writePending(fs::path const& dataFolder, std::vector<packageFile> const& files,
                                      std::vector<std::string>& placed) {
  std::vector<fileToWrite> copies, records;
  std::vector<std::string> pending, lines;
  lines.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string copy = newCopyOf(i), record = pendingUpdateOf(i);
    copies.push_back({copy, {reinterpret_cast<char const*>(files[i].bytes.data()), files[i].bytes.size()}});
    pending.push_back(fs::path(record).filename().string());
    lines.push_back(copy + "=" + files[i].name + "\n");
    records.push_back({record, lines.back()});
  }
  for (packageFile const& file : files)
    if (!lobbyClientNS::folderBelow(dataFolder, fs::path(file.name).parent_path(), true).open())
      fail("cannot make the folder of " + shownName(file.name) + ": a part of its way is a link or a file");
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
    if (step->from != newCopyOf(i) || step->to != files[i].name)
      fail("the pending update " + pending[i] + " does not record the package's " + shownName(files[i].name));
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
        fail("the package names \"" + shownName(file.name) +
             "\", which is not a relative path of printable characters inside the lobby's folder, at most 255 "
             "characters long, with room in its file name for its backup's ending");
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
  fs::path listingPath = programFiles::made(programFiles::madeName::listing, path.string());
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
  fs::path listing = programFiles::made(programFiles::madeName::listing, package.string());
  std::error_code error;  // a listing that cannot be looked at counts as one, and is refused
  if (fs::symlink_status(listing, error).type() != fs::file_type::not_found)
    if (std::optional<std::string> mismatch = lobbyClientNS::checkAgainstListing(package)) fail(*mismatch);
  std::vector<packageFile> files = readPackage(package);
  // The package's version file goes in last: until every other file is in
  // place the lobby reads the old version, also a lobby that stopped
  // waiting for this run.
  std::stable_partition(files.begin(), files.end(), [](packageFile const& file) {
    return !programFiles::packageOfVersionFile(normalName(file.name));
  });
  packageNames const names(package);
  // Every name is checked before anything is written: a package that
  // names a folder, a place behind a link or a file that is not a
  // package's to write installs nothing.
  for (packageFile const& file : files) {
    if (std::optional<std::string> why = whyNotInstallable(dataFolder, file.name, names))
      fail("the package names \"" + file.name + "\", " + *why + ", which no package installs");
    if (std::optional<std::string> why = lobbyClientNS::whyNotPlainFile(dataFolder, file.name))
      fail("the package names " + *why + "; a package installs plain files only");
  }
  removeStaleTemporaries(dataFolder);
  // Nothing is moved before every pending update is written and checked;
  // until then a failure takes back all that was written, pending updates
  // first, and the folders made for it, so that the lobby's next start
  // finds no half a package.
  std::vector<fs::path> const folders = missingFolders(dataFolder, files);
  std::vector<std::string> pending, placed;
  try {
    pending = writePending(dataFolder, files, placed);
    checkPending(dataFolder, files, pending);
  } catch (...) {
    for (auto name = placed.rbegin(); name != placed.rend(); ++name) removeBelow(dataFolder, *name);
    removeMadeFolders(dataFolder, folders);
    throw;
  }
  for (std::string const& name : pending) {
    std::string message;
    if (!lobbyClientNS::installPendingFiles(dataFolder, name, message)) fail(message);
  }
  if (!names.markerPath.empty()) {
    std::vector<std::string> ignored;
    writeAllDurably(dataFolder, {{names.markerPath, ""}}, ignored);
  } else {
    syncDataFolder(dataFolder);
  }
}

}  // namespace lobbyUpdater
