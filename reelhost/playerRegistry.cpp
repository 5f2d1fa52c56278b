#include "playerRegistry.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <strings.h>

#include "slotsPlayer.h"

namespace reelhostNS {

std::string normalizeScreenName(std::string_view name, bool screenNamesOn) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (screenNamesOn && c == ' ') continue;
    out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

PlayerRegistry::~PlayerRegistry() { removeAll(); }

namespace {

template <typename Map, typename Key>
void dropFrom(Map& map, Key const& key, SlotsPlayer* player) {
  auto it = map.find(key);
  if (it == map.end()) return;
  std::erase(it->second, player);
  if (it->second.empty()) map.erase(it);
}

template <typename Map, typename Key>
SlotsPlayer* firstOf(Map const& map, Key const& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second.front();
}

}  // namespace

// Lists stay in creation order even when a user is re-indexed (attached).
void PlayerRegistry::insertOrdered(std::vector<SlotsPlayer*>& list, SlotsPlayer* player) {
  uint64_t order = places_.at(player).order;
  if (list.empty() || places_.at(list.back()).order < order) {
    list.push_back(player);
    return;
  }
  auto at = std::find_if(list.begin(), list.end(), [&](SlotsPlayer* p) { return places_.at(p).order > order; });
  list.insert(at, player);
}

void PlayerRegistry::index(SlotsPlayer* player) {
  if (player->connection) {
    insertOrdered(byRoute_[{player->connection, player->routingId}], player);
    insertOrdered(byConnection_[player->connection], player);
  }
  // Guests and placeholders have no screen name: an empty one names nobody.
  if (!player->normalizedKey.empty()) insertOrdered(byName_[player->normalizedKey], player);
  if (!player->userName().empty()) insertOrdered(byUserName_[player->userName()], player);
}

void PlayerRegistry::unindex(SlotsPlayer* player) {
  if (player->connection) {
    dropFrom(byRoute_, Route{player->connection, player->routingId}, player);
    dropFrom(byConnection_, player->connection, player);
  }
  if (!player->normalizedKey.empty()) dropFrom(byName_, player->normalizedKey, player);
  if (!player->userName().empty()) dropFrom(byUserName_, player->userName(), player);
}

SlotsPlayer* PlayerRegistry::add(std::unique_ptr<SlotsPlayer> player, bool counted) {
  player->normalizedKey = normalize(player->key);
  SlotsPlayer* added = player.get();
  users_.push_back(std::move(player));
  places_[added] = {std::prev(users_.end()), nextOrder_++, false};
  index(added);
  setCounted(added, counted);
  return added;
}

void PlayerRegistry::attach(SlotsPlayer* player, Connection3* connection, unsigned long routingId) {
  unindex(player);
  player->connection = connection;
  player->routingId = routingId;
  index(player);
}

void PlayerRegistry::setCounted(SlotsPlayer* player, bool counted) {
  auto place = places_.find(player);
  if (place == places_.end() || place->second.counted == counted) return;
  place->second.counted = counted;
  if (counted)
    ++countedUsers_;
  else
    --countedUsers_;
}

bool PlayerRegistry::isCounted(SlotsPlayer const* player) const {
  auto place = places_.find(player);
  return place != places_.end() && place->second.counted;
}

void PlayerRegistry::remove(SlotsPlayer* player) {
  auto place = places_.find(player);
  if (place == places_.end()) return;
  leave(player);
  setCounted(player, false);
  unindex(player);
  // Unlink first: the destructor saves the record and must not see itself listed.
  std::unique_ptr<SlotsPlayer> owned = std::move(*place->second.at);
  users_.erase(place->second.at);
  places_.erase(place);
}

void PlayerRegistry::removeAll() {
  while (!users_.empty()) remove(users_.front().get());
  groups_.clear();
}

std::vector<SlotsPlayer*> PlayerRegistry::users() const {
  std::vector<SlotsPlayer*> list;
  list.reserve(users_.size());
  for (auto const& p : users_) list.push_back(p.get());
  return list;
}

SlotsPlayer* PlayerRegistry::findByRoute(Connection3* connection, unsigned long routingId) const {
  if (!connection) return nullptr;
  return firstOf(byRoute_, Route{connection, routingId});
}

SlotsPlayer* PlayerRegistry::findByConnection(Connection3* connection) const {
  auto it = byConnection_.find(connection);
  if (it == byConnection_.end()) return nullptr;
  for (SlotsPlayer* p : it->second)
    if (p->routingId != 0) return p;
  return it->second.front();
}

std::vector<SlotsPlayer*> PlayerRegistry::usersOf(Connection3* connection) const {
  auto it = byConnection_.find(connection);
  return it == byConnection_.end() ? std::vector<SlotsPlayer*>{} : it->second;
}

SlotsPlayer* PlayerRegistry::findByName(std::string_view name) const {
  std::string wanted = normalize(name);
  if (wanted.empty()) return nullptr;
  return firstOf(byName_, wanted);
}

SlotsPlayer* PlayerRegistry::findByUserName(std::string_view userName) const {
  if (userName.empty()) return nullptr;
  return firstOf(byUserName_, std::string(userName));
}

void PlayerRegistry::runDeadlines(uint32_t now, std::function<void(SlotsPlayer*)> const& expired) {
  for (SlotsPlayer* player : users()) {
    if (!contains(player) || player->deadline == 0) continue;
    if (int32_t(player->deadline - now) > 0) continue;
    player->deadline = 0;
    expired(player);
  }
}

SlotsGroup* PlayerRegistry::createGroup(std::string name, std::string description, bool userGroup,
                                        std::string owner, std::string groupId) {
  auto group = std::make_unique<SlotsGroup>();
  group->name = std::move(name);
  group->description = std::move(description);
  group->userGroup = userGroup;
  group->owner = std::move(owner);
  group->groupId = std::move(groupId);
  groups_.push_back(std::move(group));
  return groups_.back().get();
}

SlotsGroup* PlayerRegistry::findGroup(std::string_view name) const {
  std::string wanted(name);
  for (auto const& g : groups_)
    if (strcasecmp(g->name.c_str(), wanted.c_str()) == 0) return g.get();
  return nullptr;
}

SlotsGroup* PlayerRegistry::findGroupById(std::string_view groupId) const {
  for (auto const& g : groups_)
    if (g->groupId == groupId) return g.get();
  return nullptr;
}

void PlayerRegistry::removeGroup(SlotsGroup* group) {
  for (SlotsPlayer* member : group->members) member->group = nullptr;
  groups_.remove_if([&](auto const& g) { return g.get() == group; });
}

void PlayerRegistry::join(SlotsPlayer* player, SlotsGroup* group) {
  leave(player);
  group->members.push_back(player);
  player->group = group;
}

bool PlayerRegistry::leave(SlotsPlayer* player) {
  SlotsGroup* group = player->group;
  if (!group) return false;
  std::erase(group->members, player);
  player->group = nullptr;
  return true;
}

std::vector<SlotsGroup*> PlayerRegistry::groups() const {
  std::vector<SlotsGroup*> list;
  for (auto const& g : groups_) list.push_back(g.get());
  return list;
}

}  // namespace reelhostNS
