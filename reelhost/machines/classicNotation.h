#pragma once
// Shorthands of the rule notation used by the member tables of the groups:
// n(m) = k, pays per coin (c), per coin less the last (c'), times the wild
// multiplier (w), and the one-list pay schemes.

#include "classicRules.h"

namespace reelhostNS::classic::notation {

constexpr Rule n(uint32_t mask, int count, Pay pay) { return counted(countIs(mask, count), pay); }
constexpr Rule n2(uint32_t a, int na, uint32_t b, int nb, Pay pay) { return counted(countIs(a, na), countIs(b, nb), pay); }
constexpr Pay c(int32_t k) { return perCoin(k); }
constexpr Pay cp(int32_t k) { return perCoinPrime(k); }
constexpr Pay cw(int32_t k) { return timesW(perCoin(k)); }
constexpr Pay cpw(int32_t k) { return timesW(perCoinPrime(k)); }
constexpr Pay c1(int32_t k) { return perCoinLessOne(k); }
constexpr Pay fw(int32_t k) { return timesW(fixed(k)); }
constexpr Multiplier wild(uint32_t mask, uint8_t factor) { return Multiplier{{mask}, {factor}}; }

// A rule that never matches, where a member has no rule of a shared list.
constexpr Rule kNever = Rule{{0, 0, 0, 0}};

template <std::size_t N>
constexpr PayScheme single(const std::array<RuleList, N>& lists, uint16_t maxBet) {
  return PayScheme{lists.data(), static_cast<uint8_t>(N), maxBet};
}

}  // namespace reelhostNS::classic::notation
