#include "comparisons.h"

using Cents = long;

namespace second {
bool before(money::Amount a, money::Amount b) {
  using comparisons::operator<=>;
  return a < b;
}
}  // namespace second
