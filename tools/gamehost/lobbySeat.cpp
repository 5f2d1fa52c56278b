#include "lobbySeat.h"

#include <vector>

#include "qModule.h"
#include "seatRequest.h"

namespace {

// What the request names as the game: the game client's package, the one
// game the host offers, and the host in the lobby server's place.
constexpr char kPackageName[] = "reelface";
constexpr char kLobbyName[] = "gamehost";
// A logged-in player's chat mode and address text as the lobby server keeps them.
constexpr uint16_t kChatMode = 1;
constexpr char kPlayerAddress[] = "localhost";

}  // namespace

LobbySeat::LobbySeat(qSh::qModule& network, std::string const& server, std::string const& player, uint32_t requestKey)
    : factory_(hallhost3Messages()), player_(player), requestKey_(requestKey) {
  auto make = reinterpret_cast<NewConnection3Fn>(network.getEntryPoint("newConnection3"));
  connection_ = make ? make() : nullptr;
  if (!connection_) {
    failed_ = true;
    return;
  }
  connection_->setUserName(hallhostNS::kLobbyConnectionUser);
  connection_->setPassword(hallhostNS::kDefaultConnectionPassword);
  connection_->connect(server.c_str(), this, &factory_, this, Connection3::connDefault, 0);
}

LobbySeat::~LobbySeat() {
  if (!connection_) return;
  connection_->disconnect(0);
  delete connection_;
}

void LobbySeat::onConnect(Connection3*, unsigned long, std::string*) {
  std::vector<LobbyUserInfoPlayer> players{hallhostNS::seatEntry(player_.c_str(), kChatMode, kPlayerAddress)};
  LobbyUserInfo request = hallhostNS::seatRequest(requestKey_, players,
                                                  {.packageName = kPackageName,
                                                   .gameIndex = 0,
                                                   .lobbyGroupName = "",
                                                   .privateGame = false,
                                                   .lobbyName = kLobbyName});
  if (!connection_->sendMessage(msgid::LobbyUserInfo, &request, 0)) failed_ = true;
}

void LobbySeat::onConnectFailed(int) { failed_ = true; }

// The server goes when its last player has left; a seat not yet answered
// is then lost.
void LobbySeat::onDisconnect(int, Connection3*, unsigned long) { failed_ = failed_ || !seated_; }

bool LobbySeat::onMessage(int id, void* record, Connection3*, unsigned long) {
  if (id == msgid::HostRequestDone && record && static_cast<HostRequestDone*>(record)->requestKey == requestKey_)
    seated_ = true;
  return true;
}
