/*
 * Reads saved files whole within a size limit, replaces them in one step with an optional backup,
 * and handles what damage or a crash leaves in their folder. The functions share no state and
 * report file errors through their results, except that a failed backup or cleanup goes
 * unreported.
 */
#include "savedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "programFiles.h"
#include "qApp.h"
#include "qFile.h"

namespace reelhostNS {

ReadResult readWholeFile(std::string const& path, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only ENOENT counts as missing, so a caller can start a new file then, yet leave one alone that
  // exists but cannot be opened.
  if (fd < 0) return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return ReadResult::failed;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The limit is checked again before each append because the file may grow after fstat; exactly
    // maxBytes still passes.
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      bytes.clear();
      return ReadResult::failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::ok;
}

bool writeFileAtomically(std::string const& path, std::string_view bytes, bool keepBackup) {
  // Machine code runs without an application in tools and tests, with no
  // file to write.
  if (path.empty() || !qSh::qApp::fileSystem) return false;
  if (keepBackup) {
    // A hard link keeps the old contents under the backup name while the
    // replacement takes the file's name; the file itself is never missing.
    std::string backup = programFiles::made(programFiles::madeName::backup, path);
    ::unlink(backup.c_str());
    // link fails when the backup name exists, hence the unlink before it. ENOENT means there is
    // nothing to back up yet; after other errors a copy is tried, and the save goes on even if
    // that fails.
    if (::link(path.c_str(), backup.c_str()) != 0 && errno != ENOENT) {
      std::error_code ignored;
      std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  return programFiles::saveWhole(path, bytes);
}

std::string setAside(std::string const& path) {
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string aside = path + ".damaged" + (attempt == 1 ? "" : "-" + std::to_string(attempt));
    std::error_code error;
    // rename would silently replace an earlier damaged file, so a name that is taken or cannot be
    // checked is passed over.
    if (std::filesystem::exists(aside, error) || error) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return {};
  }
  return {};
}

std::optional<std::string> whySavesCannotSucceed(std::string const& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return path + " is a folder, not a file";
  // A bare file name has an empty parent path, which skips the folder check; a folder that does
  // not exist gives no reason either.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
    return folder + ", the folder of " + path + ", is not a folder";
  return std::nullopt;
}

void removeStaleTemporaries(std::string const& folder, std::span<std::string_view const> names) {
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    for (std::string_view saved : names)
      if (qSh::qFile::isTemporaryNameFor(name, saved)) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace reelhostNS
