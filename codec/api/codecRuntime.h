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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first four bytes of every message.
inline constexpr unsigned char kCodecMagic[4] = {'t', 'K', 'v', 'R'};

// Largest single request the decode arena serves.
inline constexpr uint64_t kArenaRequestLimit = 0x500000;
// The writer's first block; it grows by at least as much each time.
inline constexpr std::size_t kWriterFirstBlock = 1024;

// The output buffer of an encode. `failed` records that a byte could not be
// stored (no memory, or a value the wire cannot carry); the encode then
// returns nothing rather than an incomplete message.
//
// The bytes go to `storage`: the owned block, or a buffer the caller lends
// (on its stack) so that a small message is written without an allocation;
// the first write that does not fit moves them into an owned block.
struct CodecWriter {
  unsigned char* owned = nullptr;
  const unsigned char* borrowed = nullptr;
  unsigned char* storage = nullptr;
  std::size_t size = 0;      // capacity of the storage
  std::size_t position = 0;  // bytes written so far
  bool failed = false;

  CodecWriter() = default;
  CodecWriter(unsigned char* scratch, std::size_t capacity) : storage(scratch), size(capacity) {}
  CodecWriter(const CodecWriter&) = delete;
  CodecWriter& operator=(const CodecWriter&) = delete;
  ~CodecWriter() {
    if (owned) codecFreeBlock(&owned);
  }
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
  ~DecodeArena() {
    if (base) codecFreeBlock(&base);
  }
};

// ---- writing ---------------------------------------------------------------

// Makes room for `count` more bytes; false (and `failed` set) when it cannot.
bool writerReserve(CodecWriter& w, std::size_t count);

inline bool codecWriteBytes(CodecWriter& w, const void* bytes, std::size_t count) {
  w.borrowed = nullptr;
  if (count == 0) return true;
  if (w.size - w.position < count && !writerReserve(w, count)) return false;
  std::memcpy(w.storage + w.position, bytes, count);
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
  unsigned char* at = w.storage + w.position;
  w.position += count;
  return at;
}

// ---- byte order ------------------------------------------------------------
//
// Runs of fixed-width fields are read and written with one load or store per
// field and a byte swap, rather than a byte at a time.

template <class T>
inline T toBigEndian(T value) {
  using U = std::make_unsigned_t<T>;
  auto bits = static_cast<U>(value);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(U) == 2) bits = __builtin_bswap16(bits);
    if constexpr (sizeof(U) == 4) bits = __builtin_bswap32(bits);
    if constexpr (sizeof(U) == 8) bits = __builtin_bswap64(bits);
  }
  return static_cast<T>(bits);
}

// The field of type T whose wire bytes start at `at` (a bool is any non-zero
// byte).
template <class T>
inline T loadWire(const unsigned char* at) {
  if constexpr (std::is_same_v<T, bool>) {
    return at[0] != 0;
  } else {
    T value;
    std::memcpy(&value, at, sizeof value);
    return toBigEndian(value);
  }
}

// Stores the wire bytes of a field of type T at `at` (a bool as 0 or 1).
template <class T>
inline void storeWire(unsigned char* at, T value) {
  if constexpr (std::is_same_v<T, bool>) {
    at[0] = value ? 1 : 0;
  } else {
    value = toBigEndian(value);
    std::memcpy(at, &value, sizeof value);
  }
}

// Stores `value` as `Width` big-endian bytes; returns the address after them.
template <int Width>
inline unsigned char* putBigEndian(unsigned char* at, uint64_t value) {
  if constexpr (Width == 1) storeWire<uint8_t>(at, static_cast<uint8_t>(value));
  if constexpr (Width == 2) storeWire<uint16_t>(at, static_cast<uint16_t>(value));
  if constexpr (Width == 4) storeWire<uint32_t>(at, static_cast<uint32_t>(value));
  if constexpr (Width == 8) storeWire<uint64_t>(at, value);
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
// codecRead* functions are the same operations on a CodecReader. Bytes past
// the end read as zeros, so a message cut short decodes with zeros, empty
// strings and empty arrays in place of what is missing. An array whose
// count claims elements past the end holds only those the bytes reach, and
// a string only the characters that arrived: a few bytes never cost the
// decoder more than the bytes themselves.

// Points the reader at the string's bytes, from the start. False for null.
bool readerAttach(CodecReader& r, const std::string* bytes);

inline const unsigned char* readerData(const CodecReader& r) {
  return r.borrowed ? r.borrowed : r.owned;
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

// The slow step of takeRun, out of line so that the step of a whole message
// stays small enough to inline.
const unsigned char* takeShortRun(const unsigned char* data, std::size_t size,
                                  std::size_t& position, std::size_t count, unsigned char* pad);

// The next `count` bytes: in place when the message holds them all,
// otherwise copied into `pad` with zeros after the last byte. The position
// moves past them, or to the end.
inline const unsigned char* takeRun(const unsigned char* data, std::size_t size,
                                    std::size_t& position, std::size_t count,
                                    unsigned char* pad) {
  if (size - position >= count) {
    const unsigned char* at = data + position;
    position += count;
    return at;
  }
  return takeShortRun(data, size, position, count, pad);
}

// The next field of type T.
template <class T>
inline T takeField(const unsigned char* data, std::size_t size, std::size_t& position) {
  unsigned char pad[sizeof(T)];
  return loadWire<T>(takeRun(data, size, position, sizeof(T), pad));
}

inline uint8_t codecReadByte(CodecReader& r) {
  return takeField<uint8_t>(readerData(r), r.size, r.position);
}
inline void codecReadBytes(CodecReader& r, void* to, std::size_t count) {
  takeBytes(readerData(r), r.size, r.position, to, count);
}
inline bool codecReadBool(CodecReader& r) { return takeField<bool>(readerData(r), r.size, r.position); }
inline uint8_t codecReadU8(CodecReader& r) { return codecReadByte(r); }
inline uint16_t codecReadU16(CodecReader& r) {
  return takeField<uint16_t>(readerData(r), r.size, r.position);
}
inline int16_t codecReadI16(CodecReader& r) {
  return takeField<int16_t>(readerData(r), r.size, r.position);
}
inline uint32_t codecReadU32(CodecReader& r) {
  return takeField<uint32_t>(readerData(r), r.size, r.position);
}
inline int32_t codecReadI32(CodecReader& r) {
  return takeField<int32_t>(readerData(r), r.size, r.position);
}
inline uint64_t codecReadU64(CodecReader& r) {
  return takeField<uint64_t>(readerData(r), r.size, r.position);
}

// ---- the decode arena ----------------------------------------------------

// What arenaAlloc does when the request is not simply the next slice of the
// block: the first block, the limit, a regrowth.
unsigned char* arenaAllocSlow(DecodeArena& a, uint64_t size, std::size_t align,
                              std::size_t startCapacity);

// `size` fresh bytes of the arena's block at an offset aligned to `align` (a
// power of two). The start capacity is used by the first request of an empty
// arena only. Throws tag_codecFailure for a request above kArenaRequestLimit
// (a negative count, taken as unsigned, is one) or when no memory is left;
// throws tag_codecError after regrowing the block when the request does not
// fit.
inline unsigned char* arenaAlloc(DecodeArena& a, uint64_t size, std::size_t align,
                                 std::size_t startCapacity) {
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

// The position `count` bytes further on, or the end.
inline std::size_t skipWire(std::size_t size, std::size_t position, uint64_t count) {
  return size - position > count ? position + static_cast<std::size_t>(count) : size;
}

// The characters of a string whose length field says `length`: no more
// than the bytes left hold. A string cut off by the message's end reads as
// the characters that arrived, which is all a NUL-terminated copy shows of
// the zeros that would follow them.
inline std::size_t stringInReach(std::size_t length, std::size_t size, std::size_t position) {
  return length < size - position ? length : size - position;
}

// The characters of the next string that the bytes reach (stringInReach);
// the position moves past its length field. With fewer than two bytes left
// no character is in reach, whatever the length says.
inline std::size_t takeStringLength(const unsigned char* data, std::size_t size, std::size_t& position) {
  if (size - position < 2) {
    position = size;
    return 0;
  }
  const std::size_t length = loadWire<uint16_t>(data + position);
  position += 2;
  return stringInReach(length, size, position);
}

// Takes a NUL-terminated copy of the next string from the arena. The copy
// always ends with a NUL, whatever the sender put in the last byte.
inline const char* takeString(const unsigned char* data, std::size_t size, std::size_t& position,
                              DecodeArena& a) {
  const std::size_t length = takeStringLength(data, size, position);
  unsigned char* copy = arenaAlloc(a, length + 1, 1, 0);
  if (length) std::memcpy(copy, data + position, length);
  copy[length] = 0;
  position = skipWire(size, position, length + 1);
  return reinterpret_cast<const char*>(copy);
}

inline const char* codecReadString(CodecReader& r, DecodeArena& a) {
  return takeString(readerData(r), r.size, r.position, a);
}

// What a decode of zeros takes from the arena once the bytes have run out:
// a one-byte empty string or an empty array, each at the next offset, as
// arenaAlloc would hand them out. It works on a copy of the arena's counter,
// which stays in a register over a long run of elements; finish() writes it
// back. Running out of room fails the decode (the sizing pass makes room).
class ZeroFill {
 public:
  explicit ZeroFill(const DecodeArena& a) : base(a.base), used(a.used), capacity(a.capacity) {}

  const char* emptyString() {
    if (used >= capacity) throw tag_codecFailure{};
    base[used] = 0;
    return reinterpret_cast<const char*>(base + used++);
  }

  unsigned char* emptyArray(std::size_t align) {
    used = (used + align - 1) & ~(align - 1);
    if (used > capacity) throw tag_codecFailure{};
    return base + used;
  }

  void finish(DecodeArena& a) const { a.used = used; }

 private:
  unsigned char* base;
  std::size_t used;
  std::size_t capacity;
};

// The arena request of an array: count is the signed value of the count
// field, so a negative count becomes a request above the limit.
inline uint64_t arrayRequest(int64_t count, std::size_t elementSize) {
  return static_cast<uint64_t>(count * static_cast<int64_t>(elementSize));
}

// Whether the arena refuses the array of a count field: one whose elements
// would take more than a single request may (a negative count is one).
inline bool arrayRefused(int64_t count, std::size_t elementSize) {
  return arrayRequest(count, elementSize) > kArenaRequestLimit;
}

// The elements of an array, each at least `leastWire` bytes on the wire,
// that the bytes left can reach: a count of elements the arena serves that
// claims more is cut to them (the last one read as far as the bytes go), so
// that decoding costs in proportion to the bytes received.
inline int64_t countReached(int64_t count, std::size_t size, std::size_t position, std::size_t leastWire) {
  const uint64_t reach = (size - position + leastWire - 1) / leastWire;
  return static_cast<uint64_t>(count) > reach ? static_cast<int64_t>(reach) : count;
}

// The decoder's count of an array: countReached, stored in the record in
// place of the count field. The sizing pass refuses a message with a count
// the arena would refuse before its decode starts; a decode run without that
// pass fails here, however few bytes follow the count.
inline int64_t countInReach(int64_t count, std::size_t elementSize, std::size_t size, std::size_t position,
                            std::size_t leastWire) {
  if (arrayRefused(count, elementSize)) throw tag_codecFailure{};
  return countReached(count, size, position, leastWire);
}

// An array of `count` elements from the arena.
inline unsigned char* arenaAllocArray(DecodeArena& a, int64_t count, std::size_t elementSize,
                                      std::size_t align) {
  return arenaAlloc(a, arrayRequest(count, elementSize), align, 0);
}

// Reads `count` elements of `Wire` bytes each with `Read` (from the wire
// bytes to the element's address), `stride` bytes apart. The elements that
// the bytes do not reach are zero-filled in one go.
template <std::size_t Wire, void (*Read)(const unsigned char*, unsigned char*)>
inline void takeElements(const unsigned char* data, std::size_t size, std::size_t& position,
                         unsigned char* to, std::size_t count, std::size_t stride) {
  std::size_t whole = (size - position) / Wire;
  if (whole > count) whole = count;
  for (std::size_t i = 0; i < whole; ++i) Read(data + position + i * Wire, to + i * stride);
  position += whole * Wire;
  if (whole == count) return;
  std::memset(to + whole * stride, 0, (count - whole) * stride);
  if (position < size) {
    unsigned char pad[Wire];
    takeBytes(data, size, position, pad, Wire);
    Read(pad, to + whole * stride);
  }
}

// ---- sizing a decode ------------------------------------------------------
//
// Before decoding, a generated sizing pass walks the bytes and adds up the
// arena requests the decode will make, with the same alignment and limit, so
// that the block is allocated once at exactly the size it needs.

// A message whose arrays the arena would refuse is refused by the sizing
// pass itself, with a flag rather than an exception: a hostile peer can send
// such a message in a loop, and unwinding costs a hundred times the walk.
struct DecodeSizer {
  uint64_t used = 0;
  bool refused = false;
};

// Counts one request. Every request the sizing pass makes is within the
// limit: strings are at most 65,536 bytes, and sizeCount refuses the arrays
// that are not.
inline void sizerTake(DecodeSizer& s, uint64_t size, std::size_t align) {
  s.used = ((s.used + align - 1) & ~static_cast<uint64_t>(align - 1)) + size;
}

// The sizing step of countInReach: a count the arena would refuse marks the
// message refused and counts no element.
inline int64_t sizeCount(DecodeSizer& s, int64_t count, std::size_t elementSize, std::size_t size,
                         std::size_t position, std::size_t leastWire) {
  if (arrayRefused(count, elementSize)) {
    s.refused = true;
    return 0;
  }
  return countReached(count, size, position, leastWire);
}

// The sizing step of takeString.
inline std::size_t sizeString(const unsigned char* data, std::size_t size, std::size_t position,
                              DecodeSizer& s) {
  const std::size_t length = takeStringLength(data, size, position);
  sizerTake(s, length + 1, 1);
  return skipWire(size, position, length + 1);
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

// Swaps the bytes of every 16- or 32-bit lane of a 16-byte block.
#if defined(__SSE2__)
template <std::size_t Width>
inline __m128i swapLanes(__m128i v) {
  if constexpr (Width == 4) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
  }
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// Whether a fixed array of T is swapped 16 bytes at a time.
template <class T>
inline constexpr bool kSwapsInBlocks =
#if defined(__SSE2__)
    std::endian::native == std::endian::little && std::is_integral_v<T> &&
    !std::is_same_v<T, bool> && (sizeof(T) == 2 || sizeof(T) == 4);
#else
    false;
#endif

// A fixed array of N values of type T, from its wire bytes and to them:
// 16 bytes at a time, then 8 when that many remain, then one value at a
// time. The block steps store the array with the wide stores that later
// wide loads of it expect (narrow stores read back by a wide load stall the
// processor). How many values each step takes is known from N alone.
template <class T, std::size_t N>
struct wireArraySteps {
  static constexpr std::size_t kPerBlock = 16 / sizeof(T);
  static constexpr std::size_t kInBlocks = kSwapsInBlocks<T> ? N / kPerBlock * kPerBlock : 0;
  static constexpr std::size_t kInHalfBlock = kSwapsInBlocks<T> && (N - kInBlocks) * sizeof(T) >= 8 ? 8 / sizeof(T) : 0;
  static constexpr std::size_t kSingly = kInBlocks + kInHalfBlock;
};

template <class T, std::size_t N>
inline void readWireArray(const unsigned char* wire, unsigned char* to) {
  using steps = wireArraySteps<T, N>;
#if defined(__SSE2__)
  for (std::size_t i = 0; i < steps::kInBlocks; i += steps::kPerBlock) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wire + i * sizeof(T)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * sizeof(T)), swapLanes<sizeof(T)>(v));
  }
  if constexpr (steps::kInHalfBlock > 0) {
    constexpr std::size_t at = steps::kInBlocks * sizeof(T);
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wire + at));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + at), swapLanes<sizeof(T)>(v));
  }
#endif
  for (std::size_t i = steps::kSingly; i < N; ++i)
    codecStore<T>(to + i * sizeof(T), loadWire<T>(wire + i * sizeof(T)));
}

template <class T, std::size_t N>
inline void writeWireArray(unsigned char* wire, const unsigned char* from) {
  using steps = wireArraySteps<T, N>;
#if defined(__SSE2__)
  for (std::size_t i = 0; i < steps::kInBlocks; i += steps::kPerBlock) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * sizeof(T)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wire + i * sizeof(T)), swapLanes<sizeof(T)>(v));
  }
#endif
  for (std::size_t i = steps::kInBlocks; i < N; ++i)
    storeWire<T>(wire + i * sizeof(T), codecLoad<T>(from + i * sizeof(T)));
}

// One element of an array of fixed-width values, from its wire bytes and to
// them.
template <class T>
inline void readElement(const unsigned char* wire, unsigned char* to) {
  codecStore<T>(to, loadWire<T>(wire));
}

template <class T>
inline void writeElement(unsigned char* wire, const unsigned char* from) {
  storeWire<T>(wire, codecLoad<T>(from));
}
