#pragma once
// The one-shot framework timers through which connections are told of
// connects and receive their messages. Each carries its connection; the
// notices do nothing when that connection has been destroyed meanwhile.

#include <cstdint>

#include "Connection_SA.h"
#include "qTimer.h"

namespace wirlo {

class ConnectionTimer : public qSh::qTimer {
 protected:
  ConnectionTimer(uint32_t ms, Connection_SA* conn);
  // The connection, or null when it is gone (or Cleanup let it go).
  Connection_SA* liveConnection() const;

 private:
  Connection_SA* conn_;
  uint64_t serial_;
};

// Tells the server side, then the client side, that a connect succeeded.
class SuccessNotifyTimer : public ConnectionTimer {
 public:
  explicit SuccessNotifyTimer(Connection_SA* conn) : ConnectionTimer(1, conn) {}
  void timerPopped(uint32_t now) override;
};

// Tells the connecting side that its connect failed.
class FailureNotifyTimer : public ConnectionTimer {
 public:
  FailureNotifyTimer(Connection_SA* conn, int code) : ConnectionTimer(1, conn), code_(code) {}
  void timerPopped(uint32_t now) override;

 private:
  int code_;
};

// Delivers the receiving connection's due messages. The connection cancels
// its message timer whenever it goes (and Cleanup cancels them all), so the
// timer always finds it: a server delivering to thousands of clients looks
// none of them up.
class MessageTimer : public qSh::qTimer {
 public:
  MessageTimer(uint32_t ms, Connection_SA* conn) : qSh::qTimer(ms, false, conn), conn_(conn) {}
  void timerPopped(uint32_t now) override;

 private:
  Connection_SA* conn_;
};

}  // namespace wirlo
