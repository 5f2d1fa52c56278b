#include "programFiles.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "qFile.h"
#include "qIniFile.h"
#include "sysIFace.h"

namespace programFiles {

namespace fs = std::filesystem;

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool beginsWith(std::string_view name, std::string_view beginning) {
  return name.size() >= beginning.size() && sameName(name.substr(0, beginning.size()), beginning);
}

bool endsWith(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && sameName(name.substr(name.size() - ending.size()), ending);
}

std::string_view withoutEnding(std::string_view name, std::string_view ending) {
  return name.substr(0, name.size() - ending.size());
}

// How a kind of name is made from another name `of`.
enum class form {
  appended,       // "<of><ending>", beside `of`
  inLobby,        // "Lobby/<of><ending>"
  packageEnding,  // `of` with its first package ending as this ending
  numbered,       // "Lobby/renNNNN<ending>" for the number `of`
};

// Every kind of made name: how it is made, where it is found again (in
// any folder, or only straight in the Lobby folder), whose it is, and
// whether a package may never put a file at it. In madeName's order.
struct madeKind {
  madeName kind;
  std::string_view ending;
  form how;
  bool onlyInLobby;
  bool reservedFile;
  char const* owner;
};
constexpr madeKind kMadeKinds[] = {
    {madeName::temporary, ".tmp", form::appended, false, false, "a temporary"},
    {madeName::backup, ".bak", form::appended, false, false, "a backup"},
    {madeName::partialDownload, ".part", form::appended, true, true, "a download of the lobby's as it arrives"},
    {madeName::listing, ".sha256", form::appended, true, true, "the listing of a download of the lobby's"},
    {madeName::marker, ".txt", form::packageEnding, true, false, "the updater's marker"},
    {madeName::versionFile, ".ini", form::inLobby, true, false, "a package's version file"},
    {madeName::packageArchive, ".SUI", form::inLobby, true, false, "a package the lobby downloads"},
    {madeName::pendingUpdate, ".ren", form::numbered, false, true, "a pending update"},
    {madeName::newCopy, ".new", form::numbered, true, true, "the new copy of a pending update"},
};
constexpr bool inMadeNameOrder() {
  if (std::size(kMadeKinds) != std::size(kMadeNames)) return false;
  for (size_t i = 0; i < std::size(kMadeKinds); ++i)
    if (kMadeKinds[i].kind != kMadeNames[i] || size_t(kMadeNames[i]) != i) return false;
  return true;
}
static_assert(inMadeNameOrder());

constexpr madeKind const& kindOf(madeName kind) { return kMadeKinds[size_t(kind)]; }
constexpr std::string_view endingOf(madeName kind) { return kindOf(kind).ending; }

constexpr char kPendingUpdatePrefix[] = "ren";

// The folders the programs make at the top of a data folder.
struct ownFolder {
  std::string_view name;
  char const* owner;
};
constexpr ownFolder kOwnFolders[] = {{kServerDataFolder, "the game server's folder"},
                                     {kLobbyFolder, "the lobby's folder"}};

// The leaf of `path` when it lies straight in the Lobby folder, or nothing.
std::optional<std::string> lobbyLeaf(fs::path const& path) {
  if (!sameName(path.parent_path().generic_string(), kLobbyFolder)) return std::nullopt;
  return path.filename().string();
}

// A pending update's or a new copy's name: "ren" at the front and the
// extension at the end.
bool isNumberedName(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() + 1 && beginsWith(name, kPendingUpdatePrefix) && endsWith(name, extension);
}

// The file a crash-safe save writes through the temporary `leaf`, or the
// leaf itself when it is no such temporary.
std::string savedName(std::string const& leaf) {
  size_t temporaryLength = std::string_view(qSh::qFile::temporarySuffix).size() + qSh::qFile::temporaryLetters;
  if (leaf.size() <= temporaryLength) return leaf;
  std::string saved = leaf.substr(0, leaf.size() - temporaryLength);
  return qSh::qFile::isTemporaryNameFor(leaf, saved) ? saved : leaf;
}

// Whether `path` is one of the game server's own files in its folder, or a
// backup, temporary or set-aside copy of one: their names begin with it.
bool isServerOwnFile(fs::path const& path) {
  auto part = path.begin();
  if (part == path.end() || !sameName(part->string(), kServerDataFolder)) return false;
  if (++part == path.end() || std::next(part) != path.end()) return false;
  for (std::string_view own : kServerOwnFiles)
    if (beginsWith(part->string(), own)) return true;
  return false;
}

// Whether `path` is a name of kind `kind`, made from any name.
bool isMadeName(madeName kind, fs::path const& path) {
  madeKind const& made = kindOf(kind);
  std::optional<std::string> leaf = made.onlyInLobby ? lobbyLeaf(path) : path.filename().string();
  if (!leaf) return false;
  return made.how == form::numbered ? isNumberedName(*leaf, made.ending) : endsWith(*leaf, made.ending);
}

// Whose own file `path` (normal and relative) is, or nothing.
std::optional<std::string> fileOwner(fs::path const& path) {
  std::string leaf = path.filename().string(), saved = savedName(leaf);
  std::string savedPath = (path.parent_path() / saved).generic_string();
  if (isServerOwnFile(path)) return "the game server's own data";
  if (endsWith(saved, qSh::qIniFile::preferenceExtension)) return "a preference file";
  if (endsWith(saved, qSh::sysIFace::logExtension)) return "a log";
  for (fixedName const& fixed : kFixedNames)
    if (sameName(savedPath, fixed.path)) return std::string(fixed.owner);
  for (madeName kind : kMadeNames)
    if (isReservedFile(kind) && isMadeName(kind, path)) return std::string(ownerOf(kind));
  if (isUpdaterTemporary(path.generic_string())) return "a temporary of the updater";
  return std::nullopt;
}

// Whose file a folder at `path` would stand in the way of, or nothing.
std::optional<std::string> folderInTheWay(fs::path const& path) {
  if (std::optional<std::string> owner = fileOwner(path)) return owner;
  for (madeName kind : kMadeNames)
    if (isMadeName(kind, path)) return std::string(ownerOf(kind));
  return std::nullopt;
}

// The part of `relative`'s leaf before `extension` when it lies straight
// in the Lobby folder with that extension, or nothing.
std::optional<std::string> lobbyStem(std::string const& relative, std::string_view extension) {
  std::optional<std::string> leaf = lobbyLeaf(fs::path(relative).lexically_normal());
  if (!leaf || leaf->size() <= extension.size() || !endsWith(*leaf, extension)) return std::nullopt;
  return std::string(withoutEnding(*leaf, extension));
}

}  // namespace

std::string made(madeName kind, std::string_view of) {
  std::string name(of), lobby = std::string(kLobbyFolder) + "/";
  std::string_view ending = endingOf(kind);
  switch (kindOf(kind).how) {
    case form::appended:
      return name.append(ending);
    case form::inLobby:
      return (lobby + name).append(ending);
    case form::packageEnding: {
      std::string_view package = endingOf(madeName::packageArchive);
      if (size_t at = name.find(package); at != std::string::npos) name.replace(at, package.size(), ending);
      return name;
    }
    case form::numbered: {
      char number[32];
      std::snprintf(number, sizeof number, "%04lu", std::strtoul(name.c_str(), nullptr, 10));
      return (lobby + kPendingUpdatePrefix + number).append(ending);
    }
  }
  return name;
}

char const* ownerOf(madeName kind) { return kindOf(kind).owner; }

bool isReservedFile(madeName kind) { return kindOf(kind).reservedFile; }

bool isPendingUpdateName(std::string const& name) { return isNumberedName(name, endingOf(madeName::pendingUpdate)); }

bool isUpdaterNewCopy(std::string const& relative) {
  return isMadeName(madeName::newCopy, fs::path(relative).lexically_normal());
}

bool isUpdaterTemporary(std::string const& relative) {
  fs::path path = fs::path(relative).lexically_normal();
  std::string leaf = path.filename().string();
  std::string_view temporary = endingOf(madeName::temporary);
  if (!endsWith(leaf, temporary)) return false;
  fs::path written = path.parent_path() / std::string(withoutEnding(leaf, temporary));
  // Updaters before this one wrote each new copy beside its file, as
  // "<name>.new"; a run they left cut short is cleared away the same.
  return endsWith(written.filename().string(), endingOf(madeName::newCopy)) ||
         isMadeName(madeName::pendingUpdate, written) || isMadeName(madeName::marker, written);
}

std::optional<std::string> packageOfMarker(std::string const& relative) {
  std::optional<std::string> stem = lobbyStem(relative, endingOf(madeName::marker));
  if (!stem) return std::nullopt;
  return stem->append(endingOf(madeName::packageArchive));
}

std::optional<std::string> packageOfVersionFile(std::string const& relative) {
  return lobbyStem(relative, endingOf(madeName::versionFile));
}

std::optional<std::string> whyReserved(std::string const& relative) {
  fs::path path = fs::path(relative).lexically_normal();
  if (path.empty()) return std::nullopt;
  if (std::optional<std::string> owner = fileOwner(path)) return *owner;
  // A folder on the way named as a program's file takes that file's place.
  fs::path way;
  for (auto part = path.begin(); std::next(part) != path.end(); ++part)
    if (std::optional<std::string> owner = folderInTheWay(way /= *part))
      return "a folder on the way at " + way.generic_string() + ", where " + *owner + " must be";
  for (ownFolder const& folder : kOwnFolders)
    if (sameName(path.generic_string(), folder.name)) return std::string(folder.owner);
  return std::nullopt;
}

}  // namespace programFiles
