/*
 * Keeps a queue of earned spins for each machine, oldest batch first. A caller reads the bet with
 * next and then uses the spin up with take, since take returns nothing.
 */
#include "earnedFreeSpins.h"

namespace reelhostNS {

void EarnedFreeSpins::add(uint32_t machineId, SpinBet bet, uint32_t spins) {
  if (spins == 0) return;
  std::deque<Batch>& queue = batches_[machineId];
  // Merging only with the newest batch keeps the order of earning: bets A, B, A stay three
  // batches.
  if (!queue.empty() && queue.back().bet == bet)
    queue.back().spins += spins;
  else
    queue.push_back({bet, spins});
}

std::optional<EarnedFreeSpins::SpinBet> EarnedFreeSpins::next(uint32_t machineId) const {
  auto found = batches_.find(machineId);
  if (found == batches_.end() || found->second.empty()) return std::nullopt;
  return found->second.front().bet;
}

void EarnedFreeSpins::take(uint32_t machineId) {
  auto found = batches_.find(machineId);
  if (found == batches_.end() || found->second.empty()) return;
  std::deque<Batch>& queue = found->second;
  // add refuses zero spins, so a queued batch holds at least one.
  if (--queue.front().spins == 0) queue.pop_front();
  if (queue.empty()) batches_.erase(found);
}

uint32_t EarnedFreeSpins::count(uint32_t machineId) const {
  auto found = batches_.find(machineId);
  uint32_t total = 0;
  if (found != batches_.end())
    for (const Batch& batch : found->second) total += batch.spins;
  return total;
}

}  // namespace reelhostNS
