#include "gameHandler.h"

#include <vector>

#include "Connection3.h"
#include "SlotsMachine.h"
#include "bankroll.h"
#include "machineCatalog.h"
#include "messageRecords.h"
#include "playerRegistry.h"
#include "server.h"
#include "slotsPlayer.h"

namespace reelhostNS {

namespace {

// State message mask bits.
constexpr uint32_t kStateRequest = 0x80000000;
constexpr uint32_t kStateValues = 0x40000000;
enum StateBit : int {
  sbForcedOutcomes = 0, sbCoinValue, sbCredits, sbBankroll, sbMachineId, sbDisplaySize, sbOptionBits,
  sbOptionChoice, sbOptionFlagA, sbOptionFlagB, sbLinesBet, sbBetPerLine, sbClientValueA, sbClientValueB,
  sbOptionFlagC
};
bool has(uint32_t mask, int bit) { return (mask >> bit) & 1u; }

int refillCountFor(uint32_t requestedId) {
  if (requestedId == 2014) return 20;
  if (requestedId == 7002) return 60;
  return 10;
}

void selectMachine(SlotsPlayer& player, SlotsSelectMachine const& msg) {
  player.createMachine(msg.machineId);
  if (!player.currentMachine) return;
  MachineLayout* layout = player.currentMachine->screenLayout(msg.cachedLayoutVersion);
  if (!layout) return;
  player.send(msgid::SlotsMachineLayout, layout);
  freeMachineLayout(layout);
  player.refillSpinQueue(refillCountFor(msg.machineId));
}

void runCommand(Server& server, SlotsPlayer& player, SlotsPlayerCommand const& msg) {
  if (msg.count < 1 || !msg.args) return;
  auto word = [&](int i) { return i < msg.count ? msg.args[i] : 0; };
  switch (word(0)) {
    case 101:
      player.setCredits(word(1));
      return;
    case 102:
      // Only a debit: a client-chosen credit would create money.
      if (word(1) <= 0) player.adjustCredits(word(1));
      return;
    case 103:
      // A reel set the model does not have, or the one in play, would only
      // redraw the queue.
      if (!player.currentMachine || word(1) < 0 || word(1) >= player.currentMachine->reelSetCount() ||
          word(1) == player.reelSet)
        return;
      player.currentMachine->selectReelSet(word(1));
      player.reelSet = word(1);
      player.refillSpinQueue(10);
      return;
    case 110:
      if (player.currentMachine) player.playAndAnnounce(server.registry(), msg.args, msg.count);
      return;
    case 120:
      // Preset spins are a testing tool: only with the server's test
      // setting on, and only on the practice wallet.
      if (server.presetSpinsAllowed() && player.forcedOutcomes && word(1) >= 3) player.queuePresetSpin(word(1));
      return;
    case 140:
      // A redraw only follows a change of machine, reel set or mode that
      // no refill has answered yet; otherwise it would be a free look at
      // ten new records.
      if (player.currentMachine && word(1) != 0 && player.queueIsStale()) player.refillSpinQueue(10);
      return;
    default:
      // The player's bonus choices reach the player's own machine; a model
      // without such a bonus ignores them. 121 to 129 drive the bonus
      // features of models this server does not build.
      if (word(0) >= 130 && word(0) <= 139 && player.currentMachine)
        player.currentMachine->handleBonusRequest(msg.args, msg.count);
      return;
  }
}

void answerStateRequest(SlotsPlayer& player, SlotsPlayerState reply) {
  uint32_t mask = reply.fieldMask;
  reply.fieldMask = (mask & ~kStateRequest) | kStateValues;
  if (has(mask, sbOptionFlagC)) reply.optionFlagC = player.optionFlagC;
  if (has(mask, sbForcedOutcomes)) reply.forcedOutcomes = player.forcedOutcomes;
  if (has(mask, sbClientValueA)) reply.clientValueA = int16_t(player.clientValueA);
  if (has(mask, sbClientValueB)) reply.clientValueB = int16_t(player.clientValueB);
  if (has(mask, sbCoinValue)) reply.coinValue = int32_t(player.coinValue);
  if (has(mask, sbCredits)) reply.credits = player.credits;
  if (has(mask, sbBankroll)) {
    // The real money, and the practice wallet as the alternate pair.
    BankrollHalves real = splitBankroll(player.realBankroll());
    BankrollHalves practice = splitBankroll(player.practiceBankroll());
    reply.bankrollLow = int32_t(real.low);
    reply.bankrollHigh = int32_t(real.high);
    reply.altBankrollLow = int32_t(practice.low);
    reply.altBankrollHigh = int32_t(practice.high);
  }
  if (has(mask, sbMachineId)) reply.lastMachineId = int16_t(player.lastMachineId);
  if (has(mask, sbDisplaySize)) reply.displaySize = int16_t(player.displaySize);
  if (has(mask, sbOptionBits)) reply.optionBits = int16_t(player.optionBits);
  if (has(mask, sbOptionChoice)) reply.optionChoice = int16_t(player.optionChoice);
  if (has(mask, sbOptionFlagA)) reply.optionFlagA = player.optionFlagA;
  if (has(mask, sbOptionFlagB)) reply.optionFlagB = player.optionFlagB;
  if (has(mask, sbLinesBet)) reply.linesBet = int32_t(player.linesBet);
  if (has(mask, sbBetPerLine)) reply.betPerLineSetting = int32_t(player.betPerLineSetting);
  reply.text1 = "";
  reply.text2 = "";
  player.send(msgid::SlotsPlayerState, &reply);
}

// Values the client sets; each must be one a stored record may hold. The
// bankroll (bit 3) is the server's alone: a game client never sends it, and
// a value taken from a client would create money.
void applyStateValues(SlotsPlayer& player, SlotsPlayerState const& msg) {
  uint32_t mask = msg.fieldMask;
  for (int bit : {0, 2, 1, 4, 5, 6, 7, 8, 9, 12, 13, 14}) {
    if (!has(mask, bit)) continue;
    switch (bit) {
      case sbForcedOutcomes: player.setForcedOutcomes(msg.forcedOutcomes != 0); break;
      case sbCredits: player.setCredits(msg.credits); break;
      case sbCoinValue: if (msg.coinValue > 0) player.setCoinValue(uint32_t(msg.coinValue)); break;
      case sbMachineId: player.lastMachineId = uint32_t(int32_t(msg.lastMachineId)); break;
      case sbDisplaySize: {
        uint32_t size = uint32_t(int32_t(msg.displaySize));
        if (size == 0 || size == 0x31 || size == 0x36 || size == 0x38) player.displaySize = size;
        break;
      }
      case sbOptionBits: if (uint16_t(msg.optionBits) <= 15) player.optionBits = uint16_t(msg.optionBits); break;
      case sbOptionChoice: if (uint16_t(msg.optionChoice) <= 2) player.optionChoice = uint16_t(msg.optionChoice); break;
      case sbOptionFlagA: player.optionFlagA = msg.optionFlagA != 0; break;
      case sbOptionFlagB: player.optionFlagB = msg.optionFlagB; break;
      case sbClientValueA: player.clientValueA = uint32_t(int32_t(msg.clientValueA)); break;
      case sbClientValueB: player.clientValueB = uint32_t(int32_t(msg.clientValueB)); break;
      case sbOptionFlagC: player.optionFlagC = msg.optionFlagC != 0; break;
    }
  }
  player.markChanged();
  uint32_t stateId = uint32_t(int32_t(msg.lastMachineId));
  if (has(mask, sbForcedOutcomes) && player.currentMachine && player.currentMachine->machineId == stateId)
    player.refillSpinQueue(stateId == 2014 ? 20 : 10);
}

}  // namespace

void sendMachineCatalog(Connection3* conn, unsigned long routingId) {
  std::vector<CatalogRow> const& rows = machineCatalog();
  std::vector<MachineGroupEntry> groups(rows.size());
  std::vector<MachineCatalogEntry> entries(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    groups[i] = {rows[i].code.c_str(), rows[i].groupName, 0, 0};
    entries[i] = {rows[i].machineId, rows[i].code.c_str(), rows[i].title.c_str(), rows[i].flags, 1, &groups[i]};
  }
  SlotsCatalog catalog{uint16_t(entries.size()), entries.data()};
  conn->sendMessage(msgid::SlotsCatalog, &catalog, routingId);
}

bool handleGameMessage(Server& server, int id, void* message, unsigned long routingId, Connection3* conn) {
  if (id == msgid::SlotsCatalogRequest) {
    sendMachineCatalog(conn, routingId);
    return true;
  }
  // Only a logged-in player's own commands reach a machine or a wallet.
  SlotsPlayer* player = server.registry().findByRoute(conn, routingId);
  if (!player || !player->isPlaying()) return true;
  switch (id) {
    case msgid::SlotsSelectMachine:
      selectMachine(*player, *static_cast<SlotsSelectMachine*>(message));
      break;
    case msgid::SlotsPlayerCommand:
      runCommand(server, *player, *static_cast<SlotsPlayerCommand*>(message));
      break;
    case msgid::SlotsPlayerState: {
      auto* state = static_cast<SlotsPlayerState*>(message);
      if (state->fieldMask & kStateRequest)
        answerStateRequest(*player, *state);
      else if (state->fieldMask & kStateValues)
        applyStateValues(*player, *state);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace reelhostNS
