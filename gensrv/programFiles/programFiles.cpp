#include "programFiles.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "qApp.h"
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
  inServerFolder,  // "reeldata/<of><ending>"
};

// Where a kind of made name is found again.
enum class place {
  anywhere,
  lobbyFolder,    // straight in the Lobby folder
  machineFolder,  // straight in a folder of the game server's folder
};

// Every kind of made name: how it is made, where it is found again, whose
// it is, and whether a package may never put a file at it. In madeName's
// order.
struct madeKind {
  madeName kind;
  std::string_view ending;
  form how;
  place where;
  bool reservedFile;
  char const* owner;
};
constexpr madeKind kMadeKinds[] = {
    {madeName::temporary, ".tmp", form::appended, place::anywhere, true, "a temporary"},
    {madeName::backup, ".bak", form::appended, place::anywhere, true, "a backup"},
    {madeName::partialDownload, ".part", form::appended, place::lobbyFolder, true,
     "a download of the lobby's as it arrives"},
    {madeName::listing, ".sha256", form::appended, place::lobbyFolder, true, "the listing of a download of the lobby's"},
    {madeName::marker, ".txt", form::packageEnding, place::lobbyFolder, false, "the updater's marker"},
    {madeName::versionFile, ".ini", form::inLobby, place::lobbyFolder, false, "a package's version file"},
    {madeName::packageArchive, ".SUI", form::inLobby, place::lobbyFolder, false, "a package the lobby downloads"},
    {madeName::pendingUpdate, ".ren", form::numbered, place::anywhere, true, "a pending update"},
    {madeName::newCopy, ".new", form::numbered, place::lobbyFolder, true, "the new copy of a pending update"},
    {madeName::machineScript, ".qcb", form::inServerFolder, place::machineFolder, false,
     "the game client's machine script"},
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

// The leaf of `path` when it lies straight in a machine folder (a folder
// of the game server's folder), or nothing.
std::optional<std::string> machineLeaf(fs::path const& path) {
  fs::path group = path.parent_path();
  if (!group.has_parent_path() || !sameName(group.parent_path().generic_string(), kServerDataFolder))
    return std::nullopt;
  return path.filename().string();
}

// The leaf of `path` when it lies where names of this kind are made.
std::optional<std::string> leafIn(place where, fs::path const& path) {
  switch (where) {
    case place::lobbyFolder:
      return lobbyLeaf(path);
    case place::machineFolder:
      return machineLeaf(path);
    case place::anywhere:
      break;
  }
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

// Whether `leaf` is a temporary as a writer names one: "<name>.tmp", or a
// save's "<name>.tmp" and six letters or digits.
bool isTemporaryName(std::string_view leaf) {
  std::string_view ending = endingOf(madeName::temporary);
  if (endsWith(leaf, ending)) return true;
  size_t letters = qSh::qFile::temporaryLetters;
  if (leaf.size() < ending.size() + letters) return false;
  std::string_view tail = leaf.substr(leaf.size() - letters);
  return endsWith(leaf.substr(0, leaf.size() - letters), ending) &&
         std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Whether `path` is a name of kind `kind`, made from any name.
bool isMadeName(madeName kind, fs::path const& path) {
  madeKind const& made = kindOf(kind);
  std::optional<std::string> leaf = leafIn(made.where, path);
  if (!leaf) return false;
  if (kind == madeName::temporary) return isTemporaryName(*leaf);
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
    case form::inServerFolder:
      return (std::string(kServerDataFolder) + "/" + name).append(ending);
    case form::numbered: {
      char number[32];
      std::snprintf(number, sizeof number, "%04lu", std::strtoul(name.c_str(), nullptr, 10));
      return (lobby + kPendingUpdatePrefix + number).append(ending);
    }
  }
  return name;
}

bool saveWhole(std::string const& path, std::string_view bytes) {
  static_assert(std::string_view(qSh::qFile::temporarySuffix) == endingOf(madeName::temporary));
  // Without a started framework there is no file system to save through.
  if (!qSh::qApp::fileSystem || bytes.size() > INT32_MAX) return false;
  return qSh::qFile(path.c_str()).replaceContents(bytes.data(), uint32_t(bytes.size()));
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
