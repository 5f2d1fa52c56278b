#pragma once
// What the lobby server keeps about a user beyond the server library's
// record (its address, platform, chat mode, go-to-game time and the reply
// times of its pings) and about a group (its capacity and the join requests
// its leader has not answered yet).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "serverLists.h"

namespace hallhostNS {

using VurozirIvo::connectionList;
using VurozirIvo::groupList;
using VurozirIvo::groupQueue;
using VurozirIvo::userList;
using VurozirIvo::userMessageListener;
using VurozirIvo::userQueue;

// Bits of a lobby user's flag word.
namespace userFlag {
inline constexpr uint32_t pingOutstanding = 0x1;
inline constexpr uint32_t loggingIn = 0x4;
// Sent an update package: it stays connected while it downloads, is pinged,
// and is neither a user nor able to log in on this connection.
inline constexpr uint32_t updating = 0x10;
inline constexpr uint32_t proxy = 0x40000000;
inline constexpr uint32_t loggedIn = 0x80000000;
}  // namespace userFlag

// How many chat lines a user may send: a burst of a few lines, then one
// more for each second that passes.
class chatAllowance {
 public:
  static constexpr uint32_t burstLines = 5;
  static constexpr uint32_t refillMs = 1000;

  // Spends one line at the given clock time; false when none is left.
  bool take(uint32_t now);

 private:
  uint32_t lines_ = burstLines;
  uint32_t refilledAt_ = 0;
  bool started_ = false;
};

class userDataQueue : public userQueue {
 public:
  static constexpr uint32_t slowReplyMs = 15000;

  userDataQueue(std::string accountText, Connection3* connection, std::string address, std::string userName,
                unsigned long routingId, userMessageListener* listener, std::string key);
  // Writes the ping statistics line of a named user.
  ~userDataQueue() override;

  std::string const& address() const { return address_; }

  uint32_t totalReplyTime = 0;
  uint32_t replyCount = 0;
  uint32_t slowRun = 0;
  std::array<uint32_t, 10> largestTimes{};  // largest first
  uint32_t lastGoToGameTime = 0;
  bool hasGoneToGame = false;  // the time above is only a time once set
  uint16_t chatMode = 1;
  uint16_t platform = 0;
  uint32_t missedPings = 0;
  chatAllowance chatLines;
  // Groups the user asked to join whose leader has not answered yet.
  std::vector<std::string> pendingJoins;

 private:
  std::string address_;
};

// Counts a ping reply of ms milliseconds into the user's statistics.
void recordPingTime(userDataQueue& user, uint32_t ms);

class groupDataQueue : public groupQueue {
 public:
  static constexpr int32_t defaultCapacity = 100;
  static constexpr uint32_t privateFlag = 0x1;

  explicit groupDataQueue(std::string name) : groupQueue(std::move(name)) {}

  void addPendingRequest() { ++pendingRequests_; }
  void removePendingRequest() {
    if (pendingRequests_ > 0) --pendingRequests_;
  }
  int32_t pendingRequests() const { return pendingRequests_; }
  int64_t membersAndPending() const { return int64_t(memberCount()) + pendingRequests_; }
  int32_t capacity() const { return capacity_; }
  void setCapacity(int32_t capacity) { capacity_ = capacity; }
  bool isPrivate() const { return (flags & privateFlag) != 0; }

 private:
  int32_t pendingRequests_ = 0;
  int32_t capacity_ = defaultCapacity;
};

// Makes a group and appends it to the list.
groupDataQueue* createLobbyGroup(groupList& groups, std::string const& name);

}  // namespace hallhostNS
