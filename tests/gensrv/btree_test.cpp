// The index tree: the shapes its splits and merges give, and random
// inserts and deletes checked against std::map with the node rules checked
// after every step.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "btree.h"

namespace btree_test {

using VurozirIvo::btree;

namespace {

// Drives the tree through inserts, deletes and look-ups and compares its shape or content with
// what is expected. The tree orders keys through compareInts and keeps pointers to them, so
// IntTree supplies keys with lasting addresses and made-up values. The first tests spell out exact
// nodes, replacements and misses; the last runs random steps beside a std::map and calls
// checkInvariants after each one.
int compareInts(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Keys live in a fixed array so that their addresses stay put.
struct IntTree {
  IntTree() {
    for (int i = 0; i < int(keys.size()); ++i) keys[i] = i;
  }
  const int* key(int k) const { return &keys[k]; }
  // The value is a number dressed as a pointer and is never dereferenced here. Adding 1 keeps
  // value(0) from being null, which find returns for a missing key.
  void* value(int v) { return reinterpret_cast<void*>(intptr_t(v) + 1); }

  // Declared before the tree, so the keys are destroyed after it. The 512 entries cover the
  // largest key used, 499.
  std::vector<int> keys = std::vector<int>(512);
  btree tree{compareInts};
};

std::vector<int> itemsOf(btree::node const* n) {
  std::vector<int> out;
  for (int i = 0; i < n->count; ++i) out.push_back(*static_cast<const int*>(n->items[i]->key));
  return out;
}

}  // namespace

TEST(BTree, FiveKeysInOrderSplitOnceAndDeletingTheFirstMergesBack) {
  IntTree t;
  for (int k = 1; k <= 5; ++k) t.tree.insertItem(t.key(k), t.value(k));
  btree::node const* root = t.tree.root();
  EXPECT_EQ(itemsOf(root), std::vector<int>{3});
  EXPECT_EQ(itemsOf(root->children[0]), (std::vector<int>{1, 2}));
  EXPECT_EQ(itemsOf(root->children[1]), (std::vector<int>{4, 5}));
  EXPECT_EQ(t.tree.nodeCount(), 3);
  t.tree.checkInvariants();

  void* out = nullptr;
  EXPECT_TRUE(t.tree.deleteItem(t.key(1), &out));
  EXPECT_EQ(out, t.value(1));
  // Without 1 its leaf holds only 2, and the neighbour 4, 5 has none to spare, so both join with
  // the separator 3 into one leaf, which becomes the root.
  EXPECT_EQ(itemsOf(t.tree.root()), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(t.tree.root()->isLeaf());
  EXPECT_EQ(t.tree.nodeCount(), 1);
  t.tree.checkInvariants();
}

TEST(BTree, AnEqualKeyReplacesTheValueAndAMissingKeyIsNotDeleted) {
  IntTree t;
  for (int k = 1; k <= 5; ++k) t.tree.insertItem(t.key(k), t.value(k));
  int again = 4;  // an equal key at another address
  EXPECT_TRUE(t.tree.insertItem(&again, t.value(40)));
  EXPECT_EQ(t.tree.itemCount(), 5);
  EXPECT_EQ(t.tree.find(t.key(4)), t.value(40));

  // Starts out non-null to show that a failed delete clears it.
  void* out = t.value(99);
  EXPECT_FALSE(t.tree.deleteItem(t.key(9), &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(t.tree.itemCount(), 5);
}

TEST(BTree, DeletingEveryKeyEmptiesTheTree) {
  IntTree t;
  for (int k = 0; k < 100; ++k) t.tree.insertItem(t.key(k), t.value(k));
  // Odd keys leave from the top down, then even ones from the bottom up, so nodes run short at
  // both ends of the tree.
  for (int k = 99; k >= 0; k -= 2) EXPECT_TRUE(t.tree.deleteItem(t.key(k)));
  for (int k = 0; k < 100; k += 2) EXPECT_TRUE(t.tree.deleteItem(t.key(k)));
  EXPECT_EQ(t.tree.root(), nullptr);
  EXPECT_EQ(t.tree.itemCount(), 0);
  EXPECT_EQ(t.tree.nodeCount(), 0);
}

// Random inserts and deletes from a small key range, so that replacements,
// misses, borrows and merges at every level all happen.
TEST(BTree, RandomOperationsAgreeWithStdMap) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    IntTree t;
    std::map<int, void*> model;
    std::mt19937 random(seed);
    // Odd seeds use 64 keys and even seeds 500. With 55 inserts in 100 steps about 55% of the keys
    // are present once it settles, roughly 35 or 275, so hits and misses both stay common.
    int range = seed % 2 ? 64 : 500;
    for (int step = 0; step < 4000; ++step) {
      int k = int(random() % unsigned(range));
      if (random() % 100 < 55) {
        void* v = t.value(step);
        t.tree.insertItem(t.key(k), v);
        model[k] = v;
      } else {
        void* out = nullptr;
        bool present = model.erase(k) == 1;
        ASSERT_EQ(t.tree.deleteItem(t.key(k), &out), present) << "seed " << seed << " step " << step;
        if (!present) {
          ASSERT_EQ(out, nullptr);
        }
      }
      ASSERT_NO_THROW(t.tree.checkInvariants()) << "seed " << seed << " step " << step;
      ASSERT_EQ(t.tree.itemCount(), int(model.size()));
      int probe = int(random() % unsigned(range));
      auto found = model.find(probe);
      ASSERT_EQ(t.tree.find(t.key(probe)), found == model.end() ? nullptr : found->second);
    }
    t.tree.clear();
    EXPECT_EQ(t.tree.nodeCount(), 0);
  }
}

}  // namespace btree_test
