#include "playerRegistry.h"

#include <algorithm>
#include <cctype>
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

SlotsPlayer* PlayerRegistry::add(std::unique_ptr<SlotsPlayer> player) {
  player->normalizedKey = normalize(player->key);
  users_.push_back(std::move(player));
  return users_.back().get();
}

void PlayerRegistry::remove(SlotsPlayer* player) {
  auto it = std::find_if(users_.begin(), users_.end(), [&](auto const& p) { return p.get() == player; });
  if (it == users_.end()) return;
  leave(player);
  // Unlink first: the destructor saves the record and must not see itself listed.
  std::unique_ptr<SlotsPlayer> owned = std::move(*it);
  users_.erase(it);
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

bool PlayerRegistry::contains(SlotsPlayer const* player) const {
  return std::any_of(users_.begin(), users_.end(), [&](auto const& p) { return p.get() == player; });
}

SlotsPlayer* PlayerRegistry::findByRoute(Connection3* connection, unsigned long routingId) const {
  for (auto const& p : users_)
    if (p->connection == connection && p->routingId == routingId) return p.get();
  return nullptr;
}

SlotsPlayer* PlayerRegistry::findByConnection(Connection3* connection) const {
  SlotsPlayer* own = nullptr;
  for (auto const& p : users_) {
    if (p->connection != connection) continue;
    if (p->routingId != 0) return p.get();
    own = p.get();
  }
  return own;
}

SlotsPlayer* PlayerRegistry::findByName(std::string_view name) const {
  std::string wanted = normalize(name);
  // Guests and placeholders have no screen name: an empty one names nobody.
  if (wanted.empty()) return nullptr;
  for (auto const& p : users_)
    if (strcasecmp(p->normalizedKey.c_str(), wanted.c_str()) == 0) return p.get();
  return nullptr;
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
