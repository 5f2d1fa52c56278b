/*
 * Links objects into one list in order of creation, from constructor to destructor, so that they
 * can be found or deleted by key. A tag at a fixed offset marks a live object, and an object can
 * own extra data blocks filed under its type numbers. List and type counter are plain statics
 * without locking.
 */
#include "qThing.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace qSh {

namespace {
constexpr char kTag[4] = {'q', 'T', 'H', 'G'};
// The tag is the first field after the dispatch table pointer, so any
// pointer can be tested without knowing what it points at.
constexpr std::size_t kTagOffset = sizeof(void*);
}

struct qThing::Extension {
  uint16_t tag;
  std::size_t size;
  Extension* next;
  // The data bytes follow the header in the same block.
  unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

qThing* qThing::allThings = nullptr;
qThing* qThing::lastThing = nullptr;
uint16_t qThing::nextType = 65;

qThing::qThing() {
  std::memcpy(tag_, kTag, sizeof tag_);
  assert(reinterpret_cast<char*>(tag_) == reinterpret_cast<char*>(this) + kTagOffset);
  previous_ = lastThing;
  if (lastThing)
    lastThing->next_ = this;
  else
    allThings = this;
  lastThing = this;
}

qThing::~qThing() {
  while (extensions_) {
    Extension* next = extensions_->next;
    std::free(extensions_);
    extensions_ = next;
  }
  if (previous_)
    previous_->next_ = next_;
  else if (allThings == this)
    allThings = next_;
  if (next_)
    next_->previous_ = previous_;
  else if (lastThing == this)
    lastThing = previous_;
  // Leave a dead object unrecognisable to isStdThing.
  std::memset(tag_, 0, sizeof tag_);
}

void* qThing::getMethod(unsigned long) { return nullptr; }

void qThing::internalSaferDelete() { delete this; }

// The counter is raised before it is returned, so the first number handed out is 66.
uint16_t qThing::allocType() { return ++nextType; }

bool qThing::isStdThing(void const* p) {
  if (!p) return false;
  char tag[sizeof kTag];
  std::memcpy(tag, static_cast<char const*>(p) + kTagOffset, sizeof tag);
  return std::memcmp(tag, kTag, sizeof kTag) == 0;
}

qThing* qThing::findFirst(void* key) {
  for (qThing* t = allThings; t; t = t->next_)
    if (!key || t->key_ == key) return t;
  return nullptr;
}

qThing* qThing::findNext(qThing const* after, void* key) {
  if (!after) return findFirst(key);
  if (!isStdThing(after)) return nullptr;
  for (qThing* t = after->next_; t; t = t->next_)
    if (!key || t->key_ == key) return t;
  return nullptr;
}

void qThing::deleteAll(void* key) {
  if (!key) return;
  qThing* previous = nullptr;
  // The search starts from the front each time, so no list pointer is kept across a deletion,
  // which may remove other objects too.
  while (qThing* t = findFirst(key)) {
    if (t == previous) {
      // It survived its own deletion (a timer still firing): step past it.
      t->key_ = nullptr;
      // With its key cleared the object no longer matches, so the loop can reach its end.
      continue;
    }
    previous = t;
    t->internalSaferDelete();
  }
}

qThing* qThing::createThing(internalType, ...) { return nullptr; }

void* qThing::allocExtension(uint16_t tag, std::size_t size) {
  // A tag must be one of the object's own two type numbers, and a second request for the same tag
  // gets null, not the existing block.
  if (tag == 0 || (tag != type_ && tag != appObjType_) || getExtension(tag))
    return nullptr;
  // Header and data are zeroed together. The object owns the block and frees it in its destructor,
  // so callers must not free the data pointer.
  auto* block = static_cast<Extension*>(std::calloc(1, sizeof(Extension) + size));
  if (!block) return nullptr;
  block->tag = tag;
  block->size = size;
  block->next = extensions_;
  extensions_ = block;
  return block->data();
}

void* qThing::getExtension(uint16_t tag) const {
  for (Extension* e = extensions_; e; e = e->next)
    if (e->tag == tag) return e->data();
  return nullptr;
}

}  // namespace qSh
