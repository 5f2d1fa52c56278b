/*
 * a != b needs an operator from comparisons in scope; money declares none.
 */
#include "comparisons.h"

bool differ(money::Amount a, money::Amount b) { return a != b; }
