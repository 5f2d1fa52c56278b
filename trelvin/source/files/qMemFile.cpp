// Byte streams over memory blocks.

#include <algorithm>
#include <cstring>
#include <limits>

#include "byteOrder.h"
#include "fileLayer.h"
#include "qFile.h"
#include "qMemory.h"

namespace qSh {

namespace {
// Output blocks grow in multiples of this, so that small writes do not each reallocate.
constexpr std::size_t kGrowStep = 4096;
}

// ---- qIMemFile ----

qIMemFile::qIMemFile(void const* data, unsigned long length, bool owns)
    : start_(static_cast<unsigned char const*>(data)),
      pos_(start_),
      end_(start_ ? start_ + length : start_),
      owns_(owns) {
  setInternalType(itIMemFile);
}

// An owned block is given to qMemory::free, so whoever passes owns as true must have allocated it
// to match.
qIMemFile::~qIMemFile() {
  if (owns_) qMemory::free(const_cast<unsigned char*>(start_));
}

int qIMemFile::readBytes(void* buffer, int count) {
  if (count <= 0) return 0;
  // A request beyond the end is cut to what is left. With nothing left the copy is skipped, as the
  // pointers may be null then.
  std::size_t n = std::min<std::size_t>(count, end_ - pos_);
  if (n) std::memcpy(buffer, pos_, n);
  pos_ += n;
  return static_cast<int>(n);
}

int qIMemFile::readWords(uint16_t* buffer, int count) {
  if (count <= 0) return 0;
  // Counts are in words, and only whole ones are read: with 7 bytes left, a request for 5 returns
  // 3 and leaves the last byte unread. readLongs does the same in fours.
  std::size_t whole = std::min<std::size_t>(count, (end_ - pos_) / 2);
  byteOrder::wordsFromLE(pos_, buffer, whole);
  pos_ += whole * 2;
  return static_cast<int>(whole);
}

int qIMemFile::readLongs(uint32_t* buffer, int count) {
  if (count <= 0) return 0;
  std::size_t whole = std::min<std::size_t>(count, (end_ - pos_) / 4);
  byteOrder::longsFromLE(pos_, buffer, whole);
  pos_ += whole * 4;
  return static_cast<int>(whole);
}

// Accepts "\r", "\n" and "\r\n" as one line end each. A blank line and the end of the data both
// return an empty string.
std::string qIMemFile::readLine() {
  auto const* stop = std::find_if(pos_, end_, [](unsigned char c) { return c == '\r' || c == '\n'; });
  std::string line(reinterpret_cast<char const*>(pos_), stop - pos_);
  pos_ = stop;
  if (pos_ < end_) {
    bool carriageReturn = *pos_ == '\r';
    ++pos_;
    if (carriageReturn && pos_ < end_ && *pos_ == '\n') ++pos_;
  }
  return line;
}

long qIMemFile::getCurrentPosition() { return static_cast<long>(pos_ - start_); }

bool qIMemFile::seek(long distance, qFile::qSeekPos origin) {
  long base = origin == qFile::seekStart ? 0
              : origin == qFile::seekCurrent ? getCurrentPosition() : static_cast<long>(getLength());
  long target = base + distance;
  if (distance > 0 ? target < base : target > base) return false;  // overflowed
  // The end itself is a valid position, where reads return 0. With 10 bytes, -4 from the end gives
  // 6 and +1 is refused, leaving the position as it was.
  if (target < 0 || target > static_cast<long>(getLength())) return false;
  pos_ = start_ + target;
  return true;
}

qDir const* qIMemFile::getBasePath() const { return fileLayer::prefsDirIfSet(); }

// Hands over the whole block, wherever reading has got to, and leaves an empty stream that no
// longer frees it. A borrowed block is not the stream's to give, so the caller gets null and 0.
void qIMemFile::getData(unsigned char*& data, long& length) {
  if (!owns_) {
    data = nullptr;
    length = 0;
    return;
  }
  data = const_cast<unsigned char*>(start_);
  length = static_cast<long>(getLength());
  start_ = pos_ = end_ = nullptr;
  owns_ = false;
}

// ---- qOMemFile ----

qOMemFile::qOMemFile() { setInternalType(itOMemFile); }

qOMemFile::~qOMemFile() { qMemory::freeA(block_); }

bool qOMemFile::reserve(std::size_t needed) {
  if (needed <= capacity_) return true;
  // Leaves room for the rounding below and keeps lengths within a long, the type getData reports
  // them in.
  if (needed > static_cast<std::size_t>(std::numeric_limits<long>::max()) - kGrowStep) {
    failed_ = true;
    return false;
  }
  // Rounds up to a full step: 5000 becomes 8192. On failure the old block and its contents stay
  // usable.
  std::size_t capacity = (needed + kGrowStep - 1) / kGrowStep * kGrowStep;
  auto* block = static_cast<unsigned char*>(qMemory::mallocA(capacity));
  if (!block) {
    failed_ = true;
    return false;
  }
  // The whole old capacity is copied, not just the written part, because the zeros beyond it must
  // survive as well.
  if (block_) std::memcpy(block, block_, capacity_);
  // Bytes skipped by a seek read as zeros, so output never depends on old memory.
  std::memset(block + capacity_, 0, capacity - capacity_);
  qMemory::freeA(block_);
  block_ = block;
  capacity_ = capacity;
  return true;
}

int qOMemFile::writeBytes(void const* data, int count) {
  // Writes all or nothing. pos_ is unchanged when reserve fails.
  if (count <= 0 || !reserve(pos_ + count)) return 0;
  std::memcpy(block_ + pos_, data, count);
  pos_ += count;
  // written_ is the furthest byte written, so going back to overwrite something does not shorten
  // the output.
  written_ = std::max(written_, pos_);
  return count;
}

int qOMemFile::writeWords(uint16_t const* data, int count) {
  // The product is taken in size_t, since twice a large int count could overflow an int.
  if (count <= 0 || !reserve(pos_ + std::size_t{2} * count)) return 0;
  byteOrder::wordsToLE(data, block_ + pos_, count);
  pos_ += std::size_t{2} * count;
  written_ = std::max(written_, pos_);
  return count;
}

int qOMemFile::writeLongs(uint32_t const* data, int count) {
  if (count <= 0 || !reserve(pos_ + std::size_t{4} * count)) return 0;
  byteOrder::longsToLE(data, block_ + pos_, count);
  pos_ += std::size_t{4} * count;
  written_ = std::max(written_, pos_);
  return count;
}

bool qOMemFile::writeLine(char const* text) {
  char const* eol = fileLayer::lineEnd();
  int length = static_cast<int>(std::strlen(text));
  int eolLength = static_cast<int>(std::strlen(eol));
  return writeBytes(text, length) == length && writeBytes(eol, eolLength) == eolLength;
}

bool qOMemFile::seek(long distance, qFile::qSeekPos origin) {
  long base = origin == qFile::seekCurrent ? static_cast<long>(pos_)
              : origin == qFile::seekEnd   ? static_cast<long>(written_)
                                           : 0;
  // The base is not negative, so only a positive distance can overflow; it is tested before the
  // addition because signed overflow is undefined.
  if (distance > 0 ? base > std::numeric_limits<long>::max() - distance : false) return false;
  long target = base + distance;
  // A seek past the end grows the block but not the reported length, which follows with the next
  // write.
  if (target < 0 || !reserve(static_cast<std::size_t>(target))) return false;
  pos_ = static_cast<std::size_t>(target);
  return true;
}

// Asking clears the flag, so each failure is reported once.
bool qOMemFile::hadError() {
  bool had = failed_;
  failed_ = false;
  return had;
}

qDir const* qOMemFile::getBasePath() const { return fileLayer::prefsDirIfSet(); }

// The caller takes over the block and must release it with qMemory::freeA, the partner of mallocA.
// The stream starts again from empty.
void qOMemFile::getData(unsigned char*& data, long& length) {
  data = block_;
  length = static_cast<long>(written_);
  block_ = nullptr;
  pos_ = written_ = capacity_ = 0;
}

}  // namespace qSh
