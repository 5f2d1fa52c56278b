#pragma once
// A lobby's part for the game client in tests: the record, the listener,
// and a stand-in game server whose messages the test writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "clientTestSupport.h"
#include "gameInfo.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace reelfaceNS {

class TestLobby : public lobbyClientNS::gameClientListener {
 public:
  void onGameClosed(gameClient* client) override { closed.push_back(client); }
  void onReconnect() override {}
  static void requestQuit() { ++quitRequests; }

  std::vector<gameClient*> closed;
  static inline int quitRequests = 0;
};

// A game server the test speaks for: it keeps what the client sends.
class FakeServer : public ConnectionListener3, public MessageListener3 {
 public:
  explicit FakeServer(char const* name = "fakehost") : factory_(reelhostMessages()) {
    listener_ = Connection3::newConnection();
    listener_->listen(name, this, Connection3::connDefault, &factory_, this);
  }
  ~FakeServer() {
    for (auto& [id, record] : got) qSh::qMemory::freeA(record);
    delete listener_;
  }

  void onConnect(Connection3* conn, unsigned long routingId, std::string*) override {
    peer = conn;
    route = routingId;
  }
  void onConnectFailed(int) override {}
  void onDisconnect(int, Connection3*, unsigned long) override { peer = nullptr; }
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    got.emplace_back(id, record);
    return false;
  }
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}

  template <typename T>
  bool send(int id, T record) { return peer && peer->sendMessage(id, &record, route); }
  int count(int id) const {
    int n = 0;
    for (auto const& entry : got) n += entry.first == id;
    return n;
  }
  template <typename T>
  T const* last(int id) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->first == id) return static_cast<T const*>(it->second);
    return nullptr;
  }
  void disconnect() {
    if (peer) peer->disconnect(route);
    peer = nullptr;
  }

  Connection3* peer = nullptr;
  unsigned long route = 0;
  std::vector<std::pair<int, void*>> got;

 private:
  MessageFactory factory_;
  Connection3* listener_;
};

// One catalogue row as the server sends it.
struct CatalogueRowSource {
  uint32_t machineId;
  char const* code;
  char const* group;
  uint16_t flags = 0;
};

// Sends a catalogue of the rows.
inline bool sendCatalogue(FakeServer& server, std::vector<CatalogueRowSource> const& rows) {
  std::vector<MachineGroupEntry> groups(rows.size());
  std::vector<MachineCatalogEntry> entries(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    groups[i] = {rows[i].code, rows[i].group, 0, 0};
    entries[i] = {rows[i].machineId, rows[i].code, rows[i].code, rows[i].flags, 1, &groups[i]};
  }
  return server.send(msgid::SlotsCatalog, SlotsCatalog{uint16_t(entries.size()), entries.data()});
}

// A full player state.
inline SlotsPlayerState fullState(uint16_t machine, int32_t credits, int32_t coinValue = 1, int32_t bankroll = 100000) {
  SlotsPlayerState state{};
  state.fieldMask = 0x4000FFFF;
  state.lastMachineId = int16_t(machine);
  state.credits = credits;
  state.coinValue = coinValue;
  state.bankrollLow = bankroll;
  state.displaySize = '6';
  state.text1 = "";
  state.text2 = "";
  return state;
}

// A layout of the machine with no screen elements.
inline MachineLayout emptyLayout(int16_t machine, int32_t lines = 25) {
  MachineLayout layout{};
  layout.machineId = machine;
  layout.maxCoinsPerLine = 5;
  layout.layoutLineCount = lines;
  return layout;
}

}  // namespace reelfaceNS
