#pragma once
// Paths, directories and the file system.
//
// Inside the framework every path is absolute and written with "/"; it is
// turned into the operating system's form only when the system is called.
// Names compare without regard to case, and a name whose exact case is
// missing on disk is found by a case-insensitive match in its folder.

#include <cstdint>
#include <ctime>
#include <string>

#include "qThing.h"

namespace qSh {

class qDir;
class qFile;
class qFSEntry;

// Callback of directory listings; returning false stops the listing.
class qDirIterator {
 public:
  virtual ~qDirIterator() = default;
  virtual bool visitEntry(qFSEntry* entry, void* data) = 0;
};

struct qFileInfo {
  uint32_t size = 0;
  std::tm modified{};  // local time
  bool directory = false;
  bool readable = false;
  bool writable = false;
};

// One file or directory, named by a normalised internal path.
class qFSEntry : public qThing {
 public:
  qFSEntry();
  // A relative path is taken relative to the preference directory.
  explicit qFSEntry(char const* path);
  // A relative path is taken relative to the base: the base itself when it
  // is a directory, the base's parent when it is a file.
  qFSEntry(qFSEntry const& base, char const* path);
  qFSEntry(qFSEntry const& other);
  qFSEntry& operator=(qFSEntry const& other);
  ~qFSEntry() override;

  virtual bool isFile() const = 0;
  virtual bool isDir() const = 0;

  char const* getFullPath() const { return path_.c_str(); }
  char const* getName() const { return path_.c_str() + lastPos_; }
  bool isNetworkPath() const { return network_; }
  // Owned by the entry; null for a root.
  qDir const* getParent() const;
  // The path exists and is of this entry's kind (directory or not).
  bool exists() const;
  bool getFileInfo(qFileInfo& info) const;
  // This entry's path relative to the directory ("../x/y").
  std::string relativePath(qDir const& dir) const;

  bool operator==(qFSEntry const& other) const;
  bool operator!=(qFSEntry const& other) const { return !(*this == other); }

  static bool isAbsolutePath(char const* path);
  // Throws qShellError unless the name is a plain file name: not empty, no
  // folder separator, not "." or "..". For names that come from data or
  // peers and must stay inside the folder they are looked up in.
  static void requirePlainName(char const* name);

 protected:
  std::string nativePath() const;

 private:
  void parse(char const* text, qFSEntry const* base);

  std::string path_;
  std::size_t lastPos_ = 0;
  mutable qDir* parent_ = nullptr;
  bool network_ = false;
};

class qDir : public qFSEntry {
 public:
  // An absolute path, or a relative one found along the application's
  // search path (the application directory when no search directory has it).
  explicit qDir(char const* path);
  qDir(qFSEntry const& base, char const* path);
  qDir(qDir const& other);
  qDir& operator=(qDir const& other) { assign(other); return *this; }
  void assign(qDir const& other);

  bool isFile() const override { return false; }
  bool isDir() const override { return true; }

  // True when the directory exists afterwards; creates missing parents.
  bool createIfNeeded() const;
  // Without recursion removes an empty directory; with it, empties the
  // directory depth-first first.
  bool removeDir(bool recursive) const;
  bool iterate(qDirIterator& iterator, void* data) const;

 private:
  struct absoluteTag {};
  qDir(absoluteTag, char const* path);
  friend class qFileSystem;
  friend class qFSEntry;
};

// The file system: conversion between internal and native paths, and the
// native operations the entries need.
class qFileSystem : public qThing {
 public:
  // Method number of getMethod that answers the file-information function.
  static constexpr unsigned long fileInfoMethod = 0x1111;
  using fileInfoFunction = bool (*)(char const* nativePath, qFileInfo* info);

  ~qFileSystem() override = default;

  // The platform's file system; the application makes one.
  static qFileSystem* create();

  virtual bool iterateCDDrives(qDirIterator& iterator, void* data) = 0;
  virtual std::string toNativePath(char const* path) = 0;
  virtual bool nativeExists(char const* nativePath, bool& isDirectory) = 0;
  virtual bool isNativeAbsolute(char const* nativePath) = 0;
  virtual char const* nativeSeparator() = 0;
  virtual char const* driveSuffix() = 0;
  virtual std::string fromNativePath(char const* nativePath) = 0;
  virtual int comparePaths(char const* a, char const* b) = 0;
  virtual bool createNativeDir(char const* nativePath) = 0;
  virtual bool iterateDir(qDir const& dir, qDirIterator& iterator, void* data) = 0;
  virtual bool deleteNativeFile(char const* nativePath) = 0;
  virtual bool removeNativeDir(char const* nativePath) = 0;
  virtual bool moveNativeFile(char const* from, char const* to) = 0;
  virtual bool isNativeRoot(char const* nativePath) = 0;
  // Moves a finished temporary file over the target in one step: the
  // result keeps the permissions of the file it replaces, and the folder
  // entry itself is on the disk when this returns.
  virtual bool replaceNativeFile(char const* temporary, char const* target) = 0;
  // The text after the last "." of the last component; empty when none.
  virtual std::string getFileType(char const* name);

  std::string qShellToUnixPath(char const* path) { return toNativePath(path); }

  // New directories owned by the caller; null when the platform has no such
  // folder. They are made on disk when a file is first written into them.
  qDir const* GetPrefsDir();
  qDir const* GetAppSupportDir();
  // Copies over an existing destination, creating its folder when missing.
  bool CopyAFile(qFile const& from, qFile const& to);

 protected:
  qFileSystem();
  // Native roots of the per-user preference and support folders; empty
  // when there are none.
  virtual std::string nativePrefsRoot() = 0;
  virtual std::string nativeAppSupportRoot() = 0;
  virtual bool copyNativeFile(char const* from, char const* to) = 0;

 private:
  qDir const* productDir(std::string const& root);
};

}  // namespace qSh
