#pragma once
// The free spins a player has earned on the models whose client plays them
// (a play with word 4 non-zero): the server's own count, by model, each
// batch at the whole bet of the play that earned it, its coin value
// included. A client's free-spin word plays only what this count holds.
// The player keeps one count per wallet.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace reelhostNS {

class EarnedFreeSpins {
 public:
  struct SpinBet {
    uint32_t betPerLine = 0;
    uint32_t lines = 0;
    uint32_t coinValue = 0;  // cents per credit of the play that earned it
    bool operator==(SpinBet const&) const = default;
  };

  void add(uint32_t machineId, SpinBet bet, uint32_t spins);
  // The bet of the next earned spin on the model, without taking it.
  std::optional<SpinBet> next(uint32_t machineId) const;
  // Takes the next earned spin of the model (nothing when none is left).
  void take(uint32_t machineId);
  uint32_t count(uint32_t machineId) const;

 private:
  struct Batch {
    SpinBet bet;
    uint32_t spins;
  };
  std::map<uint32_t, std::deque<Batch>> batches_;
};

}  // namespace reelhostNS
