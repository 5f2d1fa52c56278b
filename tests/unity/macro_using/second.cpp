/*
 * a == b needs comparisons::operator== in scope: argument-dependent lookup searches only money.
 */
#include "comparisons.h"

bool same(money::Amount a, money::Amount b) { return a == b; }
