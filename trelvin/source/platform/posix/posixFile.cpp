// Files over POSIX descriptors. Sharing follows the framework's rule with
// advisory locks: readers hold a shared lock, a writer an exclusive one, so
// a second writer (another running instance) is refused at once.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "files/byteOrder.h"
#include "qError.h"
#include "files/sysFile.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\platform\\posix\\posixFile";
// Stored in lastError_ when a closed file is used; hadError only tests for nonzero.
constexpr int kClosedError = 1;
constexpr std::size_t kLineChunk = 256;

class posixFile : public sysFile {
 public:
  // Takes over the descriptor, which must be open and already locked. A file opened for appending
  // starts at its end, so eof_ starts true.
  posixFile(int fd, bool atEnd) : fd_(fd), eof_(atEnd) {}
  ~posixFile() override { close(); }

  bool close() override {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    // Cleared even when close fails: the number may soon belong to another file, and a second
    // close, such as the destructor's, must not touch it.
    fd_ = -1;
    return result == 0;
  }

  int readBytes(void* buffer, int count) override { return readItems(buffer, count, 1); }

  int readWords(uint16_t* buffer, int count) override {
    int got = readItems(buffer, count, 2);
    // In place: item i is made only from its own two bytes.
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    for (int i = 0; i < got; ++i) byteOrder::wordsFromLE(bytes + 2 * i, buffer + i, 1);
    return got;
  }

  int readLongs(uint32_t* buffer, int count) override {
    int got = readItems(buffer, count, 4);
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    for (int i = 0; i < got; ++i) byteOrder::longsFromLE(bytes + 4 * i, buffer + i, 1);
    return got;
  }

  int writeBytes(void const* data, int count) override {
    if (count <= 0) return 0;
    return static_cast<int>(writeAll(data, static_cast<std::size_t>(count)));
  }

  int writeWords(uint16_t const* data, int count) override {
    return writeConverted(data, count, 2, [](void const* from, unsigned char* to, std::size_t n) {
      byteOrder::wordsToLE(static_cast<uint16_t const*>(from), to, n);
    });
  }

  int writeLongs(uint32_t const* data, int count) override {
    return writeConverted(data, count, 4, [](void const* from, unsigned char* to, std::size_t n) {
      byteOrder::longsToLE(static_cast<uint32_t const*>(from), to, n);
    });
  }

  long getCurrentPosition() override {
    if (!isOpen()) return -1;
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) {
      lastError_ = errno;
      return -1;
    }
    return static_cast<long>(pos);
  }

  bool seek(long distance, qFile::qSeekPos origin) override {
    if (!isOpen()) return false;
    int whence = origin == qFile::seekStart ? SEEK_SET
                 : origin == qFile::seekCurrent ? SEEK_CUR : SEEK_END;
    if (::lseek(fd_, distance, whence) < 0) {
      lastError_ = errno;
      return false;
    }
    // Set at once only for a seek to the end or past it. A seek from the start that lands exactly
    // on the end leaves it false until a read falls short.
    eof_ = origin == qFile::seekEnd && distance >= 0;
    return true;
  }

  // Reads ahead in chunks, then seeks back to just behind the line ending, so the file must be
  // seekable. With "ab\r\ncd" from position 0, one read gets 6 bytes, the ending is found at 2,
  // consumed goes to 3 and then 4, and the next line starts at 4.
  std::string readLine() override {
    std::string line;
    long start = getCurrentPosition();
    if (start < 0) return line;
    long consumed = 0;
    unsigned char chunk[kLineChunk];
    for (;;) {
      int got = readItems(chunk, kLineChunk, 1);
      if (got <= 0) return line;  // end of file: the text so far is the line
      auto* end = chunk + got;
      auto* stop = std::find_if(chunk, end, [](unsigned char c) { return c == '\r' || c == '\n'; });
      line.append(reinterpret_cast<char*>(chunk), stop - chunk);
      consumed += stop - chunk;
      if (stop == end) continue;
      consumed += 1;
      unsigned char first = *stop, second = 0;
      if (stop + 1 < end) {
        second = stop[1];
      } else if (readItems(&second, 1, 1) != 1) {
        second = 0;
      }
      // Only two different characters make a pair; "\n\n" is two endings with an empty line
      // between them.
      if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) consumed += 1;
      // This also clears eof_, which a short chunk read has set although there may be more lines
      // to return.
      seek(start + consumed, qFile::seekStart);
      return line;
    }
  }

  bool writeLine(char const* text) override {
    std::size_t length = std::strlen(text);
    return writeAll(text, length) == length && writeAll("\r\n", 2) == 2;
  }

  bool atEOF() override { return eof_; }

  uint32_t getFileSize() override {
    struct stat status;
    if (!isOpen() || ::fstat(fd_, &status) != 0) return 0;
    // A file too large for 32 bits reports UINT32_MAX instead of a wrapped size.
    return static_cast<uint32_t>(std::min<off_t>(status.st_size, UINT32_MAX));
  }

  // Reports whether anything failed since the last call, and forgets it.
  bool hadError() override {
    bool had = lastError_ != 0;
    lastError_ = 0;
    return had;
  }

  bool flush() override {
    if (!isOpen()) return false;
    if (::fsync(fd_) != 0) {
      lastError_ = errno;
      return false;
    }
    return true;
  }

 private:
  bool isOpen() {
    if (fd_ >= 0) return true;
    lastError_ = kClosedError;
    return false;
  }

  // Reads count items of itemSize bytes; returns the whole items read.
  int readItems(void* buffer, int count, std::size_t itemSize) {
    if (!isOpen() || count <= 0) return 0;
    std::size_t wanted = static_cast<std::size_t>(count) * itemSize;
    std::size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // A read may return less than asked without being at the end, so only 0 or a real error stops
    // the loop.
    while (done < wanted) {
      ssize_t n = ::read(fd_, bytes + done, wanted - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        lastError_ = errno;
        break;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    // An error that cuts the read short sets this too; hadError tells the two apart.
    if (done < wanted) eof_ = true;
    // Bytes of an incomplete last item are not counted, though the position has passed them: two
    // longs wanted from 7 bytes give 1, with the position at 7.
    return static_cast<int>(done / itemSize);
  }

  std::size_t writeAll(void const* data, std::size_t length) {
    if (!isOpen()) return 0;
    std::size_t done = 0;
    auto const* bytes = static_cast<unsigned char const*>(data);
    while (done < length) {
      ssize_t n = ::write(fd_, bytes + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that returns 0 sets no errno, so EIO stands in and the loop cannot spin.
        lastError_ = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  // Converts through a buffer of its own, so the caller's data stays unchanged and memory use
  // stays bounded. 2500 items go out as 1024, 1024 and 452.
  template <typename Convert>
  int writeConverted(void const* data, int count, std::size_t itemSize, Convert convert) {
    if (count <= 0) return 0;
    constexpr std::size_t kChunkItems = 1024;
    std::vector<unsigned char> bytes(kChunkItems * itemSize);
    auto const* items = static_cast<unsigned char const*>(data);
    int written = 0;
    while (written < count) {
      std::size_t n = std::min<std::size_t>(kChunkItems, count - written);
      convert(items + written * itemSize, bytes.data(), n);
      std::size_t done = writeAll(bytes.data(), n * itemSize);
      // Only whole items count, and the first short chunk ends the loop, so the result is the
      // number of leading items fully written.
      written += static_cast<int>(done / itemSize);
      if (done < n * itemSize) break;
    }
    return written;
  }

  int fd_;
  bool eof_;
  int lastError_ = 0;
};

[[noreturn]] void accessError(int code) {
  throw qShellError("File Access Error", code, kSource, __LINE__, false);
}

}  // namespace

// The order matters: open, check that it is a regular file, lock, and only then empty it or move
// to its end. Each failure throws a qShellError; on success the caller owns the returned object.
sysFile* sysFile::open(qFile::access kind, char const* nativePath, qFile::qOutputFlags flags) {
  bool writing = kind == qFile::writeAccess || kind == qFile::readWriteAccess;
  if (!writing && kind != qFile::readAccess) accessError(EINVAL);
  bool append = flags & qFile::outAppend;
  // Appending wins over creating new: with both flags an existing file is opened and extended.
  bool createNew = !append && (flags & qFile::outCreateNew);

  int mode = kind == qFile::readAccess ? O_RDONLY : kind == qFile::writeAccess ? O_WRONLY : O_RDWR;
  // O_TRUNC is left out, since it would empty the file before the lock is held.
  if (writing) mode |= O_CREAT | (createNew ? O_EXCL : 0);
  // Non-blocking so that opening a FIFO never waits for a peer; files only.
  int fd = ::open(nativePath, mode | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) accessError(errno);
  // The code is taken by value, so errno is read before close can change it.
  auto fail = [fd](int code) {
    ::close(fd);
    accessError(code);
  };
  struct stat status;
  if (::fstat(fd, &status) != 0) fail(errno);
  if (!S_ISREG(status.st_mode)) fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  // O_NONBLOCK was needed only for the open; F_SETFL leaves the access mode as it is.
  if (::fcntl(fd, F_SETFL, 0) != 0) fail(errno);
  // The lock belongs to the open file and goes when its descriptor is closed, so it lasts as long
  // as the posixFile is open.
  if (::flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) fail(errno);
  // Emptied only once the lock shows that nobody else is writing it.
  if (writing && !append && !createNew && ::ftruncate(fd, 0) != 0) fail(errno);
  // The end is sought once and O_APPEND is not set, so a later seek also moves where writes go.
  if (append && ::lseek(fd, 0, SEEK_END) < 0) fail(errno);
  return new posixFile(fd, append);
}

}  // namespace qSh
