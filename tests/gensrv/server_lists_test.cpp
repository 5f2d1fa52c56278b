// The server's lists: look-ups by route, connection and name, the deadline
// walk while callbacks remove users, group membership, and the named-item
// list with its index.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "genericQueue.h"
#include "serverLists.h"

namespace server_lists_test {

using namespace VurozirIvo;

namespace {

Connection3* fakeConnection(uintptr_t n) { return reinterpret_cast<Connection3*>(n * 16); }

class RecordingListener : public userMessageListener {
 public:
  void groupDetached(userQueue* user, groupQueue*) override { detached.push_back(user->userName()); }
  void userTimerExpired(userQueue* user) override {
    expired.push_back(user->userName());
    if (onExpired) onExpired(user);
  }
  std::vector<std::string> detached, expired;
  std::function<void(userQueue*)> onExpired;
};

struct Lists {
  userQueue* add(const char* name, uintptr_t conn = 1, unsigned long route = 0, const char* key = "") {
    return users.add(std::make_unique<userQueue>("", fakeConnection(conn), name, route, &listener, key));
  }
  RecordingListener listener;
  userList users{false};
  groupList groups;
};

}  // namespace

TEST(ServerLists, RoutedAndOwnRecordsOfOneConnection) {
  Lists l;
  userQueue* own = l.add("own", 1, 0);
  userQueue* routed = l.add("routed", 1, 5);
  l.add("elsewhere", 2, 5);
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 5), routed);
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 0), own);
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 6), nullptr);
  EXPECT_EQ(l.users.findUserByConnection(fakeConnection(1)), routed);
  l.users.removeUser(routed);
  EXPECT_EQ(l.users.findUserByConnection(fakeConnection(1)), own);
  EXPECT_EQ(l.users.findUserByConnection(fakeConnection(3)), nullptr);
}

TEST(ServerLists, NamesMatchInAnyCaseAndKeysFilter) {
  Lists l;
  userQueue* first = l.add("Big Al", 1, 0, "");
  userQueue* keyed = l.add("big al", 2, 0, "0");
  EXPECT_EQ(l.users.findUser("BIG AL", ""), first);
  EXPECT_EQ(l.users.findUser("BIG AL", nullptr), first);
  EXPECT_EQ(l.users.findUserByName("bIG aL"), keyed);
  EXPECT_EQ(l.users.findUser("bigal", nullptr), nullptr);  // spaces count with the option off

  userList spaceless(true);
  spaceless.add(std::make_unique<userQueue>("", fakeConnection(1), "Big Al", 0, nullptr, ""));
  EXPECT_NE(spaceless.findUser("bigal", nullptr), nullptr);
  EXPECT_EQ(l.users.removeUser(first), true);
  EXPECT_EQ(l.users.removeUser(first), false);
  EXPECT_EQ(l.users.findUser("big al", ""), nullptr);
}

TEST(ServerLists, APreparedUserIsAttachedInItsPlaceAndFoundByItsScreenName) {
  Lists l;
  userQueue* prepared = l.users.add(std::make_unique<userQueue>("Lucky Seven", nullptr, "lucky", 0, nullptr, ""));
  userQueue* later = l.add("later", 1, 3);
  userQueue* guest = l.add("Guest~2", 1, 4);  // no second name: found by none
  EXPECT_EQ(l.users.findUserByRoute(nullptr, 0), prepared);
  l.users.attach(prepared, fakeConnection(1), 3);  // the same route as a later user
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 3), prepared);
  EXPECT_EQ(l.users.findUserByRoute(nullptr, 0), nullptr);
  EXPECT_EQ(l.users.usersOf(fakeConnection(1)), (std::vector<userQueue*>{prepared, later, guest}));
  EXPECT_TRUE(l.users.usersOf(fakeConnection(2)).empty());

  EXPECT_EQ(l.users.findUserBySecondName("LUCKY SEVEN"), prepared);
  EXPECT_EQ(l.users.findUserBySecondName("luckyseven"), nullptr);  // spaces count with the option off
  EXPECT_EQ(l.users.findUserBySecondName("lucky"), nullptr);        // the user name is not a screen name
  EXPECT_EQ(l.users.findUserBySecondName(""), nullptr);
  l.users.removeUser(prepared);
  EXPECT_EQ(l.users.findUserBySecondName("lucky seven"), nullptr);
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 3), later);
}

// Connections that have not logged in share the empty name and, here, one
// route: they leave from the front, the middle and the back, and the rest
// keep their creation order in every index.
TEST(ServerLists, SharersLeaveFromAnyPlaceAndTheRestKeepTheirOrder) {
  Lists l;
  std::vector<userQueue*> users;
  for (char key : std::string("012345")) users.push_back(l.add("", 1, 0, std::string(1, key).c_str()));
  for (int leaving : {0, 3, 5}) l.users.removeUser(users[leaving]);
  EXPECT_EQ(l.users.usersOf(fakeConnection(1)), (std::vector<userQueue*>{users[1], users[2], users[4]}));
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 0), users[1]);
  EXPECT_EQ(l.users.findUserByConnection(fakeConnection(1)), users[4]);  // the last without a route
  EXPECT_EQ(l.users.findUser("", nullptr), users[1]);
  EXPECT_EQ(l.users.findUser("", "4"), users[4]);
  EXPECT_EQ(l.users.findUser("", "3"), nullptr);

  for (int leaving : {2, 1, 4}) l.users.removeUser(users[leaving]);
  EXPECT_TRUE(l.users.usersOf(fakeConnection(1)).empty());
  EXPECT_EQ(l.users.findUser("", nullptr), nullptr);
  userQueue* next = l.add("", 1, 0);
  EXPECT_EQ(l.users.findUserByRoute(fakeConnection(1), 0), next);
  EXPECT_EQ(l.users.findUser("", nullptr), next);
}

TEST(ServerLists, DeadlinesFireOnceEvenWhenACallbackRemovesTheNextUser) {
  Lists l;
  userQueue* a = l.add("a");
  userQueue* b = l.add("b");
  userQueue* c = l.add("c");
  uint32_t now = 2;  // just after the clock wrapped
  a->deadline = now - 3;  // 3 ms ago, before the wrap
  b->deadline = now - 1;
  c->deadline = now + 1;
  l.listener.onExpired = [&](userQueue* user) {
    if (user == a) l.users.removeUser(b);
  };
  // Each pass tells the earliest deadline it left, so that a server can
  // skip the passes before it.
  EXPECT_EQ(l.users.runUserTimers(now), now + 1);
  EXPECT_EQ(l.listener.expired, std::vector<std::string>{"a"});
  EXPECT_EQ(a->deadline, 0u);
  EXPECT_EQ(l.users.runUserTimers(now), now + 1);
  EXPECT_EQ(l.listener.expired, std::vector<std::string>{"a"});
  EXPECT_EQ(l.users.runUserTimers(now + 1), 0u);
  EXPECT_EQ(l.listener.expired, (std::vector<std::string>{"a", "c"}));
}

TEST(ServerLists, GroupMembershipAndLeadership) {
  Lists l;
  groupQueue* poker = l.groups.add(std::make_unique<groupQueue>("Poker"));
  groupQueue* darts = l.groups.add(std::make_unique<groupQueue>("Darts"));
  userQueue* ann = l.add("ann");
  userQueue* ben = l.add("ben");
  EXPECT_EQ(groupLeader(poker), nullptr);
  joinGroup(ann, poker);
  joinGroup(ben, poker);
  EXPECT_EQ(groupLeader(poker), ann);
  EXPECT_EQ(nextGroupMember(poker, ann), ben);
  EXPECT_EQ(nextGroupMember(poker, ben), nullptr);
  EXPECT_EQ(nextGroupMember(darts, ann), nullptr);

  joinGroup(ann, darts);  // leaves poker first
  EXPECT_EQ(poker->memberCount(), 1);
  EXPECT_EQ(groupLeader(poker), ben);
  EXPECT_EQ(ann->group(), darts);
  EXPECT_FALSE(leaveGroup(poker, ann));

  EXPECT_EQ(l.groups.findGroup("POKER"), poker);
  l.users.removeUser(ben);  // a deleted user leaves its group
  EXPECT_EQ(poker->memberCount(), 0);
  EXPECT_TRUE(l.groups.removeGroup(darts));  // its members are told and left without a group
  EXPECT_EQ(l.listener.detached, std::vector<std::string>{"ann"});
  EXPECT_EQ(ann->group(), nullptr);
  EXPECT_EQ(l.groups.findGroup("darts"), nullptr);
}

TEST(ServerLists, TheLastNamedItemTakesTheIndexWithIt) {
  genericQueue items;
  EXPECT_TRUE(items.addUniqueName("addon3a.txt"));
  EXPECT_FALSE(items.addUniqueName("ADDON3A.TXT"));
  EXPECT_FALSE(items.addUniqueName(nullptr));
  EXPECT_TRUE(items.addUniqueName("addon3b.txt"));
  ASSERT_NE(items.find("Addon3B.txt"), nullptr);
  EXPECT_STREQ(items.find("Addon3B.txt")->item, "addon3b.txt");

  EXPECT_TRUE(items.remove(items.first(), true));
  EXPECT_NE(items.indexTree(), nullptr);
  genericQueue::node* last = items.first();
  EXPECT_TRUE(items.remove(last, false));  // handed back to us
  EXPECT_EQ(items.indexTree(), nullptr);
  EXPECT_FALSE(items.remove(last, false));
  delete[] last->item;
  delete last;

  EXPECT_TRUE(items.addUniqueName("addon3c.txt"));
  EXPECT_NE(items.indexTree(), nullptr);
  EXPECT_EQ(items.size(), 1u);
}

}  // namespace server_lists_test
