#include "codecRuntime.h"

#include <algorithm>
#include <new>

#include "qMemory.h"

void* codecAlloc(std::size_t size) { return qSh::qMemory::mallocA(size); }

void codecFree(const void* block) { qSh::qMemory::freeA(const_cast<void*>(block)); }

void codecFreeBlock(unsigned char** block) {
  if (*block) {
    codecFree(*block);
    *block = nullptr;
  }
}

std::string* codecNewString(const void* bytes, std::size_t size) {
  void* memory = qSh::qMemory::malloc(sizeof(std::string));
  if (!memory) return nullptr;
  try {
    return new (memory) std::string(static_cast<const char*>(bytes), size);
  } catch (const std::bad_alloc&) {
    qSh::qMemory::free(memory);
    return nullptr;
  }
}

void codecFreeString(std::string* bytes) {
  if (!bytes) return;
  bytes->~basic_string();
  qSh::qMemory::free(bytes);
}

// The block grows by at least its own size, so that a long message is not
// copied over and over; the first growth (1024 to 2048) is the same as a
// fixed step of 1024 would give. Bytes written into a lent buffer move into
// the first owned block.
bool writerReserve(CodecWriter& w, std::size_t count) {
  if (w.failed) return false;
  if (!w.storage) {
    w.position = 0;
    w.size = 0;
  }
  std::size_t needed = w.position + count;
  if (w.storage && needed <= w.size) return true;
  std::size_t capacity = w.size + std::max(kWriterFirstBlock, w.size);
  if (capacity < needed) capacity = needed + (w.storage ? kWriterFirstBlock : 0);
  auto* grown = static_cast<unsigned char*>(codecAlloc(capacity));
  if (!grown) {
    w.failed = true;
    return false;
  }
  if (w.position) std::memcpy(grown, w.storage, w.position);
  codecFreeBlock(&w.owned);
  w.owned = grown;
  w.storage = grown;
  w.size = capacity;
  return true;
}

std::string* writerToString(const CodecWriter& w) {
  if (w.storage) return codecNewString(w.storage, w.position);
  if (w.borrowed) return codecNewString(w.borrowed, w.size);
  return nullptr;
}

namespace {

// What a run of fields reads once the bytes have run out: zeros, without
// clearing the run's pad each time.
constexpr unsigned char kZeroRun[128] = {};

}  // namespace

const unsigned char* takeShortRun(const unsigned char* data, std::size_t size,
                                  std::size_t& position, std::size_t count, unsigned char* pad) {
  if (position == size && count <= sizeof kZeroRun) return kZeroRun;
  takeBytes(data, size, position, pad, count);
  return pad;
}

bool readerAttach(CodecReader& r, const std::string* bytes) {
  codecFreeBlock(&r.owned);
  r.borrowed = bytes ? reinterpret_cast<const unsigned char*>(bytes->data()) : nullptr;
  r.size = bytes ? bytes->size() : 0;
  r.position = 0;
  return r.borrowed != nullptr;
}

namespace {

[[noreturn]] void failArena(DecodeArena& a) {
  codecFreeBlock(&a.base);
  a.used = 0;
  a.capacity = 0;
  throw tag_codecFailure{};
}

std::size_t alignUp(std::size_t offset, std::size_t align) {
  return (offset + align - 1) & ~(align - 1);
}

}  // namespace

unsigned char* arenaAllocSlow(DecodeArena& a, uint64_t size, std::size_t align,
                              std::size_t startCapacity) {
  if (size > kArenaRequestLimit) failArena(a);
  const auto request = static_cast<std::size_t>(size);

  if (!a.base) {
    std::size_t capacity = startCapacity ? startCapacity : 1024;
    if (capacity < request) capacity = request + 512;
    a.base = static_cast<unsigned char*>(codecAlloc(capacity));
    if (!a.base) failArena(a);
    a.capacity = capacity;
    a.used = request;
    return a.base;
  }

  const std::size_t start = alignUp(a.used, align);
  const std::size_t newUsed = start + request;
  if (newUsed <= a.capacity) {
    a.used = newUsed;
    return a.base + start;
  }

  // Too small: regrow and have the caller decode the whole message again.
  // The block at least doubles, so that a message of many small strings
  // restarts a few times rather than once per kilobyte.
  std::size_t capacity = a.capacity + std::max<std::size_t>(1024, a.capacity);
  if (capacity < newUsed) capacity = newUsed + 512;
  codecFreeBlock(&a.base);
  a.used = 0;
  a.capacity = 0;
  a.base = static_cast<unsigned char*>(codecAlloc(capacity));
  if (!a.base) failArena(a);
  a.capacity = capacity;
  throw tag_codecError{};
}

void* arenaDetach(DecodeArena& a) {
  if (!a.base || a.used == 0) return nullptr;
  void* block = a.base;
  a.base = nullptr;
  a.used = 0;
  a.capacity = 0;
  return block;
}
