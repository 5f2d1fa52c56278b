// The open-addressed table against a node-based map through a long run of
// entries and erasures that collide, and as a set of pointers emptied and
// filled again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "qFlatMap.h"

namespace flat_map_test {

using namespace qSh;

namespace {

// Eight homes for every key: long runs of neighbours, where an erase must
// move the right ones back.
struct crowdedHash {
  std::size_t operator()(int key) const { return std::size_t(key % 8); }
};

}  // namespace

TEST(FlatMap, AgreesWithANodeMapThroughCollidingEntriesAndErasures) {
  flatMap<int, int, crowdedHash> flat;
  std::unordered_map<int, int> nodes;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    int key = int(random() % 300);
    if (random() % 3 == 0) {
      ASSERT_EQ(flat.erase(key), nodes.erase(key) == 1) << "step " << step;
    } else {
      flat[key] = step;
      nodes[key] = step;
    }
    ASSERT_EQ(flat.size(), nodes.size());
  }
  for (int key = 0; key < 300; ++key) {
    auto found = nodes.find(key);
    int const* value = flat.find(key);
    ASSERT_EQ(value != nullptr, found != nodes.end()) << "key " << key;
    if (value) {
      EXPECT_EQ(*value, found->second);
    }
  }
}

TEST(FlatSet, TakesEachKeyOnceAndIsUsableAgainAfterClear) {
  std::vector<int> items(100);
  flatSet<int*> set;
  for (int round = 0; round < 2; ++round) {
    for (int& item : items) EXPECT_TRUE(set.insert(&item));
    EXPECT_FALSE(set.insert(&items[5]));
    for (int i = 0; i < 100; i += 2) EXPECT_TRUE(set.erase(&items[i]));
    EXPECT_FALSE(set.erase(&items[0]));
    EXPECT_FALSE(set.contains(&items[0]));
    EXPECT_TRUE(set.contains(&items[1]));
    std::vector<int*> keys = set.keys(), odd;
    for (int i = 1; i < 100; i += 2) odd.push_back(&items[i]);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, odd);
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(&items[1]));
  }
}

}  // namespace flat_map_test
