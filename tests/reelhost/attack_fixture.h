#pragma once
// Hostile clients through the networking library: logged-in players at a
// machine, their state messages and play commands, and the server's side
// of each player for the checks.

#include <deque>
#include <vector>

#include "server_fixture.h"
#include "slotsPlayer.h"

inline constexpr uint32_t kSeatWaitMs = 5000;
inline constexpr uint32_t kPingIntervalMs = 300000;

inline SlotsPlayerState stateValues(uint32_t mask) {
  SlotsPlayerState state{};
  state.fieldMask = 0x40000000u | mask;
  state.text1 = "";
  state.text2 = "";
  return state;
}

inline SlotsPlayerState forcedSwitch(bool on, uint16_t machineId) {
  SlotsPlayerState state = stateValues(0x1);
  state.forcedOutcomes = on;
  state.lastMachineId = int16_t(machineId);
  return state;
}

inline SlotsPlayerState coinValueState(int32_t coinValue) {
  SlotsPlayerState state = stateValues(0x2);
  state.coinValue = coinValue;
  return state;
}

// The stops of the queued records, which identify them whatever their
// sequence numbers.
inline std::vector<std::vector<int16_t>> stopsOf(std::deque<SpinRecord> const& queue) {
  std::vector<std::vector<int16_t>> stops;
  for (SpinRecord const& record : queue) stops.emplace_back(record.stops, record.stops + 5);
  return stops;
}

class AttackTest : public ServerTest {
 protected:
  // A logged-in player at a machine, with its records received.
  TestClient& seated(const char* name, uint32_t machineId = 1001) {
    TestClient& client = loggedIn(name);
    advance(kSeatWaitMs, 50);
    client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{machineId, 0});
    advance(5);
    return client;
  }
  reelhostNS::SlotsPlayer& player(const char* name) { return *server().registry().findByName(name); }
  void play(TestClient& client, int32_t coins) {
    int32_t args[] = {110, 0, coins};
    client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{3, args});
    advance(5);
  }
  // A play command of any words (110 is put first).
  void playWords(TestClient& client, std::vector<int32_t> words) {
    words.insert(words.begin(), 110);
    client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{int16_t(words.size()), words.data()});
    advance(5);
  }
  void command(TestClient& client, int32_t code, int32_t value) {
    int32_t args[] = {code, value};
    client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{2, args});
    advance(5);
  }
  void setState(TestClient& client, SlotsPlayerState state) {
    client.send(msgid::SlotsPlayerState, state);
    advance(5);
  }
};
