/*
 * a < b becomes (a <=> b) < 0, so comparisons::operator<=> must be visible.
 */
#include "comparisons.h"

bool before(money::Amount a, money::Amount b) { return a < b; }
