/*
 * Keeps each seat request in one list, pending_, from its arrival until it is answered, whether or
 * not the connection is up. Construction queues the first request and starts connecting; onConnect
 * then sends what has not gone out, while a request that comes later on a live connection is sent
 * at once. A done message is matched by request key, a failed or lost connection fails the whole
 * list, and expireGameRequests fails what is past its deadline. These paths end in
 * answerGameRequest, which looks the players up by name at that moment.
 */
#include "gameConnection.h"

#include "MessageFactory.h"
#include "qMemory.h"
#include "qTimer.h"
#include "screenNames.h"
#include "server.h"
#include "serverLog.h"

namespace hallhostNS {

namespace {

const char* text(const char* s) { return s ? s : ""; }

// A package name counts as given when it has a first byte below 128.
bool hasPackageName(const char* name) { return name && name[0] != 0 && static_cast<unsigned char>(name[0]) < 128; }

}  // namespace

void gameConnection::freeRecord::operator()(LobbyUserInfo* record) const { qSh::qMemory::freeA(record); }

gameConnection::gameConnection(Server& server, std::string serverName, std::string moduleName, std::string title,
                               int32_t gameIndex, LobbyUserInfo const& firstRequest)
    : server_(server),
      serverName_(std::move(serverName)),
      moduleName_(std::move(moduleName)),
      title_(std::move(title)),
      gameIndex_(gameIndex) {
  queueRequest(firstRequest, false);
  connectToGame();
}

gameConnection::~gameConnection() {
  dropConnection();
  failGameRequests();
}

void gameConnection::dropConnection() {
  // The member is cleared before disconnect, so that a call back into this method from there finds
  // nothing to delete a second time.
  if (connection_) {
    Connection3* conn = connection_;
    connection_ = nullptr;
    conn->disconnect(0);
    delete conn;
  }
  connected_ = connecting_ = false;
}

void gameConnection::connectToGame() {
  if (connecting_ || connected_) return;
  if (!connection_) {
    connection_ = Connection3::newConnection();
    // With no connection object the waiting requests fail at once. connecting_ is still false, so
    // the next request tries again.
    if (!connection_) return failGameRequests();
    connection_->setUserName(kLobbyConnectionUser);
    connection_->setPassword(connectionPassword().c_str());
  }
  // Set before connect, because a callback that runs inside connect clears it, and setting it
  // afterwards would leave it stuck at true.
  connecting_ = true;
  connection_->connect(serverName_.c_str(), this, &server_.factory(), this, Connection3::connDefault, 0);
}

// The copy is made by encoding the request and decoding it again, so that
// it is one block that owns all its texts.
void gameConnection::queueRequest(LobbyUserInfo const& request, bool sent) {
  MessageFactory& factory = server_.factory();
  std::string bytes;
  int id = 0;
  void* copy =
      factory.encodeInto(&request, msgid::LobbyUserInfo, bytes) ? factory.decode(&bytes, &id) : nullptr;
  // Without a copy the request never enters pending_, so its players are answered here from the
  // caller's record.
  if (!copy) {
    VurozirIvo::serverLog("A seat request could not be copied; its players are told it failed.");
    answerGameRequest(request, false);
    return;
  }
  // The deadline runs from queueing, not from sending, so time spent connecting counts against it.
  pending_.push_back({std::unique_ptr<LobbyUserInfo, freeRecord>(static_cast<LobbyUserInfo*>(copy)), sent,
                      qSh::qTimer::getCurTime() + kSeatAnswerWaitMs});
}

void gameConnection::sendRequest(LobbyUserInfo const& request) {
  if (!connection_ || !connected_) {
    queueRequest(request, false);
    connectToGame();
    return;
  }
  // Queued before it is sent, so an answer finds its entry; marked as sent, so onConnect does not
  // send it again.
  queueRequest(request, true);
  connection_->sendMessage(msgid::LobbyUserInfo, const_cast<LobbyUserInfo*>(&request), 0);
}

void gameConnection::onConnect(Connection3*, unsigned long, std::string*) {
  connected_ = true;
  connecting_ = false;
  for (pendingRequest& p : pending_) {
    if (p.sent) continue;
    connection_->sendMessage(msgid::LobbyUserInfo, p.request.get(), 0);
    p.sent = true;
  }
}

void gameConnection::onConnectFailed(int) {
  dropConnection();
  failGameRequests();
}

void gameConnection::onDisconnect(int, Connection3*, unsigned long) {
  dropConnection();
  failGameRequests();
}

bool gameConnection::onMessage(int id, void* record, Connection3*, unsigned long) {
  if (id == msgid::HostRequestDone && record) completeGameRequest(static_cast<HostRequestDone*>(record)->requestKey);
  return true;
}

// A key that matches nothing is ignored, as when the answer comes after the request has expired.
void gameConnection::completeGameRequest(uint32_t requestKey) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->request->requestKey != requestKey) continue;
    pendingRequest done = std::move(*it);
    pending_.erase(it);
    answerGameRequest(*done.request, true);
    return;
  }
}

void gameConnection::failGameRequests() {
  std::list<pendingRequest> failed;
  // The list is emptied before anyone is answered, so a request queued meanwhile lands in the
  // fresh list and is not failed with the old ones.
  failed.swap(pending_);
  for (pendingRequest& p : failed) answerGameRequest(*p.request, false);
}

void gameConnection::expireGameRequests(uint32_t now) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The signed difference holds across a clock wrap: with a deadline of 5 and now at 0xFFFFFFFB
    // it is 10, so the request stays. At 0 it expires.
    if (int32_t(it->deadline - now) > 0) {
      ++it;
      continue;
    }
    pendingRequest expired = std::move(*it);
    it = pending_.erase(it);
    answerGameRequest(*expired.request, false);
  }
}

std::string gameNotInstalledText(std::string const& title) {
  return "~!@The game \"" + title + "\" is not correctly installed.";
}

void gameConnection::answerGameRequest(LobbyUserInfo const& request, bool success) {
  // With a package name the route is f10 plus the base, so an f10 of 7 gives 100007.
  int32_t route = hasPackageName(request.f8) ? int32_t(request.f10) + packageRouteBase : gameIndex_;
  LobbyGoToGame go{serverName_.c_str(), moduleName_.c_str(), route};
  std::string failure = gameNotInstalledText(title_);
  for (uint16_t i = 0; i < request.playerCount; ++i) {
    userDataQueue* player = server_.findLoggedInUser(text(request.players[i].playername));
    if (!player) continue;
    if (success)
      server_.sendToUser(player, msgid::LobbyGoToGame, &go);
    else
      server_.sendTextToUser(player, failure);
  }
}

}  // namespace hallhostNS
