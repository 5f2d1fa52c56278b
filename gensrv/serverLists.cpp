/*
 * Keeps a server's connections, users and groups, and the links between them. A user record enters
 * an ordered list and up to four hash indexes, whose chains run through the records themselves, so
 * a look-up goes from a key to its first sharer and then along the links. Index keys are built
 * from the record's own fields, so a user must leave an index before those fields change or the
 * record is destroyed. Groups only point at users and users point back, so whichever goes first
 * clears the other's pointer.
 */
#include "serverLists.h"

#include <algorithm>
#include <strings.h>

#include "Connection3.h"
#include "screenNames.h"
#include "serverLog.h"

namespace VurozirIvo {

// --- connections -------------------------------------------------------------

void connectionList::addConnection(Connection3* connection) {
  if (connection) connections_.insert(connection);
}

// Erased before the disconnect, so a nested call for the same connection returns false instead of
// deleting it twice. User records that name the connection are left as they are.
bool connectionList::removeConnection(Connection3* connection) {
  if (!connections_.erase(connection)) return false;
  connection->disconnect(0);
  delete connection;
  return true;
}

// Takes the front afresh each time, so a removal that takes other entries with it leaves no stale
// position here.
void connectionList::deleteAllConnections() {
  while (Connection3* first = connections_.front()) removeConnection(first);
}

// --- users -------------------------------------------------------------------

userQueue::userQueue(std::string secondName, Connection3* connection, std::string userName,
                     unsigned long routingId, userMessageListener* listener, std::string key)
    : userName_(std::move(userName)),
      secondName_(std::move(secondName)),
      key_(std::move(key)),
      connection_(connection),
      routingId_(routingId),
      listener_(listener) {}

// removeUser has already taken the user out of its group, so the rest runs only for a record
// destroyed some other way.
userQueue::~userQueue() {
  if (!group_) return;
  if (normalizedName_.empty()) serverLog("VurozirIvo: deleted user with no userName");
  leaveGroup(group_, this);
}

// Users that share a key stay in creation order, also when a user comes
// back into an index after being attached: a new user goes last at once,
// an attached one back past the sharers created after it.
template <typename Key, typename Hash>
void userList::enter(index<Key, Hash>& map, Key const& key, userQueue* user, links hook) {
  sharers& shared = map[key];
  // Walks back from the newest sharer: with creations 3, 7 and 9 present, a returning 5 passes 9
  // and 7 and lands between 3 and 7.
  userQueue* before = shared.last;
  while (before && before->creation_ > user->creation_) before = (before->*hook).previous;
  userQueue* after = before ? (before->*hook).next : shared.first;
  user->*hook = {before, after};
  (before ? (before->*hook).next : shared.first) = user;
  (after ? (after->*hook).previous : shared.last) = user;
}

template <typename Key, typename Hash>
void userList::unindex(index<Key, Hash>& map, Key const& key, userQueue* user, links hook) {
  sharers* shared = map.find(key);
  if (!shared) return;
  auto [before, after] = user->*hook;
  // A user with no predecessor must be the first sharer; otherwise its links are the cleared ones
  // of a user outside this chain, and unlinking would cut off the real sharers.
  if (!before && shared->first != user) return;  // not among them
  (before ? (before->*hook).next : shared->first) = after;
  (after ? (after->*hook).previous : shared->last) = before;
  user->*hook = {};
  // A key stays in the map only while it has a sharer, so names and routes that are gone take up
  // no entries.
  if (!shared->first) map.erase(key);
}

template <typename Key, typename Hash>
userQueue* userList::firstSharer(index<Key, Hash> const& map, Key const& key) {
  sharers const* shared = map.find(key);
  return shared ? shared->first : nullptr;
}

void userList::indexRoute(userQueue* user) {
  enter(byRoute_, routeKey{user->connection_, user->routingId_}, user, &userQueue::routeLinks_);
  enter(byConnection_, user->connection_, user, &userQueue::connectionLinks_);
}

void userList::unindexRoute(userQueue* user) {
  unindex(byRoute_, routeKey{user->connection_, user->routingId_}, user, &userQueue::routeLinks_);
  unindex(byConnection_, user->connection_, user, &userQueue::connectionLinks_);
}

// Read once and then kept: names stored under one rule could not be found or unindexed under the
// other.
bool userList::spacesIgnored() const {
  if (!optionRead_) {
    spacesIgnored_ = readScreenNameOption();
    optionRead_ = true;
  }
  return spacesIgnored_;
}

std::string userList::normalize(std::string_view name) const { return normalizeScreenName(name, spacesIgnored()); }

userQueue* userList::add(std::unique_ptr<userQueue> owned) {
  userQueue* user = owned.release();
  append(user);
  return user;
}

// Sizes are compared after rounding, so with 16-byte alignment records of 200 and 208 bytes share
// one pool. The result is an index because adding a pool may move the others; pools are never
// removed, so a record's index stays good.
std::size_t userList::poolFor(std::size_t recordSize) {
  std::size_t slotSize = recordPool::slotSizeFor(recordSize);
  for (std::size_t pool = 0; pool < pools_.size(); ++pool)
    if (pools_[pool].slotSize() == slotSize) return pool;
  pools_.emplace_back(recordSize);
  return pools_.size() - 1;
}

// The normalised names are index keys and must be set before the user is entered. The creation
// number comes from a counter that only grows, which puts a new user last among its sharers.
void userList::append(userQueue* user) {
  user->normalizedName_ = normalize(user->userName_);
  user->normalizedSecondName_ = normalize(user->secondName_);
  listed_.insert(user);
  user->creation_ = ++created_;
  indexRoute(user);
  enter(byName_, user->normalizedName_, user, &userQueue::nameLinks_);
  if (!user->normalizedSecondName_.empty())
    enter(bySecondName_, user->normalizedSecondName_, user, &userQueue::secondNameLinks_);
}

void userList::attach(userQueue* user, Connection3* connection, unsigned long routingId) {
  if (!contains(user)) return;
  // The old route is the key to the old entries, so they go before the fields change. The creation
  // number stays, which gives the user its former place among the new sharers.
  unindexRoute(user);
  user->connection_ = connection;
  user->routingId_ = routingId;
  indexRoute(user);
}

bool userList::removeUser(userQueue* user) {
  if (!listed_.erase(user)) return false;
  unindexRoute(user);
  unindex(byName_, user->normalizedName_, user, &userQueue::nameLinks_);
  // Without a second name the user was never entered here; the empty key finds no sharers and
  // nothing happens.
  unindex(bySecondName_, user->normalizedSecondName_, user, &userQueue::secondNameLinks_);
  if (user->group_) leaveGroup(user->group_, user);
  destroy(user);
  return true;
}

void userList::destroy(userQueue* user) {
  // Copied first, because the record cannot be read once its destructor has run.
  std::size_t pool = user->pool_;
  if (pool == userQueue::ownAllocation) {
    delete user;
    return;
  }
  user->~userQueue();
  // The slot goes back by the address of the userQueue part, so that part must lie at the start of
  // a record built by make.
  pools_[pool].give(user);
}

void userList::deleteAllUsers() {
  while (userQueue* first = listed_.front()) removeUser(first);
}

userQueue* userList::findUserByRoute(Connection3* connection, unsigned long routingId) const {
  return firstSharer(byRoute_, routeKey{connection, routingId});
}

// Routing id 0 marks a user of the connection itself. For ids 0, 0, 4 in creation order the third
// user is returned; for 0, 0 the second.
userQueue* userList::findUserByConnection(Connection3* connection) const {
  userQueue* own = nullptr;
  for (userQueue* user = firstSharer(byConnection_, connection); user; user = user->connectionLinks_.next) {
    if (user->routingId_ != 0) return user;
    own = user;
  }
  return own;
}

userQueue* userList::findUser(std::string_view name, const char* key) const {
  // Normalised names are lower case already, so equal keys are the names
  // that match in any letter case.
  for (userQueue* user = firstSharer(byName_, normalize(name)); user; user = user->nameLinks_.next)
    if (!key || strcasecmp(user->key_.c_str(), key) == 0) return user;
  return nullptr;
}

userQueue* userList::findUserBySecondName(std::string_view name) const {
  std::string wanted = normalize(name);
  // A name of spaces alone also ends here when spaces are ignored.
  if (wanted.empty()) return nullptr;
  return firstSharer(bySecondName_, wanted);
}

std::vector<userQueue*> userList::usersOf(Connection3* connection) const {
  std::vector<userQueue*> users;
  for (userQueue* user = firstSharer(byConnection_, connection); user; user = user->connectionLinks_.next)
    users.push_back(user);
  return users;
}

uint32_t userList::runUserTimers(uint32_t now) {
  uint32_t earliest = 0;
  forEachUser([now, &earliest](userQueue* user) {
    if (user->deadline == 0) return;
    // The signed difference survives the clock's wrap: at now 0xFFFFFFF0 a deadline of 0x10 is 32
    // ms ahead and still waits. It holds for deadlines less than 2^31 ms away, about 24 days.
    if (int32_t(user->deadline - now) > 0) {
      if (earliest == 0 || int32_t(user->deadline - earliest) < 0) earliest = user->deadline;
      return;
    }
    // Cleared before the call, so the listener can set a new deadline; the user is not touched
    // afterwards, since the listener may have removed it.
    user->deadline = 0;
    if (user->listener_) user->listener_->userTimerExpired(user);
  });
  return earliest;
}

// --- groups ------------------------------------------------------------------

groupQueue::groupQueue(std::string name) : name_(std::move(name)) {}

// The group already shows no members while listeners run, and any derived part of it is gone. Each
// user still points at the group during its own call and is written to after it, so the listener
// must not delete that user.
groupQueue::~groupQueue() {
  std::list<userQueue*> members;
  members.swap(members_);
  for (userQueue* user : members) {
    if (user->listener_) user->listener_->groupDetached(user, this);
    user->group_ = nullptr;
  }
}

void joinGroup(userQueue* user, groupQueue* group) {
  // Joining the same group again keeps the user's place, and so the leader.
  if (user->group_ == group) return;
  if (user->group_) leaveGroup(user->group_, user);
  user->memberPosition_ = group->members_.insert(group->members_.end(), user);
  user->group_ = group;
}

bool leaveGroup(groupQueue* group, userQueue* user) {
  if (!group || user->group_ != group) return false;
  // The stored position makes leaving equally quick in a group of any size; it is valid only while
  // group_ is set, hence the test above.
  group->members_.erase(user->memberPosition_);
  user->group_ = nullptr;
  return true;
}

userQueue* groupLeader(groupQueue const* group) {
  return group->members().empty() ? nullptr : group->members().front();
}

userQueue* nextGroupMember(groupQueue const* group, userQueue const* member) {
  if (!member || member->group() != group) return nullptr;
  auto next = std::next(member->memberPosition_);
  return next == group->members().end() ? nullptr : *next;
}

// Spaces always count in group names, whatever the screen-name option says.
std::string groupList::lowered(std::string_view name) { return normalizeScreenName(name, false); }

groupQueue* groupList::add(std::unique_ptr<groupQueue> owned) {
  groupQueue* group = owned.release();
  group->listPosition_ = order_.insert(order_.end(), group);
  byName_[lowered(group->name_)].push_back(group);
  return group;
}

groupQueue* groupList::findGroup(std::string_view name) const {
  auto found = byName_.find(lowered(name));
  return found == byName_.end() ? nullptr : found->second.front();
}

// Both look-ups drop the group before it is deleted, so a listener told of its end no longer finds
// it by name. An emptied name entry is erased too, because findGroup takes the front of whatever
// entry it finds.
bool groupList::removeGroup(groupQueue* group) {
  auto found = byName_.find(lowered(group->name_));
  if (found == byName_.end()) return false;
  std::vector<groupQueue*>& named = found->second;
  auto entry = std::find(named.begin(), named.end(), group);
  if (entry == named.end()) return false;
  named.erase(entry);
  if (named.empty()) byName_.erase(found);
  order_.erase(group->listPosition_);
  delete group;
  return true;
}

void groupList::deleteAllGroups() {
  while (!order_.empty()) removeGroup(order_.front());
}

}  // namespace VurozirIvo
