#include "qUtil.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qError.h"
#include "qMemory.h"

namespace qSh {

namespace {

constexpr char const* kSource = "source\\qUtil";
constexpr uint32_t kRingSize = 4096;        // N
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kMaxMatch = 18;          // F
constexpr uint32_t kBreakEven = 2;          // longer matches are worth a reference
constexpr uint32_t kStart = kRingSize - kMaxMatch;  // 4078, first write position
constexpr uint32_t kGroupBytes = 1 + 8 * 2;         // flag byte and eight references
constexpr uint32_t kGroupMaxOut = 8 * kMaxMatch;

[[noreturn]] void hitEof(unsigned long line) {
  throw qShellError("Hit EOF on decompression", 0, kSource, line, false);
}

[[noreturn]] void overrun() {
  throw qShellError("LZSS data longer than its unpacked size", 0, kSource, __LINE__, false);
}

// Copies one reference into the output. The ring is not kept: ring position
// (kStart + i) & mask holds output byte i, so a reference reads the output
// itself, and ring bytes older than the output are the initial spaces.
inline void copyReference(uint8_t* dst, uint32_t out, uint32_t position, uint32_t length) {
  uint32_t distance = (kStart + out - position) & kRingMask;
  if (distance == 0) distance = kRingSize;  // the byte about to be overwritten
  if (distance <= out && distance >= length) {
    std::memcpy(dst + out, dst + out - distance, length);
    return;
  }
  int64_t from = int64_t(out) - distance;
  for (uint32_t k = 0; k < length; ++k, ++from)
    dst[out + k] = from < 0 ? ' ' : dst[from];  // overlapping copies repeat the new bytes
}

}  // namespace

uint64_t lzssMaxDecodedSize(uint32_t srcLength) { return uint64_t(srcLength) * (kMaxMatch / 2); }

void lzssDecode(uint8_t const* src, uint32_t srcLength, uint8_t* dst, uint32_t dstLength) {
  uint32_t in = 0;
  uint32_t out = 0;
  while (in < srcLength) {
    uint32_t flags = src[in++];
    // Fast path: the whole group fits in both buffers, so no item needs a check.
    if (srcLength - in >= kGroupBytes - 1 && dstLength - out >= kGroupMaxOut + kMaxMatch) {
      for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
          dst[out++] = src[in++];
          continue;
        }
        uint32_t a = src[in], b = src[in + 1];
        in += 2;
        uint32_t position = a | ((b & 0xF0) << 4);
        uint32_t length = (b & 0x0F) + kBreakEven + 1;
        uint32_t distance = (kStart + out - position) & kRingMask;
        if (distance >= kMaxMatch && distance <= out)
          std::memcpy(dst + out, dst + out - distance, kMaxMatch);  // surplus is overwritten later
        else
          copyReference(dst, out, position, length);
        out += length;
      }
      continue;
    }
    // The first item of a group must follow its flag byte; after it, the
    // stream may end with unused flag bits.
    for (int item = 0; item < 8 && (item == 0 || in < srcLength); ++item, flags >>= 1) {
      if (flags & 1) {
        if (in == srcLength) hitEof(91);
        if (out == dstLength) overrun();
        dst[out++] = src[in++];
        continue;
      }
      if (srcLength - in < 2) hitEof(101);
      uint32_t a = src[in], b = src[in + 1];
      in += 2;
      uint32_t length = (b & 0x0F) + kBreakEven + 1;
      if (length > dstLength - out) overrun();
      copyReference(dst, out, a | ((b & 0xF0) << 4), length);
      out += length;
    }
  }
  // A stream that stops before the item is complete.
  if (out < dstLength) hitEof(91);
}

namespace {

constexpr uint16_t kNone = kRingSize;
// How far back a key is looked for before walking the tree: a run of one
// pixel of up to four bytes repeats its key that many bytes on.
constexpr uint32_t kRecentKeys = 4;

// The length of the common start of two 18-byte keys whose first `from`
// bytes are known to agree, eight bytes at a time: the first differing
// byte is the lowest set byte of the two words' difference on a
// little-endian machine.
inline uint32_t commonLength(uint8_t const* a, uint8_t const* b, uint32_t from) {
  static_assert(std::endian::native == std::endian::little);
  while (from < kMaxMatch) {
    uint32_t at = std::min(from, kMaxMatch - 8);  // the bytes before `from` agree
    uint64_t wordA, wordB;
    std::memcpy(&wordA, a + at, 8);
    std::memcpy(&wordB, b + at, 8);
    if (uint64_t difference = wordA ^ wordB) return at + uint32_t(std::countr_zero(difference)) / 8;
    from = at + 8;
  }
  return kMaxMatch;
}

// The binary-tree match finder: one tree per first byte of an 18-byte key;
// node numbers are ring positions.
class Encoder {
 public:
  bool allocate() {
    text_ = static_cast<uint8_t*>(qMemory::malloc(kRingSize + kMaxMatch - 1));
    left_ = static_cast<uint16_t*>(qMemory::malloc((kRingSize + 1) * sizeof(uint16_t)));
    right_ = static_cast<uint16_t*>(qMemory::malloc((kRingSize + 257) * sizeof(uint16_t)));
    parent_ = static_cast<uint16_t*>(qMemory::malloc((kRingSize + 1) * sizeof(uint16_t)));
    return text_ && left_ && right_ && parent_;
  }
  ~Encoder() {
    qMemory::free(text_);
    qMemory::free(left_);
    qMemory::free(right_);
    qMemory::free(parent_);
  }

  uint32_t run(uint8_t const* data, uint32_t length, lzssSink sink, void* context);

 private:
  void insert(uint32_t r);
  void replace(uint32_t p, uint32_t r);
  void remove(uint32_t p);

  uint8_t* text_ = nullptr;
  uint16_t* left_ = nullptr;
  uint16_t* right_ = nullptr;
  uint16_t* parent_ = nullptr;
  uint32_t matchPosition_ = 0;
  uint32_t matchLength_ = 0;
};

void Encoder::insert(uint32_t r) {
  uint8_t const* key = text_ + r;
  // In the flat areas of a picture the key was met a pixel or two back. A
  // key in the tree is unique, so the walk would end at that node, the full
  // match, with r in its place: that is done without the walk.
  for (uint32_t back = 1; back <= kRecentKeys; ++back) {
    uint32_t p = (r - back) & kRingMask;
    if (parent_[p] != kNone && commonLength(key, text_ + p, 0) == kMaxMatch) {
      matchPosition_ = p;
      matchLength_ = kMaxMatch;
      replace(p, r);
      return;
    }
  }
  uint32_t p = kRingSize + 1 + key[0];
  int cmp = 1;
  right_[r] = left_[r] = kNone;
  matchLength_ = 0;
  // Every node below the walk's last turns lies between the node it last
  // went right from and the one it last went left from, so it shares with
  // the key at least the shorter of their common lengths: comparing starts
  // there and finds the same common length as comparing from byte 1.
  uint32_t belowCommon = 1, aboveCommon = 1;
  for (;;) {
    uint16_t* child = cmp >= 0 ? &right_[p] : &left_[p];
    if (*child == kNone) {
      *child = uint16_t(r);
      parent_[r] = uint16_t(p);
      return;
    }
    p = *child;
    uint32_t i = commonLength(key, text_ + p, std::min(belowCommon, aboveCommon));
    cmp = i < kMaxMatch ? int(key[i]) - int(text_[p + i]) : 0;
    (cmp >= 0 ? belowCommon : aboveCommon) = i;
    if (i > matchLength_) {
      matchPosition_ = p;
      matchLength_ = i;
      if (i >= kMaxMatch) break;
    }
  }
  replace(p, r);
}

// A full match: the newer position r takes p's place in the tree.
void Encoder::replace(uint32_t p, uint32_t r) {
  parent_[r] = parent_[p];
  left_[r] = left_[p];
  right_[r] = right_[p];
  parent_[left_[p]] = uint16_t(r);
  parent_[right_[p]] = uint16_t(r);
  if (right_[parent_[p]] == p)
    right_[parent_[p]] = uint16_t(r);
  else
    left_[parent_[p]] = uint16_t(r);
  parent_[p] = kNone;
}

void Encoder::remove(uint32_t p) {
  if (parent_[p] == kNone) return;
  uint32_t q;
  if (right_[p] == kNone) {
    q = left_[p];
  } else if (left_[p] == kNone) {
    q = right_[p];
  } else {
    q = left_[p];
    if (right_[q] != kNone) {
      do q = right_[q]; while (right_[q] != kNone);
      right_[parent_[q]] = left_[q];
      parent_[left_[q]] = parent_[q];
      left_[q] = left_[p];
      parent_[left_[p]] = uint16_t(q);
    }
    right_[q] = right_[p];
    parent_[right_[p]] = uint16_t(q);
  }
  parent_[q] = parent_[p];
  if (right_[parent_[p]] == p)
    right_[parent_[p]] = uint16_t(q);
  else
    left_[parent_[p]] = uint16_t(q);
  parent_[p] = kNone;
}

uint32_t Encoder::run(uint8_t const* data, uint32_t length, lzssSink sink, void* context) {
  for (uint32_t i = kRingSize + 1; i <= kRingSize + 256; ++i) right_[i] = kNone;
  for (uint32_t i = 0; i < kRingSize; ++i) parent_[i] = kNone;
  // Cleared so that the comparisons near the end of short inputs, which
  // reach positions no input byte filled, give the same output every run.
  std::memset(text_, 0, kRingSize + kMaxMatch - 1);
  std::memset(text_, ' ', kStart);

  uint32_t s = 0, r = kStart, next = 0;
  uint32_t len = 0;
  for (; len < kMaxMatch && next < length; ++len) text_[r + len] = data[next++];
  if (len == 0) return 0;
  for (uint32_t i = 1; i <= kMaxMatch; ++i) insert(r - i);
  insert(r);

  uint8_t group[kGroupBytes];
  uint32_t groupSize = 1;
  uint8_t mask = 1;
  uint32_t total = 0;
  group[0] = 0;
  do {
    if (matchLength_ > len) matchLength_ = len;
    if (matchLength_ <= kBreakEven) {
      matchLength_ = 1;
      group[0] |= mask;
      group[groupSize++] = text_[r];
    } else {
      group[groupSize++] = uint8_t(matchPosition_);
      group[groupSize++] = uint8_t(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (kBreakEven + 1)));
    }
    mask = uint8_t(mask << 1);
    if (mask == 0) {
      sink(context, group, groupSize);
      total += groupSize;
      group[0] = 0;
      groupSize = 1;
      mask = 1;
    }
    uint32_t coded = matchLength_;
    uint32_t i = 0;
    for (; i < coded && next < length; ++i) {
      remove(s);
      uint8_t c = data[next++];
      text_[s] = c;
      if (s < kMaxMatch - 1) text_[s + kRingSize] = c;  // keeps keys from wrapping
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      insert(r);
    }
    for (; i < coded; ++i) {
      remove(s);
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      if (--len) insert(r);
    }
  } while (len > 0);
  if (groupSize > 1) {
    sink(context, group, groupSize);
    total += groupSize;
  }
  return total;
}

}  // namespace

uint32_t lzssEncode(void const* data, uint32_t length, lzssSink sink, void* context) {
  if (length == 0) return 0;
  Encoder encoder;
  if (!encoder.allocate())
    throw qShellError("Out of memory for compression", 0, kSource, __LINE__, false);
  return encoder.run(static_cast<uint8_t const*>(data), length, sink, context);
}

}  // namespace qSh
