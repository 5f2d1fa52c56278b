#pragma once
// The meters this server shares among the players of a model: the
// progressive clocks (progressiveClocks.h) and model 7001's meters
// (miniGameMeterStore.h). Every model the server creates is given them.

#include "sharedMeters.h"

namespace reelhostNS {

class ServerMeters final : public SharedMeters {
 public:
  uint32_t progressiveClock(uint32_t machineId, uint32_t now) const override;
  void restartProgressive(uint32_t machineId) override;
  miniGames::Meters miniGameMeters() const override;
  void growMiniGameMeters(uint32_t totalBet) override;
  void restartMiniGameMeters(std::array<bool, miniGames::kMeters> const& won) override;
  // A progressive meter past its limit restarts, and the clock and the
  // meters are written.
  void modelClosed(uint32_t machineId) override;
};

// The one set of the module: the clocks and meters it forwards to are the
// module's own.
ServerMeters& serverMeters();

}  // namespace reelhostNS
