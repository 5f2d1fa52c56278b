#pragma once
// The slot-machine messages: catalogue, machine selection, player commands
// (the play among them) and the player state.

class Connection3;

namespace reelhostNS {

class Server;

// Always true: the message is consumed.
bool handleGameMessage(Server& server, int id, void* message, unsigned long routingId, Connection3* conn);

// Sends the catalogue (message 8021) to a connection.
void sendMachineCatalog(Connection3* conn, unsigned long routingId);

}  // namespace reelhostNS
