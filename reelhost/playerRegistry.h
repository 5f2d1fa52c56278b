#pragma once
// The server's users and groups, kept in the server library's lists: every
// user record in creation order with the hashed look-ups by route,
// connection and screen name, the deadline pass, the groups with their
// members in joining order. On top of them the game server keeps the
// count of users that keep the module loaded, a look-up by the exact user
// name under which a record is stored, and the look-up of groups by id.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "screenNames.h"
#include "serverLists.h"
#include "slotsPlayer.h"

class Connection3;

namespace reelhostNS {

// A group of players: the main group, or one a group owner split off.
class SlotsGroup : public VurozirIvo::groupQueue {
 public:
  SlotsGroup(std::string name, std::string description, bool userGroup, std::string owner, std::string groupId);

  // The members in joining order, as players; the first is the leader.
  class Players;
  Players players() const;
  SlotsPlayer* leader() const { return static_cast<SlotsPlayer*>(VurozirIvo::groupLeader(this)); }

  std::string description;
  bool userGroup = false;
  std::string owner;
  std::string groupId;
};

// A view of a group's members themselves, so that telling a group copies
// no list of it.
class SlotsGroup::Players {
 public:
  using Members = std::list<VurozirIvo::userQueue*>;
  class iterator {
   public:
    explicit iterator(Members::const_iterator at) : at_(at) {}
    SlotsPlayer* operator*() const { return static_cast<SlotsPlayer*>(*at_); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(iterator const&) const = default;

   private:
    Members::const_iterator at_;
  };
  explicit Players(Members const& members) : members_(members) {}
  iterator begin() const { return iterator(members_.begin()); }
  iterator end() const { return iterator(members_.end()); }

 private:
  Members const& members_;
};

inline SlotsGroup::Players SlotsGroup::players() const { return Players(members()); }

class PlayerRegistry {
 public:
  // Screen names on: spaces do not count in them.
  explicit PlayerRegistry(bool screenNamesOn) : users_(screenNamesOn) {}
  PlayerRegistry(PlayerRegistry const&) = delete;
  PlayerRegistry& operator=(PlayerRegistry const&) = delete;
  ~PlayerRegistry();

  bool screenNamesOn() const { return users_.spacesIgnored(); }

  // Takes ownership and appends the user to the list; a counted user
  // keeps the module loaded.
  SlotsPlayer* add(std::unique_ptr<SlotsPlayer> player, bool counted = false);
  // Takes the user out of its group (an emptied group stays) and deletes it,
  // which saves its record.
  void remove(SlotsPlayer* player);
  void removeAll();
  // Gives a user (one prepared without a connection) its connection.
  void attach(SlotsPlayer* player, Connection3* connection, unsigned long routingId);
  // Counts or uncounts a user. The count is always the number of counted
  // users present, whatever the order of calls.
  void setCounted(SlotsPlayer* player, bool counted);
  bool isCounted(SlotsPlayer const* player) const { return counted_.contains(player); }
  uint32_t countedUsers() const { return uint32_t(counted_.size()); }

  std::vector<SlotsPlayer*> users() const;
  // The players whose records changed since the last call, in the order
  // they first changed; each enters again at its next change.
  std::vector<SlotsPlayer*> takeChanged();
  std::size_t size() const { return users_.size(); }
  bool contains(SlotsPlayer const* player) const { return users_.contains(player); }
  SlotsPlayer* findByRoute(Connection3* connection, unsigned long routingId) const;
  // The first user of the connection with a routing id; else its own user.
  SlotsPlayer* findByConnection(Connection3* connection) const;
  // Every user of the connection, in creation order.
  std::vector<SlotsPlayer*> usersOf(Connection3* connection) const;
  // By screen name, in any letter case.
  SlotsPlayer* findByName(std::string_view name) const;
  // By the exact user name under which the record is stored.
  SlotsPlayer* findByUserName(std::string_view userName) const;

  // A new guest name "Guest~N"; false (and a log line) when none is free.
  bool makeGuestName(std::string& name) { return VurozirIvo::makeGuestName(users_, "", name); }

  // Tells the listener of every user whose deadline has come (wrap-safe),
  // after clearing the deadline. The listener may remove users. Returns
  // the earliest deadline the pass left set, 0 for none.
  uint32_t runDeadlines(uint32_t now) { return users_.runUserTimers(now); }

  // Groups.
  SlotsGroup* createGroup(std::string name, std::string description, bool userGroup, std::string owner,
                          std::string groupId);
  SlotsGroup* findGroup(std::string_view name) const;
  SlotsGroup* findGroupById(std::string_view groupId) const;
  // Deletes the group; its members are left without a group.
  void removeGroup(SlotsGroup* group);
  // Joining leaves the user's previous group first.
  void join(SlotsPlayer* player, SlotsGroup* group);
  // Takes the user out of its group's members; false when it had none.
  bool leave(SlotsPlayer* player);
  std::vector<SlotsGroup*> groups() const;

 private:
  VurozirIvo::userList users_;
  VurozirIvo::groupList groups_;
  std::unordered_set<SlotsPlayer const*> counted_;
  VurozirIvo::orderedPointerSet<SlotsPlayer> changed_;
  // Users stored under one name, in creation order (there are rarely several).
  std::unordered_map<std::string, std::vector<SlotsPlayer*>> byUserName_;
  std::unordered_map<std::string, SlotsGroup*> byGroupId_;
};

}  // namespace reelhostNS
