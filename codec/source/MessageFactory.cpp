#include "MessageFactory.h"

#include <algorithm>
#include <new>

#include "qMemory.h"

namespace {

constexpr unsigned char kMagic[4] = {'t', 'K', 'v', 'R'};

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
  CodecWriter w;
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

  const CodecLayout& layout = *entry->layout;
  DecodeArena arena;
  for (;;) {
    try {
      unsigned char* record =
          arenaAlloc(arena, layout.recordSize, layout.recordAlign, entry->startCapacity);
      std::memset(record, 0, layout.recordSize);
      if (layout.decode) {
        r.position = layout.decode(readerData(r), r.size, r.position, arena, record);
      }
      return arenaDetach(arena);
    } catch (const tag_codecError&) {
      // The arena has grown: decode again from the first field.
      readerAttach(r, raw);
      codecReadU32(r);
      *id = static_cast<int>(codecReadU32(r));
    }
  }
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
