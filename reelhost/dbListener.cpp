/*
 * Encodes requests for user records and keeps them in a queue bounded by count and by bytes,
 * dropping the oldest first. The queue owns its encoded strings, and queuedBytes_ must follow each
 * push and drop.
 */
#include "dbListener.h"

#include "MessageFactory.h"
#include "messageRecords.h"

namespace reelhostNS {

DbListener::DbListener() : factory_(new MessageFactory(reelhostMessages())) { makeConnection(); }

DbListener::~DbListener() {
  if (connection_) {
    connection_->disconnect(routingId_);
    delete connection_;
  }
  delete factory_;
  for (std::string* request : requests_) codecFreeString(request);
}

void DbListener::makeConnection() {
  // The flag limits this to one attempt, so repeated requests do not create further connections.
  if (connectionMade_) return;
  connectionMade_ = true;
  if (!connection_) connection_ = Connection3::newConnection();
}

void DbListener::requestUser(std::string const& userName, uint16_t value) {
  DbUserRequest request{0, 0, userName.c_str(), value};
  if (connected_ && connection_) {
    connection_->sendMessage(msgid::DbUserRequest, &request, routingId_);
    return;
  }
  std::string* bytes = factory_->encode(&request, msgid::DbUserRequest);
  // A request larger than the whole limit is discarded before the loop below, which would
  // otherwise empty the queue without making room.
  if (bytes && bytes->size() > kMaxQueuedBytes) {
    codecFreeString(bytes);
    bytes = nullptr;
  }
  if (bytes) {
    // With 250 KiB queued, a 10 KiB request would pass 256 KiB, so old requests go until it fits.
    while (!requests_.empty() &&
           (requests_.size() == kMaxQueuedRequests || queuedBytes_ + bytes->size() > kMaxQueuedBytes))
      dropOldestRequest();
    requests_.push_back(bytes);
    queuedBytes_ += bytes->size();
  }
  makeConnection();
}

void DbListener::dropOldestRequest() {
  // The size must be read before the string is freed.
  queuedBytes_ -= requests_.front()->size();
  codecFreeString(requests_.front());
  requests_.pop_front();
}

bool DbListener::onMessage(int, void*, Connection3*, unsigned long) { return true; }
void DbListener::onStringMessage(std::string*, Connection3*, unsigned long) {}
void DbListener::onConnect(Connection3*, unsigned long, std::string*) {}
void DbListener::onConnectFailed(int) {}
void DbListener::onDisconnect(int, Connection3*, unsigned long) {}

}  // namespace reelhostNS
