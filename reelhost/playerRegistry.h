#pragma once
// The server's users and groups: every user record in creation order, the
// look-ups by connection, routing id and screen name, the groups with their
// members in joining order, and the deadline pass. Passes over the users
// survive callbacks that remove users.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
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

  // Takes ownership and appends the user to the list.
  SlotsPlayer* add(std::unique_ptr<SlotsPlayer> player);
  // Takes the user out of its group (an emptied group stays) and deletes it,
  // which saves its record.
  void remove(SlotsPlayer* player);
  void removeAll();

  std::vector<SlotsPlayer*> users() const;
  bool contains(SlotsPlayer const* player) const;
  SlotsPlayer* findByRoute(Connection3* connection, unsigned long routingId) const;
  // The first user of the connection with a routing id; else its own user.
  SlotsPlayer* findByConnection(Connection3* connection) const;
  // By screen name (the normalised key), in any letter case.
  SlotsPlayer* findByName(std::string_view name) const;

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
  bool screenNamesOn_;
  std::list<std::unique_ptr<SlotsPlayer>> users_;
  std::list<std::unique_ptr<SlotsGroup>> groups_;
};

}  // namespace reelhostNS
