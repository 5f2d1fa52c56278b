#pragma once
// One message for many players: encoded once, and the same bytes queued for
// each player it is sent to, so that telling a group of n players costs n
// copies of a few bytes rather than n encodings of the record.

#include <string>

class MessageFactory;

namespace reelhostNS {

class SlotsPlayer;

class Broadcast {
 public:
  Broadcast(MessageFactory& factory, int id, void const* record);

  // Sends the message to the player, on its connection with its routing
  // id; nothing for a player without a connection.
  void sendTo(SlotsPlayer const& player);

 private:
  int id_;
  std::string bytes_;
  bool encoded_;
};

}  // namespace reelhostNS
