#include "programFiles.h"

#include <strings.h>

#include <filesystem>
#include <iterator>

#include "gamePackages.h"
#include "qFile.h"
#include "qIniFile.h"
#include "serverDataFiles.h"
#include "sysIFace.h"

namespace lobbyClientNS {

namespace {

bool sameName(std::string const& a, std::string const& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool endsWith(std::string const& name, std::string const& ending) {
  return name.size() >= ending.size() && sameName(name.substr(name.size() - ending.size()), ending);
}

// The file a crash-safe save writes through the temporary `leaf`, or the
// leaf itself when it is no such temporary.
std::string savedName(std::string const& leaf) {
  size_t temporaryLength = std::string(qSh::qFile::temporarySuffix).size() + qSh::qFile::temporaryLetters;
  if (leaf.size() <= temporaryLength) return leaf;
  std::string saved = leaf.substr(0, leaf.size() - temporaryLength);
  return qSh::qFile::isTemporaryNameFor(leaf, saved) ? saved : leaf;
}

// Whether `path` is one of the game server's own files in its folder, or a
// backup, temporary or set-aside copy of one: their names begin with it.
// The game client's machine files in the folder's sub-folders are not.
bool isServerOwnFile(std::filesystem::path const& path) {
  auto part = path.begin();
  if (part == path.end() || !sameName(part->string(), reelhostNS::kServerDataFolder)) return false;
  if (++part == path.end() || std::next(part) != path.end()) return false;
  std::string leaf = part->string();
  for (std::string_view own : reelhostNS::kServerOwnFiles)
    if (leaf.size() >= own.size() && strncasecmp(leaf.c_str(), own.data(), own.size()) == 0) return true;
  return false;
}

}  // namespace

std::optional<std::string> programFileOwner(std::string const& relative) {
  std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
  if (path.empty()) return std::nullopt;
  std::string normal = path.generic_string();
  std::string leaf = savedName(path.filename().string());
  if (isServerOwnFile(path)) return "the game server's own data";
  if (endsWith(leaf, qSh::qIniFile::preferenceExtension)) return "a preference file";
  if (endsWith(leaf, qSh::sysIFace::logExtension)) return "a log";
  if (sameName(normal, kLoginConfigFile)) return "the lobby's login settings";
  if (sameName(normal, std::string("Lobby/") + kStatisticsFile)) return "the lobby's statistics page";
  if (isPendingUpdateName(leaf)) return "a pending update";
  return std::nullopt;
}

}  // namespace lobbyClientNS
