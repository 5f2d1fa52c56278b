/*
 * Represents files by path and opens them for reading or writing through a sysFile, which the
 * qFile owns from open to close. Input files look for a relative name along the search path, and
 * output files may start as a copy of a file found there; both open in their constructors and
 * throw on failure, so a constructed object starts out open. Whole contents can also be replaced
 * by way of a temporary file.
 */
#include "qFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "fileLayer.h"
#include "qError.h"
#include "sysFile.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\qFile";

// Where a relative name is read from: the first search directory that
// holds it, else the application directory.
std::string findInputPath(char const* name) {
  if (qFSEntry::isAbsolutePath(name)) return name;
  for (qDir const* dir : fileLayer::searchPath()) {
    qFile candidate(*dir, name);
    if (candidate.exists()) return candidate.getFullPath();
  }
  // Nothing was found, so this path may not exist either; the open that follows then fails with
  // this path in its message.
  return qFile(fileLayer::appDir(), name).getFullPath();
}

}  // namespace

// ---- qFile ----

qFile::qFile(char const* path) : qFSEntry(path) { setInternalType(itFile); }

qFile::qFile(qFSEntry const& base, char const* path) : qFSEntry(base, path) {
  setInternalType(itFile);
}

// Copies the path but not the open file, so the copy can be opened on its own.
qFile::qFile(qFile const& other) : qFSEntry(other) { setInternalType(itFile); }

qFile::~qFile() { close(); }

// A failed open returns false, but opening twice throws. The unnamed bool has no effect.
bool qFile::open(access kind, bool, qOutputFlags flags) {
  if (file_) throw qShellError("Attempt to open previously opened file!", 0, kSource, 696, false);
  try {
    file_ = sysFile::open(kind, nativePath().c_str(), flags);
  } catch (qError const&) {
    return false;
  }
  return true;
}

// The sysFile is deleted even when closing it fails, so the result is reported once; a further
// call finds nothing open and returns true.
bool qFile::close() {
  if (!file_) return true;
  bool closed = file_->close();
  delete file_;
  file_ = nullptr;
  return closed;
}

bool qFile::remove() {
  close();
  return fileLayer::fileSystem().deleteNativeFile(nativePath().c_str());
}

// The object keeps its old path after the move and does not follow the file.
bool qFile::rename(char const* newName) {
  qFile target(*this, newName);
  return fileLayer::fileSystem().moveNativeFile(nativePath().c_str(),
                                                target.nativePath().c_str());
}

std::string qFile::temporaryNameFor(char const* name) {
  static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static std::mt19937 pick{std::random_device{}()};
  std::string temporary = std::string(name) + temporarySuffix;
  // The array size counts the ending null, so one is taken off to pick among the 36 characters
  // only.
  for (std::size_t i = 0; i < temporaryLetters; ++i) temporary += kLetters[pick() % (sizeof kLetters - 1)];
  return temporary;
}

// Accepts the name, the suffix and then exactly temporaryLetters digits or lower-case letters. It
// has to match what temporaryNameFor builds, because removeLeftTemporaries deletes whatever
// passes.
bool qFile::isTemporaryNameFor(std::string_view candidate, std::string_view name) {
  std::size_t prefix = name.size() + std::strlen(temporarySuffix);
  if (candidate.size() != prefix + temporaryLetters || !candidate.starts_with(name) ||
      candidate.substr(name.size(), prefix - name.size()) != temporarySuffix)
    return false;
  // The cast matters: isdigit and islower are undefined for negative char values.
  return std::all_of(candidate.begin() + long(prefix), candidate.end(),
                     [](char c) { return std::isdigit(uint8_t(c)) || std::islower(uint8_t(c)); });
}

void qFile::removeLeftTemporaries() const {
  std::filesystem::path native(nativePath());
  std::string name = native.filename().string();
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (auto const& entry : std::filesystem::directory_iterator(native.parent_path(), error))
    if (isTemporaryNameFor(entry.path().filename().string(), name)) std::filesystem::remove(entry.path(), error);
}

// Writes everything to a temporary first and then puts it in place of this file, so a failed write
// leaves the old contents alone. Sizes above INT32_MAX are refused because writeBytes takes an
// int.
bool qFile::replaceContents(void const* data, uint32_t size) {
  if (size > static_cast<uint32_t>(INT32_MAX)) return false;
  qDir const* folder = getParent();
  if (folder && !folder->createIfNeeded()) return false;
  // A name of its own: two writers, or a temporary left by a crash, never
  // share one.
  std::unique_ptr<qFile> temp;
  // A failed open leads to another random name; after 100 failures the method gives up.
  for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
    temp = std::make_unique<qFile>(*this, temporaryNameFor(getName()).c_str());
    if (!temp->open(writeAccess, false, outCreateNew)) temp.reset();
  }
  if (!temp) return false;
  // A short write counts as failure, and the data is flushed before the replacement may happen.
  bool written = temp->file_->writeBytes(data, static_cast<int>(size)) == static_cast<int>(size) &&
                 temp->file_->flush();
  // close stands first so that it runs even after a failed write; the temporary must be closed
  // before it is moved.
  written = temp->close() && written;
  if (written &&
      fileLayer::fileSystem().replaceNativeFile(temp->nativePath().c_str(), nativePath().c_str()))
    return true;
  temp->remove();
  return false;
}

std::string qFile::getFileType(char const* name) {
  return fileLayer::fileSystem().getFileType(name);
}

// ---- qInputFile ----

qInputFile::qInputFile(char const* name, bool) : qFile(findInputPath(name).c_str()) {
  setInternalType(itInputFile);
  openOrThrow(793);
}

qInputFile::qInputFile(qFSEntry const& base, char const* name, bool) : qFile(base, name) {
  setInternalType(itInputFile);
  openOrThrow(738);
}

qInputFile::qInputFile(qFile const& file, bool) : qFile(file) {
  setInternalType(itInputFile);
  openOrThrow(810);
}

// The number passed in goes into the error and tells which constructor failed.
void qInputFile::openOrThrow(unsigned long line) {
  if (!open(readAccess, false, outCreate)) {
    std::string message = std::string("Open failed for file ") + getFullPath();
    throw qShellError(message.c_str(), 0, kSource, line, false);
  }
}

// Once the file is closed, the reading methods return 0 or an empty string, and getCurrentPosition
// returns -1.
int qInputFile::readBytes(void* buffer, int count) {
  return file_ ? file_->readBytes(buffer, count) : 0;
}
int qInputFile::readWords(uint16_t* buffer, int count) {
  return file_ ? file_->readWords(buffer, count) : 0;
}
int qInputFile::readLongs(uint32_t* buffer, int count) {
  return file_ ? file_->readLongs(buffer, count) : 0;
}
std::string qInputFile::readLine() { return file_ ? file_->readLine() : std::string(); }
long qInputFile::getCurrentPosition() { return file_ ? file_->getCurrentPosition() : -1; }
bool qInputFile::seek(long distance, qFile::qSeekPos origin) {
  return file_ && file_->seek(distance, origin);
}
// Also false when no file is open, so false alone does not mean that data is left.
bool qInputFile::atEOF() { return file_ && file_->atEOF(); }
bool qInputFile::hadError() { return file_ && file_->hadError(); }
uint32_t qInputFile::getFileSize() { return file_ ? file_->getFileSize() : 0; }

// ---- qOutputFile ----

qOutputFile::qOutputFile(char const* name, bool, qOutputFlags flags) : qFile(name) {
  setInternalType(itOutputFile);
  // An existing file is never replaced by the shipped one. For a new file, prefsDir throws if the
  // application has no preference directory yet.
  if (!exists()) {
    // A file shipped beside the program becomes the user's own copy.
    qDir const& prefs = fileLayer::prefsDir();
    for (qDir const* dir : fileLayer::searchPath()) {
      if (*dir == prefs) continue;
      qFile shipped(*dir, name);
      if (shipped.exists()) {
        fileLayer::fileSystem().CopyAFile(shipped, *this);
        // The first match in search order wins; later directories are not looked at.
        break;
      }
    }
    if (qDir const* folder = getParent()) folder->createIfNeeded();
  }
  openOrThrow(flags, 1088);
}

// Neither copies a shipped file nor creates the folder, unlike the constructor above.
qOutputFile::qOutputFile(qFSEntry const& base, char const* name, bool, qOutputFlags flags)
    : qFile(base, name) {
  setInternalType(itOutputFile);
  openOrThrow(flags, 1027);
}

void qOutputFile::openOrThrow(qOutputFlags flags, unsigned long line) {
  if (!open(writeAccess, false, flags)) {
    std::string message = std::string("Open failed for file ") + getFullPath();
    throw qShellError(message.c_str(), 0, kSource, line, false);
  }
}

// Like the other write methods, returns 0 when no file is open, so callers should compare the
// result with count.
int qOutputFile::writeBytes(void const* data, int count) {
  return file_ ? file_->writeBytes(data, count) : 0;
}
int qOutputFile::writeWords(uint16_t const* data, int count) {
  return file_ ? file_->writeWords(data, count) : 0;
}
int qOutputFile::writeLongs(uint32_t const* data, int count) {
  return file_ ? file_->writeLongs(data, count) : 0;
}
bool qOutputFile::writeLine(char const* text) { return file_ && file_->writeLine(text); }
long qOutputFile::getCurrentPosition() { return file_ ? file_->getCurrentPosition() : -1; }
bool qOutputFile::seek(long distance, qFile::qSeekPos origin) {
  return file_ && file_->seek(distance, origin);
}
bool qOutputFile::hadError() { return file_ && file_->hadError(); }
bool qOutputFile::flush() { return file_ && file_->flush(); }

}  // namespace qSh
