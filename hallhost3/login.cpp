// The lobby server's door: new connections, proxies identifying
// themselves, and the login variants that turn a connection into a
// logged-in user behind the version gate.

#include <cstring>
#include <strings.h>

#include "qApp.h"
#include "qTimer.h"
#include "screenNames.h"
#include "server.h"
#include "serverLog.h"

namespace hallhostNS {

using VurozirIvo::serverLog;

namespace {

constexpr char kPlaceholderName[] = "ploxe";
constexpr uint16_t kWindowsPlatform = 1;

const char* text(const char* s) { return s ? s : ""; }

// A deadline of 0 means none, so a computed one never is 0.
uint32_t deadlineIn(uint32_t ms) {
  uint32_t due = qSh::qTimer::getCurTime() + ms;
  return due == 0 ? 1 : due;
}

template <typename Login>
loginInfo withPlatform(Login const& login) {
  return {text(login.userName), login.packedVersion, login.platform, text(login.userName)};
}

bool toLoginInfo(int id, void const* record, loginInfo& info) {
  switch (id) {
    case msgid::LobbyLogin: {
      auto const& login = *static_cast<LobbyLogin const*>(record);
      info = {text(login.userName), login.packedVersion, kWindowsPlatform, text(login.userName)};
      return true;
    }
    case msgid::LobbyLogin2: info = withPlatform(*static_cast<LobbyLogin2 const*>(record)); return true;
    case msgid::LobbyLogin3: info = withPlatform(*static_cast<LobbyLogin3 const*>(record)); return true;
    case msgid::LobbyLogin4: info = withPlatform(*static_cast<LobbyLogin4 const*>(record)); return true;
    case msgid::LobbyLogin5: {
      auto const& login = *static_cast<LobbyLogin5 const*>(record);
      info = withPlatform(login);
      info.accountText = text(login.accountText);
      return true;
    }
    default:
      return false;
  }
}

void sendText(Connection3* conn, unsigned long routingId, std::string const& message) {
  std::string bytes = message;
  conn->sendMessage(&bytes, routingId, false);
}

}  // namespace

void Server::onConnect(Connection3* conn, unsigned long routingId, std::string* remoteAddress) {
  if (!conn) return;
  if (routingId == 0) {
    connections_.addConnection(conn);
  } else if (userDataQueue* own = findUserByRoute(conn, 0); own && !(own->flags & userFlag::proxy)) {
    serverLog("Dropping a malicious user pretending to be a proxy server.");
    disconnectUser(own);
    return;
  }
  auto* user = users_.make<userDataQueue>("", conn, remoteAddress ? *remoteAddress : std::string(), "", routingId,
                                          this, "");
  ++userCount_;
  user->flags = userFlag::loggingIn;
  user->deadline = deadlineIn(loginTimeMs);
}

void Server::onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) {
  if (!bytes || !conn || routingId != 0) return;
  std::string name = proxyIdentification();
  // The name counts with its terminating NUL.
  if (bytes->size() < name.size() + 1 || std::memcmp(bytes->data(), name.c_str(), name.size() + 1) != 0) return;
  userDataQueue* own = findUserByRoute(conn, 0);
  if (!own) return;
  if (!conn->isConnectionSafe()) {
    disconnectUser(own);
    return;
  }
  // Only a connection that has not logged in may become a proxy.
  if (!(own->flags & userFlag::loggingIn) || !own->userName().empty()) return;
  --userCount_;
  own->flags = userFlag::proxy;
  own->deadline = 0;
}

bool Server::onMessage(int id, void* record, Connection3* conn, unsigned long routingId) {
  userDataQueue* user = findUserByRoute(conn, routingId);
  if (!user || !record) return true;
  if (id == msgid::LobbyEcho) {
    LobbyEcho echo{};
    conn->sendMessage(msgid::LobbyEcho, &echo, routingId);
    return true;
  }
  loginInfo info;
  if (toLoginInfo(id, record, info)) {
    handleLogin(info, conn, routingId, user);
    return true;
  }
  // Requests count only from users that have logged in; the records that
  // are pinged without being users only answer their pings.
  if (user->flags & userFlag::loggedIn)
    dispatchMessage(id, record, user);
  else if (id == msgid::LobbyPing && isPingedUser(user))
    answerPing(user, *static_cast<LobbyPing*>(record));
  return true;
}

void Server::handleLogin(loginInfo const& login, Connection3* conn, unsigned long routingId, userDataQueue* found) {
  // Only the record of a connection that has not logged in (or a nameless
  // placeholder) logs in; a second login on a named record would leave two
  // records on one route.
  if (!found->userName().empty() || (found->flags & (userFlag::proxy | userFlag::loggedIn | userFlag::updating)))
    return;
  if (found->connection()) {
    users_.removeUser(found);
    --userCount_;
  }

  std::string name = login.userName;
  if (login.accountText.size() <= 1 || name.empty()) {
    if (!VurozirIvo::makeGuestName(users_, login.userName, name)) {
      refuseConnection("Fatal Server Error: Unable to add guest user.", conn, routingId);
      return;
    }
    if (strcasecmp(name.c_str(), login.userName.c_str()) != 0) {
      LobbyNameChanged changed{name.c_str()};
      conn->sendMessage(msgid::LobbyNameChanged, &changed, routingId);
    }
  }

  if (users_.findUser(name, "")) {
    sendText(conn, routingId,
             "You appear to be already logged into the lobby. If this is incorrect, please try back in a couple of "
             "minutes. This connection will be dropped in five seconds.");
    addPlaceholder(conn, routingId, "", placeholderTimeMs);
    return;
  }

  const char* downloadServer = qSh::qApp::app->getProfileString("Servers", "downloadServer", "");
  if (downloadServer && *downloadServer) {
    LobbyDownloadServer server{downloadServer, 0};
    conn->sendMessage(msgid::LobbyDownloadServer, &server, routingId);
  }

  clientVersion const& limit = module().clientVersionLimit;
  std::string package = updatePackageFor(login.packedVersion, login.platform, limit);
  if (!package.empty()) {
    // The client is to install the package and is no user; it stays
    // connected while it downloads, and is pinged so that a client gone
    // quiet does not hold its connection for ever.
    LobbyUpdatePackage update{package.c_str(), limit.pack()};
    conn->sendMessage(msgid::LobbyUpdatePackage, &update, routingId);
    users_.make<userDataQueue>("", conn, "", "", routingId, this, "")->flags = userFlag::updating;
    return;
  }

  auto* user = users_.make<userDataQueue>(login.accountText, conn, "localhost", name, routingId, this, "");
  user->platform = login.platform;
  ++userCount_;
  finishLoginIfReady(user);
}

void Server::addPlaceholder(Connection3* conn, unsigned long routingId, std::string const& name, uint32_t deadlineMs) {
  auto* placeholder = users_.make<userDataQueue>("", conn, "", name, routingId, this, "");
  ++userCount_;
  placeholder->flags = userFlag::loggingIn;
  placeholder->deadline = deadlineIn(deadlineMs);
}

void Server::refuseConnection(std::string const& message, Connection3* conn, unsigned long routingId) {
  if (!conn) return;
  LobbyFatalText fatal{message.c_str(), true};
  conn->sendMessage(msgid::LobbyFatalText, &fatal, routingId);
  addPlaceholder(conn, routingId, kPlaceholderName, placeholderTimeMs);
}

void Server::finishLoginIfReady(userDataQueue* user) {
  if (!(user->flags & userFlag::loggingIn)) completeLogin(user);
}

void Server::completeLogin(userDataQueue* user) {
  if (user->flags & (userFlag::loggingIn | userFlag::proxy | userFlag::loggedIn)) return;
  user->flags |= userFlag::loggedIn;
  LobbyLoginDone done{true};
  sendToUser(user, msgid::LobbyLoginDone, &done);
  LobbyChatMode mode{user->chatMode};
  sendToUser(user, msgid::LobbyChatMode, &mode);

  std::vector<gameDefinition> entries;
  entries.reserve(games_.size());
  for (gameEntry const& g : games_)
    entries.push_back({g.index, g.serverName.c_str(), g.moduleName.c_str(), g.minVersion, g.version,
                       g.packageName.c_str(), g.title.c_str(), g.buttonSuitcase.c_str(), g.buttonIndex,
                       g.label.c_str(), g.hidden});
  LobbyGameList list{uint16_t(entries.size()), entries.data()};
  sendToUser(user, msgid::LobbyGameList, &list);
}

}  // namespace hallhostNS
