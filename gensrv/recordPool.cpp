#include "recordPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RECORD_POOL_POISON(slot, size) ASAN_POISON_MEMORY_REGION(slot, size)
#define RECORD_POOL_UNPOISON(slot, size) ASAN_UNPOISON_MEMORY_REGION(slot, size)
#else
#define RECORD_POOL_POISON(slot, size) ((void)(slot), (void)(size))
#define RECORD_POOL_UNPOISON(slot, size) ((void)(slot), (void)(size))
#endif

namespace VurozirIvo {

namespace {

// Every slot is aligned as operator new aligns a block.
constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

std::size_t recordPool::slotSizeFor(std::size_t recordSize) {
  return (recordSize + kAlignment - 1) / kAlignment * kAlignment;
}

recordPool::recordPool(std::size_t recordSize) : slotSize_(slotSizeFor(recordSize)) {}

recordPool::~recordPool() {
  for (auto const& block : blocks_) RECORD_POOL_UNPOISON(block.get(), blockSlots * slotSize_);
}

void* recordPool::take() {
  void* slot;
  if (!freed_.empty()) {
    slot = freed_.back();
    freed_.pop_back();
  } else {
    if (usedInLast_ == blockSlots) {
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSlots * slotSize_));
      RECORD_POOL_POISON(blocks_.back().get(), blockSlots * slotSize_);
      usedInLast_ = 0;
    }
    slot = blocks_.back().get() + usedInLast_++ * slotSize_;
  }
  RECORD_POOL_UNPOISON(slot, slotSize_);
  return slot;
}

void recordPool::give(void* slot) {
  RECORD_POOL_POISON(slot, slotSize_);
  freed_.push_back(slot);
}

}  // namespace VurozirIvo
