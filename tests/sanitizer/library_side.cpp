/*
 * Makes the library's object hold a second copy of addInHeader.
 */
#include "header_overflow.h"

int addThroughLibrary(int a, int b) { return addInHeader(a, b); }
