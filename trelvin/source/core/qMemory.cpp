#include "qMemory.h"

#include <cstdlib>

namespace qSh {

qLowMemHandler* qMemory::lmHandlers = nullptr;

namespace {
// A handler that keeps reporting success without freeing enough would
// otherwise keep a failing request retrying for good.
constexpr int kMaxPurgePasses = 64;
}

void* qMemory::mallocAfterPurges(std::size_t size, bool zeroed) {
  for (int pass = 0; pass < kMaxPurgePasses; ++pass) {
    bool freedAny = false;
    for (qLowMemHandler* h = lmHandlers; h;) {
      qLowMemHandler* following = h->next;  // the handler may unregister itself
      freedAny = h->purge() || freedAny;
      h = following;
    }
    if (!freedAny) return nullptr;
    if (void* block = zeroed ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1)) return block;
  }
  return nullptr;
}

qLowMemHandler::qLowMemHandler() { addLowMemHandler(); }

qLowMemHandler::~qLowMemHandler() { removeLowMemHandler(); }

void qLowMemHandler::addLowMemHandler() {
  next = qMemory::lmHandlers;
  qMemory::lmHandlers = this;
}

void qLowMemHandler::removeLowMemHandler() {
  for (qLowMemHandler** link = &qMemory::lmHandlers; *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      next = nullptr;
      return;
    }
  }
}

}  // namespace qSh
