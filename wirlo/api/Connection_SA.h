#pragma once
// The in-process transport: a server listens under a name inside this
// process, a client connects to that name, and the two connections are
// paired. When nobody listens under the name yet, the server module of that
// name is loaded. Every notification and every message reaches its listener
// later, from a framework timer, never inside the call that caused it.

#include <cstdint>
#include <string>
#include <vector>

#include "Connection3.h"

namespace wirlo {
class ConnectionTimer;
class MessageTimer;
class SuccessNotifyTimer;
class FailureNotifyTimer;

// The messages a connection has received and not delivered yet, oldest
// first. Each connection holds its own, so queueing or delivering a message
// looks nothing up, and it keeps its storage while the connection lives: a
// server that pings every client each sweep allocates nothing per message
// here but the message's bytes, held in the queue itself.
class Inbox {
 public:
  Inbox() = default;
  Inbox(Inbox const&) = delete;
  Inbox& operator=(Inbox const&) = delete;

  void append(std::string bytes, uint32_t due);
  // The clock time the oldest message is due at; false when there is none.
  bool firstDue(uint32_t& due) const;
  // Moves the oldest message's bytes out; false when there is none.
  bool takeFirst(std::string& bytes);
  // Drops every message.
  void clear();

 private:
  struct message {
    std::string bytes;
    uint32_t due;  // millisecond clock value, wraps
  };
  std::vector<message> queued_;
  std::size_t taken_ = 0;  // delivered from the front
};
}  // namespace wirlo

class WIRLO_API Connection_SA : public Connection3 {
 public:
  Connection_SA();
  ~Connection_SA() override;

  void listen(const char* name, ConnectionListener3* connListener, CONN_TYPE type,
              MessageFactory* factory, MessageListener3* msgListener) override;
  void connect(const char* name, ConnectionListener3* connListener, MessageFactory* factory,
               MessageListener3* msgListener, CONN_TYPE type, unsigned int unused) override;
  void reconnect(const char* name) override;
  void disconnect(unsigned long routingId) override;
  void registerMessageFactory(MessageFactory* factory) override;
  bool sendMessage(int id, void* record, unsigned long routingId) override;
  bool sendMessage(int id, void* record) override;
  bool sendMessage(std::string* bytes, unsigned long routingId, bool owned) override;
  bool sendMessage(std::string* bytes, bool owned) override;
  void setMessageListener(MessageListener3* msgListener) override;
  bool isConnectionSafe() override;
  void setUserName(const char* name) override;
  void setPassword(const char* password) override;

  // Writes "127.0.0.1" and its NUL (10 bytes).
  void getIPAddress(char* out);
  // Set on a server-side connection that connect created.
  bool needsNotification() const { return needsNotification_; }
  // Records that the server has been told of that connection.
  void setNotified(bool notified) { notified_ = notified; }

  // How many connections the library holds now (for leak checks).
  static std::size_t liveCount();

 private:
  friend class wirlo::ConnectionTimer;
  friend class wirlo::MessageTimer;
  friend class wirlo::SuccessNotifyTimer;
  friend class wirlo::FailureNotifyTimer;
  friend void ::Cleanup();

  // Tells code that calls out of the library whether its connection outlived
  // the call: the connection's destructor marks every watch set on it. It
  // asks the connection itself, where a look-up in the table of live
  // connections would cost a cache miss per call on a busy server.
  class lifeWatch {
   public:
    explicit lifeWatch(Connection_SA* conn) : conn_(conn), outer_(conn->watches_) { conn->watches_ = this; }
    ~lifeWatch() {
      if (conn_) conn_->watches_ = outer_;
    }
    lifeWatch(lifeWatch const&) = delete;
    lifeWatch& operator=(lifeWatch const&) = delete;
    bool ended() const { return !conn_; }

   private:
    friend class Connection_SA;
    Connection_SA* conn_;
    lifeWatch* outer_;  // set earlier, further up the stack
  };

  Connection_SA* startServer(std::string const& name);
  void failConnect(ConnectionListener3* connListener);
  void cancelTimers();
  void disconnectAcceptedClients();
  void adopt(Connection_SA* accepted);
  void leaveListener();
  void stopListening();
  void tellPeerGone(Connection_SA* conn);
  void enqueueMessage(std::string bytes);
  void deliverDueMessages(uint32_t now);
  void decryptMessage(std::string& bytes);
  void tellConnected();

  Connection_SA* peer_ = nullptr;
  wirlo::Inbox inbox_;
  wirlo::MessageTimer* messageTimer_ = nullptr;
  wirlo::SuccessNotifyTimer* successTimer_ = nullptr;
  bool needsNotification_ = false;
  bool notified_ = false;
  // Tells this connection apart from a later one at the same address, so a
  // timer never acts on a connection that replaced its own.
  uint64_t serial_ = 0;
  lifeWatch* watches_ = nullptr;  // the innermost first
  // The clients a listener accepted, in the order they came, as a list
  // through the connections themselves: a client coming or going touches
  // only itself, its neighbours and its listener, however many there are.
  Connection_SA* listener_ = nullptr;  // the listener that accepted this one
  Connection_SA* previousAccepted_ = nullptr;
  Connection_SA* nextAccepted_ = nullptr;
  Connection_SA* firstAccepted_ = nullptr;  // of this listener
  Connection_SA* lastAccepted_ = nullptr;
};
