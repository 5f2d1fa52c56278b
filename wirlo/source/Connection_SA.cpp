#include "Connection_SA.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "MessageFactory.h"
#include "codecRuntime.h"
#include "NetState.h"
#include "NetTimers.h"
#include "qMemory.h"
#include "qModule.h"
#include "qRandom.h"

namespace {

void copyCredential(std::string& field, const char* text) {
  if (!text) text = "";
  field.assign(text, std::min(std::strlen(text), Connection3::maxCredentialLength));
}

struct ByteStringDeleter {
  void operator()(std::string* bytes) const { codecFreeString(bytes); }
};
using OwnedBytes = std::unique_ptr<std::string, ByteStringDeleter>;

}  // namespace

Connection_SA::Connection_SA() : serial_(++wirlo::net().lastSerial) { wirlo::net().liveConnections.insert(this); }

Connection_SA::~Connection_SA() {
  Connection_SA* former = peer_;
  peer_ = nullptr;  // a connection being destroyed is told nothing
  cancelTimers();
  disconnectAcceptedClients();
  stopListening();
  leaveListener();
  tellPeerGone(former);
  wirlo::net().liveConnections.erase(this);
  for (lifeWatch* watch = watches_; watch; watch = watch->outer_) watch->conn_ = nullptr;
}

void Connection_SA::listen(const char* name, ConnectionListener3* connListener, CONN_TYPE,
                           MessageFactory* factory, MessageListener3* msgListener) {
  if (!name || !*name) return;
  Connection_SA* holder = wirlo::findListener(name);
  if (!holder) {
    wirlo::net().listeners.push_back({this, name});
    holder = this;
  }
  holder->connListener_ = connListener;
  holder->msgListener_ = msgListener;
  holder->factory_ = factory;
}

void Connection_SA::connect(const char* name, ConnectionListener3* connListener,
                            MessageFactory* factory, MessageListener3* msgListener, CONN_TYPE,
                            unsigned int) {
  // A connection that outlived Cleanup is left alone: no timer may point
  // at it any more.
  if (!wirlo::isLive(this)) return;
  // A connection pairs with one server at a time: a second connect first
  // leaves the current pairing.
  if (peer_) disconnect(0);
  std::string serverName = name ? name : "";
  Connection_SA* listener = serverName.empty() ? nullptr : wirlo::findListener(serverName);
  if (!listener) listener = startServer(serverName);
  if (!listener) return failConnect(connListener);

  Connection_SA* accepted = new Connection_SA;
  if (!accepted) return failConnect(connListener);
  connListener_ = connListener;
  msgListener_ = msgListener;
  factory_ = factory;
  accepted->connListener_ = listener->connListener_;
  accepted->msgListener_ = listener->msgListener_;
  accepted->factory_ = listener->factory_;
  accepted->needsNotification_ = true;
  // The server sees the credentials the client presented.
  accepted->userName_ = userName_;
  accepted->password_ = password_;
  listener->adopt(accepted);
  peer_ = accepted;
  accepted->peer_ = this;
  successTimer_ = new wirlo::SuccessNotifyTimer(this);
}

// Loads the server module of that name and lets it start listening; returns
// its listening connection, or null.
Connection_SA* Connection_SA::startServer(std::string const& name) {
  if (!wirlo::isPlainModuleName(name)) return nullptr;
  qSh::qModule* module = qSh::qModule::load(name.c_str());
  if (!module) return nullptr;
  auto entry = reinterpret_cast<ServerEntryPointFn>(module->getEntryPoint("serverEntryPoint"));
  if (!entry) {
    module->release();
    return nullptr;
  }
  ServerEntryBlock block{0, name.c_str(), 0};
  wirlo::callOut([&] { entry(&block); });
  Connection_SA* listener = wirlo::findListener(name);
  if (!listener) {
    // Every entry is balanced by a clean-up, also when no server listens
    // under this name: another spelling of a loaded module's name enters
    // the module that already serves the first, and the module must not
    // count that entry for ever.
    wirlo::endServerModule(module);
    return nullptr;
  }
  wirlo::net().loadedServerModules.push_back({module, name});
  return listener;
}

void Connection_SA::failConnect(ConnectionListener3* connListener) {
  connListener_ = connListener;
  new wirlo::FailureNotifyTimer(this, 2);
}

void Connection_SA::reconnect(const char*) {}

void Connection_SA::registerMessageFactory(MessageFactory*) {}

void Connection_SA::disconnect(unsigned long) {
  lifeWatch watch(this);
  Connection_SA* former = peer_;
  peer_ = nullptr;
  cancelTimers();
  disconnectAcceptedClients();
  stopListening();
  tellPeerGone(former);
  // A listener may have destroyed this connection meanwhile.
  if (watch.ended()) return;
  inbox_.clear();
  connListener_ = nullptr;
  // The server never heard of this connection, so nobody owns it.
  if (needsNotification_ && !notified_) delete this;
}

void Connection_SA::cancelTimers() {
  if (messageTimer_) messageTimer_->cancel();
  messageTimer_ = nullptr;
  // Nothing is left to tell once the connection is unpaired; a pending
  // success notice would otherwise pop on a later pairing as well.
  if (successTimer_) successTimer_->cancel();
  successTimer_ = nullptr;
}

// The clients this connection accepted as a listener lose their server.
void Connection_SA::disconnectAcceptedClients() {
  while (Connection_SA* conn = firstAccepted_) {
    conn->leaveListener();
    // May delete that connection, or others of this listener: ask afresh.
    conn->disconnect(0);
  }
}

void Connection_SA::adopt(Connection_SA* accepted) {
  accepted->listener_ = this;
  accepted->previousAccepted_ = lastAccepted_;
  (lastAccepted_ ? lastAccepted_->nextAccepted_ : firstAccepted_) = accepted;
  lastAccepted_ = accepted;
}

// Leaves the list of the listener that accepted this connection; nothing
// when none did.
void Connection_SA::leaveListener() {
  if (!listener_) return;
  (previousAccepted_ ? previousAccepted_->nextAccepted_ : listener_->firstAccepted_) = nextAccepted_;
  (nextAccepted_ ? nextAccepted_->previousAccepted_ : listener_->lastAccepted_) = previousAccepted_;
  listener_ = previousAccepted_ = nextAccepted_ = nullptr;
}

void Connection_SA::stopListening() {
  std::erase_if(wirlo::net().listeners, [this](wirlo::ListenerEntry const& entry) { return entry.conn == this; });
}

// Pairing is mutual, so the connection this one was paired with is the only
// one that pointed at it. It loses its peer and, with a listener, is told.
void Connection_SA::tellPeerGone(Connection_SA* conn) {
  if (!conn || !wirlo::isLive(conn) || conn->peer_ != this) return;
  conn->peer_ = nullptr;
  // A server-side connection whose server was never told of it has no
  // owner: it goes with its client.
  if (conn->needsNotification_ && !conn->notified_) {
    delete conn;
    return;
  }
  if (!conn->connListener_) return;
  if (conn->needsNotification_) conn->notified_ = true;
  ConnectionListener3* listener = conn->connListener_;
  wirlo::callOut([&] {
    wirlo::NotificationScope inside;
    listener->onDisconnect(0, conn, 0);
  });
}

bool Connection_SA::sendMessage(int id, void* record, unsigned long) {
  return sendMessage(id, record);
}

bool Connection_SA::sendMessage(int id, void* record) {
  if (!factory_) return false;
  std::string* bytes = factory_->encode(record, id);
  if (!bytes) return false;
  logOutStream(id, bytes->data(), static_cast<int>(bytes->size()));
  return sendMessage(bytes, true);
}

bool Connection_SA::sendMessage(std::string* bytes, unsigned long, bool owned) {
  return sendMessage(bytes, owned);
}

// The receiving connection's queue holds the bytes themselves: an owned
// string gives its bytes up, and others are copied once.
bool Connection_SA::sendMessage(std::string* bytes, bool owned) {
  OwnedBytes given(owned ? bytes : nullptr);
  if (!bytes || !peer_) return false;
  try {
    peer_->enqueueMessage(owned ? std::move(*bytes) : *bytes);
  } catch (std::bad_alloc const&) {
    return false;
  }
  return true;
}

void Connection_SA::enqueueMessage(std::string bytes) {
  uint32_t delay = 1 + static_cast<uint32_t>(qSh::qRandom::nextValue(2));
  uint32_t now = qSh::qTimer::getCurTime();
  inbox_.append(std::move(bytes), now + delay);
  if (!messageTimer_) messageTimer_ = new wirlo::MessageTimer(delay, this);
}

void Connection_SA::deliverDueMessages(uint32_t now) {
  lifeWatch watch(this);
  for (uint32_t due = 0; inbox_.firstDue(due);) {
    int32_t wait = static_cast<int32_t>(due - now);
    if (wait > 0) {
      if (!messageTimer_) messageTimer_ = new wirlo::MessageTimer(static_cast<uint32_t>(wait), this);
      return;
    }
    std::string bytes;
    inbox_.takeFirst(bytes);
    decryptMessage(bytes);
    // A connection that disconnected meanwhile has no entries left; one that
    // was destroyed must not be touched.
    if (watch.ended()) return;
  }
}

void Connection_SA::decryptMessage(std::string& bytes) {
  int id = 0;
  void* record = factory_ ? factory_->decode(&bytes, &id) : nullptr;
  int length = static_cast<int>(bytes.size());
  MessageListener3* listener = msgListener_;
  if (record) {
    logInStream(id, bytes.data(), length);
    bool release = !listener || wirlo::callOut([&] { return listener->onMessage(id, record, this, 0); });
    if (release) qSh::qMemory::freeA(record);
  } else {
    logInStream(0, bytes.data(), length);
    if (listener) wirlo::callOut([&] { listener->onStringMessage(&bytes, this, 0); });
  }
}

std::size_t Connection_SA::liveCount() { return wirlo::net().liveConnections.size(); }

void Connection_SA::setMessageListener(MessageListener3* msgListener) {
  msgListener_ = msgListener;
}

bool Connection_SA::isConnectionSafe() { return true; }

void Connection_SA::setUserName(const char* name) { copyCredential(userName_, name); }

void Connection_SA::setPassword(const char* password) { copyCredential(password_, password); }

void Connection_SA::getIPAddress(char* out) { std::memcpy(out, "127.0.0.1", 10); }

// The server side hears of the new connection first, then the client, and
// the client only while it is still paired: a server that turned the
// connection down at once has already told it of the disconnect.
void Connection_SA::tellConnected() {
  lifeWatch watch(this);
  if (Connection_SA* server = peer_; server && server->connListener_) {
    if (server->needsNotification_) server->notified_ = true;
    std::string address = "localhost";
    ConnectionListener3* listener = server->connListener_;
    wirlo::callOut([&] { listener->onConnect(server, 0, &address); });
    if (watch.ended()) return;
  }
  successTimer_ = nullptr;
  if (needsNotification_) notified_ = true;
  if (peer_ && connListener_) {
    ConnectionListener3* listener = connListener_;
    wirlo::callOut([&] { listener->onConnect(this, 0, nullptr); });
  }
}

void qNetUtils::clientsDisconnected(const char* serverName) {
  wirlo::NetState& state = wirlo::net();
  if (!serverName || state.notificationDepth == 0 || state.cleaningUp) return;
  if (wirlo::ServerModule* module = wirlo::findServerModule(serverName)) module->unloadRequested = true;
}

extern "C" void Cleanup() {
  wirlo::NetState& state = wirlo::net();
  state.cleaningUp = true;
  while (!state.loadedServerModules.empty()) {
    qSh::qModule* module = state.loadedServerModules.front().module;
    state.loadedServerModules.erase(state.loadedServerModules.begin());
    wirlo::endServerModule(module);
  }
  // Connections that outlive this keep nothing that points into the
  // library's state: no timer, no peer, no place in any list.
  for (Connection_SA* conn : state.liveConnections.keys()) {
    conn->cancelTimers();
    conn->peer_ = nullptr;
    conn->listener_ = conn->previousAccepted_ = conn->nextAccepted_ = nullptr;
    conn->firstAccepted_ = conn->lastAccepted_ = nullptr;
    conn->inbox_.clear();
  }
  state.liveConnections.clear();
  state.listeners.clear();
  state.cleaningUp = false;
}
