/*
 * Keeps the items in a doubly linked list for their order and enters them in a btree for look-up
 * by text. append() uses the node's own text as the index key, so the text must be set beforehand
 * and stay unchanged while the node is listed. The index is created with the first item and
 * dropped with the last.
 */
#include "genericQueue.h"

#include <cstring>
#include <strings.h>

namespace VurozirIvo {

namespace {

int compareTexts(const void* a, const void* b) {
  return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void freeNode(genericQueue::node* n) {
  delete[] n->item;
  delete n;
}

}  // namespace

genericQueue::~genericQueue() { clear(); }

void genericQueue::clear() {
  // While this is set, remove() returns true at once and changes nothing.
  removing_ = true;
  for (node* n = first_; n;) {
    node* next = n->next;
    freeNode(n);
    n = next;
  }
  first_ = last_ = nullptr;
  size_ = 0;
  // Works after the texts are freed, because btree::clear() compares no keys.
  index_.reset();
  removing_ = false;
}

void genericQueue::append(node* n) {
  n->next = nullptr;
  n->previous = last_;
  n->owner = this;
  if (last_)
    last_->next = n;
  else
    first_ = n;
  last_ = n;
  ++size_;
  if (!index_) index_ = std::make_unique<btree>(compareTexts);
  index_->insertItem(n->item, n);
}

genericQueue::node* genericQueue::find(const char* item) const {
  if (!item || !index_) return nullptr;
  return static_cast<node*>(index_->find(item));
}

bool genericQueue::remove(node* n, bool freeItem) {
  if (removing_) return true;
  if (!first_ || !n || n->owner != this) return false;
  // Only the node the index holds for its text leaves the index.
  if (index_->find(n->item) == n) index_->deleteItem(n->item);
  if (n->previous)
    n->previous->next = n->next;
  else
    first_ = n->next;
  if (n->next)
    n->next->previous = n->previous;
  else
    last_ = n->previous;
  n->next = n->previous = nullptr;
  n->owner = nullptr;
  if (--size_ == 0) index_.reset();
  if (freeItem) {
    removing_ = true;
    freeNode(n);
    removing_ = false;
  }
  return true;
}

bool genericQueue::addUniqueName(const char* text) {
  if (!text || find(text)) return false;
  node* n = new node;
  std::size_t length = std::strlen(text);
  n->item = new char[length + 1];
  // One byte more than the length takes the terminating null along.
  std::memcpy(n->item, text, length + 1);
  append(n);
  return true;
}

}  // namespace VurozirIvo
