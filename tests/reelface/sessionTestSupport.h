#pragma once
// A lobby's part for the game client in tests: the record, the listener,
// and a stand-in game server whose messages the test writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "clientTestSupport.h"
#include "fakeServer.h"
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
