#pragma once

#include <compare>

namespace money {
struct Amount {
  long cents;
};
}  // namespace money

// Comparisons of amounts that lookup finds only where a source brings them in.
namespace comparisons {
inline bool operator==(money::Amount a, money::Amount b) { return a.cents == b.cents; }
inline bool operator!=(money::Amount a, money::Amount b) { return a.cents != b.cents; }
inline std::strong_ordering operator<=>(money::Amount a, money::Amount b) { return a.cents <=> b.cents; }
}  // namespace comparisons
