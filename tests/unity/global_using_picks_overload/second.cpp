/*
 * picked() returns 2 with pick(long) alone, 1 once exact::pick(int) is visible.
 */
#include "overloads.h"

int picked() { return pick(1); }
