// The flat structures under the server's lists: the ordered set's order
// across closed gaps and walks that change it, and pooled user records
// reused after a removal, their free slots poisoned.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "orderedPointerSet.h"
#include "recordPool.h"
#include "serverLists.h"

// Declares the sanitizer's queries, and __has_feature for a compiler without it.
#include <sanitizer/asan_interface.h>

namespace flat_lists_test {

using namespace VurozirIvo;

TEST(OrderedPointerSet, KeepsTheOrderWhenGapsCloseAndDuringWalksThatChangeIt) {
  std::vector<int> items(40);
  orderedPointerSet<int> set;
  for (int& item : items) EXPECT_TRUE(set.insert(&item));
  EXPECT_FALSE(set.insert(&items[3]));
  // Thirty leave: the gaps close on the way.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(set.erase(&items[i]));
  EXPECT_FALSE(set.erase(&items[0]));
  EXPECT_FALSE(set.contains(&items[0]));
  EXPECT_EQ(set.front(), &items[30]);
  ASSERT_EQ(set.size(), 10u);

  // A walk removes the entry after the one it visits and adds one: the
  // removed ones are skipped, the added one waits for the next walk.
  int added = 0;
  std::vector<int*> visited;
  set.forEach([&](int* item) {
    visited.push_back(item);
    if (item < &items[39]) set.erase(item + 1);
    if (item == &items[30]) set.insert(&added);
  });
  std::vector<int*> expected{&items[30], &items[32], &items[34], &items[36], &items[38]};
  EXPECT_EQ(visited, expected);
  expected.push_back(&added);
  EXPECT_EQ(set.members(), expected);
  for (int* item : expected) EXPECT_TRUE(set.contains(item));
}

TEST(UserListPool, ARemovedRecordsSlotServesTheNextUserUnderItsOwnNameAndRoute) {
  userList users(false);
  auto* conn = reinterpret_cast<Connection3*>(uintptr_t(0x100));
  userQueue* first = users.make<userQueue>("", conn, "first", 1, nullptr, "");
  userQueue* second = users.make<userQueue>("", conn, "second", 2, nullptr, "");
  ASSERT_TRUE(users.removeUser(first));
  EXPECT_FALSE(users.contains(first));
  userQueue* third = users.make<userQueue>("", conn, "third", 1, nullptr, "");
  EXPECT_EQ(third, first) << "the freed slot is taken first";
  EXPECT_EQ(users.findUser("first", nullptr), nullptr);
  EXPECT_EQ(users.findUser("third", nullptr), third);
  EXPECT_EQ(users.findUserByRoute(conn, 1), third);
  EXPECT_EQ(third->userName(), "third");
  EXPECT_EQ(users.users(), (std::vector<userQueue*>{second, third}));

  // Records of another size, pooled and heap-made, live side by side.
  struct bigger : userQueue {
    using userQueue::userQueue;
    char room[500] = {};
  };
  userQueue* big = users.make<bigger>("", conn, "big", 3, nullptr, "");
  userQueue* heap = users.add(std::make_unique<userQueue>("", conn, "heap", 4, nullptr, ""));
  EXPECT_TRUE(users.removeUser(big));
  EXPECT_TRUE(users.removeUser(heap));
  EXPECT_EQ(users.size(), 2u);
}

// Under the address sanitizer a slot is poisoned while no record holds it, so
// a record used after its removal is reported, whichever compiler built it.
TEST(UserListPool, ASlotNoRecordHoldsIsPoisoned) {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  recordPool pool(40);
  char* slot = static_cast<char*>(pool.take());
  EXPECT_EQ(__asan_region_is_poisoned(slot, pool.slotSize()), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(slot + pool.slotSize())) << "the block's next slot is not yet taken";
  pool.give(slot);
  EXPECT_TRUE(__asan_address_is_poisoned(slot));
  EXPECT_EQ(pool.take(), slot);
  EXPECT_EQ(__asan_region_is_poisoned(slot, pool.slotSize()), nullptr);
  pool.give(slot);
#else
  GTEST_SKIP() << "built without the address sanitizer";
#endif
}

}  // namespace flat_lists_test
