#include "MessageFactory.h"

#include <algorithm>
#include <new>

#include "qMemory.h"

namespace {

constexpr unsigned char kMagic[4] = {'t', 'K', 'v', 'R'};

// Messages up to this size are written on the stack and copied once, into
// the encoded string.
constexpr std::size_t kEncodeScratch = 1024;

}  // namespace

const CodecIdEntry* CodecIdTable::find(uint32_t id) const {
  const CodecIdEntry* end = entries + count;
  const CodecIdEntry* entry = std::lower_bound(
      entries, end, id, [](const CodecIdEntry& e, uint32_t wanted) { return e.id < wanted; });
  return entry != end && entry->id == id ? entry : nullptr;
}

std::string* encodeMessage(const CodecIdTable& ids, const void* msg, int id) {
  const CodecIdEntry* entry = ids.find(static_cast<uint32_t>(id));
  if (!entry) return nullptr;
  unsigned char scratch[kEncodeScratch];
  CodecWriter w(scratch, sizeof scratch);
  codecWriteBytes(w, kMagic, sizeof kMagic);
  codecWriteU32(w, static_cast<uint32_t>(id));
  if (entry->layout->encode) entry->layout->encode(w, static_cast<const unsigned char*>(msg));
  if (w.failed) return nullptr;
  return writerToString(w);
}

void* decodeMessage(const CodecIdTable& ids, const std::string* raw, int* id) {
  CodecReader r;
  readerAttach(r, raw);
  for (unsigned char magic : kMagic) {
    if (codecReadByte(r) != magic) return nullptr;
  }
  *id = static_cast<int>(codecReadU32(r));
  const CodecIdEntry* entry = ids.find(static_cast<uint32_t>(*id));
  if (!entry) return nullptr;

  // The sizing pass walks the bytes as the decoder will and adds up its
  // requests, so the block is allocated once at its final size and the arena
  // never has to regrow and restart the decode.
  const CodecLayout& layout = *entry->layout;
  DecodeSizer sizer;
  sizerTake(sizer, layout.recordSize, layout.recordAlign);
  if (layout.measure) layout.measure(readerData(r), r.size, r.position, sizer);

  DecodeArena arena;
  unsigned char* record = arenaAlloc(arena, layout.recordSize, layout.recordAlign,
                                     static_cast<std::size_t>(sizer.used));
  std::memset(record, 0, layout.recordSize);
  if (layout.decode) layout.decode(readerData(r), r.size, r.position, arena, record);
  return arenaDetach(arena);
}

std::string* MessageFactory::encode(void* msg, int id) {
  try {
    return encodeMessage(ids, msg, id);
  } catch (...) {
    return nullptr;
  }
}

void* MessageFactory::decode(std::string* raw, int* id) {
  try {
    return decodeMessage(ids, raw, id);
  } catch (...) {
    return nullptr;
  }
}

void* MessageFactory::operator new(std::size_t size) {
  if (void* block = qSh::qMemory::malloc(size)) return block;
  throw std::bad_alloc();
}

void MessageFactory::operator delete(void* block) { qSh::qMemory::free(block); }
