/*
 * Keeps a user's running figures: ping reply times, gathered by recordPingTime and logged when the
 * record is destroyed, and a chat allowance that refills as the clock advances. It also creates
 * the group records.
 */
#include "lobbyRecords.h"

#include <algorithm>

#include "serverLog.h"

namespace hallhostNS {

userDataQueue::userDataQueue(std::string accountText, Connection3* connection, std::string address,
                             std::string userName, unsigned long routingId, userMessageListener* listener,
                             std::string key)
    : userQueue(std::move(accountText), connection, std::move(userName), routingId, listener, std::move(key)),
      address_(std::move(address)) {}

userDataQueue::~userDataQueue() {
  if (userName().empty()) return;
  auto const& t = largestTimes;
  VurozirIvo::serverLog(
      "PINGSTAT: user \"%s\" - Count=%d TotalTime=%d Bad=%d MaxTimes=%d %d %d %d %d %d %d %d %d %d.\n",
      userName().c_str(), int(replyCount), int(totalReplyTime), int(slowRun), int(t[0]), int(t[1]), int(t[2]),
      int(t[3]), int(t[4]), int(t[5]), int(t[6]), int(t[7]), int(t[8]), int(t[9]));
}

void recordPingTime(userDataQueue& user, uint32_t ms) {
  // Counts slow replies in a row; one reply under the limit sets it back to 0.
  user.slowRun = ms >= userDataQueue::slowReplyMs ? user.slowRun + 1 : 0;
  user.totalReplyTime += ms;
  ++user.replyCount;
  auto& times = user.largestTimes;
  // Keeps the order largest first: 500 put into 900, 400, 0 gives 900, 500, 400, and the last
  // value drops off.
  auto place = std::find_if(times.begin(), times.end(), [ms](uint32_t t) { return t < ms; });
  if (place == times.end()) return;
  std::move_backward(place, times.end() - 1, times.end());
  *place = ms;
}

bool chatAllowance::take(uint32_t now) {
  if (!started_) {
    started_ = true;
    refilledAt_ = now;
  }
  uint32_t regained = (now - refilledAt_) / refillMs;  // wraps with the clock
  if (regained > 0) {
    lines_ = std::min(burstLines, lines_ + std::min(regained, burstLines));
    // Advances by whole intervals only, so the remainder still counts: from 1000 to 3500 two lines
    // return and the mark moves to 3000.
    refilledAt_ += regained * refillMs;
  }
  if (lines_ == 0) return false;
  --lines_;
  return true;
}

groupDataQueue* createLobbyGroup(groupList& groups, std::string const& name) {
  return static_cast<groupDataQueue*>(groups.add(std::make_unique<groupDataQueue>(name)));
}

}  // namespace hallhostNS
