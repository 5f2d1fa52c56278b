/*
 * same() finds operator== if an earlier opening of first brought in comparisons.
 */
#include "comparisons.h"

namespace first {
bool same(money::Amount a, money::Amount b) { return a == b; }
}  // namespace first
