#include "programFiles.h"

#include <strings.h>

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

// The folders the programs make at the top of a data folder.
struct ownFolder {
  std::string_view name;
  char const* owner;
};
constexpr ownFolder kOwnFolders[] = {{kServerDataFolder, "the game server's folder"},
                                     {kLobbyFolder, "the lobby's folder"}};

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

// Whose own file `path` (normal and relative) is, or nothing.
std::optional<std::string> fileOwner(fs::path const& path) {
  std::string leaf = path.filename().string(), saved = savedName(leaf);
  std::string savedPath = (path.parent_path() / saved).generic_string();
  if (isServerOwnFile(path)) return "the game server's own data";
  if (endsWith(saved, qSh::qIniFile::preferenceExtension)) return "a preference file";
  if (endsWith(saved, qSh::sysIFace::logExtension)) return "a log";
  if (sameName(savedPath, kLoginConfigFile)) return "the lobby's login settings";
  if (sameName(savedPath, std::string(kLobbyFolder) + "/" + kStatisticsFile)) return "the lobby's statistics page";
  if (isPendingUpdateName(leaf)) return "a pending update";
  if (isUpdaterTemporaryName(leaf)) return "a temporary of the updater";
  return std::nullopt;
}

}  // namespace

bool isPendingUpdateName(std::string const& name) {
  return name.size() > 4 && beginsWith(name, "ren") && endsWith(name, ".ren");
}

bool isUpdaterTemporaryName(std::string const& name) {
  if (!endsWith(name, kUpdaterTemporarySuffix)) return false;
  std::string written = name.substr(0, name.size() - std::string_view(kUpdaterTemporarySuffix).size());
  return endsWith(written, kNewCopySuffix) || isPendingUpdateName(written);
}

std::optional<std::string> whyReserved(std::string const& relative) {
  fs::path path = fs::path(relative).lexically_normal();
  if (path.empty()) return std::nullopt;
  if (std::optional<std::string> owner = fileOwner(path)) return *owner;
  // A folder on the way named as a program's file takes that file's place.
  fs::path way;
  for (auto part = path.begin(); std::next(part) != path.end(); ++part)
    if (std::optional<std::string> owner = fileOwner(way /= *part))
      return "a folder on the way at " + way.generic_string() + ", where " + *owner + " must be";
  for (ownFolder const& folder : kOwnFolders)
    if (sameName(path.generic_string(), folder.name)) return std::string(folder.owner);
  return std::nullopt;
}

}  // namespace programFiles
