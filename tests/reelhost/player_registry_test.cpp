/*
 * Checks how the registry finds, counts, expires and groups the players it owns. Players are built
 * here, moved in through `add` and then handled by the raw pointer it returns, which serves as the
 * player's identity in look-ups, groups and change reports. The tests use no database and no real
 * connection. Deadlines reach the test through a listener whose callback may remove players while
 * the pass is running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>

#include "playerRegistry.h"
#include "slotsPlayer.h"

namespace player_registry_test {

using namespace reelhostNS;

namespace {

// The result points at no object, so it may be compared but never dereferenced. Different numbers
// give different addresses: 1 becomes 0x10, 2 becomes 0x20.
Connection3* fakeConnection(uintptr_t n) { return reinterpret_cast<Connection3*>(n * 16); }

class ExpiryListener : public VurozirIvo::userMessageListener {
 public:
  void groupDetached(VurozirIvo::userQueue*, VurozirIvo::groupQueue*) override {}
  // The downcast holds because the users given this listener are all built as `SlotsPlayer` by
  // `addUser`.
  void userTimerExpired(VurozirIvo::userQueue* user) override { expired(static_cast<SlotsPlayer*>(user)); }
  // Must be set before a deadline can run out: calling an empty `std::function` throws.
  std::function<void(SlotsPlayer*)> expired;
};

// Uses one name as both user name and screen name. The registry takes ownership, so the returned
// pointer is for use only while the player is registered. A `conn` of 0 means no connection.
SlotsPlayer* addUser(PlayerRegistry& registry, std::string name, uintptr_t conn, unsigned long route,
                     uint32_t deadline = 0, VurozirIvo::userMessageListener* listener = nullptr) {
  auto player = std::make_unique<SlotsPlayer>(name, name, nullptr, conn ? fakeConnection(conn) : nullptr, route,
                                              listener);
  player->deadline = deadline;
  return registry.add(std::move(player));
}

}  // namespace

// Case is ignored with either setting; the constructor's flag only decides whether "luckyseven"
// matches "Lucky Seven".
TEST(PlayerRegistry, ScreenNamesDecideWhetherSpacesCount) {
  PlayerRegistry on(true), off(false);
  SlotsPlayer* a = addUser(on, "Lucky Seven", 1, 0);
  SlotsPlayer* b = addUser(off, "Lucky Seven", 1, 0);
  EXPECT_EQ(on.findByName("luckyseven"), a);
  EXPECT_EQ(on.findByName("LUCKY SEVEN"), a);
  EXPECT_EQ(off.findByName("luckyseven"), nullptr);
  EXPECT_EQ(off.findByName("LUCKY SEVEN"), b);
}

TEST(PlayerRegistry, ConnectionLookUpsPreferRoutedUsers) {
  PlayerRegistry registry(false);
  SlotsPlayer* own = addUser(registry, "proxy", 1, 0);
  EXPECT_EQ(registry.findByConnection(fakeConnection(1)), own);
  SlotsPlayer* routed = addUser(registry, "routed", 1, 7);
  // Both users share the connection. The one with a non-zero route wins here, although the other
  // was added first; `findByRoute` needs the exact route.
  EXPECT_EQ(registry.findByConnection(fakeConnection(1)), routed);
  EXPECT_EQ(registry.findByRoute(fakeConnection(1), 0), own);
  EXPECT_EQ(registry.findByRoute(fakeConnection(1), 8), nullptr);
  EXPECT_EQ(registry.findByConnection(fakeConnection(2)), nullptr);
}

TEST(PlayerRegistry, DeadlinePassSurvivesRemovalsAndTheClockWrap) {
  PlayerRegistry registry(false);
  ExpiryListener listener;
  SlotsPlayer* first = addUser(registry, "first", 1, 0, 0xFFFFFFF0u, &listener);  // due just before the wrap
  SlotsPlayer* second = addUser(registry, "second", 2, 0, 5, &listener);
  SlotsPlayer* later = addUser(registry, "later", 3, 0, 500, &listener);
  std::vector<std::string> expired;
  listener.expired = [&](SlotsPlayer* player) {
    expired.push_back(player->userName());
    if (player == first) registry.remove(second);  // a callback may remove other users
    else registry.remove(player);
  };
  // At clock 10, deadline 0xFFFFFFF0 lies 26 ticks back modulo 2^32, so it is due, while 500 is
  // still ahead. The second user is due as well, but the first one's callback removes it before
  // its turn, so it must not be reported.
  registry.runDeadlines(10);
  EXPECT_EQ(expired, std::vector<std::string>{"first"});
  EXPECT_TRUE(registry.contains(first));
  // An expired deadline is cleared even though its user stays registered.
  EXPECT_EQ(first->deadline, 0u);
  EXPECT_TRUE(registry.contains(later));
  EXPECT_EQ(registry.users().size(), 2u);
}

// The heartbeat saves the players the registry reports changed, so it never
// reads the records of idle players: every change must be reported, once
// per heartbeat, and a player that left is not reported.
TEST(PlayerRegistry, ReportsEachChangedPlayerOnceUntilItChangesAgain) {
  PlayerRegistry registry(false);
  SlotsPlayer* a = addUser(registry, "a", 1, 0);
  SlotsPlayer* b = addUser(registry, "b", 2, 0);
  SlotsPlayer* c = addUser(registry, "c", 3, 0);
  EXPECT_TRUE(registry.takeChanged().empty());
  b->setCredits(10);
  a->markChanged();
  b->adjustCredits(-1);
  c->setForcedOutcomes(true);
  registry.remove(c);
  // The order is that of each player's first change: `b` changed before `a`, and its second change
  // neither moves nor repeats it.
  EXPECT_EQ(registry.takeChanged(), (std::vector<SlotsPlayer*>{b, a}));
  EXPECT_TRUE(registry.takeChanged().empty());
  a->addToBankroll(100);
  EXPECT_EQ(registry.takeChanged(), (std::vector<SlotsPlayer*>{a}));
}

TEST(PlayerRegistry, GroupsKeepMembersInJoiningOrder) {
  PlayerRegistry registry(false);
  SlotsPlayer* a = addUser(registry, "a", 1, 0);
  SlotsPlayer* b = addUser(registry, "b", 2, 0);
  SlotsGroup* main = registry.createGroup("Slots Players Main Group", "", false, "a", "id1");
  SlotsGroup* other = registry.createGroup("b's New Group", "", true, "b", "id2");
  registry.join(a, main);
  registry.join(b, main);
  EXPECT_EQ(registry.findGroup("slots players main group"), main);
  EXPECT_EQ(registry.findGroupById("id2"), other);
  registry.join(b, other);  // joining leaves the previous group
  // Only `a` is left, since a player belongs to one group at a time.
  EXPECT_EQ(main->members(), std::list<VurozirIvo::userQueue*>{a});
  registry.remove(a);
  EXPECT_EQ(main->memberCount(), 0);
  EXPECT_EQ(b->group(), other);
}

// The game server's additions to the library's lists: the user count,
// the stored-name look-up and the group ids follow every removal.
TEST(PlayerRegistry, CountsStoredNamesAndGroupIdsFollowRemovals) {
  PlayerRegistry registry(true);
  auto add = [&](const char* name, const char* screenName, bool counted) {
    return registry.add(std::make_unique<SlotsPlayer>(name, screenName, nullptr), counted);
  };
  SlotsPlayer* sam = add("Sam", "Sam I Am", true);
  // Two users with empty names can coexist; the look-up for "" below still finds neither.
  SlotsPlayer* placeholder = add("", "", true);
  SlotsPlayer* proxy = add("", "", false);
  EXPECT_EQ(registry.countedUsers(), 2u);
  registry.setCounted(sam, true);  // counting twice counts once
  registry.setCounted(proxy, false);
  EXPECT_EQ(registry.countedUsers(), 2u);

  EXPECT_EQ(registry.findByUserName("Sam"), sam);
  EXPECT_EQ(registry.findByUserName("sam"), nullptr);  // the stored name, exactly
  EXPECT_EQ(registry.findByUserName(""), nullptr);
  EXPECT_EQ(registry.findByName("samiam"), sam);       // the screen name, spaces not counting
  EXPECT_EQ(registry.findByName("Sam"), nullptr);

  SlotsGroup* group = registry.createGroup("Sam's New Group", "", true, "Sam", "id\t1");
  registry.join(sam, group);
  registry.remove(placeholder);
  registry.remove(sam);
  registry.remove(sam);  // a second removal changes nothing
  EXPECT_EQ(registry.countedUsers(), 0u);
  EXPECT_EQ(registry.findByUserName("Sam"), nullptr);
  EXPECT_EQ(group->memberCount(), 0);
  // The proxy was never removed, only left uncounted, so counting it now brings the total from 0
  // to 1.
  registry.setCounted(proxy, true);
  EXPECT_EQ(registry.countedUsers(), 1u);

  EXPECT_EQ(registry.findGroupById("id\t1"), group);
  // Removing the group must clear both ways of finding it, by id and by name.
  registry.removeGroup(group);
  EXPECT_EQ(registry.findGroupById("id\t1"), nullptr);
  EXPECT_EQ(registry.findGroup("sam's new group"), nullptr);
}

}  // namespace player_registry_test
