/*
 * Finds the on-disk spelling of an absolute path. The path is tried as given first, so folders are
 * listed only when something is missing. It is then rebuilt from the root one component at a time,
 * and each corrected folder is the place where the next name is looked up.
 */
#include "nativeCase.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

namespace qSh {

namespace {

bool pathExists(std::string const& path) {
  struct stat status;
  // lstat does not follow links, so a dangling link still counts as a name on disk.
  return ::lstat(path.c_str(), &status) == 0;
}

// The entry of the folder whose name equals name ignoring case, or "".
std::string findIgnoringCase(std::string const& folder, std::string const& name) {
  // The caller's resolved path is empty while it is still at the root, and opendir("") would fail.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()),
                                         ::closedir);
  if (!dir) return {};
  std::string best;
  while (dirent* entry = ::readdir(dir.get())) {
    if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best > entry->d_name) best = entry->d_name;
  }
  return best;
}

}  // namespace

std::string resolveNativeCase(std::string const& nativePath) {
  if (nativePath.empty() || nativePath[0] != '/' || pathExists(nativePath)) return nativePath;
  std::string resolved;
  std::size_t pos = 1;
  bool matching = true;  // once a component is missing, the rest is kept as given
  while (pos <= nativePath.size()) {
    std::size_t slash = nativePath.find('/', pos);
    if (slash == std::string::npos) slash = nativePath.size();
    std::string component = nativePath.substr(pos, slash - pos);
    pos = slash + 1;
    if (component.empty()) continue;
    std::string candidate = resolved + "/" + component;
    // With "/data/X.txt" on disk, "/Data/x.TXT" first turns into "/data" by a scan of "/", then
    // into "/data/X.txt" by a scan of "/data".
    if (matching && !pathExists(candidate)) {
      std::string onDisk = component == "." || component == ".." ? std::string()
                                                                 : findIgnoringCase(resolved, component);
      if (onDisk.empty())
        matching = false;
      else
        candidate = resolved + "/" + onDisk;
    }
    resolved = candidate;
  }
  // Splitting at the slashes drops a trailing one, so it is put back here.
  if (!nativePath.empty() && nativePath.back() == '/' && resolved.size() > 0) resolved += '/';
  return resolved.empty() ? "/" : resolved;
}

}  // namespace qSh
