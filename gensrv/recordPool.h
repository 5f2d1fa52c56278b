#pragma once
// Storage for records of one size, in blocks of many: a freed slot is the
// next one handed out, so a server whose users come and go reuses the same
// memory instead of freeing and allocating a record each time, and the
// records of a list sit close together. Nothing is given back before the
// pool goes. Under the address sanitizer a free slot is poisoned, so a
// record used after it was removed is still caught.

#include <cstddef>
#include <memory>
#include <vector>

namespace VurozirIvo {

class recordPool {
 public:
  static constexpr std::size_t blockSlots = 256;

  explicit recordPool(std::size_t recordSize);
  recordPool(recordPool&&) = default;
  recordPool& operator=(recordPool&&) = default;
  ~recordPool();

  // The size of a slot that holds a record of the given size.
  static std::size_t slotSizeFor(std::size_t recordSize);

  // Room for one record, not constructed.
  void* take();
  // Takes back a slot of this pool whose record was destroyed.
  void give(void* slot);
  std::size_t slotSize() const { return slotSize_; }

 private:
  std::size_t slotSize_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t usedInLast_ = blockSlots;  // slots handed out of the newest block
  std::vector<void*> freed_;
};

}  // namespace VurozirIvo
