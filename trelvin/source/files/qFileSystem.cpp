/*
 * Turns path text into normalized absolute paths with "/" between components, and carries out
 * directory work on them. Text enters through qFSEntry::parse, which resolves it against a base
 * and sets path_, lastPos_ and network_; the other methods rely on that form and turn it back into
 * a native path just before asking the file system. The parent of an entry is built when first
 * asked for and belongs to that entry. qDir adds lookup along the search path, creation from the
 * top down and removal from the bottom up.
 */
#include "qFileSystem.h"

#include <memory>
#include <vector>

#include "fileLayer.h"
#include "qError.h"
#include "qFile.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\qFile";

// Empty components are dropped, so "/a//b/" gives "a", "b". With network set, "//srv/share/f"
// gives "/srv", "share", "f".
std::vector<std::string> splitComponents(std::string const& path, bool network) {
  std::vector<std::string> components;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) components.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  // A network path's server keeps its leading "/" so it never equals a
  // local first component.
  if (network && !components.empty()) components.front().insert(0, "/");
  return components;
}

}  // namespace

// ---- qFSEntry ----

qFSEntry::qFSEntry() { setInternalType(itFSEntry); }

qFSEntry::qFSEntry(char const* path) {
  setInternalType(itFSEntry);
  parse(path, nullptr);
}

// Relative text starts from the base itself when that is a directory, otherwise from the folder
// that holds it.
qFSEntry::qFSEntry(qFSEntry const& base, char const* path) {
  setInternalType(itFSEntry);
  parse(path, &base);
}

qFSEntry::qFSEntry(qFSEntry const& other)
    : qThing(), path_(other.path_), lastPos_(other.lastPos_), network_(other.network_) {
  // The type tag comes from the source, because qDir's copy constructor relies on this one to mark
  // the copy as a directory.
  setInternalType(other.getInternalType());
}

// The parent is made again on demand: sharing it would delete it twice.
qFSEntry& qFSEntry::operator=(qFSEntry const& other) {
  if (this == &other) return *this;
  path_ = other.path_;
  lastPos_ = other.lastPos_;
  network_ = other.network_;
  // The fields are copied before this delete, so an entry can be assigned its own parent. Pointers
  // that getParent returned earlier end here. The type tag is not assigned: the target stays the
  // kind it was constructed as.
  delete parent_;
  parent_ = nullptr;
  return *this;
}

qFSEntry::~qFSEntry() { delete parent_; }

void qFSEntry::parse(char const* text, qFSEntry const* base) {
  qFileSystem& fs = fileLayer::fileSystem();
  std::string given = text ? text : "";
  std::string full;
  if (!given.starts_with('/') && !fs.isNativeAbsolute(given.c_str())) {
    if (!base)
      full = fileLayer::prefsDir().path_;
    else if (base->isDir())
      full = base->path_;
    else if (qDir const* parent = base->getParent())
      full = parent->path_;
    // Base "/a/b" with text "c" becomes "/a/b/c". A base that already ends in a slash, such as the
    // root, gets no second one, which would otherwise make "//c" look like a network path.
    if (full.empty() || full.back() != '/') full += '/';
  }
  full += fs.fromNativePath(given.c_str());

  network_ = full.starts_with("//");
  if (!network_ && !full.starts_with('/'))
    throw qShellError("invalid file path string!", 0, kSource, 332, false);

  std::vector<std::string> kept;
  // The network flag is not passed on, since the extra leading slash is put back when path_ is
  // rebuilt below.
  for (std::string& component : splitComponents(full, false)) {
    if (component == ".") continue;
    if (component == "..") {
      // A ".." with nothing left to remove would climb above the root, so it throws. "/a/./b/../c"
      // keeps "a" and "c".
      if (kept.empty()) throw qShellError("Bad File system path!", 0, kSource, 355, false);
      kept.pop_back();
      continue;
    }
    kept.push_back(std::move(component));
  }

  path_ = network_ ? "/" : "";
  for (std::string const& component : kept) {
    path_ += '/';
    // lastPos_ ends up at the start of the last component: in "/a/bc" it is 3, and the text before
    // it, "/a/", names the parent.
    lastPos_ = path_.size();
    path_ += component;
  }
  if (kept.empty()) path_ = network_ ? "//" : "/";
  // A network path's server and share have no parent.
  if (kept.empty() || (network_ && kept.size() < 3)) lastPos_ = path_.size();
  delete parent_;
  parent_ = nullptr;
}

// The result is cached and owned by this entry; callers must not delete it, nor keep it beyond the
// entry's next assignment or its destruction. Null means a root, an empty entry, or a network
// server or share.
qDir const* qFSEntry::getParent() const {
  if (!parent_ && lastPos_ > 0 && lastPos_ < path_.size())
    parent_ = new qDir(qDir::absoluteTag{}, path_.substr(0, lastPos_).c_str());
  return parent_;
}

std::string qFSEntry::nativePath() const {
  return fileLayer::fileSystem().toNativePath(path_.c_str());
}

bool qFSEntry::exists() const {
  if (path_.empty()) return false;
  bool isDirectory = false;
  // The kind has to match too: a qDir whose path names a plain file does not exist as a directory.
  return fileLayer::fileSystem().nativeExists(nativePath().c_str(), isDirectory) &&
         isDirectory == isDir();
}

bool qFSEntry::getFileInfo(qFileInfo& info) const {
  // The function is looked up by name at run time and may be absent, in which case the answer is
  // false. The cast must agree with the signature registered under that name.
  auto function = reinterpret_cast<qFileSystem::fileInfoFunction>(
      fileLayer::fileSystem().getMethod(qFileSystem::fileInfoMethod));
  return function && !path_.empty() && function(nativePath().c_str(), &info);
}

// Climbs out of what is left of dir after the common start, then descends to this entry: "/a/b/f"
// relative to "/a/c/d" is "../../b/f". Equal paths give an empty string. Components are compared
// exactly here, while operator== leaves the comparison to the file system.
std::string qFSEntry::relativePath(qDir const& dir) const {
  auto mine = splitComponents(path_, network_);
  auto theirs = splitComponents(dir.path_, dir.network_);
  std::size_t common = 0;
  while (common < mine.size() && common < theirs.size() && mine[common] == theirs[common])
    ++common;
  std::string result;
  for (std::size_t i = common; i < theirs.size(); ++i) result += "../";
  for (std::size_t i = common; i < mine.size(); ++i) {
    if (i > common) result += '/';
    result += mine[i];
  }
  return result;
}

bool qFSEntry::operator==(qFSEntry const& other) const {
  return fileLayer::fileSystem().comparePaths(path_.c_str(), other.path_.c_str()) == 0;
}

bool qFSEntry::isAbsolutePath(char const* path) {
  if (!path) return false;
  return path[0] == '/' || fileLayer::fileSystem().isNativeAbsolute(path);
}

void qFSEntry::requirePlainName(char const* name) {
  std::string text = name ? name : "";
  // Null counts as empty and is refused. Both kinds of slash are refused whatever the platform, so
  // an accepted name cannot add a directory level.
  if (text.empty() || text == "." || text == ".." ||
      text.find_first_of("/\\") != std::string::npos) {
    std::string message = "Not a plain file name: " + text;
    throw qShellError(message.c_str(), 0, kSource, __LINE__, false);
  }
}

// ---- qDir ----

qDir::qDir(absoluteTag, char const* path) : qFSEntry(path) { setInternalType(itDir); }

// An absolute path is taken as it is. A relative one goes to the first search directory in which
// it exists, and failing that to the application directory, so the result need not exist.
qDir::qDir(char const* path) : qFSEntry() {
  setInternalType(itDir);
  if (isAbsolutePath(path)) {
    qFSEntry::operator=(qDir(absoluteTag{}, path));
    return;
  }
  for (qDir const* candidate : fileLayer::searchPath()) {
    qDir found(*candidate, path);
    if (found.exists()) {
      qFSEntry::operator=(found);
      return;
    }
  }
  qFSEntry::operator=(qDir(fileLayer::appDir(), path));
}

qDir::qDir(qFSEntry const& base, char const* path) : qFSEntry(base, path) {
  setInternalType(itDir);
}

qDir::qDir(qDir const& other) : qFSEntry(other) {}

void qDir::assign(qDir const& other) { qFSEntry::operator=(other); }

// Recurses upwards until it meets a directory that exists, then creates the missing ones on the
// way back. A failure leaves the levels already made in place.
bool qDir::createIfNeeded() const {
  if (exists()) return true;
  qFileSystem& fs = fileLayer::fileSystem();
  if (qDir const* parent = getParent()) {
    if (!qDir(*parent).createIfNeeded()) return false;
  }
  std::string native = nativePath();
  // Creation can fail because another program made the directory after the first check; that still
  // counts as success.
  return fs.createNativeDir(native.c_str()) || exists();
}

namespace {

// Refuses the first entry it sees: the directory is not empty.
class emptinessCheck : public qDirIterator {
 public:
  bool visitEntry(qFSEntry*, void*) override { return false; }
};

// Deletes files and, depth-first, emptied subdirectories.
class emptier : public qDirIterator {
 public:
  bool visitEntry(qFSEntry* entry, void*) override {
    // The casts rest on the walk delivering a qDir for each directory and a qFile for anything
    // else. A failed deletion returns false, which removeDir takes as the end of the attempt.
    if (entry->isDir()) return static_cast<qDir*>(entry)->removeDir(true);
    return static_cast<qFile*>(entry)->remove();
  }
};

}  // namespace

// A directory that is already gone counts as removed. When a recursive removal fails part way,
// what was deleted before stays deleted.
bool qDir::removeDir(bool recursive) const {
  if (!exists()) return true;
  qFileSystem& fs = fileLayer::fileSystem();
  if (recursive) {
    emptier deleteAll;
    if (!iterate(deleteAll, nullptr)) return false;
  } else {
    emptinessCheck check;
    if (!iterate(check, nullptr)) return false;
  }
  return fs.removeNativeDir(nativePath().c_str());
}

bool qDir::iterate(qDirIterator& iterator, void* data) const {
  return fileLayer::fileSystem().iterateDir(*this, iterator, data);
}

// ---- qFileSystem ----

qFileSystem::qFileSystem() { setInternalType(itFileSystem); }

std::string qFileSystem::getFileType(char const* name) {
  std::string text = name ? name : "";
  std::size_t slash = text.rfind('/');
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  // The dot is sought after the last "/" only, so "v1.2/readme" has no type. "x.tar.gz" gives
  // "gz", and ".profile" gives "profile".
  std::size_t dot = last.rfind('.');
  return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

qDir const* qFileSystem::productDir(std::string const& root) {
  // No root means no directory: GetPrefsDir and GetAppSupportDir pass this null on to their
  // callers.
  if (root.empty()) return nullptr;
  std::string path = root;
  if (path.back() != '/') path += '/';
  path += "Kestovar";
  // Made when something is first written there (qOutputFile, replaceContents,
  // CopyAFile create their folder), so that a program which only reads
  // leaves the user's folders alone.
  return new qDir(qDir::absoluteTag{}, path.c_str());
}

qDir const* qFileSystem::GetPrefsDir() { return productDir(nativePrefsRoot()); }

qDir const* qFileSystem::GetAppSupportDir() { return productDir(nativeAppSupportRoot()); }

bool qFileSystem::CopyAFile(qFile const& from, qFile const& to) {
  // The target's folder has to be there before the native copy can create a file in it.
  if (qDir const* parent = to.getParent(); parent && !parent->createIfNeeded()) return false;
  return copyNativeFile(toNativePath(from.getFullPath()).c_str(),
                        toNativePath(to.getFullPath()).c_str());
}

}  // namespace qSh
