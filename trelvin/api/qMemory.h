#pragma once
// The allocator every deliverable uses, so a block allocated by one module
// can be freed by another. On exhaustion it asks the registered low-memory
// handlers to give memory back and tries again.

#include <cstddef>
#include <cstdlib>

namespace qSh {

class qLowMemHandler;

class qMemory {
 public:
  // Returns the block, or null when nothing more could be freed. The first
  // try is made in place: most blocks are small and short-lived (decoded
  // messages above all), and a call into the library would cost about as
  // much as the allocation.
  static void* malloc(std::size_t size) {
    // A zero-byte request still yields a distinct block that free accepts.
    if (void* block = std::malloc(size ? size : 1)) return block;
    return mallocAfterPurges(size, false);
  }
  // A block of zero bytes. The C library (and the sanitizers' allocator)
  // clears only what is not fresh from the system, so a large block costs
  // no pass over its bytes until they are written.
  static void* calloc(std::size_t size) {
    if (void* block = std::calloc(size ? size : 1, 1)) return block;
    return mallocAfterPurges(size, true);
  }
  static void* mallocA(std::size_t size) { return malloc(size); }
  // A null block is ignored; blocks of malloc, calloc and mallocA are interchangeable.
  static void free(void* block) { std::free(block); }
  static void freeA(void* block) { free(block); }

 private:
  friend class qLowMemHandler;
  static qLowMemHandler* lmHandlers;
  // The heap is out: asks the low-memory handlers to give memory back and
  // tries again while any of them freed something; a zeroed block when asked.
  static void* mallocAfterPurges(std::size_t size, bool zeroed);
};

// Registered at construction (newest first), unregistered at destruction.
class qLowMemHandler {
 public:
  qLowMemHandler();
  qLowMemHandler(qLowMemHandler const&) = delete;
  qLowMemHandler& operator=(qLowMemHandler const&) = delete;
  virtual ~qLowMemHandler();
  // Frees what the handler can; true when it freed anything.
  virtual bool purge() = 0;

 private:
  friend class qMemory;
  void addLowMemHandler();
  void removeLowMemHandler();
  qLowMemHandler* next = nullptr;
};

}  // namespace qSh
