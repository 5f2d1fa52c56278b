/*
 * Walks a path below the data folder one part at a time, looking up each part in the folder
 * already held open, so swapping an earlier folder meanwhile cannot redirect the walk.
 * whyNotPlainFile tests a file name through the same walk.
 */
#include "dataFolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lobbyClientNS {

namespace fs = std::filesystem;

folderBelow::folderBelow(fs::path const& dataFolder, fs::path const& relative, bool create) {
  int fd = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (fs::path const& part : relative) {
    if (fd < 0) break;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(fd, part.c_str(), kFlags);
    // EEXIST counts as success because another process may have made the folder since the first
    // openat; the second one still refuses a link.
    if (next < 0 && errno == ENOENT && create && (::mkdirat(fd, part.c_str(), 0755) == 0 || errno == EEXIST))
      next = ::openat(fd, part.c_str(), kFlags);
    // Saved first because close may change errno.
    int error = errno;
    ::close(fd);
    fd = next;
    missing_ = fd < 0 && error == ENOENT;
  }
  fd_ = fd;
}

folderBelow::~folderBelow() {
  if (fd_ >= 0) ::close(fd_);
}

folderBelow::entry folderBelow::at(std::string const& name) const {
  struct stat info;
  if (::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return entry::none;
  return S_ISREG(info.st_mode) ? entry::file : entry::other;
}

std::optional<std::string> whyNotPlainFile(fs::path const& dataFolder, std::string const& relative) {
  fs::path path(relative);
  folderBelow folder(dataFolder, path.parent_path(), false);
  if (folder.missing()) return std::nullopt;
  // open() is tested first, so at() runs only with a valid descriptor.
  if (!folder.open() || folder.at(path.filename().string()) == folderBelow::entry::other)
    return relative + " is, or lies behind, a link or a folder";
  return std::nullopt;
}

}  // namespace lobbyClientNS
