/*
 * The using directive is confined to namespace first, where same() needs it.
 */
#include "comparisons.h"

namespace first {
using namespace comparisons;
bool same(money::Amount a, money::Amount b) { return a == b; }
}  // namespace first
