/*
 * Keeps the connected players and their groups in two base-library lists, which take over the
 * objects, and beside them indexes of plain pointers for quick look-ups. Each index entry must go
 * before its object does, so players and groups have to leave through the removal methods here.
 * The lists hand back base pointers; the downcasts hold because only SlotsPlayer and SlotsGroup
 * objects are ever added.
 */
#include "playerRegistry.h"

#include <vector>

#include "slotsPlayer.h"

namespace reelhostNS {

SlotsGroup::SlotsGroup(std::string name, std::string description, bool userGroup, std::string owner,
                       std::string groupId)
    : groupQueue(std::move(name)),
      description(std::move(description)),
      userGroup(userGroup),
      owner(std::move(owner)),
      groupId(std::move(groupId)) {}

PlayerRegistry::~PlayerRegistry() { removeAll(); }

SlotsPlayer* PlayerRegistry::add(std::unique_ptr<SlotsPlayer> player, bool counted) {
  auto* added = static_cast<SlotsPlayer*>(users_.add(std::move(player)));
  // From here on the record's changes collect in changed_ until takeChanged empties it.
  added->reportChangesTo(&changed_);
  // Guests and placeholders have no lasting name: an empty one names nobody.
  if (!added->userName().empty()) byUserName_[added->userName()].push_back(added);
  setCounted(added, counted);
  return added;
}

void PlayerRegistry::attach(SlotsPlayer* player, Connection3* connection, unsigned long routingId) {
  users_.attach(player, connection, routingId);
}

// A player that is not in the registry is never counted, as nothing would later take its pointer
// out of the set; uncounting needs no such check.
void PlayerRegistry::setCounted(SlotsPlayer* player, bool counted) {
  if (!counted)
    counted_.erase(player);
  else if (contains(player))
    counted_.insert(player);
}

void PlayerRegistry::remove(SlotsPlayer* player) {
  if (!contains(player)) return;
  counted_.erase(player);
  // Its record is saved as it goes.
  changed_.erase(player);
  // Detached before the deletion, so that nothing the record does as it goes can put its pointer
  // back into changed_.
  player->reportChangesTo(nullptr);
  // This finds the entry only under the name the player had when added, so the user name must not
  // change in between.
  auto named = byUserName_.find(player->userName());
  if (named != byUserName_.end()) {
    std::erase(named->second, player);
    // An emptied list goes with its key, which is why findByUserName can take front() without a
    // check.
    if (named->second.empty()) byUserName_.erase(named);
  }
  // The list unlinks the record before deleting it: the destructor saves
  // the record and must not see itself listed.
  users_.removeUser(player);
}

// Each player goes through remove, which keeps the indexes right and shortens the list until the
// loop ends; the groups follow once no player is left.
void PlayerRegistry::removeAll() {
  while (VurozirIvo::userQueue* first = users_.firstUser()) remove(static_cast<SlotsPlayer*>(first));
  byGroupId_.clear();
  groups_.deleteAllGroups();
}

std::vector<SlotsPlayer*> PlayerRegistry::users() const {
  std::vector<SlotsPlayer*> list;
  list.reserve(users_.size());
  for (VurozirIvo::userQueue* user : users_.users()) list.push_back(static_cast<SlotsPlayer*>(user));
  return list;
}

// Each change is handed out once. The pointers are plain ones, so they must be used before any of
// these players is removed.
std::vector<SlotsPlayer*> PlayerRegistry::takeChanged() {
  std::vector<SlotsPlayer*> changed = changed_.members();
  changed_.clear();
  return changed;
}

SlotsPlayer* PlayerRegistry::findByRoute(Connection3* connection, unsigned long routingId) const {
  if (!connection) return nullptr;
  return static_cast<SlotsPlayer*>(users_.findUserByRoute(connection, routingId));
}

SlotsPlayer* PlayerRegistry::findByConnection(Connection3* connection) const {
  return static_cast<SlotsPlayer*>(users_.findUserByConnection(connection));
}

std::vector<SlotsPlayer*> PlayerRegistry::usersOf(Connection3* connection) const {
  std::vector<SlotsPlayer*> list;
  for (VurozirIvo::userQueue* user : users_.usersOf(connection)) list.push_back(static_cast<SlotsPlayer*>(user));
  return list;
}

SlotsPlayer* PlayerRegistry::findByName(std::string_view name) const {
  return static_cast<SlotsPlayer*>(users_.findUserBySecondName(name));
}

SlotsPlayer* PlayerRegistry::findByUserName(std::string_view userName) const {
  auto named = byUserName_.find(std::string(userName));
  // Several records may share a user name; the one added earliest wins, since add appends and
  // remove keeps the order.
  return named == byUserName_.end() ? nullptr : named->second.front();
}

SlotsGroup* PlayerRegistry::createGroup(std::string name, std::string description, bool userGroup,
                                        std::string owner, std::string groupId) {
  auto* group = static_cast<SlotsGroup*>(groups_.add(std::make_unique<SlotsGroup>(
      std::move(name), std::move(description), userGroup, std::move(owner), std::move(groupId))));
  // With a duplicate id emplace changes nothing: the earlier group stays the one found by id.
  byGroupId_.emplace(group->groupId, group);
  return group;
}

SlotsGroup* PlayerRegistry::findGroup(std::string_view name) const {
  return static_cast<SlotsGroup*>(groups_.findGroup(name));
}

SlotsGroup* PlayerRegistry::findGroupById(std::string_view groupId) const {
  auto found = byGroupId_.find(std::string(groupId));
  return found == byGroupId_.end() ? nullptr : found->second;
}

void PlayerRegistry::removeGroup(SlotsGroup* group) {
  auto indexed = byGroupId_.find(group->groupId);
  // A group whose id was already taken is not in the index, so the pointer is compared too:
  // removing the second of two groups with one id must leave the first one's entry alone.
  if (indexed != byGroupId_.end() && indexed->second == group) byGroupId_.erase(indexed);
  groups_.removeGroup(group);
}

void PlayerRegistry::join(SlotsPlayer* player, SlotsGroup* group) { VurozirIvo::joinGroup(player, group); }

bool PlayerRegistry::leave(SlotsPlayer* player) { return VurozirIvo::leaveGroup(player->group(), player); }

std::vector<SlotsGroup*> PlayerRegistry::groups() const {
  std::vector<SlotsGroup*> list;
  for (VurozirIvo::groupQueue* group : groups_.groups()) list.push_back(static_cast<SlotsGroup*>(group));
  return list;
}

}  // namespace reelhostNS
