#pragma once
// A list of named items in the order they were added, found through an
// index tree whose comparison ignores letter case. Items are texts that
// the list owns; a node taken out without freeing is left to the caller.

#include <cstddef>
#include <memory>

#include "btree.h"

namespace VurozirIvo {

class genericQueue {
 public:
  struct node {
    node* next = nullptr;
    node* previous = nullptr;
    char* item = nullptr;
    genericQueue* owner = nullptr;
  };

  genericQueue() = default;
  genericQueue(genericQueue const&) = delete;
  genericQueue& operator=(genericQueue const&) = delete;
  ~genericQueue();

  // Appends a node the caller made with new; the list owns it from then on.
  void append(node* n);
  // The node whose text equals the item in any letter case, or null.
  node* find(const char* item) const;
  // Takes the node out; with freeItem the node and its text are freed, else
  // the node goes back to the caller. False for an empty list or a node of
  // another list.
  bool remove(node* n, bool freeItem);
  // Appends a copy of the text unless an equal one is there; true when added.
  bool addUniqueName(const char* text);
  void clear();

  node* first() const { return first_; }
  std::size_t size() const { return size_; }
  // The index while the list has items, for the tests.
  btree const* indexTree() const { return index_.get(); }

 private:
  node* first_ = nullptr;
  node* last_ = nullptr;
  std::size_t size_ = 0;
  std::unique_ptr<btree> index_;
  bool removing_ = false;  // a removal or the destruction is under way
};

}  // namespace VurozirIvo
