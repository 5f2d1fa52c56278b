#pragma once
// The connection interface every party of the system talks through, and the
// two listener interfaces that connections call back. The interface is a
// contract between separately built modules: the order of the virtual
// operations below must never change.

#include <cstddef>
#include <cstdint>
#include <string>

#define WIRLO_API __attribute__((visibility("default")))

class MessageFactory;  // the message codec, handed over by the connection's owner
class Connection3;

// Told when a connection comes up, fails to come up, or loses its other end.
class WIRLO_API ConnectionListener3 {
 public:
  // On the accepting side conn is the new server-side connection and
  // remoteAddress points to "localhost"; on the connecting side it is null.
  // The text is valid during the call only.
  virtual void onConnect(Connection3* conn, unsigned long routingId,
                         std::string* remoteAddress) = 0;
  virtual void onConnectFailed(int code) = 0;
  // conn is the listener's own connection; it stays allocated for its owner.
  virtual void onDisconnect(int reason, Connection3* conn, unsigned long routingId) = 0;

 protected:
  ~ConnectionListener3() = default;
};

// Receives what arrives on a connection.
class WIRLO_API MessageListener3 {
 public:
  // A decoded record (one qMemory::mallocA block). Returning true lets the
  // connection free it; returning false hands it to the listener, which
  // frees it later with qMemory::freeA.
  virtual bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) = 0;
  // Bytes that did not decode. The string is freed right after the call.
  virtual void onStringMessage(std::string* bytes, Connection3* conn, unsigned long routingId) = 0;

 protected:
  ~MessageListener3() = default;
};

class WIRLO_API Connection3 {
 public:
  // Every caller passes connDefault; the in-process transport ignores it.
  enum CONN_TYPE { connDefault = 0 };

  // Log bits: which traffic goes to the application log.
  static constexpr uint8_t logSentLines = 1;
  static constexpr uint8_t logSentBytes = 2;
  static constexpr uint8_t logReceivedLines = 4;
  static constexpr uint8_t logReceivedBytes = 8;

  // The longest user name or password kept, without the terminating NUL.
  static constexpr std::size_t maxCredentialLength = 255;

  Connection3() = default;
  Connection3(Connection3 const&) = delete;
  Connection3& operator=(Connection3 const&) = delete;

  // Connections live in framework memory so that any module may delete one.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  virtual void setLogBits(unsigned char bits, const char* prefix);
  virtual ~Connection3();
  virtual void listen(const char* name, ConnectionListener3* connListener, CONN_TYPE type,
                      MessageFactory* factory, MessageListener3* msgListener) = 0;
  virtual void connect(const char* name, ConnectionListener3* connListener,
                       MessageFactory* factory, MessageListener3* msgListener, CONN_TYPE type,
                       unsigned int unused) = 0;
  virtual void reconnect(const char* name) = 0;
  virtual void disconnect(unsigned long routingId) = 0;
  virtual void registerMessageFactory(MessageFactory* factory) = 0;
  virtual bool sendMessage(int id, void* record, unsigned long routingId) = 0;
  virtual bool sendMessage(int id, void* record) = 0;
  virtual bool sendMessage(std::string* bytes, unsigned long routingId, bool owned) = 0;
  virtual bool sendMessage(std::string* bytes, bool owned) = 0;
  virtual void setMessageListener(MessageListener3* msgListener) = 0;
  virtual bool isConnectionSafe() = 0;
  virtual void setUserName(const char* name) = 0;
  virtual void setPassword(const char* password) = 0;
  virtual void setSelectTimeout(unsigned long ms);

  // The credentials set on this connection. On a server-side connection
  // they are what the client presented when it connected.
  const char* getUserName() const { return userName_.c_str(); }
  const char* getPassword() const { return password_.c_str(); }

  // A new in-process connection owned by the caller, or null without memory.
  static Connection3* newConnection();
  static void pipeBroke();

  // The received or sent packet line and hex dump, as the log bits ask.
  void logInStream(int id, const void* bytes, int length);
  void logOutStream(int id, const void* bytes, int length);

 protected:
  uint8_t logBits_ = 0;
  char* logPrefix_ = nullptr;  // owned, framework memory; null for none
  MessageFactory* factory_ = nullptr;
  ConnectionListener3* connListener_ = nullptr;
  MessageListener3* msgListener_ = nullptr;
  // Strings rather than fixed fields: a server holds a connection for every
  // client, and its hot fields should share a few cache lines.
  std::string userName_;
  std::string password_;

 private:
  void logStream(char const* direction, uint8_t lineBit, uint8_t dumpBit, int id,
                 const void* bytes, int length);
};

// Static helpers for server modules.
class WIRLO_API qNetUtils {
 public:
  // A server's report, from inside its onDisconnect, that its last client
  // has gone; its module is unloaded once the notification has returned.
  static void clientsDisconnected(const char* serverName);
};

// What a server module's serverEntryPoint receives: three words, the middle
// one a full pointer on 64-bit.
struct ServerEntryBlock {
  uint32_t flag;     // always 0
  const char* name;  // the name the client connected to
  uint32_t reserved; // always 0
};

extern "C" {
typedef void (*ServerEntryPointFn)(ServerEntryBlock* block);
typedef void (*ServerCleanupEntryFn)();
typedef Connection3* (*NewConnection3Fn)();
typedef void (*CleanupFn)();

WIRLO_API Connection3* newConnection3();
WIRLO_API void Cleanup();
}
