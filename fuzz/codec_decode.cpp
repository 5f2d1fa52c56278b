// Arbitrary bytes as a message, through the factory of every deliverable.
// Whatever decodes must encode again, and that encoding must be stable:
// decoding and encoding it once more gives the same bytes.
#include <cstdint>
#include <cstdlib>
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
    if (!block) continue;
    checkStable(factory, block, id);
    qSh::qMemory::freeA(block);
  }
  return 0;
}
