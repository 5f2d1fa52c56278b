#pragma once
// The allocator every deliverable uses, so a block allocated by one module
// can be freed by another. On exhaustion it asks the registered low-memory
// handlers to give memory back and tries again.

#include <cstddef>

namespace qSh {

class qLowMemHandler;

class qMemory {
 public:
  // Returns the block, or null when nothing more could be freed.
  static void* malloc(std::size_t size);
  static void* mallocA(std::size_t size) { return malloc(size); }
  // A null block is ignored; blocks of malloc and mallocA are interchangeable.
  static void free(void* block);
  static void freeA(void* block) { free(block); }

 private:
  friend class qLowMemHandler;
  static qLowMemHandler* lmHandlers;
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
