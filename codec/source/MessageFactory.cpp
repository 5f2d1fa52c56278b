#include "MessageFactory.h"

#include <cstring>
#include <new>

#include "qMemory.h"

namespace {

// Messages up to this size are written on the stack and copied once, into
// the encoded string.
constexpr std::size_t kEncodeScratch = 1024;

}  // namespace

namespace {

// Writes the message into w; false for an id the table does not carry or a
// record that cannot be encoded.
bool encodeWith(CodecWriter& w, const CodecIdTable& ids, const void* msg, int id) {
  const CodecIdEntry* entry = ids.find(static_cast<uint32_t>(id));
  if (!entry) return false;
  codecWriteBytes(w, kCodecMagic, sizeof kCodecMagic);
  codecWriteU32(w, static_cast<uint32_t>(id));
  if (entry->layout->encode) entry->layout->encode(w, static_cast<const unsigned char*>(msg));
  return !w.failed;
}

}  // namespace

std::string* encodeMessage(const CodecIdTable& ids, const void* msg, int id) {
  unsigned char scratch[kEncodeScratch];
  CodecWriter w(scratch, sizeof scratch);
  return encodeWith(w, ids, msg, id) ? writerToString(w) : nullptr;
}

bool encodeMessageInto(const CodecIdTable& ids, const void* msg, int id, std::string& out) {
  unsigned char scratch[kEncodeScratch];
  CodecWriter w(scratch, sizeof scratch);
  if (!encodeWith(w, ids, msg, id)) {
    out.clear();
    return false;
  }
  out.assign(reinterpret_cast<const char*>(w.storage), w.position);
  return true;
}

namespace {

// A record without strings or arrays is the whole block: its size is known
// without a sizing pass, and its decoder takes nothing from the arena.
void* decodeFixed(const CodecLayout& layout, const unsigned char* data, std::size_t size,
                  std::size_t position) {
  auto* record = static_cast<unsigned char*>(codecAlloc(layout.recordSize));
  if (!record) throw tag_codecFailure{};
  std::memset(record, 0, layout.recordSize);
  DecodeArena unused;
  if (layout.decode) layout.decode(data, size, position, unused, record);
  return record;
}

}  // namespace

void* decodeMessage(const CodecIdTable& ids, const std::string* raw, int* id) {
  // A message shorter than the magic fails here: its missing bytes read as
  // zeros, and the magic holds none.
  if (!raw || raw->size() < sizeof kCodecMagic || std::memcmp(raw->data(), kCodecMagic, sizeof kCodecMagic) != 0) {
    return nullptr;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(raw->data());
  const std::size_t size = raw->size();
  std::size_t position = sizeof kCodecMagic;
  *id = static_cast<int>(takeField<uint32_t>(data, size, position));
  const CodecIdEntry* entry = ids.find(static_cast<uint32_t>(*id));
  if (!entry) return nullptr;

  // The sizing pass walks the bytes as the decoder will and adds up its
  // requests, so the block is allocated once at its final size and the arena
  // never has to regrow and restart the decode.
  const CodecLayout& layout = *entry->layout;
  if (!layout.measure) return decodeFixed(layout, data, size, position);

  DecodeSizer sizer;
  sizerTake(sizer, layout.recordSize, layout.recordAlign);
  layout.measure(data, size, position, sizer);
  if (sizer.refused) return nullptr;

  DecodeArena arena;
  unsigned char* record = arenaAlloc(arena, layout.recordSize, layout.recordAlign,
                                     static_cast<std::size_t>(sizer.used));
  std::memset(record, 0, layout.recordSize);
  if (layout.decode) layout.decode(data, size, position, arena, record);
  return arenaDetach(arena);
}

std::string* MessageFactory::encode(void* msg, int id) {
  try {
    return encodeMessage(ids, msg, id);
  } catch (...) {
    return nullptr;
  }
}

bool MessageFactory::encodeInto(const void* msg, int id, std::string& out) {
  try {
    return encodeMessageInto(ids, msg, id, out);
  } catch (...) {
    out.clear();
    return false;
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
