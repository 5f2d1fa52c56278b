#pragma once
// The server's users and groups: every user record in creation order, the
// hashed look-ups by connection, routing id, screen name and stored user
// name, the count of users that keep the module loaded, the groups with
// their members in joining order, and the deadline pass. Passes over the
// users survive callbacks that remove users.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "slotsPlayer.h"

class Connection3;

namespace reelhostNS {

class SlotsPlayer;

// A group of players: the main group, or one a group owner split off.
struct SlotsGroup {
  std::string name;
  std::string description;
  std::vector<SlotsPlayer*> members;  // joining order; the first is the leader
  bool userGroup = false;
  std::string owner;
  std::string groupId;
};

// Lower case; with screen names on, spaces do not count either.
std::string normalizeScreenName(std::string_view name, bool screenNamesOn);

class PlayerRegistry {
 public:
  explicit PlayerRegistry(bool screenNamesOn) : screenNamesOn_(screenNamesOn) {}
  PlayerRegistry(PlayerRegistry const&) = delete;
  PlayerRegistry& operator=(PlayerRegistry const&) = delete;
  ~PlayerRegistry();

  bool screenNamesOn() const { return screenNamesOn_; }
  std::string normalize(std::string_view name) const { return normalizeScreenName(name, screenNamesOn_); }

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
  bool isCounted(SlotsPlayer const* player) const;
  uint32_t countedUsers() const { return countedUsers_; }

  std::vector<SlotsPlayer*> users() const;
  std::size_t size() const { return users_.size(); }
  bool contains(SlotsPlayer const* player) const { return places_.contains(player); }
  SlotsPlayer* findByRoute(Connection3* connection, unsigned long routingId) const;
  // The first user of the connection with a routing id; else its own user.
  SlotsPlayer* findByConnection(Connection3* connection) const;
  // Every user of the connection, in creation order.
  std::vector<SlotsPlayer*> usersOf(Connection3* connection) const;
  // By screen name (the normalised key), in any letter case.
  SlotsPlayer* findByName(std::string_view name) const;
  // By the exact user name under which the record is stored.
  SlotsPlayer* findByUserName(std::string_view userName) const;

  // Calls expired for every user whose deadline has come (wrap-safe),
  // after clearing the deadline. expired may remove users.
  void runDeadlines(uint32_t now, std::function<void(SlotsPlayer*)> const& expired);

  // Groups.
  SlotsGroup* createGroup(std::string name, std::string description, bool userGroup, std::string owner,
                          std::string groupId);
  SlotsGroup* findGroup(std::string_view name) const;
  SlotsGroup* findGroupById(std::string_view groupId) const;
  void removeGroup(SlotsGroup* group);
  void join(SlotsPlayer* player, SlotsGroup* group);
  // Takes the user out of its group's members; false when it had none.
  bool leave(SlotsPlayer* player);
  std::vector<SlotsGroup*> groups() const;

 private:
  using UserList = std::list<std::unique_ptr<SlotsPlayer>>;
  struct Place {
    UserList::iterator at;
    uint64_t order;  // creation order, for look-ups that answer the first
    bool counted;
  };
  // Users that share a key, in creation order (there are rarely several).
  template <typename Key>
  using Index = std::unordered_map<Key, std::vector<SlotsPlayer*>>;
  struct RouteHash {
    std::size_t operator()(std::pair<Connection3*, unsigned long> const& route) const {
      return std::hash<Connection3*>()(route.first) * 31 + std::hash<unsigned long>()(route.second);
    }
  };
  using Route = std::pair<Connection3*, unsigned long>;

  void index(SlotsPlayer* player);
  void unindex(SlotsPlayer* player);
  void insertOrdered(std::vector<SlotsPlayer*>& list, SlotsPlayer* player);

  bool screenNamesOn_;
  UserList users_;
  std::unordered_map<SlotsPlayer const*, Place> places_;
  uint64_t nextOrder_ = 0;
  uint32_t countedUsers_ = 0;
  std::unordered_map<Route, std::vector<SlotsPlayer*>, RouteHash> byRoute_;
  Index<Connection3*> byConnection_;
  Index<std::string> byName_;
  Index<std::string> byUserName_;
  std::list<std::unique_ptr<SlotsGroup>> groups_;
};

}  // namespace reelhostNS
