/*
 * Converts cent amounts to and from their two stored halves, and adds to a balance without
 * wrapping.
 */
#include "bankroll.h"

#include <limits>

namespace reelhostNS {

BankrollHalves splitBankroll(int64_t cents) {
  // For example, 2,500,000,000 cents give high 2 and low 500,000,000.
  if (cents <= 0) return {0, 0};
  // (cents - 1) / unit keeps an exact multiple of 10^9 as low = 10^9.
  int64_t high = (cents - 1) / kBankrollUnit;
  int64_t low = cents - high * kBankrollUnit;
  // Too large for the high half: the largest normalised pair is stored instead.
  if (high > std::numeric_limits<uint32_t>::max()) return {static_cast<uint32_t>(kBankrollUnit), std::numeric_limits<uint32_t>::max()};
  return {static_cast<uint32_t>(low), static_cast<uint32_t>(high)};
}

int64_t joinBankroll(uint32_t low, uint32_t high) {
  return static_cast<int64_t>(high) * kBankrollUnit + static_cast<int64_t>(low);
}

void addCentsSaturating(int64_t& to, int64_t delta) {
  int64_t sum;
  // Overflow needs both operands of one sign, so delta's sign picks the limit.
  if (__builtin_add_overflow(to, delta, &sum))
    sum = delta > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  to = sum;
}

}  // namespace reelhostNS
