/*
 * Starts and stops the lobby server, watches over its connections and clears up after those that
 * end. A repeating timer drives heartbeat, which pings users, disconnects those that stay silent
 * too long and runs the users' own timers. disconnectUser closes a route and then runs
 * onDisconnect, which finds the record by connection and routing id and hands it to dropUser. The
 * server pointer and the module state are shared with the module's entry points.
 */
#include "server.h"

#include <new>

#include "MessageFactory.h"
#include "gameConnection.h"
#include "qApp.h"
#include "qError.h"
#include "qTimer.h"
#include "screenNames.h"
#include "seatRequest.h"
#include "serverLog.h"

namespace hallhostNS {

// serverEntryPoint does not keep the result of its new expression but looks here to learn whether
// a server exists.
Server* theServer = nullptr;

namespace {

moduleState* state = nullptr;

}  // namespace

// Makes the state on first use, also after resetModuleState, so a reference obtained before a
// reset must not be used after it.
moduleState& module() {
  if (!state) state = new moduleState;
  return *state;
}

void resetModuleState() {
  delete state;
  state = nullptr;
}

std::string connectionPassword() {
  const char* value = qSh::qApp::app->getProfileString("Hallhost", "connectionPassword", kDefaultConnectionPassword);
  // A std::string must not be built from a null pointer, so null becomes the empty text.
  return value ? value : "";
}

std::string proxyIdentification() {
  const char* value = qSh::qApp::app->getProfileString("Hallhost", "proxyName", "ZEBRAHOOD");
  return value ? value : "";
}

// Goes through theServer instead of keeping a server of its own, so a pop after the destructor has
// cleared the pointer does nothing.
class Server::heartbeatTimer : public qSh::qTimer {
 public:
  heartbeatTimer() : qTimer(heartbeatMs, true, nullptr) {}
  void timerPopped(uint32_t now) override {
    if (!theServer) return;
    try {
      theServer->heartbeat(now);
    } catch (...) {
      // The trace of a failed heartbeat goes nowhere; the next one runs.
    }
  }
};

Server::Server() {
  name_ = module().nameOverride.empty() ? VurozirIvo::resolveServerName("hallhost3") : module().nameOverride;
  listener_ = Connection3::newConnection();
  if (!listener_) throw std::bad_alloc();
  listener_->setUserName(("#" + name_).c_str());
  listener_->setPassword(connectionPassword().c_str());
  connections_.addConnection(listener_);
  // The listener is given a bare pointer to the factory, so the factory has to exist before listen
  // is called.
  factory_.reset(new MessageFactory(hallhost3Messages()));
  listener_->listen(name_.c_str(), this, Connection3::connDefault, factory_.get(), this);
  readClientVersionLimit(module().clientVersionLimit);
  games_ = loadGameDefinitions(module().definitionFiles.names());
  heartbeat_ = new heartbeatTimer();
  // Set last: if an earlier step throws, the pointer stays null and serverEntryPoint sees that
  // there is no server.
  theServer = this;
}

Server::~Server() {
  // Cleared first so that a timer pop finds no server, and the timer is cancelled before the
  // connections and users it works on are deleted.
  if (theServer == this) theServer = nullptr;
  games_.clear();
  if (heartbeat_) heartbeat_->cancel();
  connections_.deleteAllConnections();
  users_.deleteAllUsers();
  groups_.deleteAllGroups();
  gameConnections_.clear();
}

bool Server::isServedUser(userQueue const* user) const {
  return !(user->flags & (userFlag::loggingIn | userFlag::proxy | userFlag::updating));
}

// Wider than isServedUser: proxies and clients downloading an update are pinged too. Connections
// still logging in are not, as their deadline ends them.
bool Server::isPingedUser(userQueue const* user) const { return !(user->flags & userFlag::loggingIn); }

userDataQueue* Server::findUserByRoute(Connection3* conn, unsigned long routingId) const {
  return static_cast<userDataQueue*>(users_.findUserByRoute(conn, routingId));
}

userDataQueue* Server::findLoggedInUser(std::string const& name) const {
  return static_cast<userDataQueue*>(users_.findUser(name, ""));
}

void Server::sendToUser(userDataQueue* user, int id, void const* record) {
  if (user->connection()) user->connection()->sendMessage(id, const_cast<void*>(record), user->routingId());
}

// Encodes the record once and sends the same bytes to every listed user with a connection. If
// encoding fails, nobody gets anything.
void Server::sendToUsers(std::vector<userQueue*> const& users, int id, void const* record) {
  std::string bytes;
  if (!factory_->encodeInto(record, id, bytes)) return;
  for (userQueue* user : users)
    if (user->connection()) user->connection()->sendMessage(&bytes, user->routingId(), false);
}

void Server::sendTextToUser(userDataQueue* user, std::string const& text) {
  if (!user->connection()) return;
  // sendMessage takes a pointer to a string it could change, so it gets a copy of the const text.
  std::string bytes = text;
  user->connection()->sendMessage(&bytes, user->routingId(), false);
}

// --- heartbeat -----------------------------------------------------------------

void Server::heartbeat(uint32_t now) {
  bool sweepDue = lastPingSweep_ == 0 || now - lastPingSweep_ >= pingSweepMs;
  // A missCheck_ of 0 means no check is waiting; a sweep sets it to the time its pings went out.
  bool checkDue = missCheck_ != 0 && now - missCheck_ >= missCheckMs;
  if ((sweepDue || checkDue) && users_.size() > 0) {
    bool pinged = false, checked = false;
    users_.forEachUser([&](userQueue* entry) {
      if (!isPingedUser(entry)) return;
      auto* user = static_cast<userDataQueue*>(entry);
      // The check comes before the sweep. The other way round, when both are due, the ping just
      // sent would count as missed at once.
      if (checkDue) {
        checked = true;
        if (user->flags & userFlag::pingOutstanding) {
          // Cleared so that one unanswered ping counts once. The misses must follow each other:
          // with a limit of 3, two misses and an answer start again from 0.
          user->flags &= ~userFlag::pingOutstanding;
          if (++user->missedPings >= missedPingLimit) {
            VurozirIvo::serverLog("PINGDEATH: User %s - %d pings missed.\n", user->userName().c_str(), int(user->missedPings));
            // This removes the record, and for a proxy also those of its users, so nothing may
            // touch the user afterwards and forEachUser has to bear removals during its walk.
            disconnectUser(user);
            return;
          }
        } else {
          user->missedPings = 0;
        }
      }
      if (sweepDue) {
        user->flags |= userFlag::pingOutstanding;
        LobbyPing ping{module().pingSequence++, qSh::qTimer::getCurTime()};
        sendToUser(user, msgid::LobbyPing, &ping);
        pinged = true;
      }
    });
    if (pinged)
      lastPingSweep_ = missCheck_ = now;
    else if (checked)
      missCheck_ = 0;
  }
  expireGameRequests(now);
  users_.runUserTimers(now);
}

// A deadline ends only records still marked loggingIn, which includes the placeholders of refused
// logins.
void Server::userTimerExpired(userQueue* user) {
  if (user->flags & userFlag::loggingIn) disconnectUser(static_cast<userDataQueue*>(user));
}

// --- the end of users and connections -------------------------------------------

void Server::disconnectUser(userDataQueue* user) {
  Connection3* conn = user->connection();
  if (!conn) return;
  // Copied now because onDisconnect removes the record.
  unsigned long routingId = user->routingId();
  conn->disconnect(routingId);
  onDisconnect(0, conn, routingId);
}

void Server::onDisconnect(int, Connection3* conn, unsigned long routingId) {
  userDataQueue* user = findUserByRoute(conn, routingId);
  bool wasProxy = false;
  if (user) {
    wasProxy = (user->flags & userFlag::proxy) != 0;
    dropUser(user, wasProxy);
  } else {
    VurozirIvo::serverLog("WARNING: No user record for %X (%X) - onUserDropped not called.", unsigned(uintptr_t(conn)),
                          unsigned(routingId));
  }
  // A nonzero id is one user behind a proxy; the connection still carries the others and stays.
  if (routingId != 0) return;
  if (wasProxy) {
    int dropped = 0;
    // The proxy's own record is already gone. Each dropUser removes the record just found, which
    // is what ends the loop.
    while (auto* routed = static_cast<userDataQueue*>(users_.findUserByConnection(conn))) {
      dropUser(routed, false);
      ++dropped;
    }
    if (dropped > 0) VurozirIvo::serverLog("WARNING: dropped %i users due to failed proxy server", dropped);
  }
  connections_.removeConnection(conn);
}

void Server::dropUser(userDataQueue* user, bool proxy) {
  // Leaving the group and withdrawing requests need the record, so both come before removeUser.
  if (!proxy && user->group()) leaveLobbyGroup(user);
  withdrawJoinRequests(user);
  // onStringMessage took proxies out of the count and handleLogin does not count updating clients,
  // so lowering it for them would make it too small.
  bool counted = !proxy && !(user->flags & userFlag::updating);
  users_.removeUser(user);
  if (counted) --userCount_;
  if (userCount_ == 0) qNetUtils::clientsDisconnected(VurozirIvo::resolveServerName("hallhost3").c_str());
}

}  // namespace hallhostNS
