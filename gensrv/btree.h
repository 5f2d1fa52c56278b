#pragma once
// An in-memory B-tree that maps keys to values through a comparison
// callback. Each node holds one to four items (two to four below the root)
// and all leaves lie at the same depth, so a look-up visits at most a few
// items per level. The tree stores pointers only: it never copies, owns or
// frees the keys and values it indexes, only its own nodes and item cells.

#include <cstdint>

namespace VurozirIvo {

class btree {
 public:
  // Negative, 0 or positive like strcmp; the first argument is the key
  // looked for.
  using compareFn = int (*)(const void* key, const void* other);

  static constexpr int maxItems = 4;
  static constexpr int minItems = 2;

  struct item {
    const void* key;
    void* value;
  };
  struct node {
    int32_t count = 0;
    node* parent = nullptr;
    item* items[maxItems + 1] = {};  // room for a fifth item during a split
    node* children[maxItems + 2] = {};
    bool isLeaf() const { return children[0] == nullptr; }
  };

  explicit btree(compareFn compare) : compare_(compare) {}
  btree(btree const&) = delete;
  btree& operator=(btree const&) = delete;
  ~btree() { clear(); }

  // Inserts the pair, or replaces the value of an equal key; always true.
  bool insertItem(const void* key, void* value);
  // The value of the key, or null.
  void* find(const void* key) const;
  // The node holding the key and the item's position in it, or null.
  node* findNode(const void* key, int* position) const;
  // Removes the key's item and hands its value out (null when not found);
  // false when the key is not present.
  bool deleteItem(const void* key, void** value = nullptr);
  void clear();

  node const* root() const { return root_; }
  int32_t itemCount() const { return itemCount_; }
  int32_t nodeCount() const { return nodeCount_; }

  // Throws an internal error naming the first broken rule: item counts,
  // key order, parent links and equal leaf depth.
  void checkInvariants() const;

 private:
  void freeSubtree(node* n);
  // Where a key would go in a node: its own position when equal.
  int searchNode(node const* n, const void* key, bool* equal) const;
  node* newNode();
  void insertIntoNode(node* n, int position, item* cell, node* rightChild);
  void splitNode(node* n, item* cell, node* rightChild);
  void pushUp(node* parent, item* cell, node* rightChild);
  void deleteInnerItem(node* n, int position);
  void deleteLeafItem(node* n, int position, bool freeCell);
  void removeFromNode(node* n, int position, int childPosition);
  void fixUnderflow(node* n);
  void mergeIntoLeft(node* left, int separator, node* right);
  int childIndex(node const* child) const;
  int checkSubtree(node const* n, const void* low, const void* high, int32_t& items, int32_t& nodes) const;

  node* root_ = nullptr;
  compareFn compare_;
  int32_t itemCount_ = 0;
  int32_t nodeCount_ = 0;
};

}  // namespace VurozirIvo
