/*
 * Keeps its effects local: before() brings in the operator itself, packing is popped and HALF
 * undefined after use.
 */
#include "comparisons.h"

using Cents = long;

namespace second {
bool before(money::Amount a, money::Amount b) {
  using comparisons::operator<=>;
  return a < b;
}
}  // namespace second

#pragma pack(push, 1)
struct PackedAmount {
  char currency;
  long cents;
};
#pragma pack(pop)

#define HALF(value) ((value) / 2)
long half(long cents) { return HALF(cents); }
#undef HALF
