#pragma once
// The codec object every program hands to its connections: it turns a record
// and its message id into message bytes, and message bytes back into an id
// and a decoded record. Each deliverable builds its factories over its own id
// table and refuses every id that the table does not carry.
//
//   MessageFactory* factory = new MessageFactory(reelhostMessages());
//
// Records are declared in messageRecords.h.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "codecRuntime.h"
#include "fixedRecordReaders.h"

// One record layout: its in-memory size and alignment and its encoder and
// decoder (null for a layout without fields).
struct CodecLayout {
  uint32_t recordSize;
  uint32_t recordAlign;
  void (*encode)(CodecWriter& w, const unsigned char* record);
  // Decodes the record from the bytes at `position`; returns the position
  // after it.
  std::size_t (*decode)(const unsigned char* data, std::size_t size, std::size_t position,
                        DecodeArena& a, unsigned char* record);
  // Adds the strings and arrays that decoding the bytes at `position` takes
  // from the arena; null for a layout that has none.
  std::size_t (*measure)(const unsigned char* data, std::size_t size, std::size_t position,
                         DecodeSizer& s);
};

struct CodecIdEntry {
  uint32_t id;
  const CodecLayout* layout;
};

// The ids a deliverable carries, sorted by id.
struct CodecIdTable {
  const char* deliverable;
  const CodecIdEntry* entries;
  std::size_t count;
  const CodecIdEntry* (*lookup)(uint32_t id);
  CodecCarrier carrier;  // the deliverable's bit in CodecCarriedId::carriers

  // The entry of an id, or null when the deliverable does not carry it.
  const CodecIdEntry* find(uint32_t id) const { return lookup(id); }
};

// The id tables, one per deliverable; each lives in its own library
// (codec_reelhost, codec_reelface, codec_hallhost3, codec_lobby).
const CodecIdTable& reelhostMessages();
const CodecIdTable& reelfaceMessages();
const CodecIdTable& hallhost3Messages();
const CodecIdTable& lobbyMessages();

// The encode dispatcher: a new encoded message (free it with
// codecFreeString), or null for an id the table does not carry or when the
// record cannot be encoded.
std::string* encodeMessage(const CodecIdTable& ids, const void* msg, int id);
// The same encode into the caller's string, which receives exactly the
// message's bytes: one allocation when the string has no room for them,
// none when it has. False (and the string emptied) where encodeMessage
// returns null.
bool encodeMessageInto(const CodecIdTable& ids, const void* msg, int id, std::string& out);
// The decode dispatcher: the decoded block (free it with
// qSh::qMemory::freeA), or null. The block is allocated once, at exactly the
// size the record, its strings and its arrays take. *id receives the id as soon as it is read,
// so it is set for a refused id too, and left alone for a wrong magic. A
// message with an array the arena would refuse (an oversized or negative
// count) gives null. Throws tag_codecFailure when no memory is left.
void* decodeMessage(const CodecIdTable& ids, const std::string* raw, int* id);

class MessageFactory {
 public:
  explicit MessageFactory(const CodecIdTable& ids) : ids(ids) {}
  MessageFactory(const MessageFactory&) = delete;
  MessageFactory& operator=(const MessageFactory&) = delete;
  virtual ~MessageFactory() = default;

  // Slot 0: the encoded message, owned by the caller, or null.
  virtual std::string* encode(void* msg, int id);
  // Slot 1: the decoded block, owned by the caller, or null; never throws.
  virtual void* decode(std::string* raw, int* id);
  // encodeMessageInto over the carried ids, for a caller that keeps the
  // bytes in a string of its own; never throws.
  bool encodeInto(const void* msg, int id, std::string& out);
  // Decodes a message of id `id` into the caller's record, for a caller
  // that reads the record and lets it go, so that one record serves message
  // after message without an allocation. Only records without strings or
  // arrays are decoded so (they need no block of their own). False, and the
  // record left alone, for a wrong magic, another id, an id the table does
  // not carry or one whose record has another layout. Every field is
  // written (bytes missing from a message cut short read as zeros, whatever
  // the record held before); the padding between fields is left as it was.
  // Never throws. The reader is inline and the checks compare constants, so
  // a small record costs about what reading its bytes in place would.
  template <class Record>
  bool decodeInto(const std::string& raw, int id, Record& record) const {
    using Fixed = CodecFixedRecord<Record>;
    const auto* data = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t size = raw.size();
    if (size < sizeof kCodecMagic || std::memcmp(data, kCodecMagic, sizeof kCodecMagic) != 0) {
      return false;
    }
    std::size_t position = sizeof kCodecMagic;
    if (takeField<uint32_t>(data, size, position) != static_cast<uint32_t>(id)) return false;
    if (!carries(Fixed::kIds, static_cast<uint32_t>(id))) return false;
    unsigned char pad[Fixed::kWire > 0 ? Fixed::kWire : 1];
    Fixed::read(takeRun(data, size, position, Fixed::kWire, pad),
                reinterpret_cast<unsigned char*>(&record));
    return true;
  }

  const CodecIdTable& carried() const { return ids; }

  // Factories live in qSh::qMemory like everything handed across modules.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

 private:
  // Whether `id` is among a record's ids and this deliverable carries it.
  template <std::size_t N>
  bool carries(const CodecCarriedId (&layoutIds)[N], uint32_t id) const {
    for (const CodecCarriedId& entry : layoutIds) {
      if (entry.id == id) return (entry.carriers & ids.carrier) != 0;
    }
    return false;
  }

  const CodecIdTable& ids;
};
