/*
 * Forwards a model's shared-meter calls to the module's progressive clocks and mini-game meters;
 * the class adds no state of its own.
 */
#include "serverMeters.h"

#include "SlotsMachine.h"
#include "miniGameMeterStore.h"
#include "progressiveClocks.h"

namespace reelhostNS {

uint32_t ServerMeters::progressiveClock(uint32_t machineId, uint32_t /*now*/) const {
  return getProgressiveClockOf(machineId);
}

void ServerMeters::restartProgressive(uint32_t machineId) { restartProgressiveClock(machineId, currentTime()); }

// The namespace prefix is needed here and in the two methods below: a bare name would find the
// member itself.
miniGames::Meters ServerMeters::miniGameMeters() const { return reelhostNS::miniGameMeters(); }

void ServerMeters::growMiniGameMeters(uint32_t totalBet) { reelhostNS::growMiniGameMeters(totalBet); }

void ServerMeters::restartMiniGameMeters(std::array<bool, miniGames::kMeters> const& won) {
  reelhostNS::restartMiniGameMeters(won);
}

void ServerMeters::modelClosed(uint32_t machineId) {
  // An id without a progressive model leaves the clocks alone.
  if (findProgressiveModel(machineId)) closeProgressiveClock(machineId, currentTime());
  if (machineId == miniGames::kMeterFileId) writeMiniGameMeters();
}

ServerMeters& serverMeters() {
  static ServerMeters meters;
  return meters;
}

}  // namespace reelhostNS
