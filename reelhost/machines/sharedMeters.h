#pragma once
// What every player of a model on one game server shares: the clocks of
// the progressive jackpots and model 7001's five meters. They are the
// server's state, kept and written to their files by the server alone: a
// model reads them through this interface and tells it what a play
// changed. This base is what a model sees with no server behind it (the
// game client, the tools): every jackpot stands at its base, the meters at
// their defaults, and nothing a model reports is kept.

#include <array>
#include <cstdint>

#include "miniGameMeters.h"

namespace reelhostNS {

class SharedMeters {
 public:
  SharedMeters() = default;
  SharedMeters(SharedMeters const&) = delete;
  SharedMeters& operator=(SharedMeters const&) = delete;
  virtual ~SharedMeters() = default;

  // The second at which the model's jackpot last stood at its base, asked
  // at the second `now`.
  virtual uint32_t progressiveClock(uint32_t /*machineId*/, uint32_t now) const { return now; }
  // The model's jackpot was won in real play: its meter restarts now.
  virtual void restartProgressive(uint32_t /*machineId*/) {}

  virtual miniGames::Meters miniGameMeters() const { return miniGames::kDefaultMeters; }
  // A real-money play of totalBet credits on model 7001.
  virtual void growMiniGameMeters(uint32_t /*totalBet*/) {}
  // The meters of the games won in real play restart at their defaults.
  virtual void restartMiniGameMeters(std::array<bool, miniGames::kMeters> const& /*won*/) {}

  // A model object goes: what its players leave behind is kept.
  virtual void modelClosed(uint32_t /*machineId*/) {}
};

// The meters of a model with no server behind it.
SharedMeters& unsharedMeters();

}  // namespace reelhostNS
