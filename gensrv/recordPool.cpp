#include "recordPool.h"

#include <new>

// Its poisoning macros do nothing in a build without the address sanitizer,
// whichever compiler it is.
#include <sanitizer/asan_interface.h>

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
  for (auto const& block : blocks_) ASAN_UNPOISON_MEMORY_REGION(block.get(), blockSlots * slotSize_);
}

void* recordPool::take() {
  void* slot;
  if (!freed_.empty()) {
    slot = freed_.back();
    freed_.pop_back();
  } else {
    if (usedInLast_ == blockSlots) {
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSlots * slotSize_));
      ASAN_POISON_MEMORY_REGION(blocks_.back().get(), blockSlots * slotSize_);
      usedInLast_ = 0;
    }
    slot = blocks_.back().get() + usedInLast_++ * slotSize_;
  }
  ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
  return slot;
}

void recordPool::give(void* slot) {
  ASAN_POISON_MEMORY_REGION(slot, slotSize_);
  freed_.push_back(slot);
}

}  // namespace VurozirIvo
