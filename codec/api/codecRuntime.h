#pragma once
// The runtime under every generated encoder and decoder.
//
// Byte form of a message: the magic "tKvR", the id as u32, then the record's
// fields in declaration order, every integer big-endian; a string is its u16
// length, its characters and a NUL; a variable array is its elements alone
// (its count is an earlier field of the record).
//
// A decoded message is one block of qSh::qMemory, freed with one
// qSh::qMemory::freeA call: the record at its start, then every string and
// array in the order the decoder meets them. Unlike the packed layout of the
// 32-bit programs, every record and array inside the block is aligned for its
// type, so that pointers and 64-bit fields are never misaligned.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The codec's two exceptions; neither leaves MessageFactory.
// The arena has been regrown: decode the message again from its first field.
struct tag_codecError {
  int32_t code = 1;
};
// The message cannot be decoded.
struct tag_codecFailure {
  int32_t code = 2;
};

// The codec's allocation wrappers over qSh::qMemory::mallocA and freeA; the
// game server uses them for the arrays of the records it sends, too.
void* codecAlloc(std::size_t size);
void codecFree(const void* block);
// Frees *block when it is not null and clears it.
void codecFreeBlock(unsigned char** block);

// An encoded message: a std::string whose object lives in a qSh::qMemory
// block, so that any module can free it with codecFreeString.
std::string* codecNewString(const void* bytes, std::size_t size);
void codecFreeString(std::string* bytes);

// Largest single request the decode arena serves.
inline constexpr uint64_t kArenaRequestLimit = 0x500000;
// The writer's first block; it grows by at least as much each time.
inline constexpr std::size_t kWriterFirstBlock = 1024;

// The output buffer of an encode. `failed` records that a byte could not be
// stored (no memory, or a value the wire cannot carry); the encode then
// returns nothing rather than an incomplete message.
struct CodecWriter {
  unsigned char* owned = nullptr;
  const unsigned char* borrowed = nullptr;
  std::size_t size = 0;      // capacity of the owned block
  std::size_t position = 0;  // bytes written so far
  bool failed = false;

  CodecWriter() = default;
  CodecWriter(const CodecWriter&) = delete;
  CodecWriter& operator=(const CodecWriter&) = delete;
  ~CodecWriter() { codecFreeBlock(&owned); }
};

// The input cursor of a decode. Reading past the end gives zeros.
struct CodecReader {
  unsigned char* owned = nullptr;
  const unsigned char* borrowed = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;

  CodecReader() = default;
  CodecReader(const CodecReader&) = delete;
  CodecReader& operator=(const CodecReader&) = delete;
  ~CodecReader() { codecFreeBlock(&owned); }
};

// The block a message is decoded into.
struct DecodeArena {
  unsigned char* base = nullptr;
  std::size_t used = 0;
  std::size_t capacity = 0;

  DecodeArena() = default;
  DecodeArena(const DecodeArena&) = delete;
  DecodeArena& operator=(const DecodeArena&) = delete;
  ~DecodeArena() { codecFreeBlock(&base); }
};

// ---- writing ---------------------------------------------------------------

// Makes room for `count` more bytes; false (and `failed` set) when it cannot.
bool writerReserve(CodecWriter& w, std::size_t count);

inline bool codecWriteBytes(CodecWriter& w, const void* bytes, std::size_t count) {
  w.borrowed = nullptr;
  if (count == 0) return true;
  if (w.size - w.position < count && !writerReserve(w, count)) return false;
  std::memcpy(w.owned + w.position, bytes, count);
  w.position += count;
  return true;
}

inline bool codecWriteByte(CodecWriter& w, uint8_t value) {
  return codecWriteBytes(w, &value, 1);
}
inline bool codecWriteU8(CodecWriter& w, uint8_t value) { return codecWriteByte(w, value); }
inline bool codecWriteRawByte(CodecWriter& w, uint8_t value) { return codecWriteByte(w, value); }
inline bool codecWriteBool(CodecWriter& w, bool value) { return codecWriteByte(w, value ? 1 : 0); }

inline bool codecWriteU16(CodecWriter& w, uint16_t value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value)};
  return codecWriteBytes(w, bytes, 2);
}

inline bool codecWriteU32(CodecWriter& w, uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  return codecWriteBytes(w, bytes, 4);
}
inline bool codecWriteI32(CodecWriter& w, int32_t value) {
  return codecWriteU32(w, static_cast<uint32_t>(value));
}

inline bool codecWriteU64(CodecWriter& w, uint64_t value) {
  return codecWriteU32(w, static_cast<uint32_t>(value >> 32)) &&
         codecWriteU32(w, static_cast<uint32_t>(value));
}

// Claims room for `count` more bytes: the address to store them at, or null
// (and `failed` set) when there is no memory.
inline unsigned char* writerClaim(CodecWriter& w, std::size_t count) {
  w.borrowed = nullptr;
  if (w.size - w.position < count && !writerReserve(w, count)) return nullptr;
  unsigned char* at = w.owned + w.position;
  w.position += count;
  return at;
}

// Stores `value` as `Width` big-endian bytes; returns the address after them.
template <int Width>
inline unsigned char* putBigEndian(unsigned char* at, uint64_t value) {
  for (int i = 0; i < Width; ++i) at[i] = static_cast<unsigned char>(value >> (8 * (Width - 1 - i)));
  return at + Width;
}

// The u16 length, the characters and a NUL. A null pointer is written as the
// empty string; a string too long for the u16 length (which must also count
// the NUL) fails the encode.
inline bool codecWriteString(CodecWriter& w, const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > 65534) {
    w.failed = true;
    return false;
  }
  unsigned char* at = writerClaim(w, length + 3);
  if (!at) return false;
  at = putBigEndian<2>(at, length);
  if (length) std::memcpy(at, text, length);
  at[length] = 0;
  return true;
}

// A new encoded message holding the written bytes (or the borrowed ones when
// nothing was written); null when there is nothing or no memory.
std::string* writerToString(const CodecWriter& w);

// ---- reading ---------------------------------------------------------------
//
// The generated decoders read through a cursor of three plain values (the
// bytes, their count and the position) that stays in registers; the
// codecRead* functions are the same operations on a CodecReader.

// Points the reader at the string's bytes, from the start. False for null.
bool readerAttach(CodecReader& r, const std::string* bytes);

inline const unsigned char* readerData(const CodecReader& r) {
  return r.borrowed ? r.borrowed : r.owned;
}

// The next `Width` bytes as a big-endian number; bytes past the end read as
// zeros and leave the position at the end.
template <int Width>
inline uint64_t takeBigEndian(const unsigned char* data, std::size_t size, std::size_t& position) {
  uint64_t value = 0;
  if (size - position >= Width) {
    for (int i = 0; i < Width; ++i) value = (value << 8) | data[position + i];
    position += Width;
    return value;
  }
  for (int i = 0; i < Width; ++i) value = (value << 8) | (position < size ? data[position++] : 0);
  return value;
}

// Copies the next `count` bytes; those past the end read as zeros.
inline void takeBytes(const unsigned char* data, std::size_t size, std::size_t& position, void* to,
                      std::size_t count) {
  std::size_t available = size - position;
  std::size_t taken = count < available ? count : available;
  if (taken) std::memcpy(to, data + position, taken);
  if (taken < count) std::memset(static_cast<unsigned char*>(to) + taken, 0, count - taken);
  position += taken;
}

inline bool takeBool(const unsigned char* d, std::size_t n, std::size_t& at) {
  return takeBigEndian<1>(d, n, at) != 0;
}
inline uint8_t takeU8(const unsigned char* d, std::size_t n, std::size_t& at) {
  return static_cast<uint8_t>(takeBigEndian<1>(d, n, at));
}
inline uint16_t takeU16(const unsigned char* d, std::size_t n, std::size_t& at) {
  return static_cast<uint16_t>(takeBigEndian<2>(d, n, at));
}
inline int16_t takeI16(const unsigned char* d, std::size_t n, std::size_t& at) {
  return static_cast<int16_t>(takeBigEndian<2>(d, n, at));
}
inline uint32_t takeU32(const unsigned char* d, std::size_t n, std::size_t& at) {
  return static_cast<uint32_t>(takeBigEndian<4>(d, n, at));
}
inline int32_t takeI32(const unsigned char* d, std::size_t n, std::size_t& at) {
  return static_cast<int32_t>(takeBigEndian<4>(d, n, at));
}
inline uint64_t takeU64(const unsigned char* d, std::size_t n, std::size_t& at) {
  return takeBigEndian<8>(d, n, at);
}

inline uint8_t codecReadByte(CodecReader& r) { return takeU8(readerData(r), r.size, r.position); }
inline void codecReadBytes(CodecReader& r, void* to, std::size_t count) {
  takeBytes(readerData(r), r.size, r.position, to, count);
}
inline bool codecReadBool(CodecReader& r) { return takeBool(readerData(r), r.size, r.position); }
inline uint8_t codecReadU8(CodecReader& r) { return codecReadByte(r); }
inline uint16_t codecReadU16(CodecReader& r) { return takeU16(readerData(r), r.size, r.position); }
inline int16_t codecReadI16(CodecReader& r) { return takeI16(readerData(r), r.size, r.position); }
inline uint32_t codecReadU32(CodecReader& r) { return takeU32(readerData(r), r.size, r.position); }
inline int32_t codecReadI32(CodecReader& r) { return takeI32(readerData(r), r.size, r.position); }
inline uint64_t codecReadU64(CodecReader& r) { return takeU64(readerData(r), r.size, r.position); }

// ---- the decode arena ----------------------------------------------------

// What arenaAlloc does when the request is not simply the next slice of the
// block: the first block, the limit, a regrowth.
unsigned char* arenaAllocSlow(DecodeArena& a, uint64_t size, std::size_t align,
                              uint32_t startCapacity);

// `size` fresh bytes of the arena's block at an offset aligned to `align` (a
// power of two). The start capacity is used by the first request of an empty
// arena only. Throws tag_codecFailure for a request above kArenaRequestLimit
// (a negative count, taken as unsigned, is one) or when no memory is left;
// throws tag_codecError after regrowing the block when the request does not
// fit.
inline unsigned char* arenaAlloc(DecodeArena& a, uint64_t size, std::size_t align,
                                 uint32_t startCapacity) {
  if (a.base && size <= kArenaRequestLimit) {
    const std::size_t start = (a.used + align - 1) & ~(align - 1);
    const std::size_t newUsed = start + static_cast<std::size_t>(size);
    if (newUsed <= a.capacity) {
      a.used = newUsed;
      return a.base + start;
    }
  }
  return arenaAllocSlow(a, size, align, startCapacity);
}

// The block, leaving the arena empty; null (arena unchanged) when the arena
// has no block or handed out nothing.
void* arenaDetach(DecodeArena& a);

// Takes a NUL-terminated copy of the next string from the arena. The copy
// always ends with a NUL, whatever the sender put in the last byte.
inline const char* takeString(const unsigned char* data, std::size_t size, std::size_t& position,
                              DecodeArena& a) {
  const std::size_t length = takeU16(data, size, position);
  unsigned char* copy = arenaAlloc(a, length + 1, 1, 0);
  takeBytes(data, size, position, copy, length + 1);
  copy[length] = 0;
  return reinterpret_cast<const char*>(copy);
}

inline const char* codecReadString(CodecReader& r, DecodeArena& a) {
  return takeString(readerData(r), r.size, r.position, a);
}

// An array of `count` elements from the arena; count is the signed value of
// the count field, so a negative count fails the decode.
inline unsigned char* arenaAllocArray(DecodeArena& a, int64_t count, std::size_t elementSize,
                                      std::size_t align) {
  return arenaAlloc(a, static_cast<uint64_t>(count * static_cast<int64_t>(elementSize)), align,
                    0);
}

// ---- field access for the generated code -----------------------------------

template <class T>
inline T codecLoad(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
inline void codecStore(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}
