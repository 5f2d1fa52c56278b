#pragma once
// A server's state: the connections it owns, its user records, its groups.
// Each list keeps its entries in the order they were added and finds them
// through hash indexes, so a look-up costs the same with ten users or ten
// thousand. The connection and user lists and indexes are flat arrays, so
// a user or connection coming or going allocates nothing there and a tick
// that walks every user reads them in sequence. Records are owned by their
// list; a server derives its own user and group records from userQueue and
// groupQueue.

#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qFlatMap.h"
#include "orderedPointerSet.h"
#include "recordPool.h"

class Connection3;

namespace VurozirIvo {

class groupQueue;
class userList;
class userQueue;

// What a server hears about its users.
class userMessageListener {
 public:
  // The user's group is going away.
  virtual void groupDetached(userQueue* user, groupQueue* group) = 0;
  // The user's deadline has passed.
  virtual void userTimerExpired(userQueue* user) = 0;

 protected:
  ~userMessageListener() = default;
};

// The connections a server owns. Removing one disconnects and deletes it.
class connectionList {
 public:
  connectionList() = default;
  connectionList(connectionList const&) = delete;
  connectionList& operator=(connectionList const&) = delete;
  ~connectionList() { deleteAllConnections(); }

  void addConnection(Connection3* connection);
  // False when the connection is not in the list.
  bool removeConnection(Connection3* connection);
  void deleteAllConnections();
  bool contains(Connection3* connection) const { return connections_.contains(connection); }
  std::size_t size() const { return connections_.size(); }

 private:
  orderedPointerSet<Connection3> connections_;
};

// One user of a server: who it is, where it is connected, its group, and
// the server's flag word and deadline for it.
class userQueue {
 public:
  // The second name is the account name of a lobby user; the key tells
  // users of the same name apart where a server needs that.
  userQueue(std::string secondName, Connection3* connection, std::string userName, unsigned long routingId,
            userMessageListener* listener, std::string key);
  userQueue(userQueue const&) = delete;
  userQueue& operator=(userQueue const&) = delete;
  // Leaves the group the user is in.
  virtual ~userQueue();

  std::string const& userName() const { return userName_; }
  std::string const& secondName() const { return secondName_; }
  std::string const& normalizedName() const { return normalizedName_; }
  std::string const& normalizedSecondName() const { return normalizedSecondName_; }
  std::string const& key() const { return key_; }
  Connection3* connection() const { return connection_; }
  unsigned long routingId() const { return routingId_; }
  userMessageListener* listener() const { return listener_; }
  groupQueue* group() const { return group_; }

  uint32_t flags = 0;
  uint32_t deadline = 0;  // milliseconds of the framework clock; 0 for none

 private:
  friend class userList;
  friend class groupQueue;
  friend void joinGroup(userQueue* user, groupQueue* group);
  friend bool leaveGroup(groupQueue* group, userQueue* user);
  friend userQueue* nextGroupMember(groupQueue const* group, userQueue const* member);

  std::string userName_, secondName_, key_;
  std::string normalizedName_, normalizedSecondName_;
  Connection3* connection_;
  unsigned long routingId_;
  userMessageListener* listener_;
  groupQueue* group_ = nullptr;
  std::list<userQueue*>::iterator memberPosition_;
  static constexpr std::size_t ownAllocation = ~std::size_t(0);
  std::size_t pool_ = ownAllocation;  // the list's pool that holds it, if any
  uint64_t creation_ = 0;  // keeps every index in creation order
  // Its neighbours among the users that share its key in each index, kept
  // in the record itself: entering or leaving an index touches this record
  // and its neighbours only, however many share the key.
  struct indexLinks {
    userQueue* previous = nullptr;
    userQueue* next = nullptr;
  };
  indexLinks routeLinks_, connectionLinks_, nameLinks_, secondNameLinks_;
};

// A group of users; the first member leads it.
class groupQueue {
 public:
  explicit groupQueue(std::string name);
  groupQueue(groupQueue const&) = delete;
  groupQueue& operator=(groupQueue const&) = delete;
  // Tells every member's listener that the group goes, and leaves each
  // member without a group.
  virtual ~groupQueue();

  std::string const& name() const { return name_; }
  int32_t memberCount() const { return static_cast<int32_t>(members_.size()); }
  std::list<userQueue*> const& members() const { return members_; }

  uint32_t flags = 0;

 private:
  friend class groupList;
  friend void joinGroup(userQueue* user, groupQueue* group);
  friend bool leaveGroup(groupQueue* group, userQueue* user);

  std::string name_;
  std::list<userQueue*> members_;  // joining order
  std::list<groupQueue*>::iterator listPosition_;
};

// Group membership. Joining a group first leaves the user's other group.
void joinGroup(userQueue* user, groupQueue* group);
// False when the user is not a member.
bool leaveGroup(groupQueue* group, userQueue* user);
userQueue* groupLeader(groupQueue const* group);
// The member after the given one; null after the last or for a non-member.
userQueue* nextGroupMember(groupQueue const* group, userQueue const* member);

class userList {
 public:
  // With spacesIgnored unset, the option is read from "screennames.pref"
  // the first time a name is normalised.
  userList() = default;
  explicit userList(bool spacesIgnored) : spacesIgnored_(spacesIgnored), optionRead_(true) {}
  userList(userList const&) = delete;
  userList& operator=(userList const&) = delete;
  ~userList() { deleteAllUsers(); }

  // Takes the record and appends it to the list.
  userQueue* add(std::unique_ptr<userQueue> user);
  // Makes the record in the list's own storage, where the slot of a removed
  // record is used again, and appends it to the list.
  template <typename Record, typename... Args>
  Record* make(Args&&... args) {
    std::size_t pool = poolFor(sizeof(Record));
    void* slot = pools_[pool].take();
    Record* record;
    try {
      record = new (slot) Record(std::forward<Args>(args)...);
    } catch (...) {
      pools_[pool].give(slot);
      throw;
    }
    static_cast<userQueue*>(record)->pool_ = pool;
    append(record);
    return record;
  }
  // Gives a listed user (one prepared without a connection) its connection
  // and routing id; it keeps its place in the list and in every look-up.
  void attach(userQueue* user, Connection3* connection, unsigned long routingId);
  // Takes the user out of its group and deletes it; false when it is not
  // in the list.
  bool removeUser(userQueue* user);
  void deleteAllUsers();

  userQueue* firstUser() const { return listed_.front(); }
  // The users in list order, as a copy that stays valid while callbacks
  // remove users (check contains before using an entry).
  std::vector<userQueue*> users() const { return listed_.members(); }
  bool contains(userQueue const* user) const { return listed_.contains(user); }
  // Calls visit for each user in list order, without a copy; visit may add
  // and remove users: a user removed before its turn is skipped, one added
  // is not visited.
  template <typename Visit>
  void forEachUser(Visit&& visit) {
    listed_.forEach(std::forward<Visit>(visit));
  }
  std::size_t size() const { return listed_.size(); }

  // The first user with both the connection and the routing id.
  userQueue* findUserByRoute(Connection3* connection, unsigned long routingId) const;
  // The first user of the connection with a routing id; else the last one
  // of the connection itself.
  userQueue* findUserByConnection(Connection3* connection) const;
  // By screen name in any letter case and, when a key is given, by key in
  // any letter case.
  userQueue* findUser(std::string_view name, const char* key) const;
  userQueue* findUserByName(std::string_view name) const { return findUser(name, "0"); }
  // The first user whose second name (a screen name) normalises to the same
  // text; an empty name finds nobody.
  userQueue* findUserBySecondName(std::string_view name) const;
  // Every user of the connection, in list order.
  std::vector<userQueue*> usersOf(Connection3* connection) const;

  // Calls the listener of every user whose deadline has come (wrap-safe),
  // after clearing the deadline. Listeners may remove users. Returns the
  // earliest deadline the walk left set, 0 for none (a deadline a listener
  // sets on a user the walk has passed is not among them).
  uint32_t runUserTimers(uint32_t now);

  std::string normalize(std::string_view name) const;
  bool spacesIgnored() const;
  // The number of the last invented guest name.
  uint32_t& guestCounter() { return guestCounter_; }

 private:
  struct routeKey {
    Connection3* connection;
    unsigned long routingId;
    bool operator==(routeKey const&) const = default;
  };
  struct routeHash {
    std::size_t operator()(routeKey const& key) const {
      return std::hash<Connection3*>()(key.connection) ^ (std::hash<unsigned long>()(key.routingId) * 31);
    }
  };
  // The users that share a key, in creation order, as a list through
  // their records; a user leaves its key in the same time however many
  // share it (every connection that has not logged in shares the empty
  // name).
  struct sharers {
    userQueue* first = nullptr;
    userQueue* last = nullptr;
  };
  using links = userQueue::indexLinks userQueue::*;
  template <typename Key, typename Hash = std::hash<Key>>
  using index = qSh::flatMap<Key, sharers, Hash>;

  template <typename Key, typename Hash>
  static void enter(index<Key, Hash>& map, Key const& key, userQueue* user, links hook);
  template <typename Key, typename Hash>
  static void unindex(index<Key, Hash>& map, Key const& key, userQueue* user, links hook);
  // The first user of the key in creation order, or null.
  template <typename Key, typename Hash>
  static userQueue* firstSharer(index<Key, Hash> const& map, Key const& key);
  void indexRoute(userQueue* user);
  void unindexRoute(userQueue* user);
  void append(userQueue* user);
  std::size_t poolFor(std::size_t recordSize);
  void destroy(userQueue* user);

  std::vector<recordPool> pools_;  // one for each size of record made here
  orderedPointerSet<userQueue> listed_;  // owned records
  index<routeKey, routeHash> byRoute_;
  index<Connection3*> byConnection_;
  index<std::string> byName_;
  index<std::string> bySecondName_;  // users with a second name only
  uint64_t created_ = 0;
  mutable bool spacesIgnored_ = false;
  mutable bool optionRead_ = false;
  uint32_t guestCounter_ = 1;
};

class groupList {
 public:
  groupList() = default;
  groupList(groupList const&) = delete;
  groupList& operator=(groupList const&) = delete;
  ~groupList() { deleteAllGroups(); }

  // Takes the group and appends it to the list.
  groupQueue* add(std::unique_ptr<groupQueue> group);
  // The first group of that name in any letter case.
  groupQueue* findGroup(std::string_view name) const;
  // Deletes the group; false when it is not in the list.
  bool removeGroup(groupQueue* group);
  void deleteAllGroups();
  std::size_t size() const { return order_.size(); }
  std::vector<groupQueue*> groups() const { return {order_.begin(), order_.end()}; }

 private:
  static std::string lowered(std::string_view name);

  std::list<groupQueue*> order_;  // owned records
  std::unordered_map<std::string, std::vector<groupQueue*>> byName_;
};

}  // namespace VurozirIvo
