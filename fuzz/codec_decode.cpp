// Arbitrary bytes as a message, through the factory of every deliverable.
// Whatever decodes must encode again, and that encoding must be stable:
// decoding and encoding it once more gives the same bytes. A decode into a
// record of the caller's must agree with the owning decode: it succeeds
// exactly for the record types of the id's layout, to the same fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MessageFactory.h"
#include "qMemory.h"

namespace {

void checkStable(MessageFactory& factory, void* block, int id) {
  std::string* first = factory.encode(block, id);
  if (!first) std::abort();  // a decoded record always encodes
  int again = 0;
  void* second = factory.decode(first, &again);
  if (!second || again != id) std::abort();
  std::string* third = factory.encode(second, again);
  if (!third || *third != *first) std::abort();
  codecFreeString(third);
  qSh::qMemory::freeA(second);
  codecFreeString(first);
}

// The message as each record type without strings or arrays.
template <class Record>
void checkDecodeInto(MessageFactory& factory, const std::string& raw, int id, void* block) {
  Record record;
  if (!factory.decodeInto(raw, id, record)) return;
  if (!block) std::abort();  // the owning decode refused what this one took
  std::string* owned = factory.encode(block, id);
  std::string* into = factory.encode(&record, id);
  if (!owned || !into || *owned != *into) std::abort();
  codecFreeString(into);
  codecFreeString(owned);
}

template <class... Records>
void checkDecodeIntoAll(MessageFactory& factory, const std::string& raw, int id, void* block,
                        CodecTypeList<Records...>) {
  (checkDecodeInto<Records>(factory, raw, id, block), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MessageFactory factories[] = {MessageFactory(reelhostMessages()),
                                       MessageFactory(reelfaceMessages()),
                                       MessageFactory(hallhost3Messages()),
                                       MessageFactory(lobbyMessages())};
  std::string raw(reinterpret_cast<const char*>(data), size);
  for (MessageFactory& factory : factories) {
    int id = 0;
    void* block = factory.decode(&raw, &id);
    checkDecodeIntoAll(factory, raw, id, block, CodecFixedRecords{});
    if (!block) continue;
    checkStable(factory, block, id);
    qSh::qMemory::freeA(block);
  }
  return 0;
}
