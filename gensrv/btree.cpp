/*
 * Keeps key and value pairs sorted in a balanced tree of small nodes. An insertion walks down to a
 * leaf; a full node is split and its middle item handed to the parent, which may split in turn. A
 * deletion takes a cell out of a leaf, and a node left short borrows from a sibling or merges with
 * one, which can leave the parent short as well. Key order is decided by compare_ on the stored
 * pointers, so a key must stay alive and keep its order while it is in the tree.
 */
#include "btree.h"

#include "qError.h"

namespace VurozirIvo {

namespace {

// Being noreturn lets childIndex() end in this call without a return value.
[[noreturn]] void internalError(const char* text) { throw qSh::qAppError(text, 0, __FILE__, __LINE__, true); }

}  // namespace

btree::node* btree::newNode() {
  ++nodeCount_;
  return new node;
}

void btree::clear() {
  freeSubtree(root_);
  root_ = nullptr;
  itemCount_ = 0;
  nodeCount_ = 0;
}

// Children from the last to the first, then the item cells, then the node.
void btree::freeSubtree(node* n) {
  // Unused child slots are null, so the loop below can run over all six slots and the recursion
  // stops here.
  if (!n) return;
  for (int i = maxItems + 1; i >= 0; --i) freeSubtree(n->children[i]);
  for (item* cell : n->items) delete cell;
  delete n;
}

// Compares from the left and stops at the first item above the key. With items 10, 20, 30 and key
// 25 it returns 2, which is also the index of the child between 20 and 30; a key above them all
// gives count, the last child.
int btree::searchNode(node const* n, const void* key, bool* equal) const {
  *equal = false;
  int i = 0;
  for (; i < n->count; ++i) {
    int order = compare_(key, n->items[i]->key);
    if (order == 0) {
      *equal = true;
      return i;
    }
    if (order < 0) break;
  }
  return i;
}

btree::node* btree::findNode(const void* key, int* position) const {
  node* n = root_;
  while (n) {
    bool equal = false;
    int i = searchNode(n, key, &equal);
    if (equal) {
      if (position) *position = i;
      return n;
    }
    n = n->children[i];
  }
  return nullptr;
}

void* btree::find(const void* key) const {
  int position = 0;
  node* n = findNode(key, &position);
  return n ? n->items[position]->value : nullptr;
}

bool btree::insertItem(const void* key, void* value) {
  if (!root_) {
    root_ = newNode();
    root_->items[0] = new item{key, value};
    root_->count = 1;
    itemCount_ = 1;
    return true;
  }
  node* n = root_;
  int position = 0;
  for (;;) {
    bool equal = false;
    position = searchNode(n, key, &equal);
    if (equal) {
      // The cell keeps its first key pointer, so that key must stay alive even after the value is
      // replaced.
      n->items[position]->value = value;
      return true;
    }
    if (n->isLeaf()) break;
    n = n->children[position];
  }
  ++itemCount_;
  item* cell = new item{key, value};
  if (n->count < maxItems)
    insertIntoNode(n, position, cell, nullptr);
  else
    splitNode(n, cell, nullptr);
  return true;
}

// Shifts the later items and children one place up and puts the item (and
// the child to its right) at the position.
void btree::insertIntoNode(node* n, int position, item* cell, node* rightChild) {
  // Runs from the top down so that no entry is overwritten before it is moved. Child 0 stays put,
  // since the new child lies to the right of the new item.
  for (int i = n->count; i > position; --i) {
    n->items[i] = n->items[i - 1];
    n->children[i + 1] = n->children[i];
  }
  n->items[position] = cell;
  n->children[position + 1] = rightChild;
  if (rightChild) rightChild->parent = n;
  ++n->count;
}

void btree::splitNode(node* n, item* cell, node* rightChild) {
  bool equal = false;
  int position = searchNode(n, cell->key, &equal);
  if (equal)
    internalError("btree::splitNode() - we found a duplicate key. this should have been handled in "
                  "btree::insertItem() so something is totally horked.\n");
  insertIntoNode(n, position, cell, rightChild);  // five items for a moment

  node* right = newNode();
  // With 10, 20, 30, 40 and a new 50, the node keeps 10 and 20, 30 goes up and the new node gets
  // 40 and 50. In an inner node children 0 to 2 stay and 3 to 5 move, so both halves have one
  // child more than items.
  item* middle = n->items[2];
  for (int i = 0; i < 2; ++i) {
    right->items[i] = n->items[3 + i];
    n->items[3 + i] = nullptr;
  }
  for (int i = 0; i < 3; ++i) {
    right->children[i] = n->children[3 + i];
    n->children[3 + i] = nullptr;
    // Without this, childIndex() would search the wrong parent when a later deletion repairs the
    // child.
    if (right->children[i]) right->children[i]->parent = right;
  }
  n->items[2] = nullptr;
  n->count = 2;
  right->count = 2;

  if (n->parent) {
    right->parent = n->parent;
    pushUp(n->parent, middle, right);
    return;
  }
  // Splitting the root is how an existing tree gets deeper, and it moves all leaves down one level
  // together.
  node* top = newNode();
  top->items[0] = middle;
  top->children[0] = n;
  top->children[1] = right;
  top->count = 1;
  n->parent = right->parent = top;
  root_ = top;
}

void btree::pushUp(node* parent, item* cell, node* rightChild) {
  bool equal = false;
  int position = searchNode(parent, cell->key, &equal);
  if (equal)
    internalError("btree::pushUp() - we found a duplicate key. this should have been handled in "
                  "btree::insertItem() so something is totally horked.\n");
  if (parent->count < maxItems)
    insertIntoNode(parent, position, cell, rightChild);
  else
    splitNode(parent, cell, rightChild);
}

bool btree::deleteItem(const void* key, void** value) {
  int position = 0;
  node* n = findNode(key, &position);
  if (value) *value = n ? n->items[position]->value : nullptr;
  if (!n) return false;
  --itemCount_;
  if (n->isLeaf())
    deleteLeafItem(n, position, true);
  else
    deleteInnerItem(n, position);
  return true;
}

// The in-order successor's cell takes the item's place; the successor then
// leaves its leaf.
void btree::deleteInnerItem(node* n, int position) {
  delete n->items[position];
  node* leaf = n->children[position + 1];
  while (!leaf->isLeaf()) leaf = leaf->children[0];
  // The cell must be in place before the leaf is repaired, because the repair can move this very
  // separator to another node.
  n->items[position] = leaf->items[0];
  deleteLeafItem(leaf, 0, false);
}

void btree::deleteLeafItem(node* n, int position, bool freeCell) {
  if (freeCell) delete n->items[position];
  removeFromNode(n, position, -1);
  // A leaf below the root had at least two items, so one is left; only a root leaf can run empty,
  // and then the whole tree is empty.
  if (n->count == 0) {
    if (n != root_) internalError("deleteLeafItem() had error - node count was 0, but node was not root.\n");
    delete n;
    --nodeCount_;
    root_ = nullptr;
    return;
  }
  if (n != root_ && n->count < minItems) fixUnderflow(n);
}

// Takes the item at the position out, and the child at childPosition when
// that is not negative; later entries move one place down.
void btree::removeFromNode(node* n, int position, int childPosition) {
  for (int i = position; i < n->count - 1; ++i) n->items[i] = n->items[i + 1];
  n->items[n->count - 1] = nullptr;
  if (childPosition >= 0) {
    // Reads one child past the items, so count is lowered only after both loops.
    for (int i = childPosition; i < n->count; ++i) n->children[i] = n->children[i + 1];
    n->children[n->count] = nullptr;
  }
  --n->count;
}

int btree::childIndex(node const* child) const {
  node const* parent = child->parent;
  for (int i = 0; i <= parent->count; ++i)
    if (parent->children[i] == child) return i;
  internalError("btree - a child is missing from its parent.\n");
}

// Called for a node below the root that is down to one item. A sibling with an item to spare is
// preferred to a merge, the right one first. With 5 in n, separator 10 and 20, 30, 40 in right, n
// ends with 5 and 10, the separator becomes 20 and right keeps 30 and 40.
void btree::fixUnderflow(node* n) {
  node* parent = n->parent;
  int index = childIndex(n);
  node* right = index < parent->count ? parent->children[index + 1] : nullptr;
  node* left = index > 0 ? parent->children[index - 1] : nullptr;

  if (right && right->count > minItems) {
    // Borrow through the parent from the right.
    n->items[n->count] = parent->items[index];
    n->children[n->count + 1] = right->children[0];
    if (right->children[0]) right->children[0]->parent = n;
    ++n->count;
    parent->items[index] = right->items[0];
    removeFromNode(right, 0, 0);
  } else if (index == 0) {
    // The first child has no left sibling, but the parent holds at least one item, so right is not
    // null here.
    mergeIntoLeft(n, index, right);
  } else if (left->count > minItems) {
    // Borrow through the parent from the left.
    n->children[n->count + 1] = n->children[n->count];
    for (int i = n->count; i > 0; --i) {
      n->items[i] = n->items[i - 1];
      n->children[i] = n->children[i - 1];
    }
    n->items[0] = parent->items[index - 1];
    n->children[0] = left->children[left->count];
    if (n->children[0]) n->children[0]->parent = n;
    ++n->count;
    parent->items[index - 1] = left->items[left->count - 1];
    left->items[left->count - 1] = nullptr;
    left->children[left->count] = nullptr;
    --left->count;
  } else {
    mergeIntoLeft(left, index - 1, n);
  }
}

// The left node receives the separator, then the right node's items and
// children; the right node is freed and the parent repaired when needed.
void btree::mergeIntoLeft(node* left, int separator, node* right) {
  node* parent = left->parent;
  // One side has one item and the other two, so with the separator the node holds four, exactly
  // maxItems.
  left->items[left->count] = parent->items[separator];
  for (int i = 0; i < right->count; ++i) left->items[left->count + 1 + i] = right->items[i];
  for (int i = 0; i <= right->count; ++i) {
    node* child = right->children[i];
    left->children[left->count + 1 + i] = child;
    if (child) child->parent = left;
  }
  left->count += 1 + right->count;
  removeFromNode(parent, separator, separator + 1);
  delete right;
  --nodeCount_;

  if (parent == root_ && parent->count == 0) {
    // The root gave up its last item, so the merged node becomes the root and the tree loses a
    // level.
    root_ = left;
    left->parent = nullptr;
    delete parent;
    --nodeCount_;
  } else if (parent != root_ && parent->count < minItems) {
    fixUnderflow(parent);
  }
}

void btree::checkInvariants() const {
  if (!root_) {
    if (itemCount_ != 0 || nodeCount_ != 0) internalError("btree: an empty tree counts items or nodes");
    return;
  }
  if (root_->parent) internalError("btree: the root has a parent");
  int32_t items = 0, nodes = 0;
  // Null bounds mean no limit on that side; deeper calls get the separators around the child.
  checkSubtree(root_, nullptr, nullptr, items, nodes);
  if (items != itemCount_ || nodes != nodeCount_) internalError("btree: the counts disagree with the nodes");
}

// Returns the depth of the subtree's leaves; throws on a broken rule.
int btree::checkSubtree(node const* n, const void* low, const void* high, int32_t& items, int32_t& nodes) const {
  items += n->count;
  ++nodes;
  int least = n == root_ ? 1 : minItems;
  if (n->count < least || n->count > maxItems) internalError("btree: a node holds too few or too many items");
  for (int i = 0; i < n->count; ++i) {
    const void* key = n->items[i]->key;
    if ((low && compare_(key, low) <= 0) || (high && compare_(key, high) >= 0))
      internalError("btree: keys out of order");
  }
  // This includes the spare fifth item slot, which must be null again once a split is done.
  for (int i = n->count; i <= maxItems; ++i)
    if (n->items[i] || n->children[i + 1]) internalError("btree: a cell beyond the item count is used");
  if (n->isLeaf()) {
    for (int i = 0; i <= n->count; ++i)
      if (n->children[i]) internalError("btree: a leaf has children");
    return 0;
  }
  int depth = -1;
  for (int i = 0; i <= n->count; ++i) {
    node const* child = n->children[i];
    if (!child || child->parent != n) internalError("btree: a child is missing or has the wrong parent");
    int d = checkSubtree(child, i > 0 ? n->items[i - 1]->key : low, i < n->count ? n->items[i]->key : high,
                         items, nodes);
    if (depth >= 0 && d != depth) internalError("btree: leaves at different depths");
    depth = d;
  }
  return depth + 1;
}

}  // namespace VurozirIvo
