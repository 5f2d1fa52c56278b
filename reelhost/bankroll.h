#pragma once
// Money inside the server is a signed 64-bit count of cents. Files and
// messages carry a bankroll as two 32-bit halves, value = high x 10^9 + low,
// kept normalised so that a bankroll with a high half has its low half
// between 1 and 10^9 inclusive.

#include <cstdint>

namespace reelhostNS {

inline constexpr int64_t kBankrollUnit = 1'000'000'000;

struct BankrollHalves {
  uint32_t low;
  uint32_t high;
};

// A negative amount has no stored form: it is written as 0.
BankrollHalves splitBankroll(int64_t cents);
// Any pair of halves, normalised or not, gives its exact value.
int64_t joinBankroll(uint32_t low, uint32_t high);

// to += delta, held at the limits of the 64-bit range instead of wrapping.
void addCentsSaturating(int64_t& to, int64_t delta);

}  // namespace reelhostNS
