/*
 * Timer callbacks that pass control to a connection or its listener once the delay ends.
 */
#include "NetTimers.h"

#include "NetState.h"

namespace wirlo {

ConnectionTimer::ConnectionTimer(uint32_t ms, Connection_SA* conn)
    : qSh::qTimer(ms, false, conn), conn_(conn), serial_(conn->serial_) {}

Connection_SA* ConnectionTimer::liveConnection() const {
  // A new connection can reuse a destroyed one's address, so the serial must match too; isLive
  // goes first because conn_ may dangle.
  return isLive(conn_) && conn_->serial_ == serial_ ? conn_ : nullptr;
}

void SuccessNotifyTimer::timerPopped(uint32_t) {
  if (Connection_SA* conn = liveConnection()) conn->tellConnected();
}

void FailureNotifyTimer::timerPopped(uint32_t) {
  Connection_SA* conn = liveConnection();
  if (!conn || !conn->connListener_) return;
  ConnectionListener3* listener = conn->connListener_;
  callOut([&] { listener->onConnectFailed(code_); });
}

void MessageTimer::timerPopped(uint32_t now) {
  // Cleared before delivery, so code run by deliverDueMessages never sees this fired timer as
  // pending.
  conn_->messageTimer_ = nullptr;
  conn_->deliverDueMessages(now);
}

}  // namespace wirlo
