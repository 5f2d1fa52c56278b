#include "broadcast.h"

#include "Connection3.h"
#include "MessageFactory.h"
#include "slotsPlayer.h"

namespace reelhostNS {

Broadcast::Broadcast(MessageFactory& factory, int id, void const* record)
    : id_(id), encoded_(factory.encodeInto(record, id, bytes_)) {}

void Broadcast::sendTo(SlotsPlayer const& player) {
  Connection3* conn = player.connection();
  if (!encoded_ || !conn) return;
  // Logged as the connection logs a record it encodes itself.
  conn->logOutStream(id_, bytes_.data(), int(bytes_.size()));
  conn->sendMessage(&bytes_, player.routingId(), false);
}

}  // namespace reelhostNS
