// The file system on Linux. Internal paths are native paths already, so the
// conversion only maps Windows separators in names that come from data and
// corrects letter case where the exact name is missing. The per-user
// folders follow the XDG base directories; KESTOVAR_USER_ROOT, when set,
// stands in for the home folder (tests use it to keep their files apart).

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "discMounts.h"
#include "nativeCase.h"
#include "qFile.h"
#include "qFileSystem.h"

namespace qSh {

namespace {

std::string environment(char const* name) {
  char const* value = std::getenv(name);
  return value ? value : "";
}

std::string homeFolder() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  if (passwd const* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

// The folder that stands in for the home folder, made absolute against the
// working folder when it is given relative; empty when that fails.
std::string absoluteUserRoot(std::string const& userRoot) {
  if (userRoot[0] == '/') return userRoot;
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(userRoot, failed);
  return failed ? std::string() : absolute.lexically_normal().string();
}

// An XDG root: below the user root when one is set (nothing when it cannot
// be made absolute); else the variable when it holds an absolute path, else
// the default below the home folder.
std::string xdgRoot(char const* variable, char const* belowHome) {
  if (std::string userRoot = environment("KESTOVAR_USER_ROOT"); !userRoot.empty()) {
    userRoot = absoluteUserRoot(userRoot);
    return userRoot.empty() ? userRoot : userRoot + "/" + belowHome;
  }
  std::string value = environment(variable);
  if (!value.empty() && value[0] == '/') return value;
  std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/" + belowHome;
}

bool fileInfo(char const* nativePath, qFileInfo* info) {
  struct stat status;
  if (!nativePath || !info || ::stat(nativePath, &status) != 0) return false;
  info->size = static_cast<uint32_t>(std::min<off_t>(status.st_size, UINT32_MAX));
  if (!::localtime_r(&status.st_mtime, &info->modified)) return false;
  info->directory = S_ISDIR(status.st_mode);
  info->readable = status.st_mode & S_IRUSR;
  info->writable = status.st_mode & S_IWUSR;
  return true;
}

}  // namespace

std::vector<std::string> discMountPoints(char const* mountTable) {
  std::vector<std::string> points;
  std::unique_ptr<FILE, int (*)(FILE*)> table(::setmntent(mountTable, "r"), ::endmntent);
  if (!table) return points;
  mntent entry;
  char buffer[4096];
  while (::getmntent_r(table.get(), &entry, buffer, sizeof buffer)) {
    std::string_view type = entry.mnt_type;
    if (type == "iso9660" || type == "udf") points.push_back(entry.mnt_dir);
  }
  return points;
}

namespace {

class posixFileSystem : public qFileSystem {
 public:
  static constexpr std::size_t kMaxDrives = 26;

  void* getMethod(unsigned long selector) override {
    return selector == fileInfoMethod ? reinterpret_cast<void*>(&fileInfo) : nullptr;
  }

  // The drives are as many as a system has letters for.
  bool iterateCDDrives(qDirIterator& iterator, void* data) override {
    std::vector<std::string> drives = discMountPoints("/proc/self/mounts");
    if (drives.size() > kMaxDrives) drives.resize(kMaxDrives);
    for (std::string const& root : drives) {
      qDir drive(root.c_str());
      if (!iterator.visitEntry(&drive, data)) return false;
    }
    return true;
  }

  std::string toNativePath(char const* path) override { return resolveNativeCase(path); }

  bool nativeExists(char const* nativePath, bool& isDirectory) override {
    if (!nativePath || !*nativePath) {
      isDirectory = true;
      return true;
    }
    struct stat status;
    if (::stat(nativePath, &status) != 0) return false;
    isDirectory = S_ISDIR(status.st_mode);
    return true;
  }

  bool isNativeAbsolute(char const* nativePath) override {
    return nativePath && (nativePath[0] == '/' || nativePath[0] == '\\');
  }

  char const* nativeSeparator() override { return "/"; }
  char const* driveSuffix() override { return ""; }

  // Names written on Windows separate folders with "\".
  std::string fromNativePath(char const* nativePath) override {
    std::string path = nativePath ? nativePath : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    return path.empty() ? "/" : path;
  }

  int comparePaths(char const* a, char const* b) override { return ::strcasecmp(a, b); }

  bool createNativeDir(char const* nativePath) override {
    return ::mkdir(nativePath, 0777) == 0;
  }

  // Entries in name order; each lives only during its visit.
  bool iterateDir(qDir const& dir, qDirIterator& iterator, void* data) override {
    std::string native = toNativePath(dir.getFullPath());
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native.c_str()), ::closedir);
    if (!listing) return true;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing.get())) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    listing.reset();
    std::sort(names.begin(), names.end());
    for (std::string const& name : names) {
      bool isDirectory = false;
      std::string path = native == "/" ? "/" + name : native + "/" + name;
      if (!nativeExists(path.c_str(), isDirectory)) continue;  // vanished or dangling link
      std::unique_ptr<qFSEntry> entry;
      if (isDirectory)
        entry = std::make_unique<qDir>(dir, name.c_str());
      else
        entry = std::make_unique<qFile>(dir, name.c_str());
      if (!iterator.visitEntry(entry.get(), data)) return false;
    }
    return true;
  }

  bool deleteNativeFile(char const* nativePath) override { return ::unlink(nativePath) == 0; }
  bool removeNativeDir(char const* nativePath) override { return ::rmdir(nativePath) == 0; }
  bool moveNativeFile(char const* from, char const* to) override {
    return ::rename(from, to) == 0;
  }
  bool isNativeRoot(char const* nativePath) override {
    return !nativePath || std::char_traits<char>::length(nativePath) <= 1;
  }
  bool replaceNativeFile(char const* temporary, char const* target) override {
    struct stat existing {};
    if (::stat(target, &existing) == 0 && ::chmod(temporary, existing.st_mode & 07777) != 0) return false;
    if (::rename(temporary, target) != 0) return false;
    // The rename lives in the folder: without this a crash can undo it.
    std::string folder = std::filesystem::path(target).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
  }

 protected:
  std::string nativePrefsRoot() override { return xdgRoot("XDG_CONFIG_HOME", ".config"); }
  std::string nativeAppSupportRoot() override {
    return xdgRoot("XDG_DATA_HOME", ".local/share");
  }

  bool copyNativeFile(char const* from, char const* to) override {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    // A read-only source must not give a read-only copy.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    error);
    return true;
  }
};

}  // namespace

qFileSystem* qFileSystem::create() { return new posixFileSystem; }

}  // namespace qSh
